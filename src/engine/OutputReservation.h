// Where a conversion writes. An output never replaces a file: the wished-for name gets
// " (1)", " (2)" ... before its extension while the name is a source of the list or names a
// file that exists (whatever other name that file also has: a subst drive, a junction, a
// short name). A title too long for a name with its number and extension (255 UTF-16 units)
// is cut on whole characters before them. The chosen name is taken at once by creating the
// file empty with CREATE_NEW, so that another worker or a person's new file cannot take it
// before the converter starts. The converter then writes into that file. A person who would
// rather skip the file than get a numbered name has only the wished-for name tried.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

// A file's identity whatever name it is reached by: volume serial number and file index.
struct FileIdentity {
    DWORD volume = 0;
    DWORD indexHigh = 0;
    DWORD indexLow = 0;
    bool operator==(const FileIdentity& other) const {
        return volume == other.volume && indexHigh == other.indexHigh && indexLow == other.indexLow;
    }
    bool operator!=(const FileIdentity& other) const { return !(*this == other); }
};

// The title cut on whole characters, so that it and the tail (number and extension) make a
// name of at most 255 UTF-16 units; a title that fits stays as it is.
std::string FitTitleToName(const std::string& title, const std::string& tail);

// False when the path names nothing that can be opened.
bool ReadFileIdentity(const std::string& path, FileIdentity& identity);

class OutputReservation {
public:
    OutputReservation() = default;
    // Takes the first free name among folder + title + extension and its numbered forms.
    // isSource says whether a path is a source of the list, which is never taken even while
    // it does not exist; ownSource is the item's source, whose identity the new file is held
    // against too. Reserved() is false when no name could be created (a missing folder, no
    // rights); Error() then has the system's error code. With numberIfTaken false only the
    // wished-for name is tried: when it is taken, Taken() is true and Path() is that name.
    static OutputReservation Take(const std::string& folder, const std::string& title, const std::string& extension,
                                  const std::string& ownSource,
                                  const std::function<bool(const std::string& path)>& isSource,
                                  bool numberIfTaken = true);

    bool Reserved() const { return reserved_; }
    bool Taken() const { return taken_; }
    const std::string& Path() const { return path_; }
    DWORD Error() const { return error_; }
    // The reserved file's identity (volume and index): what tells it from a file put in its place.
    const FileIdentity& Identity() const { return identity_; }

    // Removes the reserved file when it is still the file made for it (a file someone put
    // there instead is left alone). removedBytes, when given, receives the size it had.
    bool Remove(unsigned long long* removedBytes = nullptr);

private:
    std::string path_;
    FileIdentity identity_;
    bool reserved_ = false;
    bool taken_ = false;
    DWORD error_ = 0;
};
