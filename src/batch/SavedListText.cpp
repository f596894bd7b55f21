// The saved list's file format; see SavedListText.h.
#include "SavedListText.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <string_view>

namespace {

constexpr std::string_view kHeader = "Tarnwick list 1\n";
constexpr std::string_view kStateWords[] = {"waiting", "converting", "converted", "failed", "stopped", "skipped"};
constexpr char kHex[] = "0123456789ABCDEF";

unsigned long Crc32(std::string_view bytes) {
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes its length as a 32-bit count.
    while (!bytes.empty()) {
        const uInt chunk = static_cast<uInt>(std::min<size_t>(bytes.size(), 1u << 30));
        crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), chunk);
        bytes.remove_prefix(chunk);
    }
    return crc;
}

// Whether any of the eight bytes is below 0x20 or '%': the bytes a text must escape.
bool NeedsEscape(uint64_t bytes) {
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
    const uint64_t percent = bytes ^ (kOnes * '%');
    const uint64_t control = (bytes - kOnes * 0x20) & ~bytes;
    const uint64_t isPercent = (percent - kOnes) & ~percent;
    return ((control | isPercent) & kHighs) != 0;
}

void AppendText(std::string& out, std::string_view text) {
    // Names seldom hold a byte to escape: eight at a time are looked at, and a text without
    // one is copied whole.
    size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        uint64_t bytes;
        std::memcpy(&bytes, text.data() + i, 8);
        if (NeedsEscape(bytes)) break;
    }
    size_t plain = 0;
    for (; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '%') continue;
        out.append(text.data() + plain, i - plain);
        out += '%';
        out += kHex[c >> 4];
        out += kHex[c & 15];
        plain = i + 1;
    }
    out.append(text.data() + plain, text.size() - plain);
}

template <typename Number>
void AppendNumber(std::string& out, Number value, int base = 10) {
    char text[24];
    const std::to_chars_result made = std::to_chars(text, text + sizeof text, value, base);
    out.append(text, made.ptr);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool DecodeText(std::string_view field, std::string& text) {
    if (field.size() > kMaxSavedFieldBytes) return false;
    text.clear();
    text.reserve(field.size());
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '%') {
            text += field[i];
            continue;
        }
        if (i + 2 >= field.size()) return false;
        const int high = HexDigit(field[i + 1]), low = HexDigit(field[i + 2]);
        if (high < 0 || low < 0) return false;
        text += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

template <typename Number>
bool DecodeNumber(std::string_view field, Number& value, int base = 10) {
    if (field.empty() || field.size() > 20) return false;
    unsigned long long result = 0;
    size_t i = 0;
    const bool negative = field[0] == '-' && Number(-1) < Number(0);
    if (negative) ++i;
    if (i == field.size()) return false;
    for (; i < field.size(); ++i) {
        const int digit = base == 16 ? HexDigit(field[i]) : (field[i] >= '0' && field[i] <= '9' ? field[i] - '0' : -1);
        if (digit < 0) return false;
        if (result > (~0ull - static_cast<unsigned>(digit)) / static_cast<unsigned>(base)) return false;
        result = result * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
    }
    const unsigned long long limit =
        negative ? static_cast<unsigned long long>(-static_cast<long long>(std::numeric_limits<Number>::min()))
                 : static_cast<unsigned long long>(std::numeric_limits<Number>::max());
    if (result > limit) return false;
    value = negative ? static_cast<Number>(-static_cast<long long>(result)) : static_cast<Number>(result);
    return true;
}

// The tab-split fields of one line (without its newline); false when there are not exactly n.
bool SplitFields(std::string_view line, std::string_view* fields, size_t n) {
    size_t count = 0;
    while (count < n) {
        const size_t tab = line.find('\t');
        fields[count++] = line.substr(0, tab);
        if (tab == std::string_view::npos) break;
        line.remove_prefix(tab + 1);
        if (count == n) return false;  // a field too many
    }
    return count == n;
}

bool DecodeIdentity(std::string_view field, SavedRow& row) {
    if (field == "-") return true;
    std::string_view parts[3];
    for (int i = 0; i < 3; ++i) {
        const size_t colon = field.find(':');
        if ((i < 2) == (colon == std::string_view::npos)) return false;
        parts[i] = field.substr(0, colon);
        if (i < 2) field.remove_prefix(colon + 1);
    }
    row.outputKnown = true;
    return DecodeNumber(parts[0], row.outputIdentity.volume, 16) &&
           DecodeNumber(parts[1], row.outputIdentity.indexHigh, 16) &&
           DecodeNumber(parts[2], row.outputIdentity.indexLow, 16);
}

bool DecodeState(std::string_view field, SavedRowState& state) {
    for (size_t i = 0; i < std::size(kStateWords); ++i) {
        if (field == kStateWords[i]) {
            state = static_cast<SavedRowState>(i);
            return true;
        }
    }
    return false;
}

bool DecodePreset(std::string_view line, EncParamInfo& preset) {
    std::string_view f[9];
    return SplitFields(line, f, 9) && f[0] == "preset" && DecodeNumber(f[1], preset.tabIndex) &&
           DecodeNumber(f[2], preset.categoryId) && DecodeNumber(f[3], preset.presetId) &&
           DecodeText(f[4], preset.categoryTitle) && DecodeText(f[5], preset.presetName) &&
           DecodeText(f[6], preset.resolution) && DecodeText(f[7], preset.defSampleRate) &&
           DecodeText(f[8], preset.icon);
}

bool DecodeRow(std::string_view line, SavedRow& row) {
    std::string_view f[7];
    return SplitFields(line, f, 7) && f[0] == "row" && DecodeState(f[1], row.state) &&
           DecodeNumber(f[2], row.sourceSize) && DecodeIdentity(f[3], row) && DecodeText(f[4], row.source) &&
           !row.source.empty() && DecodeText(f[5], row.output) && DecodeText(f[6], row.failure);
}

bool Fail(std::string& error, std::string text, SavedList& list) {
    error = std::move(text);
    list = SavedList();
    return false;
}

}  // namespace

