// A data object holding a list of files (CF_HDROP), as Explorer hands one to a drop target:
// what a test drops on the program's drop target, in this process or through COM into
// another. Its data is a fresh copy at each request, which the caller releases.
#pragma once
#include <objidl.h>
#include <windows.h>

#include <string>
#include <vector>

// With one reference, which the caller owns.
IDataObject* NewFileListDataObject(const std::vector<std::string>& paths);
