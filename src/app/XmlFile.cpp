#include "XmlFile.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "XmlNesting.h"

namespace {

// The parser's multi-byte reader may step up to three bytes past the terminating zero before
// it looks again; the padding keeps those reads inside the buffer.
constexpr size_t kReadPastEnd = 4;

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

bool ReadWhole(const std::string& path, std::vector<char>& bytes) {
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) return false;
    bytes.clear();
    char chunk[64 * 1024];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof(chunk), file.get())) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
    return !std::ferror(file.get());
}

// As the library's loader: the text ends at the first zero byte, CR LF and lone CR become LF.
void NormaliseLineEnds(std::vector<char>& bytes) {
    size_t write = 0;
    for (size_t read = 0; read < bytes.size() && bytes[read] != '\0'; ++read) {
        if (bytes[read] == '\r') {
            bytes[write++] = '\n';
            if (read + 1 < bytes.size() && bytes[read + 1] == '\n') ++read;
        } else {
            bytes[write++] = bytes[read];
        }
    }
    bytes.resize(write);
}

}  // namespace

bool LoadXmlFile(TiXmlDocument& document, const std::string& path, TiXmlEncoding encoding) {
    document.Clear();
    std::vector<char> text;
    if (!ReadWhole(path, text)) {
        document.SetError(TiXmlBase::TIXML_ERROR_OPENING_FILE, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
        return false;
    }
    NormaliseLineEnds(text);
    if (text.empty()) {
        document.SetError(TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
        return false;
    }
    text.resize(text.size() + kReadPastEnd, '\0');

    size_t tooDeep = FindTooDeepElement(text.data(), encoding, kMaxXmlNesting);
    if (tooDeep != kNestingWithinLimit) text[tooDeep] = '\0';
    document.Parse(text.data(), nullptr, encoding);
    return tooDeep == kNestingWithinLimit && !document.Error();
}
