#include "ScriptSource.h"

#include "ScriptText.h"

namespace {

constexpr char kChunkFilesKey[] = "tarnwick.chunkfiles";

// Leaves the table of noted paths on the stack, creating it on first use.
void PushChunkFiles(lua_State* state) {
    lua_getfield(state, LUA_REGISTRYINDEX, kChunkFilesKey);
    if (lua_istable(state, -1)) return;
    lua_pop(state, 1);
    lua_newtable(state);
    lua_pushvalue(state, -1);
    lua_setfield(state, LUA_REGISTRYINDEX, kChunkFilesKey);
}

}  // namespace

std::string ChunkNameForFile(lua_State* state, const std::string& path) {
    std::string name = "@" + TextForScript(path);
    PushChunkFiles(state);
    lua_pushstring(state, path.c_str());
    lua_setfield(state, -2, name.c_str());
    lua_pop(state, 1);
    return name;
}

std::string FileOfChunkSource(lua_State* state, const char* source) {
    if (source == nullptr || source[0] == '\0') return std::string();
    PushChunkFiles(state);
    lua_getfield(state, -1, source);
    std::string path = lua_isstring(state, -1) ? lua_tostring(state, -1) : TextFromScript(source + 1);
    lua_pop(state, 2);
    return path;
}
