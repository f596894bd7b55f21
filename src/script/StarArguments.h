// The lenient argument rules of the star entries: a text argument is a string or a number,
// a number argument a number or a numeric string; anything else counts as absent and the
// entry falls back to its default instead of raising a script error.
#pragma once
#include <string>

#include "LuaApi.h"

bool IsTextArgument(lua_State* state, int index);
bool IsNumberArgument(lua_State* state, int index);
// The text cut at its first zero byte, or fallback when the argument is not a text.
std::string TextArgument(lua_State* state, int index, const std::string& fallback = std::string());
double NumberArgument(lua_State* state, int index, double fallback);
// Pushes the text up to its first zero byte.
void PushText(lua_State* state, const std::string& text);
