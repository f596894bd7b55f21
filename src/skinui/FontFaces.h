// The face a skin font is drawn with. A skin names the faces of the systems it was made for
// (宋体); a system without that face would draw its Chinese, Korean or Japanese text as empty
// boxes, so a face that is not installed gives way to the first installed one that holds
// East Asian text.
#pragma once
#include <string>

// wanted when it is installed, else the first installed fallback, else wanted itself.
std::wstring InstalledFace(const std::wstring& wanted);
// Whether a font family of that name is installed.
bool IsFaceInstalled(const std::wstring& face);
