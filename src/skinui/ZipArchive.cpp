// The zip reader: end-of-directory record, central directory, local headers, then inflate.
// Encrypted entries and zip64 archives are refused: our own build never makes them.
#include "ZipArchive.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>

namespace skinui {
namespace {

// Opens an archive once, then unpacks entries by name, afresh at each request. Open takes the
// bytes over, and ReadDirectory turns the directory into a list in archive order plus an index
// from folded name to list position. Read goes through that index to an entry, finds its data,
// unpacks and checks it. Sizes, method and CRC come from the directory; the local header serves
// only to find where the data begin. Lookups change nothing in the archive, so one bad entry
// leaves the others readable.
constexpr uint32_t kEndOfDirectorySignature = 0x06054b50;
constexpr uint32_t kDirectoryEntrySignature = 0x02014b50;
constexpr uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr size_t kEndOfDirectorySize = 22;
constexpr size_t kDirectoryEntrySize = 46;
constexpr size_t kLocalHeaderSize = 30;
constexpr size_t kMaxCommentSize = 0xFFFF;
constexpr unsigned kStored = 0;
constexpr unsigned kDeflated = 8;
// A skin file beyond this size is a damaged archive, not a skin.
constexpr size_t kMaxEntrySize = 256u * 1024u * 1024u;

// Zip numbers are little-endian: bytes 34 12 give 0x1234. The unsigned casts keep a byte of 0x80
// or more from being sign-extended into the upper bits. Neither reader checks bounds, so callers
// must do so first.
uint16_t Read16(const std::string& data, size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(data[at]) |
                                 (static_cast<unsigned char>(data[at + 1]) << 8));
}

uint32_t Read32(const std::string& data, size_t at) {
    return static_cast<uint32_t>(Read16(data, at)) | (static_cast<uint32_t>(Read16(data, at + 2)) << 16);
}

bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

// The target must already have the entry's exact unpacked size. Negative window bits select raw
// deflate, as zip data carry no zlib header. One Z_FINISH call has to do it all: a stream that is
// cut short, needs more room or yields fewer bytes than expected counts as a failure.
bool Inflate(const char* source, size_t sourceSize, std::string& target) {
    z_stream stream = {};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return false;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(source));
    stream.avail_in = static_cast<uInt>(sourceSize);
    stream.next_out = reinterpret_cast<Bytef*>(target.data());
    stream.avail_out = static_cast<uInt>(target.size());
    int result = inflate(&stream, Z_FINISH);
    bool whole = result == Z_STREAM_END && stream.total_out == target.size();
    inflateEnd(&stream);
    return whole;
}

}  // namespace

