// The lenient argument rules of the star entries: a text argument is a string or a number,
// a number argument a number or a numeric string; anything else counts as absent and the
// entry falls back to its default instead of raising a script error.
#pragma once
#include <string>

#include "LuaApi.h"

// A string that is a text crosses with TextArgument/PushText (code page <-> UTF-8, ScriptText.h);
// one whose bytes are the value (digests, file and HTTP contents, byte positions) with RawArgument/PushRaw.

bool IsTextArgument(lua_State* state, int index);
bool IsNumberArgument(lua_State* state, int index);
// The text cut at its first zero byte, as the program's UTF-8, or fallback (a program text)
// when the argument is not a text.
std::string TextArgument(lua_State* state, int index, const std::string& fallback = std::string());
// The script's bytes cut at their first zero byte, unconverted, or fallback.
std::string RawArgument(lua_State* state, int index, const std::string& fallback = std::string());
double NumberArgument(lua_State* state, int index, double fallback);
// Pushes the program's text in the script's code page, up to its first zero byte.
void PushText(lua_State* state, const std::string& text);
// Pushes the bytes as they are, up to the first zero byte.
void PushRaw(lua_State* state, const std::string& bytes);
