// The native functions behind the star table, grouped by the files that define them.
#pragma once

#include "LuaApi.h"

// StarTextEntries.cpp
int StarMd5(lua_State* state);
