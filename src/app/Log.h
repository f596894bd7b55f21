// The program's log, kelvara.txt beside the program: UTF-16LE with a byte-order mark, one
// time-stamped line per event, written whole by any thread.
#pragma once
#include <string>

// Local time as "%Y-%m-%d_%H-%M-%S"; also names crash dumps.
std::string FormatTimestamp();

// Opens the log, cutting it to empty when it has grown past 1 MiB, and writes the start
// line. False leaves the log closed for the run.
bool OpenLog(const std::string& path);
// Appends "timestamp|text\r\n"; false while the log is closed or when the write fails. CR and
// LF in the text are written as \r and \n, and a text over 4096 bytes is cut, whole
// characters only, and marked " [cut]".
bool WriteLog(const std::string& text);
// Text from outside (a server's reply, a news line) made fit for one log line, as WriteLog
// writes every text: CR and LF become the visible \r and \n, so it can neither end its own
// line nor forge the next one, and over 4096 bytes it is cut and marked.
std::string OneLineText(const std::string& text);
// Writes "exit" and closes; a closed log stays closed.
void CloseLog();
