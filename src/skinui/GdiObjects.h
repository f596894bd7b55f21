// The toolkit's GDI owners (bitmaps, fonts, brushes, regions, memory device contexts: see
// UniqueHandle.h) and scoped selections into a device context.
#pragma once
#include <windows.h>

#include "UniqueHandle.h"

namespace skinui {

using ::UniqueBitmap;
using ::UniqueBrush;
using ::UniqueFont;
using ::UniqueMemoryDC;
using ::UniqueRegion;

// Selects an object into a device context for one scope and puts the old one back.
class ScopedSelect {
public:
    ScopedSelect(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}
    ~ScopedSelect() { SelectObject(dc_, old_); }
    ScopedSelect(const ScopedSelect&) = delete;
    ScopedSelect& operator=(const ScopedSelect&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

// Saves a device context's state (clip region above all) for one scope.
class ScopedDCState {
public:
    explicit ScopedDCState(HDC dc) : dc_(dc), saved_(SaveDC(dc)) {}
    ~ScopedDCState() { RestoreDC(dc_, saved_); }
    ScopedDCState(const ScopedDCState&) = delete;
    ScopedDCState& operator=(const ScopedDCState&) = delete;

private:
    HDC dc_;
    int saved_;
};

}  // namespace skinui
