// The update information document as the maker's server sends it, read as plain text: each
// known element's first occurrence sets one field of UpdateInfo; everything else is ignored.
#pragma once
#include <string>

#include "AppInfo.h"

// Fields whose element is missing or unterminated keep their value.
void ReadUpdateDocument(const std::string& text, UpdateInfo& info);
