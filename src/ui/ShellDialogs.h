// The two shell dialogs of the program: the folder picker for the output folder and the
// open-file dialog of the add-files buttons.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

// The shell's folder picker titled "请选择文件夹:", file-system folders only; the chosen
// folder's path, or empty text when the user cancels.
std::string BrowseForFolder(HWND owner);

// The open-file dialog (multiple selection, no read-only box, filter "All Files(*.*)"),
// without owner, with room for `room` UTF-16 units of selected names. Empties paths, then
// appends every selected file's full path in the dialog's order; returns how many there are
// (0 when cancelled). When the selection does not fit the room nothing is taken and *tooMany
// says so, for the caller to tell the person.
constexpr size_t kChooseFilesRoom = 260000;
int ChooseFiles(std::vector<std::string>& paths, bool* tooMany = nullptr, size_t room = kChooseFilesRoom);

// What the dialog leaves in its buffer: one full path, or a folder followed by names, each
// ended by a zero and the whole list by a second zero. The paths come out as UTF-8.
std::vector<std::string> ParseOpenFileNames(const wchar_t* buffer);
