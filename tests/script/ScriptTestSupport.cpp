/*
 * Writes scripts in the system's code page, runs snippets in the host's current state, and reads
 * back the status texts and a log of the test's own.
 */
#include "ScriptTestSupport.h"

#include "Log.h"
#include "ScriptHost.h"
#include "Utf8.h"
#include "WindowMessages.h"

std::string WriteScript(const TempFolder& folder, const std::string& name, const std::string& code) {
    std::string path = folder.File(name);
    WriteTextFile(path, Utf8ToCodePage(code));
    return path;
}

// Runs through the script's dofile, so a load must have made a state before.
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

LogCapture::LogCapture() { opened_ = OpenLog(folder_.File("kelvara.txt")); }

LogCapture::~LogCapture() { CloseLog(); }

// Closes the log to read it, then reopens it so that later messages are still recorded.
std::string LogCapture::Text() {
    CloseLog();
    std::string text;
    for (const std::string& line : LogFileLines(folder_.File("kelvara.txt"))) text += line + "\n";
    opened_ = OpenLog(folder_.File("kelvara.txt"));
    return text;
}
