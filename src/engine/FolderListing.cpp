// Listing a folder through its handle; see FolderListing.h.
#include "FolderListing.h"

namespace {

// Entries per system call: about a hundred names; one buffer per open folder of a walk.
constexpr size_t kBufferBytes = 16 * 1024;

}  // namespace

bool FolderEntry::IsDotOrDotDot() const {
    return (nameLength == 1 && name[0] == L'.') || (nameLength == 2 && name[0] == L'.' && name[1] == L'.');
}

FolderListing::FolderListing(const std::wstring& folder)
    : folder_(CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)) {
    if (Valid()) buffer_.resize(kBufferBytes / sizeof(uint64_t));
}

bool FolderListing::Next(FolderEntry& entry) {
    if (!Valid()) return false;
    if (!filled_) {
        if (!GetFileInformationByHandleEx(folder_.Get(), FileIdBothDirectoryInfo, buffer_.data(),
                                          static_cast<DWORD>(buffer_.size() * sizeof(uint64_t)))) {
            return false;
        }
        filled_ = true;
        offset_ = 0;
    }
    const auto* found =
        reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(reinterpret_cast<const char*>(buffer_.data()) + offset_);
    entry.name = found->FileName;
    entry.nameLength = found->FileNameLength / sizeof(wchar_t);
    entry.attributes = found->FileAttributes;
    entry.size = static_cast<uint64_t>(found->EndOfFile.QuadPart);
    entry.fileId = static_cast<uint64_t>(found->FileId.QuadPart);
    if (found->NextEntryOffset) {
        offset_ += found->NextEntryOffset;
    } else {
        filled_ = false;
    }
    return true;
}

uint64_t FolderListing::OwnFileId() const {
    BY_HANDLE_FILE_INFORMATION information;
    if (!Valid() || !GetFileInformationByHandle(folder_.Get(), &information)) return 0;
    return (static_cast<uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
}
