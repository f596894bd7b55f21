// The session's picture folder; see PictureFolder.h.
#include "PictureFolder.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

#include "FileSystem.h"
#include "ProcessStartTime.h"
#include "UniqueHandle.h"
#include "Utf8.h"

namespace {

constexpr unsigned kPicturesPerFolder = 256;

std::string SessionName(DWORD processId, unsigned long long startTime) {
    char name[64];
    std::snprintf(name, sizeof(name), "%lu-%llx", static_cast<unsigned long>(processId), startTime);
    return name;
}

bool IsRunningCopy(const std::string& folderName) {
    unsigned long processId = 0;
    unsigned long long startTime = 0;
    if (std::sscanf(folderName.c_str(), "%lu-%llx", &processId, &startTime) != 2) return false;
    UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    return process && ProcessStartTime(process.Get()) == startTime;
}

// folder: an extended-length path with its trailing backslash.
void RemoveTree(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    UniqueFindHandle search(FindFirstFileW((folder + L"*").c_str(), &found));
    if (search) {
        do {
            const std::wstring name = found.cFileName;
            if (name != L"." && name != L"..") names.push_back(name);
        } while (FindNextFileW(search.Get(), &found));
    }
    for (const std::wstring& name : names) {
        const std::wstring path = folder + name;
        const DWORD attributes = GetFileAttributesW(path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) continue;
        if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            DeleteFileW(path.c_str());
        } else if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            RemoveDirectoryW(path.c_str());  // a link goes as a link; what it points at stays
        } else {
            RemoveTree(path + L"\\");
        }
    }
    RemoveDirectoryW(folder.c_str());
}

}  // namespace

std::string PicturesRoot() {
    wchar_t temp[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    return WideToUtf8(std::wstring_view(temp, length <= MAX_PATH ? length : 0)) + "Tarnwick\\";
}

std::string SessionPictureFolder() {
    static const std::string folder = [] {
        const std::string root = PicturesRoot();
        CreateDirectoryW(ExtendedLengthPath(root).c_str(), nullptr);
        return root + SessionName(GetCurrentProcessId(), ProcessStartTime(GetCurrentProcess())) + "\\";
    }();
    return folder;
}

std::string NewPicturePath() {
    static std::atomic<unsigned> counter{0};
    static std::mutex folderLock;  // two probes must not race to make one sub-folder
    const std::string session = SessionPictureFolder();
    for (int attempt = 0; attempt < 16; ++attempt) {
        const unsigned number = counter.fetch_add(1);
        const std::string folder = session + std::to_string(number / kPicturesPerFolder) + "\\";
        if (number % kPicturesPerFolder == 0 || !IsExistingFolder(folder)) {
            std::lock_guard<std::mutex> guard(folderLock);
            CreateDirectoryW(ExtendedLengthPath(session).c_str(), nullptr);
            CreateDirectoryW(ExtendedLengthPath(folder).c_str(), nullptr);
        }
        const std::string picture = folder + "PRE" + std::to_string(number) + ".jpg";
        UniqueHandle reserved(CreateFileW(ExtendedLengthPath(picture).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
        if (reserved) return picture;
    }
    return std::string();
}

void RemoveSessionPictures() { RemoveTree(ExtendedLengthPath(SessionPictureFolder())); }

void RemoveLeftoverPictures() {
    const std::string root = PicturesRoot();
    WIN32_FIND_DATAW found;
    std::vector<std::string> leftovers;
    {
        UniqueFindHandle search(FindFirstFileW((ExtendedLengthPath(root) + L"*").c_str(), &found));
        if (!search) return;
        do {
            const std::string name = WideToUtf8(found.cFileName);
            if (name == "." || name == ".." || !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
            if (!IsRunningCopy(name)) leftovers.push_back(name);
        } while (FindNextFileW(search.Get(), &found));
    }
    for (const std::string& name : leftovers) RemoveTree(ExtendedLengthPath(root + name + "\\"));
}
