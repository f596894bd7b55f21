// The drop handle builder; see DropHandle.h.
#include "DropHandle.h"

#include <shlobj.h>

#include <cstring>

#include "Utf8.h"

std::string MakeDropBlock(const std::vector<std::string>& paths) {
    std::wstring list;
    for (const std::string& path : paths) {
        list += Utf8ToWide(path);
        list += L'\0';
    }
    // The list ends with an empty name; an empty list is that empty name alone.
    list.append(paths.empty() ? 2 : 1, L'\0');
    std::string block(sizeof(DROPFILES), '\0');
    auto* header = reinterpret_cast<DROPFILES*>(&block[0]);
    header->pFiles = sizeof(DROPFILES);
    header->fWide = TRUE;
    block.append(reinterpret_cast<const char*>(list.data()), list.size() * sizeof(wchar_t));
    return block;
}

HDROP MakeDropHandle(const std::vector<std::string>& paths) {
    const std::string block = MakeDropBlock(paths);
    HGLOBAL memory = GlobalAlloc(GHND, block.size());
    std::memcpy(GlobalLock(memory), block.data(), block.size());
    GlobalUnlock(memory);
    return static_cast<HDROP>(memory);
}
