// Drop handle reading. Each path is read into a buffer of the size the handle reports for
// it, so a long path is never cut short and taken for a different file.
#include "DropFiles.h"

#include <algorithm>
#include <vector>

std::vector<std::string> TakeDroppedPaths(HDROP drop) {
    std::vector<std::string> paths;
    if (!drop) return paths;
    const UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        const UINT length = DragQueryFileA(drop, i, nullptr, 0);
        std::vector<char> buffer(std::max<UINT>(length + 1, 524));
        const UINT copied = DragQueryFileA(drop, i, buffer.data(), static_cast<UINT>(buffer.size()));
        // Some drop sources report an empty list as one empty name.
        if (copied > 0) paths.emplace_back(buffer.data(), copied);
    }
    DragFinish(drop);
    return paths;
}
