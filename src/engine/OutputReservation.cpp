// The output names of conversions; see OutputReservation.h.
#include "OutputReservation.h"

#include "FileSystem.h"
#include "UniqueHandle.h"
#include "Utf8.h"

namespace {

// A name taken this many times over is not worth looking further for.
constexpr int kMaxNumber = 9999;
// The most UTF-16 units one name may have on the file systems a person writes to.
constexpr size_t kMaxNameUnits = 255;

bool IdentityOf(HANDLE file, FileIdentity& identity) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(file, &information)) return false;
    identity.volume = information.dwVolumeSerialNumber;
    identity.indexHigh = information.nFileIndexHigh;
    identity.indexLow = information.nFileIndexLow;
    return true;
}

// Opened for its attributes only, with every kind of sharing, so that a file in use by
// anyone can still be named.
UniqueHandle OpenForIdentity(const std::string& path) {
    std::wstring wide = ExtendedLengthPath(path);
    if (wide.empty()) return UniqueHandle();
    return UniqueHandle(CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

}  // namespace

std::string FitTitleToName(const std::string& title, const std::string& tail) {
    const size_t tailUnits = Utf8ToWide(tail).size();
    std::wstring wide = Utf8ToWide(title);
    if (tailUnits >= kMaxNameUnits || wide.size() + tailUnits <= kMaxNameUnits) return title;
    size_t keep = kMaxNameUnits - tailUnits;
    // A character outside the basic plane is two units: never keep half of one.
    if (keep > 0 && IS_HIGH_SURROGATE(wide[keep - 1])) --keep;
    return WideToUtf8(std::wstring_view(wide).substr(0, keep));
}

bool ReadFileIdentity(const std::string& path, FileIdentity& identity) {
    UniqueHandle file = OpenForIdentity(path);
    return file && IdentityOf(file.Get(), identity);
}

OutputReservation OutputReservation::Take(const std::string& folder, const std::string& title,
                                          const std::string& extension, const std::string& ownSource,
                                          const std::function<bool(const std::string& path)>& isSource,
                                          bool numberIfTaken) {
    OutputReservation reservation;
    FileIdentity source;
    const bool sourceKnown = ReadFileIdentity(ownSource, source);
    const int lastNumber = numberIfTaken ? kMaxNumber : 0;
    for (int n = 0; n <= lastNumber; ++n) {
        const std::string tail = (n == 0 ? std::string() : " (" + std::to_string(n) + ")") + extension;
        const std::string path = folder + FitTitleToName(title, tail) + tail;
        if (isSource && isSource(path)) continue;
        std::wstring wide = ExtendedLengthPath(path);
        UniqueHandle file(CreateFileW(wide.c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) {
            DWORD error = GetLastError();
            // Taken: by a file, or by a folder or something else we may not open.
            if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ||
                (error == ERROR_ACCESS_DENIED && GetPathAttributes(path) != INVALID_FILE_ATTRIBUTES)) {
                continue;
            }
            reservation.error_ = error;
            return reservation;
        }
        FileIdentity made;
        if (!IdentityOf(file.Get(), made)) {
            reservation.error_ = GetLastError();
            file.Reset();
            DeleteFileW(wide.c_str());
            return reservation;
        }
        // A new file cannot be the source; if the file system says otherwise, it is left alone.
        if (sourceKnown && made == source) continue;
        reservation.path_ = path;
        reservation.identity_ = made;
        reservation.reserved_ = true;
        return reservation;
    }
    reservation.error_ = ERROR_FILE_EXISTS;
    if (!numberIfTaken) {
        reservation.taken_ = true;
        reservation.path_ = folder + FitTitleToName(title, extension) + extension;
    }
    return reservation;
}

bool OutputReservation::Remove(unsigned long long* removedBytes) {
    if (removedBytes) *removedBytes = 0;
    if (!reserved_) return false;
    {
        UniqueHandle file = OpenForIdentity(path_);
        FileIdentity now;
        if (!file || !IdentityOf(file.Get(), now) || now != identity_) return false;
        LARGE_INTEGER size{};
        if (removedBytes && GetFileSizeEx(file.Get(), &size))
            *removedBytes = static_cast<unsigned long long>(size.QuadPart);
    }
    if (!DeleteFilePath(path_)) return false;
    reserved_ = false;
    return true;
}
