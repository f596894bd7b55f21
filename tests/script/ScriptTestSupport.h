// Helpers shared by the script suites: scripts written into a test's own folder, and a way
// to evaluate a chunk inside whatever state the host holds (through the global dofile, so
// the chunk runs under the host lock like any script call).
#pragma once
#include <string>

#include "MessageSink.h"
#include "TempFolder.h"

// Writes the script as `name` into the folder and returns its path. The code is the test's
// UTF-8 and is written in the code page, as a script saved on the system is; a character
// the code page lacks becomes its default character there.
std::string WriteScript(const TempFolder& folder, const std::string& name, const std::string& code);

// Runs the chunk in the host's current state and returns its first result as text;
// "<failed>" when the call failed.
std::string EvalInHost(const std::string& code);

// The last status text the window was sent, or "<none>".
std::string LastStatus(const MessageSink& sink);

// The program's log opened in a folder of the test's own for the test's lifetime.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    bool Opened() const { return opened_; }
    // The lines written so far, each ending in "\n" (the log is closed and opened again).
    std::string Text();

private:
    TempFolder folder_;
    bool opened_ = false;
};
