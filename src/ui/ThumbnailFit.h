// Where a row's preview picture goes: the picture is fitted, proportions kept and never
// enlarged, into the 140 x 90 box measured from the preview button's top-left corner, and
// centred there.
#pragma once
#include <windows.h>

#include <string>

inline constexpr int kThumbBoxWidth = 140;
inline constexpr int kThumbBoxHeight = 90;

// The destination rectangle of a width x height picture inside the box.
RECT FitThumbnail(int width, int height);

// The toolkit's image text for the preview: "file='<path>' dest='l,t,r,b'".
std::string PreviewImageText(const std::string& path, const RECT& dest);
