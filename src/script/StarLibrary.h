// The function table `star` that scripts get: message boxes, a file logger, MD5, text
// conversions, HTTP requests, process and batch starting, sleeping and the clock. Entries
// read their arguments leniently and never raise a script error.
#pragma once
#include <string>

#include "LuaApi.h"

// Installs the table as the global and package.loaded entry "star" and leaves it on the stack.
void RegisterStarLibrary(lua_State* state);
// The number of names in the table (26).
int StarEntryCount();

// The module entry point for an outside interpreter ("require 'star'"): initialises COM on
// the calling thread and installs the same table. The program never calls it itself.
extern "C" __declspec(dllexport) int luaopen_star(lua_State* state);

// Test seam for star.msgbox: shows the box and returns the pressed button's number. Null puts
// the system's MessageBox back.
using MessageBoxFunction = int (*)(const std::string& text, const std::string& caption, unsigned type);
void SetStarMessageBoxFunction(MessageBoxFunction function);
