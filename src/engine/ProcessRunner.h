// The one place where child processes start: ffmpeg.exe for probes, pictures and
// conversions, and batch files for scripts. Command lines are complete ANSI texts; they
// are never quoted or split here.
#pragma once
#include <windows.h>

#include <string>

// programFolder + "ffmpeg.exe".
std::string GetFfmpegPath();

// Everything the child (and anything it starts) writes to standard output and standard
// error, in arrival order. Empty when the pipe or the process cannot be created. Returns
// when the last holder of the pipe's write end has closed it, not when the child exits.
std::string RunProcessCapture(const std::string& commandLine);

// Starts the command with the given show command and waits up to timeoutMs (INFINITE for no
// limit). Non-zero when the process started; a child still running at the time-out keeps
// running. exitCode, when given, receives the child's exit code, or STILL_ACTIVE when it was
// still running at the time-out, or is left alone when the process did not start.
BOOL RunProcessWait(const std::string& commandLine, int showCommand, DWORD timeoutMs, DWORD* exitCode = nullptr);
