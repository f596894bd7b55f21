// The saved list's files; see SavedListFile.h.
#include "SavedListFile.h"

#include <windows.h>
// The known-folder call builds on windows.h.
#include <knownfolders.h>
#include <shlobj.h>

#include "FileBytes.h"
#include "FileSystem.h"
#include "KnownFolder.h"
#include "SavedListText.h"
#include "UniqueHandle.h"
#include "Utf8.h"

namespace {

bool WriteWhole(HANDLE file, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 24));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0) return false;
        done += written;
    }
    return true;
}

bool MoveReplacing(const std::wstring& from, const std::wstring& to) {
    return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

UniqueHandle CreateNew(const std::wstring& path) {
    return UniqueHandle(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
}

}  // namespace

std::string DefaultSavedListFolder() { return ProgramFolderIn(FOLDERID_LocalAppData); }

SavedListFile::SavedListFile(std::string folder) : folder_(std::move(folder)) {
    if (!folder_.empty() && folder_.back() != '\\') folder_ += '\\';
}

bool SavedListFile::Write(const std::string& encoded, unsigned long& error) const {
    error = 0;
    const std::wstring fresh = ExtendedLengthPath(NewPath());
    UniqueHandle file = CreateNew(fresh);
    // The folder is made with the first list only: a save asks the disk nothing it need not.
    if (!file && GetLastError() == ERROR_PATH_NOT_FOUND) {
        if (!CreateFolderPath(folder_, error)) return false;
        file = CreateNew(fresh);
    }
    if (!file) {
        error = GetLastError();
        return false;
    }
    // On the disk before it takes the place of the list it replaces.
    if (!WriteWhole(file.Get(), encoded) || !FlushFileBuffers(file.Get())) {
        error = GetLastError();
        file.Reset();
        DeleteFileW(fresh.c_str());
        return false;
    }
    file.Reset();
    const std::wstring current = ExtendedLengthPath(CurrentPath());
    if (!MoveReplacing(current, ExtendedLengthPath(PreviousPath())) && GetLastError() != ERROR_FILE_NOT_FOUND) {
        error = GetLastError();
        return false;
    }
    if (!MoveReplacing(fresh, current)) {
        error = GetLastError();
        return false;
    }
    return true;
}

bool SavedListFile::Save(const SavedList& list, unsigned long& error) const {
    return Write(EncodeSavedList(list), error);
}

SavedListLoad SavedListFile::Load() const {
    SavedListLoad load;
    for (const std::string& path : {CurrentPath(), NewPath(), PreviousPath()}) {
        if (GetPathAttributes(path) == INVALID_FILE_ATTRIBUTES) continue;
        std::string bytes;
        std::string problem;
        if (!ReadFileBytes(ExtendedLengthPath(path), kMaxSavedListBytes, bytes)) {
            problem = "无法读取（过大或打不开）";
        } else if (DecodeSavedList(bytes, load.list, problem)) {
            load.found = true;
            load.path = path;
            return load;
        }
        load.problems.push_back(path + "：" + problem);
    }
    return load;
}

void SavedListFile::Remove() const {
    // The current list last: until it goes, a cut removal still finds a list to offer.
    DeleteFilePath(NewPath());
    DeleteFilePath(PreviousPath());
    DeleteFilePath(CurrentPath());
}
