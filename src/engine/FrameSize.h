// Frame sizes as the presets and the probe write them ("1280x720"), and the size a source
// gets when it may only keep its size or shrink to fit a frame (never grow).
#pragma once
#include <string>

struct FrameSize {
    int width = 0;
    int height = 0;
    bool Valid() const { return width > 0 && height > 0; }
    bool operator==(const FrameSize& other) const { return width == other.width && height == other.height; }
};

// The largest side any frame size may have here; larger texts are not frame sizes.
constexpr int kMaxFrameSide = 16384;

// "1280x720" (an "X" too, blanks around it allowed); anything else, a side of 0 or one above
// kMaxFrameSide gives an invalid size.
FrameSize ParseFrameSize(const std::string& text);
// "1280x720"; empty for an invalid size.
std::string FrameSizeText(const FrameSize& size);
// Both sides rounded down to even (the encoders' 4:2:0 pictures need it), at least 2.
FrameSize EvenFrameSize(const FrameSize& size);
// True when the source fits inside the frame on both sides.
bool FitsWithin(const FrameSize& source, const FrameSize& frame);
// The source's own size (made even) when it fits inside the frame, else the source scaled down
// to fit it with its shape kept, both sides even. Invalid when either size is.
FrameSize FitWithin(const FrameSize& source, const FrameSize& frame);
