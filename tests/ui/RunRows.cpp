// The run tests' look at rows and converter processes; see RunRows.h.
// The tool-help header needs windows.h before it.
// clang-format off
#include <windows.h>
#include <tlhelp32.h>
// clang-format on

#include "RunRows.h"

#include <cstdlib>

#include "UniqueHandle.h"
#include "Utf8.h"

CButtonUI* ProgressOf(CListUI* list, int row) {
    return static_cast<CButtonUI*>(list->GetManager()->FindSubControlByName(list->GetItemAt(row), "lblProgress"));
}

namespace {

// Whether two paths name one file. The test folders hold hard links to one converter, and
// Wine gives a process's image as whichever link it finds first, often another test's.
bool SameFile(const wchar_t* a, const wchar_t* b) {
    auto identify = [](const wchar_t* path, BY_HANDLE_FILE_INFORMATION& info) {
        UniqueHandle file(CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        return file && GetFileInformationByHandle(file.Get(), &info);
    };
    BY_HANDLE_FILE_INFORMATION first = {}, second = {};
    if (!identify(a, first) || !identify(b, second)) return false;
    return first.dwVolumeSerialNumber == second.dwVolumeSerialNumber && first.nFileIndexHigh == second.nFileIndexHigh &&
           first.nFileIndexLow == second.nFileIndexLow;
}

}  // namespace

size_t RunningChildrenOf(const std::string& image) {
    size_t running = 0;
    const DWORD self = GetCurrentProcessId();
    const std::wstring wanted = Utf8ToWide(image);
    UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32First(snapshot.Get(), &entry); more; more = Process32Next(snapshot.Get(), &entry)) {
        if (entry.th32ParentProcessID != self) continue;
        UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID));
        if (!process) continue;
        wchar_t path[MAX_PATH * 2] = {};
        DWORD size = MAX_PATH * 2;
        if (!QueryFullProcessImageNameW(process.Get(), 0, path, &size)) continue;
        if (_wcsicmp(path, wanted.c_str()) == 0 || SameFile(path, wanted.c_str())) ++running;
    }
    return running;
}

std::string DescribeProcessesNamed(const wchar_t* name) {
    std::string text = "self " + std::to_string(GetCurrentProcessId()) + ":";
    UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return text + " no snapshot (error " + std::to_string(GetLastError()) + ")";
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32First(snapshot.Get(), &entry); more; more = Process32Next(snapshot.Get(), &entry)) {
        if (_wcsicmp(entry.szExeFile, name) != 0) continue;
        UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID));
        wchar_t path[MAX_PATH * 2] = {};
        DWORD size = MAX_PATH * 2;
        const bool known = process && QueryFullProcessImageNameW(process.Get(), 0, path, &size);
        text += " [" + std::to_string(entry.th32ProcessID) + " parent " + std::to_string(entry.th32ParentProcessID) +
                " " + (known ? WideToUtf8(path) : "image unknown, error " + std::to_string(GetLastError())) + "]";
    }
    return text;
}

bool ParseBatchLine(const std::string& line, int* done, int* total, int* percent) {
    static const std::string kPrefix = "正在转换 ", kSeparator = " · ";
    if (line.rfind(kPrefix, 0) != 0) return false;
    const char* at = line.c_str() + kPrefix.size();
    char* end = nullptr;
    *done = static_cast<int>(std::strtol(at, &end, 10));
    if (end == at || *end != '/') return false;
    at = end + 1;
    *total = static_cast<int>(std::strtol(at, &end, 10));
    if (end == at || std::string(end).rfind(kSeparator, 0) != 0) return false;
    at = end + kSeparator.size();
    *percent = static_cast<int>(std::strtol(at, &end, 10));
    return end != at && *end == '%';
}
