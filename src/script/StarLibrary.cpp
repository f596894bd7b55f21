// The registration list of the star table and the module entry point.
#include "StarLibrary.h"

#include <objbase.h>

#include "StarEntries.h"

namespace {

// The order is part of the interface: scripts and outside interpreters see these names.
const luaL_Reg kStarEntries[] = {
    {"md5", StarMd5},
    {nullptr, nullptr},
};

}  // namespace

void RegisterStarLibrary(lua_State* state) { luaL_register(state, "star", kStarEntries); }

extern "C" __declspec(dllexport) int luaopen_star(lua_State* state) {
    CoInitialize(nullptr);
    RegisterStarLibrary(state);
    return 1;
}
