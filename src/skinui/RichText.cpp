// The rich-text parser works on the UTF-16 text that is drawn, so that a run's offsets are
// the drawing call's own and a character is never split between runs.
#include "RichText.h"

#include <cwctype>

bool RichTextRun::operator==(const RichTextRun& other) const {
    return text == other.text && bold == other.bold && italic == other.italic && underline == other.underline &&
           hasColor == other.hasColor && (!hasColor || color == other.color) && font == other.font &&
           newLine == other.newLine;
}

namespace {

struct Style {
    int bold = 0;
    int italic = 0;
    int underline = 0;
    std::vector<DWORD> colors;
    std::vector<int> fonts;
};

bool ParseNumber(std::wstring_view text, int base, unsigned long& value) {
    if (text.empty() || text.size() > 8) return false;
    value = 0;
    for (wchar_t c : text) {
        int digit = -1;
        if (c >= L'0' && c <= L'9') digit = c - L'0';
        if (base == 16 && c >= L'a' && c <= L'f') digit = c - L'a' + 10;
        if (base == 16 && c >= L'A' && c <= L'F') digit = c - L'A' + 10;
        if (digit < 0) return false;
        value = value * base + static_cast<unsigned long>(digit);
    }
    return true;
}

// Applies one tag (the text between the braces); false when it is no tag of ours.
bool ApplyTag(std::wstring_view tag, Style& style, bool& newLine) {
    if (tag == L"b") return ++style.bold, true;
    if (tag == L"/b") return style.bold = style.bold > 0 ? style.bold - 1 : 0, true;
    if (tag == L"i") return ++style.italic, true;
    if (tag == L"/i") return style.italic = style.italic > 0 ? style.italic - 1 : 0, true;
    if (tag == L"u") return ++style.underline, true;
    if (tag == L"/u") return style.underline = style.underline > 0 ? style.underline - 1 : 0, true;
    if (tag == L"n") return newLine = true, true;
    if (tag == L"/c") {
        if (!style.colors.empty()) style.colors.pop_back();
        return true;
    }
    if (tag == L"/f") {
        if (!style.fonts.empty()) style.fonts.pop_back();
        return true;
    }
    unsigned long value = 0;
    if (tag.size() > 3 && tag.substr(0, 3) == L"c #" && (tag.size() == 9 || tag.size() == 11) &&
        ParseNumber(tag.substr(3), 16, value)) {
        style.colors.push_back(tag.size() == 9 ? (0xFF000000u | value) : value);
        return true;
    }
    if (tag.size() > 2 && tag.substr(0, 2) == L"f " && ParseNumber(tag.substr(2), 10, value)) {
        style.fonts.push_back(static_cast<int>(value));
        return true;
    }
    return false;
}

}  // namespace

std::vector<RichTextRun> ParseRichText(std::wstring_view text) {
    std::vector<RichTextRun> runs;
    Style style;
    bool newLine = false;
    std::wstring pending;
    auto flush = [&]() {
        if (pending.empty() && !newLine) return;
        RichTextRun run;
        run.text = std::move(pending);
        run.bold = style.bold > 0;
        run.italic = style.italic > 0;
        run.underline = style.underline > 0;
        run.hasColor = !style.colors.empty();
        run.color = run.hasColor ? style.colors.back() : 0;
        run.font = style.fonts.empty() ? -1 : style.fonts.back();
        run.newLine = newLine;
        runs.push_back(std::move(run));
        pending.clear();
        newLine = false;
    };
    size_t at = 0;
    while (at < text.size()) {
        size_t close = text[at] == L'{' ? text.find(L'}', at) : std::wstring_view::npos;
        if (close != std::wstring_view::npos) {
            Style next = style;
            bool lineTag = false;
            if (ApplyTag(text.substr(at + 1, close - at - 1), next, lineTag)) {
                // A style change ends the current run; a line break starts the next one.
                flush();
                style = std::move(next);
                if (lineTag) newLine = true;
                at = close + 1;
                continue;
            }
        }
        pending += text[at];
        ++at;
    }
    flush();
    return runs;
}

std::wstring PlainRichText(std::wstring_view text) {
    std::wstring plain;
    for (const RichTextRun& run : ParseRichText(text)) {
        if (run.newLine && !plain.empty()) plain += L'\n';
        plain += run.text;
    }
    return plain;
}
