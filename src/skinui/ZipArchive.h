// A zip archive held in memory, read with zlib's raw inflate: the skin travels as one such
// archive in the program's resources. Stored and deflated entries are supported; every
// offset and size is checked against the archive's bounds and every entry against its CRC.
#pragma once
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace skinui {

class ZipArchive {
public:
    // Reads the archive's directory; the bytes are copied. On failure the archive is empty
    // and error (when given) says why.
    bool Open(std::string bytes, std::string* error = nullptr);
    bool IsOpen() const { return open_; }

    // Names compare without regard to ASCII case, and "\" equals "/".
    bool Contains(std::string_view name) const;
    bool Read(std::string_view name, std::string& contents, std::string* error = nullptr) const;
    std::vector<std::string> Names() const;

private:
    struct Entry {
        std::string name;
        unsigned method = 0;
        unsigned long crc = 0;
        size_t compressedSize = 0;
        size_t size = 0;
        size_t localHeader = 0;
    };

    static std::string Key(std::string_view name);
    bool ReadDirectory(std::string* error);

    std::string data_;
    std::vector<Entry> entries_;
    std::unordered_map<std::string, size_t> index_;
    bool open_ = false;
};

}  // namespace skinui
