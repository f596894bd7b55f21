// Drop handle reading. Each path is read as UTF-16 into a buffer of the size the handle
// reports for it, so a long path is never cut short and no character is lost to a code page.
#include "DropFiles.h"

#include <algorithm>
#include <vector>

#include "Utf8.h"

std::vector<std::string> TakeDroppedPaths(HDROP drop) {
    std::vector<std::string> paths;
    if (!drop) return paths;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        std::vector<wchar_t> buffer(std::max<UINT>(length + 1, MAX_PATH));
        const UINT copied = DragQueryFileW(drop, i, buffer.data(), static_cast<UINT>(buffer.size()));
        // Some drop sources report an empty list as one empty name.
        if (copied > 0) paths.push_back(WideToUtf8(std::wstring_view(buffer.data(), copied)));
    }
    DragFinish(drop);
    return paths;
}