SavedListEncoder::SavedListEncoder(const EncParamInfo& preset, size_t bytesHint, std::string buffer)
    : out_(std::move(buffer)) {
    out_.clear();
    out_.reserve(bytesHint + 256);
    out_ += kHeader;
    out_ += "preset\t";
    AppendNumber(out_, preset.tabIndex);
    out_ += '\t';
    AppendNumber(out_, preset.categoryId);
    out_ += '\t';
    AppendNumber(out_, preset.presetId);
    for (const std::string* text :
         {&preset.categoryTitle, &preset.presetName, &preset.resolution, &preset.defSampleRate, &preset.icon}) {
        out_ += '\t';
        AppendText(out_, *text);
    }
    out_ += '\n';
}

void SavedListEncoder::AddRow(SavedRowState state, uint64_t sourceSize, const FileIdentity* outputIdentity,
                              std::string_view source, std::string_view output, std::string_view failure) {
    ++rows_;
    AppendSavedRowLine(out_, state, sourceSize, outputIdentity, source, output, failure);
}

void SavedListEncoder::AddRowLine(std::string_view line) {
    ++rows_;
    out_.append(line.data(), line.size());
}

std::string SavedListEncoder::Finish() {
    const unsigned long crc = Crc32(out_);
    out_ += "end\t";
    AppendNumber(out_, rows_);
    char tail[16];
    std::snprintf(tail, sizeof tail, "\t%08lX\n", crc);
    out_ += tail;
    return std::move(out_);
}

