// The shared engine test fixture; see EngineFixture.h.
#include "EngineFixture.h"

#include <windows.h>
#include <winioctl.h>

#include "AppConfig.h"
#include "Catalog.h"
#include "ConvertScheduler.h"
#include "FileSystem.h"
#include "Import.h"
#include "ItemList.h"
#include "Log.h"
#include "PathText.h"
#include "ProcessRunner.h"
#include "UniqueHandle.h"
#include "Utf8.h"

bool LinkOrCopy(const std::string& from, const std::string& to) {
    return CreateHardLinkW(Utf8ToWide(to).c_str(), Utf8ToWide(from).c_str(), nullptr) ||
           CopyFileW(Utf8ToWide(from).c_str(), Utf8ToWide(to).c_str(), FALSE);
}

bool MakeFileOfSize(const std::string& path, unsigned long long size) {
    HANDLE file = CreateFileW(ExtendedLengthPath(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD returned = 0;
    if (size > (1ull << 20)) DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(size);
    bool ok = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    CloseHandle(file);
    return ok;
}

bool MakeFolder(const std::string& path) {
    return CreateDirectoryW(ExtendedLengthPath(path).c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

void RemoveLongTree(const std::string& folder) {
    const std::wstring base = ExtendedLengthPath(AddTrailingBackslash(folder));
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW((base + L"*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = entry.cFileName;
            if (name == L"." || name == L"..") continue;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveLongTree(WideToUtf8(base.substr(4) + name));
            } else {
                DeleteFileW((base + name).c_str());
            }
        } while (FindNextFileW(search, &entry));
        FindClose(search);
    }
    RemoveDirectoryW(base.c_str());
}

void RemoveFiles(const std::string& pattern) {
    const std::string folder = pattern.substr(0, pattern.rfind('\\') + 1);
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW(Utf8ToWide(pattern).c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        DeleteFileW((Utf8ToWide(folder) + entry.cFileName).c_str());
    } while (FindNextFileW(search, &entry));
    FindClose(search);
}

bool WriteDirectives(const std::string& source, const std::string& lines) {
    return WriteTextFile(source + ".fake", lines);
}

EngineFixture::EngineFixture(Tool tool, SinkWindow::Options options) {
    APPCONFIG* config = GetAppConfig();
    savedProgramFolder_ = config->programFolder;
    savedSavepath_ = config->savepath;
    savedMaxthread_ = config->maxthread;
    config->programFolder = program_.Path();
    config->savepath = output_.Path();
    CreateDirectoryW(Utf8ToWide(program_.File("data")).c_str(), nullptr);
    if (tool != Tool::kMissing) {
        const char* binary = tool == Tool::kFake ? "fakeffmpeg.exe" : "ffmpeg.exe";
        EXPECT_TRUE(LinkOrCopy(TestBinaryFolder() + binary, program_.File("ffmpeg.exe"))) << binary;
    }
    logPath_ = program_.File("kelvara.txt");
    OpenLog(logPath_);
    currentPreset = EncParamInfo();
    sink_ = std::make_unique<SinkWindow>(options);
}

EngineFixture::~EngineFixture() {
    ResetItemList(*sink_);
    sink_.reset();
    CloseLog();
    currentPreset = EncParamInfo();
    APPCONFIG* config = GetAppConfig();
    config->programFolder = savedProgramFolder_;
    config->savepath = savedSavepath_;
    config->maxthread = savedMaxthread_;
}

void EngineFixture::WriteParamScript(const std::string& lua) {
    ASSERT_TRUE(WriteTextFile(program_.File("data\\param.lua"), lua));
}

std::vector<std::string> EngineFixture::LogLines() const {
    std::string bytes = ReadWholeFile(logPath_);
    if (bytes.size() >= 2) bytes.erase(0, 2);
    std::wstring wide(bytes.size() / 2, L'\0');
    memcpy(&wide[0], bytes.data(), wide.size() * 2);
    std::string text = WideToUtf8(wide);
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        std::string line = text.substr(start, end - start);
        size_t bar = line.find('|');
        lines.push_back(bar == std::string::npos ? line : line.substr(bar + 1));
    }
    if (!lines.empty()) lines.erase(lines.begin());  // the start line
    return lines;
}

void EngineFixture::Import(const std::vector<std::string>& paths) { StartImport(paths).Join(); }

void EngineFixture::RunConversion(int maxthread) {
    GetAppConfig()->maxthread = maxthread;
    StartConvertRun(sink_->Handle()).join();
}

void EngineFixture::ConvertEveryRowAgain(int maxthread) {
    sink_->RunOnWindowThread([] {
        const std::vector<MediaItem*> rows = LockItemList()->rows;
        RequeueItems(rows);
    });
    RunConversion(maxthread);
}

bool GenerateMedia(const std::string& inputs, const std::string& path, std::string* why) {
    DWORD exitCode = 1;
    const std::string command = "\"" + GetFfmpegPath() + "\" -hide_banner -loglevel error " + inputs + " -y \"" +
                                ExtendedLengthPathText(path) + "\"";
    const bool ran = RunProcessWait(command, SW_HIDE, INFINITE, &exitCode) && exitCode == 0;
    if (!ran && why) *why = command + " ended with " + std::to_string(exitCode);
    return ran;
}

std::string TestClip(int seconds, const char* size) {
    return "-f lavfi -i testsrc=duration=" + std::to_string(seconds) + ":size=" + size +
           ":rate=25 -f lavfi -i sine=duration=" + std::to_string(seconds) + " -shortest";
}

std::string ReadExactFile(const std::string& path) {
    UniqueHandle file(CreateFileW(ExtendedLengthPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    std::string bytes;
    if (!file) return bytes;
    char buffer[65536];
    DWORD read = 0;
    while (ReadFile(file.Get(), buffer, sizeof(buffer), &read, nullptr) && read > 0) bytes.append(buffer, read);
    return bytes;
}
