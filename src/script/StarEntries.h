// The native functions behind the star table, grouped by the files that define them.
#pragma once

#include "LuaApi.h"

// StarTextEntries.cpp
int StarMd5(lua_State* state);
int StarTrim(lua_State* state);
int StarUtf8ToAnsi(lua_State* state);
int StarStartsWith(lua_State* state);
int StarReverseFind(lua_State* state);
int StarUnescapeUnicode(lua_State* state);
int StarFilterInvalidFileName(lua_State* state);
int StarUnescapeXml(lua_State* state);
int StarEncodeUrlUtf8(lua_State* state);
int StarEncodeUrlGbk(lua_State* state);

// StarFileEntries.cpp
int StarLog(lua_State* state);
int StarGetFileSize(lua_State* state);
int StarGetImageSize(lua_State* state);

// StarNetEntries.cpp
int StarGetHtml(lua_State* state);
int StarGetHtmlEx(lua_State* state);
int StarUrlDownloadToString(lua_State* state);
int StarOpenUrl(lua_State* state);
int StarSendHttpData(lua_State* state);

// StarSystemEntries.cpp
int StarMessageBox(lua_State* state);
int StarExec(lua_State* state);
int StarRunBatch(lua_State* state);
int StarSleep(lua_State* state);
int StarGetCurrentTime(lua_State* state);
