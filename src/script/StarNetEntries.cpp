// Star entries over the network: the three fetches, opening an address and the general
// request. Addresses, headers and reports are texts; bodies, sent and received, are bytes, which
// scripts get as they always did: a reply that says utf-8 in the script's code page (gethtml),
// every other one as it came.
#include <windows.h>

#include <vector>

#include "HttpClient.h"
#include "OpenUrl.h"
#include "StarArguments.h"
#include "StarEntries.h"
#include "Utf8.h"

namespace {

// Fetches give "" on any failure and nil when the URL is absent.
int PushFetched(lua_State* state, bool succeeded, const std::string& bytes) {
    PushRaw(state, succeeded ? bytes : std::string());
    return 1;
}

}  // namespace

int StarGetHtml(lua_State* state) {
    if (!IsTextArgument(state, 1)) {
        lua_pushnil(state);
        return 1;
    }
    ReplyBody reply;
    long code = HttpGetReply(TextArgument(state, 1), reply);
    return PushFetched(state, code >= 0, reply.saysUtf8 ? Utf8ToCodePage(reply.bytes) : reply.bytes);
}

int StarGetHtmlEx(lua_State* state) {
    if (!IsTextArgument(state, 1)) {
        lua_pushnil(state);
        return 1;
    }
    std::string referer = TextArgument(state, 2);
    std::string text;
    long code = HttpGetRawEx(text, TextArgument(state, 1), IsTextArgument(state, 2) ? referer.c_str() : nullptr);
    return PushFetched(state, code >= 0, text);
}

int StarUrlDownloadToString(lua_State* state) {
    if (!IsTextArgument(state, 1)) {
        lua_pushnil(state);
        return 1;
    }
    ReplyBody reply;
    int ok = DownloadReply(reply, TextArgument(state, 1));
    return PushFetched(state, ok == 1, reply.bytes);
}

int StarOpenUrl(lua_State* state) {
    std::string url = TextArgument(state, 1);
    int showCommand = static_cast<int>(NumberArgument(state, 2, SW_SHOWNORMAL));
    lua_pushboolean(state, !url.empty() && OpenUrl(url, showCommand) > 32);
    return 1;
}

int StarSendHttpData(lua_State* state) {
    std::string server = TextArgument(state, 1);
    std::string object = TextArgument(state, 2);
    std::string headers = TextArgument(state, 3);
    std::string body = RawArgument(state, 4);
    int verb = static_cast<int>(NumberArgument(state, 5, 0));
    bool inflate = lua_type(state, 6) == LUA_TBOOLEAN ? lua_toboolean(state, 6) != 0 : true;

    // Lines end at "\n"; a "\r" before it stays part of its line, empty lines are dropped.
    std::vector<std::string> lines;
    for (size_t start = 0; start <= headers.size();) {
        size_t end = headers.find('\n', start);
        if (end == std::string::npos) end = headers.size();
        if (end > start) lines.push_back(headers.substr(start, end - start));
        start = end + 1;
    }
    std::string reply, second;
    HttpSendData(server, object, lines, body, verb, inflate, reply, second);
    PushRaw(state, reply);
    PushText(state, second);
    return 2;
}
