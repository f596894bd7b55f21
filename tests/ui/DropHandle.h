// Builds the handle a shell drop hands to a window (a Unicode DROPFILES block with its path
// list), so that tests can drop files on a window with a real WM_DROPFILES.
#pragma once
// The shell header needs windows.h before it.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <string>
#include <vector>

// The DROPFILES block for the UTF-8 paths, as the bytes the shell puts in its memory.
std::string MakeDropBlock(const std::vector<std::string>& paths);
// The block in a handle of its own. The caller gives the handle away with the message (the
// receiver releases it) or frees it.
HDROP MakeDropHandle(const std::vector<std::string>& paths);
