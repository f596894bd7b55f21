#include "XmlFile.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <vector>

#include "Utf8.h"
#include "XmlNesting.h"

namespace {

// The parser's multi-byte reader may step up to three bytes past the terminating zero before
// it looks again; the padding keeps those reads inside the buffer.
constexpr size_t kReadPastEnd = 4;

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

bool ReadWhole(const std::string& path, std::vector<char>& bytes) {
    std::unique_ptr<FILE, FileCloser> file(_wfopen(Utf8ToWide(path).c_str(), L"rb"));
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

// The code page of the encoding a document declares; a document without a declaration (or
// with a byte-order mark) is UTF-8, as XML says. 0 for an encoding the program cannot read.
UINT DeclaredCodePage(const std::vector<char>& bytes) {
    const std::string head(bytes.data(), std::min<size_t>(bytes.size(), 256));
    if (head.rfind("\xEF\xBB\xBF", 0) == 0 || head.rfind("<?xml", 0) != 0) return CP_UTF8;
    const std::string declaration = head.substr(0, head.find("?>"));
    const size_t at = declaration.find("encoding");
    if (at == std::string::npos) return CP_UTF8;
    const size_t open = declaration.find_first_of("\"'", at);
    const size_t close = open == std::string::npos ? open : declaration.find(declaration[open], open + 1);
    if (close == std::string::npos) return 0;
    std::string name = declaration.substr(open + 1, close - open - 1);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    static const struct {
        const char* name;
        UINT codePage;
    } kEncodings[] = {{"utf-8", CP_UTF8}, {"utf8", CP_UTF8},     {"gbk", 936},        {"gb2312", 936},
                      {"cp936", 936},     {"gb18030", 54936},    {"big5", 950},       {"shift_jis", 932},
                      {"iso-8859-1", 28591}, {"windows-1252", 1252}};
    for (const auto& known : kEncodings) {
        if (name == known.name) return known.codePage;
    }
    return 0;
}

bool ReadNormalised(TiXmlDocument& document, const std::string& path, std::vector<char>& text) {
    document.Clear();
    if (!ReadWhole(path, text)) {
        document.SetError(TiXmlBase::TIXML_ERROR_OPENING_FILE, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
        return false;
    }
    NormaliseLineEnds(text);
    if (text.empty()) {
        document.SetError(TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
        return false;
    }
    return true;
}

bool ParseLimited(TiXmlDocument& document, std::vector<char>& text, TiXmlEncoding encoding) {
    text.resize(text.size() + kReadPastEnd, '\0');
    size_t tooDeep = FindTooDeepElement(text.data(), encoding, kMaxXmlNesting);
    if (tooDeep != kNestingWithinLimit) text[tooDeep] = '\0';
    document.Parse(text.data(), nullptr, encoding);
    return tooDeep == kNestingWithinLimit && !document.Error();
}

}  // namespace

bool LoadXmlFile(TiXmlDocument& document, const std::string& path, TiXmlEncoding encoding) {
    std::vector<char> text;
    return ReadNormalised(document, path, text) && ParseLimited(document, text, encoding);
}

bool LoadXmlFileAsUtf8(TiXmlDocument& document, const std::string& path) {
    std::vector<char> text;
    if (!ReadNormalised(document, path, text)) return false;
    const UINT codePage = DeclaredCodePage(text);
    if (codePage == 0) {
        document.SetError(TiXmlBase::TIXML_ERROR_PARSING_DECLARATION, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
        return false;
    }
    if (codePage != CP_UTF8) {
        const std::string utf8 = CodePageToUtf8(std::string_view(text.data(), text.size()), codePage);
        text.assign(utf8.begin(), utf8.end());
    }
    return ParseLimited(document, text, TIXML_ENCODING_UTF8);
}
