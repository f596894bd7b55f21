// The file dialogs of "我的格式": where an export goes and which file an import reads.
#pragma once
#include <windows.h>

#include <string>

// The save dialog for an export (XML files, "我的格式.xml" to begin with, asks before
// replacing a file); the path, or empty text when cancelled.
std::string ChoosePresetFileToSave(HWND owner);
// The open dialog for an import (an existing file); the path, or empty text when cancelled.
std::string ChoosePresetFileToOpen(HWND owner);
