// Star entries over texts: MD5, trimming, code page conversions, escapes, file name filter,
// prefix and reverse search.
#include "Md5.h"
#include "StarArguments.h"
#include "StarEntries.h"

int StarMd5(lua_State* state) {
    if (!IsTextArgument(state, 1)) return 0;
    std::string text = TextArgument(state, 1);
    lua_pushstring(state, Md5Hex(text.c_str(), text.size()).c_str());
    return 1;
}
