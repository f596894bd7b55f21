// Frame sizes; see FrameSize.h.
#include "FrameSize.h"

#include <algorithm>
#include <cctype>

namespace {

// The decimal number at text[pos...], advancing pos; -1 when there is none or it is too large.
int ReadSide(const std::string& text, size_t& pos) {
    const size_t start = pos;
    long long value = 0;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
        value = value * 10 + (text[pos] - '0');
        if (value > kMaxFrameSide) return -1;
        ++pos;
    }
    return pos == start ? -1 : static_cast<int>(value);
}

void SkipBlanks(const std::string& text, size_t& pos) {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
}

int EvenSide(double side) { return std::max(2, static_cast<int>(side) / 2 * 2); }

}  // namespace

FrameSize ParseFrameSize(const std::string& text) {
    size_t pos = 0;
    SkipBlanks(text, pos);
    const int width = ReadSide(text, pos);
    SkipBlanks(text, pos);
    if (width <= 0 || pos >= text.size() || (text[pos] != 'x' && text[pos] != 'X')) return FrameSize();
    ++pos;
    SkipBlanks(text, pos);
    const int height = ReadSide(text, pos);
    SkipBlanks(text, pos);
    if (height <= 0 || pos != text.size()) return FrameSize();
    return FrameSize{width, height};
}

std::string FrameSizeText(const FrameSize& size) {
    if (!size.Valid()) return std::string();
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

FrameSize EvenFrameSize(const FrameSize& size) {
    if (!size.Valid()) return FrameSize();
    return FrameSize{EvenSide(size.width), EvenSide(size.height)};
}

bool FitsWithin(const FrameSize& source, const FrameSize& frame) {
    return source.Valid() && frame.Valid() && source.width <= frame.width && source.height <= frame.height;
}

FrameSize FitWithin(const FrameSize& source, const FrameSize& frame) {
    if (!source.Valid() || !frame.Valid()) return FrameSize();
    if (FitsWithin(source, frame)) return EvenFrameSize(source);
    const double scale =
        std::min(static_cast<double>(frame.width) / source.width, static_cast<double>(frame.height) / source.height);
    // A hair more, so that a product that lands just under a whole number (359.99...) is not
    // cut to the even number below it.
    return FrameSize{EvenSide(source.width * scale + 1e-9), EvenSide(source.height * scale + 1e-9)};
}
