// Runs the text of a batch file for a script: written to tempbat.bat in the chosen folder
// (or the program's folder), run in a normal console window, waited for up to a time-out,
// then deleted.
#pragma once
#include <windows.h>

#include <string>

// folder (the program's text) may be null; the batch text is written in the code page. True
// when the batch process was started; its exit code is not read.
bool RunBatchText(const char* folder, const std::string& batchText, DWORD timeoutMs);
