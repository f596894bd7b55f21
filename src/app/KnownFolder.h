// The user's folders the system knows by id (Send To, the application-data folders, Videos).
#pragma once
#include <windows.h>

#include <shlobj.h>

#include <string>

// The folder as UTF-8, made if it is missing; empty when the system names none.
std::string KnownFolderPath(REFKNOWNFOLDERID id);
// The program's own folder inside that one ("…\Tarnwick\", not made here); empty when the
// system names none.
std::string ProgramFolderIn(REFKNOWNFOLDERID id);
