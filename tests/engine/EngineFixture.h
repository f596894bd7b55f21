// What most engine tests stand on: a program folder of their own (ffmpeg.exe there is the
// fake tool or the real one, data\param.lua what the test writes), an output folder, an open
// log, a sink window as the main window, an empty item list and an empty current preset.
// The settings object's programFolder, savepath and maxthread are put back afterwards.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CrashDump.h"
#include "SinkWindow.h"
#include "TempFolder.h"

enum class Tool { kFake, kReal, kMissing };

class EngineFixture : public testing::Test {
protected:
    explicit EngineFixture(Tool tool = Tool::kFake, SinkWindow::Options options = SinkWindow::Options());
    ~EngineFixture() override;

    // data\param.lua of the program folder.
    void WriteParamScript(const std::string& lua);
    // The log's lines after its start line, as UTF-8.
    std::vector<std::string> LogLines() const;
    // Imports on a thread of its own and waits for it.
    void Import(const std::vector<std::string>& paths);
    // Runs one conversion run through the coordinator and waits for it.
    void RunConversion(int maxthread);
    // The same over every row again, converted ones too (a run converts only waiting rows).
    void ConvertEveryRowAgain(int maxthread);

    TempFolder program_;  // with ffmpeg.exe, data\ and the log
    TempFolder output_;
    std::string logPath_;
    std::unique_ptr<SinkWindow> sink_;

private:
    std::string savedProgramFolder_, savedSavepath_;
    int savedMaxthread_ = 3;
};

// Copies (or hard-links) a file; false when neither works.
bool LinkOrCopy(const std::string& from, const std::string& to);
// A file of the given size; sparse when large, so that a 5 GB file costs nothing.
bool MakeFileOfSize(const std::string& path, unsigned long long size);
// Creates the folder (through its extended-length path); true when it is there.
bool MakeFolder(const std::string& path);
// Removes a folder with everything in it, also past MAX_PATH (TempFolder cannot go there).
void RemoveLongTree(const std::string& folder);
// Crash dumps go to a folder of the test's own while it lives, so that a dump of another suite's
// process in the program folder never counts.
class TestDumpFolder {
public:
    TestDumpFolder() { SetCrashDumpFolder(folder_.Path()); }
    ~TestDumpFolder() { SetCrashDumpFolder(std::string()); }
    TestDumpFolder(const TestDumpFolder&) = delete;
    TestDumpFolder& operator=(const TestDumpFolder&) = delete;
    std::string Dumps() const { return folder_.Path() + "*.dmp"; }

private:
    TempFolder folder_;
};
// Removes the files matching a pattern such as "C:\\folder\\*.dmp".
void RemoveFiles(const std::string& pattern);
// Has the real tool write a clip to path (any name: it is given the extended-length form);
// inputs are its lavfi arguments. False, with the reason in why, when it fails.
bool GenerateMedia(const std::string& inputs, const std::string& path, std::string* why = nullptr);
// lavfi inputs of a test picture with a tone, seconds long.
std::string TestClip(int seconds, const char* size);
// The file's bytes, read through its extended-length path (a name with a trailing dot or a
// device name reads as itself).
std::string ReadExactFile(const std::string& path);
// The directives file of the fake tool beside a source (see tests/fakes/FakeFfmpeg.cpp).
bool WriteDirectives(const std::string& source, const std::string& lines);
