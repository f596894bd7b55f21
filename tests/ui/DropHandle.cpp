// The drop handle builder; see DropHandle.h.
#include "DropHandle.h"

#include <shlobj.h>

#include <cstring>

HDROP MakeDropHandle(const std::vector<std::string>& paths, bool wide) {
    std::string list;
    for (const std::string& path : paths) {
        if (wide) {
            const int length = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
            std::wstring converted(length, L'\0');
            MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, &converted[0], length);
            list.append(reinterpret_cast<const char*>(converted.data()), length * sizeof(wchar_t));
        } else {
            list.append(path.c_str(), path.size() + 1);
        }
    }
    // The list ends with an empty name; an empty list is that empty name alone.
    list.append((paths.empty() ? 2 : 1) * (wide ? sizeof(wchar_t) : 1), '\0');
    HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + list.size());
    auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
    header->pFiles = sizeof(DROPFILES);
    header->fWide = wide;
    std::memcpy(reinterpret_cast<char*>(header) + sizeof(DROPFILES), list.data(), list.size());
    GlobalUnlock(memory);
    return static_cast<HDROP>(memory);
}
