// The output folder as a person types or pastes it into its field: checked when the field
// loses focus (a folder that cannot be is refused with the reason, the setting unchanged),
// and made when a run starts if it does not exist yet.
#pragma once
#include <string>

// A path that can be a folder: a drive ("D:\") or network share ("\\server\share\") with
// names under it that a folder may have, and no file where a folder of it must be. Quotes
// around it and spaces at its ends go, "/" becomes "\", and *normalised gets it with a
// trailing backslash. It need not exist. False with *error saying why, in words for the
// person.
bool AcceptOutputFolder(const std::string& typed, std::string* normalised, std::string* error);

// Before a run: the folder as AcceptOutputFolder takes it, made with every missing folder
// above it when it does not exist. False with *error when it cannot be used or made.
bool PrepareOutputFolderForRun(const std::string& folder, std::string* normalised, std::string* error);
