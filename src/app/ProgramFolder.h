// The folder of the running executable, with a trailing backslash. Every file the
// program names relatively (data, lang, log, ffmpeg.exe) lies under it.
#pragma once
#include <string>

const std::string& ProgramFolder();
