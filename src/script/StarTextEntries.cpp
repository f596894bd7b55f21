// Star entries over texts: MD5, trimming, code page conversions, escapes, the file name
// filter, the prefix and the reverse search.
#include "Md5.h"
#include "ScriptText.h"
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

std::string UnescapeUnicodeText(const std::string& text) { return UnescapeUnicode(text.c_str()); }

// The last byte equal to wanted that is a character of its own in the script's code-page
// bytes: the trail byte of a double-byte character (GBK's 乗 is 81 5C) never matches. A
// candidate is one when the bytes up to and including it decode to a text that ends in the
// character that byte alone decodes to.
size_t LastScriptCharIndex(const std::string& bytes, char wanted) {
    const std::string alone = TextFromScript(std::string(1, wanted));
    for (size_t at = bytes.rfind(wanted); at != std::string::npos;
         at = at ? bytes.rfind(wanted, at - 1) : std::string::npos) {
        std::string prefix = TextFromScript(std::string_view(bytes).substr(0, at + 1));
        if (prefix.size() >= alone.size() && prefix.compare(prefix.size() - alone.size(), alone.size(), alone) == 0) {
            return at;
        }
    }
    return std::string::npos;
}

}  // namespace

int StarMd5(lua_State* state) {
    if (!IsTextArgument(state, 1)) return 0;
    std::string bytes = RawArgument(state, 1);
    PushRaw(state, Md5Hex(bytes.c_str(), bytes.size()));
    return 1;
}

// UTF-8 bytes in, code-page bytes out: both sides are bytes the script handles itself.
int StarUtf8ToAnsi(lua_State* state) {
    if (!IsTextArgument(state, 1)) {
        lua_pushnil(state);
        return 1;
    }
    PushRaw(state, Utf8ToCodePage(RawArgument(state, 1)));
    return 1;
}

int StarTrim(lua_State* state) { return MapText(state, TrimText, false); }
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

// The position is a byte position in the script's own string, so it is found in those bytes.
int StarReverseFind(lua_State* state) {
    if (lua_gettop(state) < 2) return 0;
    std::string bytes = RawArgument(state, 1);
    std::string character = RawArgument(state, 2);
    if (character.empty()) return 0;
    size_t position = LastScriptCharIndex(bytes, character[0]);
    if (position == std::string::npos) return 0;
    lua_pushnumber(state, static_cast<lua_Number>(position + 1));
    return 1;
}
