#include "ScriptTestSupport.h"

#include "ScriptHost.h"
#include "Utf8.h"
#include "WindowMessages.h"

std::string WriteScript(const TempFolder& folder, const std::string& name, const std::string& code) {
    std::string path = folder.File(name);
    WriteTextFile(path, Utf8ToCodePage(code));
    return path;
}

std::string EvalInHost(const std::string& code) {
    TempFolder folder;
    std::string path = WriteScript(folder, "eval.lua", code);
    std::string result;
    return CallScriptFunction("dofile", {path}, result) ? result : "<failed>";
}

std::string LastStatus(const MessageSink& sink) {
    const std::vector<std::string> texts = sink.Texts(UM_SET_STATUS);
    return texts.empty() ? "<none>" : texts.back();
}
