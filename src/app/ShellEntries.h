// The two places outside the program where Windows users start it, each added and removed
// again for the current user alone (no administrator rights): a shortcut in the Send To
// folder, and a verb in Explorer's menu for video files, audio files and folders. Removing
// an entry leaves nothing of it behind.
//
// Send To hands every selected item to the shortcut's program on one command line. A verb
// with a command line would be carried out by Explorer once per selected item, one program
// each, whatever its selection model; so the verb names a drop target instead (a COM class
// served by the program, registered for the user as a local server), on which Explorer drops
// all the selected items at once. It declares the "Player" model, which keeps it in the menu
// for up to 100 selected items (the "Document" model hides it above 15).
#pragma once
#include <windows.h>

#include <string>

// Where the entries go: the user's classes and Send To folder, or a test's own.
struct ShellEntryPlaces {
    HKEY root = HKEY_CURRENT_USER;
    std::string classesKey = "Software\\Classes";
    std::string sendToFolder;  // empty: the user's Send To folder
};

// The places the settings window uses; tests point them elsewhere. Window thread only.
ShellEntryPlaces& CurrentShellEntryPlaces();

// The running program, which the entries start.
std::string RunningProgramPath();

// The verb's key under each of the three classes, relative to the classes key.
extern const char* const kShellVerbKeys[3];
// The drop target's class key, relative to the classes key.
std::string ShellDropClassKey();
// What COM starts for the drop target: the program, quoted.
std::string ShellDropServerCommand(const std::string& program);

std::string SendToShortcutPath(const ShellEntryPlaces& places);
bool SendToEntryPresent(const ShellEntryPlaces& places);
// Writes the shortcut to program; on failure *error says why in words.
bool AddSendToEntry(const ShellEntryPlaces& places, const std::string& program, std::string* error);
bool RemoveSendToEntry(const ShellEntryPlaces& places);

bool ContextMenuEntryPresent(const ShellEntryPlaces& places);
bool AddContextMenuEntry(const ShellEntryPlaces& places, const std::string& program, std::string* error);
// Removes the verbs, the drop target's class and any key left empty above them that the
// entry needed.
bool RemoveContextMenuEntry(const ShellEntryPlaces& places);
