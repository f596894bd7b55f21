// GDI+ for the whole process: its headers (which expect min and max in their namespace) and one
// start, on first use from any thread, never shut down: a shutdown would pull the library from
// under pictures another thread still decodes, and the process's end frees it anyway.
#pragma once
#include <windows.h>
#include <objidl.h>

#include <algorithm>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>

inline bool EnsureGdiplus() {
    static const bool started = [] {
        Gdiplus::GdiplusStartupInput input;
        ULONG_PTR token = 0;
        return Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
    }();
    return started;
}
