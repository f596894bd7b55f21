// The image description strings of the skin: either a plain file name, or
// "file='name' source='l,t,r,b' dest='l,t,r,b' corner='l,t,r,b' fade='255'" in any order.
// `source` is a part of the picture, `dest` a place relative to the control (both default to
// the whole), `corner` the widths of the borders that keep their size when stretched.
#pragma once
#include <windows.h>

#include <string>
#include <string_view>

struct ImageDescription {
    std::string file;
    RECT source = {};
    bool hasSource = false;
    RECT dest = {};
    bool hasDest = false;
    RECT corner = {};
    BYTE fade = 255;
    bool hole = false;  // leave the centre of a nine-part image empty

    static ImageDescription Parse(std::string_view text);
};

// "l,t,r,b" (missing numbers are 0).
RECT ParseRectValue(std::string_view text);
// "#AARRGGBB" or "#RRGGBB" (opaque); anything else is 0, which draws nothing.
DWORD ParseColorValue(std::string_view text);
