// Builds the handle a shell drop hands to a window (a DROPFILES block with its path list),
// so that tests can drop files on a window with a real WM_DROPFILES.
#pragma once
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

// The caller gives the handle away with the message (the receiver releases it) or frees it.
HDROP MakeDropHandle(const std::vector<std::string>& paths, bool wide = false);
