// The registration list of the star table and the module entry point.
#include "StarLibrary.h"

#include <objbase.h>

#include "StarEntries.h"

namespace {

// The order is part of the interface. exec, run, createprocess and open are one function.
const luaL_Reg kStarEntries[] = {
    {"msgbox", StarMessageBox},
    {"log", StarLog},
    {"md5", StarMd5},
    {"trim", StarTrim},
    {"utf8s2ms", StarUtf8ToAnsi},
    {"startswith", StarStartsWith},
    {"reversefind", StarReverseFind},
    {"unescapeunicode", StarUnescapeUnicode},
    {"filterinvalidfilename", StarFilterInvalidFileName},
    {"unescapexml", StarUnescapeXml},
    {"encodeurlutf8", StarEncodeUrlUtf8},
    {"encodeurlgbk", StarEncodeUrlGbk},
    {"getfilesize", StarGetFileSize},
    {"getimagesize", StarGetImageSize},
    {"gethtml", StarGetHtml},
    {"gethtmlex", StarGetHtmlEx},
    {"urldownload2str", StarUrlDownloadToString},
    {"openurl", StarOpenUrl},
    {"sendhttpdata", StarSendHttpData},
    {"exec", StarExec},
    {"run", StarExec},
    {"runbat", StarRunBatch},
    {"createprocess", StarExec},
    {"open", StarExec},
    {"sleep", StarSleep},
    {"getcurrenttime", StarGetCurrentTime},
    {nullptr, nullptr},
};

}  // namespace

void RegisterStarLibrary(lua_State* state) { luaL_register(state, "star", kStarEntries); }

int StarEntryCount() { return static_cast<int>(sizeof(kStarEntries) / sizeof(kStarEntries[0])) - 1; }

extern "C" __declspec(dllexport) int luaopen_star(lua_State* state) {
    CoInitialize(nullptr);
    RegisterStarLibrary(state);
    return 1;
}
