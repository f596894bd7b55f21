// The Lua 5.1 C interface for C++ code: the interpreter's headers declare plain C functions
// (they live in lua51.dll), so they are included with C linkage.
#pragma once

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}
