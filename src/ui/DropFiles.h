// Reading what was dropped on the window: the paths a drop handle carries, in the order the
// drop reports them.
#pragma once
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

// The dropped paths; the handle is released in every case.
std::vector<std::string> TakeDroppedPaths(HDROP drop);
