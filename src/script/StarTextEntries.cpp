// Star entries over texts: MD5, trimming, code page conversions, escapes, the file name
// filter, the prefix and the reverse search.
#include "AnsiText.h"
#include "Md5.h"
#include "StarArguments.h"
#include "StarEntries.h"
#include "TextHelpers.h"

namespace {

using TextFunction = std::string (*)(const std::string&);

// An entry that maps one text to one text: nil (or "") when the text is absent.
int MapText(lua_State* state, TextFunction function, bool nilWhenAbsent) {
    if (!IsTextArgument(state, 1)) {
        if (nilWhenAbsent) {
            lua_pushnil(state);
        } else {
            lua_pushstring(state, "");
        }
        return 1;
    }
    PushText(state, function(TextArgument(state, 1)));
    return 1;
}

std::string Utf8TextToAnsi(const std::string& text) { return Utf8ToAnsi(text); }
std::string UnescapeUnicodeText(const std::string& text) { return UnescapeUnicode(text.c_str()); }

}  // namespace

int StarMd5(lua_State* state) {
    if (!IsTextArgument(state, 1)) return 0;
    std::string text = TextArgument(state, 1);
    PushText(state, Md5Hex(text.c_str(), text.size()));
    return 1;
}

int StarTrim(lua_State* state) { return MapText(state, TrimText, false); }
int StarUtf8ToAnsi(lua_State* state) { return MapText(state, Utf8TextToAnsi, true); }
int StarUnescapeUnicode(lua_State* state) { return MapText(state, UnescapeUnicodeText, false); }
int StarFilterInvalidFileName(lua_State* state) { return MapText(state, FilterInvalidFileName, false); }
int StarUnescapeXml(lua_State* state) { return MapText(state, UnescapeXml, false); }
int StarEncodeUrlUtf8(lua_State* state) { return MapText(state, EncodeUrlUtf8, true); }
int StarEncodeUrlGbk(lua_State* state) { return MapText(state, EncodeUrlGbk, true); }

int StarStartsWith(lua_State* state) {
    std::string text = TextArgument(state, 1);
    std::string prefix = TextArgument(state, 2);
    if (prefix.empty() || text.compare(0, prefix.size(), prefix) == 0) {
        PushText(state, text);
    } else {
        PushText(state, prefix + text);
    }
    return 1;
}

int StarReverseFind(lua_State* state) {
    if (lua_gettop(state) < 2) return 0;
    std::string text = TextArgument(state, 1);
    std::string character = TextArgument(state, 2);
    if (character.empty()) return 0;
    size_t position = LastCharIndex(text, character[0]);
    if (position == std::string::npos) return 0;
    lua_pushnumber(state, static_cast<lua_Number>(position + 1));
    return 1;
}
