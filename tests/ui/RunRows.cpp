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

size_t RunningChildrenOf(const std::string& image) {
    size_t running = 0;
    const DWORD self = GetCurrentProcessId();
    UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32First(snapshot.Get(), &entry); more; more = Process32Next(snapshot.Get(), &entry)) {
        if (entry.th32ParentProcessID != self) continue;
        // The full image path tells the program folder's converter from the test folder's; a
        // child whose path cannot be asked for (Wine refuses now and then under load) counts
        // by its file name.
        UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID));
        wchar_t path[MAX_PATH * 2] = {};
        DWORD size = MAX_PATH * 2;
        const bool known = process && QueryFullProcessImageNameW(process.Get(), 0, path, &size);
        const std::wstring wanted = Utf8ToWide(image);
        const std::wstring name = wanted.substr(wanted.find_last_of(L'\\') + 1);
        if (known ? _wcsicmp(path, wanted.c_str()) == 0 : _wcsicmp(entry.szExeFile, name.c_str()) == 0) ++running;
    }
    return running;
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
