// The two shell dialogs of the program: the folder picker for the output folder and the
// open-file dialog of the add-files buttons.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

// The system's folder dialog titled "请选择文件夹:", file-system folders only, opening at
// startFolder when that is a folder; where that dialog cannot be made, the folder tree of
// BrowseForFolderTree. The chosen folder's path, or empty text when the user cancels. The
// calling thread has COM.
std::string BrowseForFolder(HWND owner, const std::string& startFolder = std::string());
// The older folder tree, with its new-folder button, the same way.
std::string BrowseForFolderTree(HWND owner, const std::string& startFolder);

// The open-file dialog (multiple selection, no read-only box, the filters of AddFilesFilters
// starting with the videos), without owner, with room for `room` UTF-16 units of selected
// names, opening at ChooseFilesStartFolder. Empties paths, then appends every selected file's
// full path in the dialog's order; returns how many there are (0 when cancelled). When the
// selection does not fit the room nothing is taken and *tooMany says so, for the caller to
// tell the person. A selection makes its folder the start folder of the next opening.
constexpr size_t kChooseFilesRoom = 260000;
int ChooseFiles(std::vector<std::string>& paths, bool* tooMany = nullptr, size_t room = kChooseFilesRoom);

// Where the open-file dialog opens: the folder of the last selection in this run of the
// program, before any the user's Videos folder (never the program's own folder, where the
// dialog would otherwise start).
std::string ChooseFilesStartFolder();
// Sets the folder of the last selection (empty: none yet).
void SetChooseFilesFolder(const std::string& folder);

// What the dialog leaves in its buffer: one full path, or a folder followed by names, each
// ended by a zero and the whole list by a second zero. The paths come out as UTF-8.
std::vector<std::string> ParseOpenFileNames(const wchar_t* buffer);
