#include "StarArguments.h"

#include "ScriptText.h"

bool IsTextArgument(lua_State* state, int index) {
    int type = lua_type(state, index);
    return type == LUA_TSTRING || type == LUA_TNUMBER;
}

bool IsNumberArgument(lua_State* state, int index) { return lua_isnumber(state, index) != 0; }

std::string RawArgument(lua_State* state, int index, const std::string& fallback) {
    if (!IsTextArgument(state, index)) return fallback;
    // lua_tolstring turns a number into its text in place, which a text argument allows.
    return std::string(lua_tostring(state, index));
}

std::string TextArgument(lua_State* state, int index, const std::string& fallback) {
    if (!IsTextArgument(state, index)) return fallback;
    return TextFromScript(lua_tostring(state, index));
}

double NumberArgument(lua_State* state, int index, double fallback) {
    return IsNumberArgument(state, index) ? lua_tonumber(state, index) : fallback;
}

void PushText(lua_State* state, const std::string& text) { PushRaw(state, TextForScript(text)); }

void PushRaw(lua_State* state, const std::string& bytes) { lua_pushstring(state, bytes.c_str()); }