void AppendSavedRowLine(std::string& out, SavedRowState state, uint64_t sourceSize, const FileIdentity* outputIdentity,
                        std::string_view source, std::string_view output, std::string_view failure) {
    // The fixed fields in one piece.
    char head[96];
    char* at = head;
    auto put = [&at](std::string_view text) { at = std::copy(text.begin(), text.end(), at); };
    auto number = [&at, &head](uint64_t value, int base) {
        at = std::to_chars(at, head + sizeof head, value, base).ptr;
    };
    put("row\t");
    put(kStateWords[static_cast<int>(state)]);
    *at++ = '\t';
    number(sourceSize, 10);
    *at++ = '\t';
    if (outputIdentity) {
        number(outputIdentity->volume, 16);
        *at++ = ':';
        number(outputIdentity->indexHigh, 16);
        *at++ = ':';
        number(outputIdentity->indexLow, 16);
    } else {
        *at++ = '-';
    }
    *at++ = '\t';
    out.append(head, at);
    AppendText(out, source);
    out += '\t';
    AppendText(out, output);
    out += '\t';
    AppendText(out, failure);
    out += '\n';
}

std::string EncodeSavedList(const SavedList& list) {
    size_t bytes = 0;
    for (const SavedRow& row : list.rows) bytes += 64 + row.source.size() + row.output.size() + row.failure.size();
    SavedListEncoder encoder(list.preset, bytes);
    for (const SavedRow& row : list.rows) {
        encoder.AddRow(row.state, row.sourceSize, row.outputKnown ? &row.outputIdentity : nullptr, row.source,
                       row.output, row.failure);
    }
    return encoder.Finish();
}

bool DecodeSavedList(const std::string& text, SavedList& list, std::string& error) {
    list = SavedList();
    if (text.size() > kMaxSavedListBytes) return Fail(error, "列表文件过大", list);
    std::string_view rest(text);
    if (rest.substr(0, kHeader.size()) != kHeader) {
        // "Tarnwick list " and a number on a line of its own: a list of another version.
        const std::string_view first = rest.substr(0, rest.find('\n'));
        const bool versioned = first.size() > 14 && first.size() < 32 && first.substr(0, 14) == "Tarnwick list " &&
                               first.find_first_not_of("0123456789", 14) == std::string_view::npos &&
                               first.size() < rest.size();
        return Fail(error, versioned ? "列表文件的版本不受支持" : "不是列表文件", list);
    }
    // The end line is the file's last; everything before it is what its CRC covers.
    if (rest.empty() || rest.back() != '\n') return Fail(error, "列表文件不完整（缺少结尾）", list);
    const size_t endStart = rest.rfind('\n', rest.size() - 2) + 1;
    const std::string_view endLine = rest.substr(endStart, rest.size() - endStart - 1);
    std::string_view end[3];
    size_t count = 0;
    unsigned long crc = 0;
    if (!SplitFields(endLine, end, 3) || end[0] != "end" || !DecodeNumber(end[1], count) || end[2].size() != 8 ||
        !DecodeNumber(end[2], crc, 16)) {
        return Fail(error, "列表文件不完整（缺少结尾）", list);
    }
    const std::string_view body = rest.substr(0, endStart);
    if (Crc32(body) != crc) return Fail(error, "列表文件已损坏（校验和不符）", list);
    if (count > kMaxSavedRows) return Fail(error, "列表文件的行数过多", list);

    std::string_view lines = body.substr(kHeader.size());
    size_t lineNumber = 1;
    auto nextLine = [&](std::string_view& line) {
        const size_t newline = lines.find('\n');
        if (newline == std::string_view::npos) return false;
        line = lines.substr(0, newline);
        lines.remove_prefix(newline + 1);
        ++lineNumber;
        return true;
    };
    auto badLine = [&] { return Fail(error, "列表文件第 " + std::to_string(lineNumber) + " 行无法识别", list); };
    std::string_view line;
    if (!nextLine(line) || !DecodePreset(line, list.preset)) return badLine();
    // Never more than the lines can hold: a hostile count reserves nothing it has not got.
    list.rows.reserve(std::min(count, lines.size() / 16));
    while (nextLine(line)) {
        if (list.rows.size() == count) return Fail(error, "列表文件的行数与结尾不符", list);
        SavedRow row;
        if (!DecodeRow(line, row)) return badLine();
        list.rows.push_back(std::move(row));
    }
    if (list.rows.size() != count) return Fail(error, "列表文件的行数与结尾不符", list);
    return true;
}
