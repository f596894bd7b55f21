// Where the saved list lives and how it is replaced: the list is written to list.new, flushed
// to the disk, and moved over list.txt, whose copy becomes list.previous, so that a write cut
// at any point (a crash, a full disk, a lost power) leaves a whole list to come back to.
// Reading takes the first whole one of list.txt, list.new (whole only when the program went
// between the two moves) and list.previous.
#pragma once
#include <string>
#include <vector>

#include "SavedList.h"

// The user's local application-data folder + "Tarnwick\", with its trailing backslash; empty
// when the system names none. Local, not roaming: the list names files of this machine.
std::string DefaultSavedListFolder();

struct SavedListLoad {
    bool found = false;  // a whole list was read
    SavedList list;
    std::string path;                   // the file it came from
    std::vector<std::string> problems;  // one sentence per file there that was not whole
};

class SavedListFile {
public:
    // folder: with its trailing backslash; it is made when the first list is written.
    explicit SavedListFile(std::string folder);

    // Any thread, one writer at a time. False with the system's error code when the list could
    // not be written whole; the copies already there are then as they were.
    bool Write(const std::string& encoded, unsigned long& error) const;
    bool Save(const SavedList& list, unsigned long& error) const;
    SavedListLoad Load() const;
    // Removes every copy: nothing is left to offer at the next start.
    void Remove() const;

    const std::string& Folder() const { return folder_; }
    std::string CurrentPath() const { return folder_ + "list.txt"; }
    std::string NewPath() const { return folder_ + "list.new"; }
    std::string PreviousPath() const { return folder_ + "list.previous"; }

private:
    std::string folder_;
};
