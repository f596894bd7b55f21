// Copying a file's dates; see KeptDates.h.
#include "KeptDates.h"

#include <windows.h>

#include "FileSystem.h"
#include "UniqueHandle.h"

namespace {

// Opened for its attributes only, with every kind of sharing, so that a file someone has
// open can still be read or stamped.
UniqueHandle OpenAttributes(const std::string& path, DWORD access) {
    const std::wstring wide = ExtendedLengthPath(path);
    if (wide.empty()) return UniqueHandle();
    return UniqueHandle(CreateFileW(wide.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

}  // namespace

bool CopyFileDates(const std::string& from, const std::string& to, unsigned long& error) {
    error = 0;
    FILETIME created{}, written{};
    UniqueHandle source = OpenAttributes(from, FILE_READ_ATTRIBUTES);
    if (!source || !GetFileTime(source.Get(), &created, nullptr, &written)) {
        error = GetLastError();
        return false;
    }
    UniqueHandle output = OpenAttributes(to, FILE_WRITE_ATTRIBUTES);
    if (!output || !SetFileTime(output.Get(), &created, nullptr, &written)) {
        error = GetLastError();
        return false;
    }
    return true;
}
