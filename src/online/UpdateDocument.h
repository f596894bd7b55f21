// The update information document as the maker's server sends it, read as plain text: each
// known element's first occurrence sets one field of UpdateInfo; everything else is ignored.
#pragma once
#include <string>

#include "AppInfo.h"

// Fields whose element is missing or unterminated keep their value.
void ReadUpdateDocument(const std::string& text, UpdateInfo& info);

// Whether a reply is an update document at all: it carries a complete <version> element whose
// value is a version number (decimal parts joined by dots, surrounding white space allowed).
// Garbage, a cut-off reply and compressed bytes are none.
bool IsUpdateDocument(const std::string& text);
// Whether the version text names a later version than own, comparing the dotted numbers part
// by part ("2019" and "2018.1" are later than "2018"). A text that is no version number never is.
bool IsLaterVersion(const std::string& version, const std::string& own);
