// One folder's entries, read from a handle of the folder many at a time, each with the id the
// file system gives the file, so that a folder walk can recognise a folder it has been in from
// its parent's entries, without opening it or asking the volume about it.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "UniqueHandle.h"

struct FolderEntry {
    const wchar_t* name = nullptr;  // not terminated; valid until the listing's next Next
    size_t nameLength = 0;          // in characters
    DWORD attributes = 0;
    uint64_t size = 0;
    uint64_t fileId = 0;  // 0 when the file system gives none

    bool IsDotOrDotDot() const;
};

class FolderListing {
public:
    // folder: an extended-length path, with or without its trailing backslash.
    explicit FolderListing(const std::wstring& folder);
    FolderListing(FolderListing&&) = default;
    FolderListing& operator=(FolderListing&&) = default;

    bool Valid() const { return folder_.Valid(); }
    // The next entry ("." and ".." included); false at the end or on an error.
    bool Next(FolderEntry& entry);
    // The folder's own file id (0 when the system cannot say); it asks the volume, so the walk
    // asks it only of the folder it starts in.
    uint64_t OwnFileId() const;

private:
    UniqueHandle folder_;
    std::vector<uint64_t> buffer_;  // 8-byte aligned for the entries
    size_t offset_ = 0;             // of the next entry in buffer_, in bytes
    bool filled_ = false;           // buffer_ holds entries from offset_ on
};
