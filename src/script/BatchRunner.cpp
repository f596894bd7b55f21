#include "BatchRunner.h"

#include <cstdio>

#include "FolderExists.h"
#include "ProcessRunner.h"
#include "ProgramFolder.h"
#include "TextChars.h"
#include "UniqueHandle.h"
#include "Utf8.h"

namespace {

constexpr char kBatchFileName[] = "tempbat.bat";

// The given folder when it exists or can be made (one level only), else the program's.
std::string ChooseFolder(const char* folder) {
    if (folder != nullptr) {
        if (FolderExists(std::string(folder)) || CreateDirectoryW(Utf8ToWide(folder).c_str(), nullptr)) return folder;
    }
    return ProgramFolder();
}

}  // namespace

bool RunBatchText(const char* folder, const std::string& batchText, DWORD timeoutMs) {
    std::string path = AddTrailingBackslash(ChooseFolder(folder)) + kBatchFileName;
    std::wstring widePath = Utf8ToWide(path);
    {
        UniqueHandle file(CreateFileW(widePath.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) {
            std::printf("create tempbat.bat file failed, error code: %d\r\n", static_cast<int>(GetLastError()));
            return false;
        }
        // The command prompt reads a batch file in the code page, whatever the program's texts are.
        std::string bytes = Utf8ToCodePage(batchText);
        DWORD written = 0;
        if (!bytes.empty()) WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    }
    BOOL started = RunProcessWait("\"" + path + "\"", SW_SHOWNORMAL, timeoutMs);
    DeleteFileW(widePath.c_str());
    return started != FALSE;
}