// Index and lookups must both use this form: "Skin\Main.XML" becomes "skin/main.xml". Bytes
// outside A to Z and the backslash stay as they are.
std::string ZipArchive::Key(std::string_view name) {
    std::string key(name);
    for (char& c : key) {
        if (c == '\\') c = '/';
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

bool ZipArchive::Open(std::string bytes, std::string* error) {
    data_ = std::move(bytes);
    entries_.clear();
    index_.clear();
    open_ = ReadDirectory(error);
    // ReadDirectory may fail after some entries were already added, so all three containers are
    // emptied again.
    if (!open_) {
        data_.clear();
        entries_.clear();
        index_.clear();
    }
    return open_;
}

bool ZipArchive::ReadDirectory(std::string* error) {
    if (data_.size() < kEndOfDirectorySize) return Fail(error, "not a zip archive: too short");
    // The end record may be followed by a comment of up to 65535 bytes, so it is searched for
    // backwards from the last place it fits. For 100000 bytes the search runs from 99978 down to
    // 34443; for a short archive it stops at 0.
    size_t lowest = data_.size() > kEndOfDirectorySize + kMaxCommentSize
                        ? data_.size() - kEndOfDirectorySize - kMaxCommentSize
                        : 0;
    size_t end = data_.size() - kEndOfDirectorySize;
    while (Read32(data_, end) != kEndOfDirectorySignature) {
        if (end == lowest) return Fail(error, "not a zip archive: no end-of-directory record");
        --end;
    }
    size_t count = Read16(data_, end + 10);
    size_t directorySize = Read32(data_, end + 12);
    size_t directoryStart = Read32(data_, end + 16);
    // Comparing by subtraction avoids a sum that could wrap; the first test makes sure that end -
    // directoryStart is not negative.
    if (directoryStart > end || directorySize > end - directoryStart) {
        return Fail(error, "damaged zip archive: the directory lies outside the archive");
    }
    size_t at = directoryStart;
    size_t directoryEnd = directoryStart + directorySize;
    for (size_t i = 0; i < count; ++i) {
        // at stays at or below directoryEnd, so this difference cannot wrap, and the fixed part is
        // known to be present before its fields are read.
        if (directoryEnd - at < kDirectoryEntrySize || Read32(data_, at) != kDirectoryEntrySignature) {
            return Fail(error, "damaged zip archive: bad directory entry");
        }
        Entry entry;
        unsigned flags = Read16(data_, at + 8);
        entry.method = Read16(data_, at + 10);
        entry.crc = Read32(data_, at + 16);
        entry.compressedSize = Read32(data_, at + 20);
        entry.size = Read32(data_, at + 24);
        size_t nameLength = Read16(data_, at + 28);
        size_t extraLength = Read16(data_, at + 30);
        size_t commentLength = Read16(data_, at + 32);
        entry.localHeader = Read32(data_, at + 42);
        size_t entryLength = kDirectoryEntrySize + nameLength + extraLength + commentLength;
        if (directoryEnd - at < entryLength) return Fail(error, "damaged zip archive: bad directory entry");
        entry.name = data_.substr(at + kDirectoryEntrySize, nameLength);
        // Moving on before the checks below lets the continue for folder entries land on the next
        // record.
        at += entryLength;
        if (flags & 1) return Fail(error, "encrypted zip entry: " + entry.name);
        if (entry.size == 0xFFFFFFFFu || entry.compressedSize == 0xFFFFFFFFu) {
            return Fail(error, "zip64 archives are not supported");
        }
        if (entry.name.empty() || entry.name.back() == '/') continue;
        // The position is taken before push_back, so it names the entry added next. emplace keeps
        // the first of two entries with the same key; Names still lists both.
        index_.emplace(Key(entry.name), entries_.size());
        entries_.push_back(std::move(entry));
    }
    return true;
}

bool ZipArchive::Contains(std::string_view name) const { return index_.count(Key(name)) != 0; }

std::vector<std::string> ZipArchive::Names() const {
    std::vector<std::string> names;
    for (const Entry& entry : entries_) names.push_back(entry.name);
    return names;
}

bool ZipArchive::Read(std::string_view name, std::string& contents, std::string* error) const {
    contents.clear();
    auto found = index_.find(Key(name));
    if (found == index_.end()) return Fail(error, "no file " + std::string(name) + " in the skin archive");
    const Entry& entry = entries_[found->second];
    const std::string damaged = "damaged zip entry: " + entry.name;
    if (entry.localHeader > data_.size() || data_.size() - entry.localHeader < kLocalHeaderSize ||
        Read32(data_, entry.localHeader) != kLocalHeaderSignature) {
        return Fail(error, damaged);
    }
    // The name and extra lengths are read again from the local header, because its extra field may
    // differ in length from the directory's.
    size_t start = entry.localHeader + kLocalHeaderSize + Read16(data_, entry.localHeader + 26) +
                   Read16(data_, entry.localHeader + 28);
    if (start > data_.size() || data_.size() - start < entry.compressedSize) return Fail(error, damaged);
    if (entry.size > kMaxEntrySize) return Fail(error, damaged);

    std::string bytes(entry.size, '\0');
    if (entry.method == kStored) {
        // The bounds check above covered compressedSize bytes; only equal sizes make it cover this
        // copy too.
        if (entry.compressedSize != entry.size) return Fail(error, damaged);
        std::copy_n(data_.data() + start, entry.size, bytes.data());
    } else if (entry.method == kDeflated) {
        if (!Inflate(data_.data() + start, entry.compressedSize, bytes)) return Fail(error, damaged);
    } else {
        return Fail(error, "unsupported compression in zip entry: " + entry.name);
    }
    unsigned long crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
    if (crc != entry.crc) return Fail(error, "checksum mismatch in zip entry: " + entry.name);
    // The caller's string is filled only after the checksum matched, so every failure leaves it
    // empty.
    contents = std::move(bytes);
    return true;
}

}  // namespace skinui
