// A preset a person shaped from a catalogue one ("我的格式"): the output format and frame of the
// preset it was made from, and the person's own video quality (constant quality, a bit rate, or
// a file size the bit rate follows from), frame size and rate, and audio bit rate, channels and
// sample rate. The script still gives the encoder arguments for the format; the person's values
// come after them, so that they are the last word on the command line.
#pragma once
#include <string>

#include "Catalog.h"
#include "FrameSize.h"

enum class VideoQuality {
    kPreset,      // as the format's script line has it
    kConstant,    // constant quality: the encoder's CRF scale, 0 (best) to 51
    kBitRate,     // an average video bit rate
    kTargetSize,  // a file size: the video bit rate follows from the source's duration
};

enum class FrameMode {
    kPreset,  // the preset's frame
    kKeep,    // the source's own size
    kFixed,   // exactly this frame (the picture keeps its shape, with bars where it does not fill)
    kAtMost,  // the source's size, shrunk to fit this frame when it is larger (never enlarged)
};

struct CustomPreset {
    std::string name;        // shown in "我的格式"; UTF-8
    std::string format;      // category title of the preset it was made from: the output format
    int tabIndex = 0;        // the chooser tab of that preset: 0 video, 1 audio, 2 device
    std::string resolution;  // that preset's resolution ("1280x720", "192kbps" or empty)
    VideoQuality quality = VideoQuality::kPreset;
    int crf = 23;
    int videoKbps = 0;        // kBitRate
    int targetMegabytes = 0;  // kTargetSize, in MB of 1,048,576 bytes
    FrameMode frameMode = FrameMode::kPreset;
    FrameSize frame;        // kFixed, kAtMost
    std::string frameRate;  // empty: the preset's; else "25", "30000/1001", ...
    int audioKbps = 0;      // 0: the preset's
    int channels = 0;       // 0: the preset's
    int sampleRate = 0;     // 0: the preset's

    bool operator==(const CustomPreset& other) const;
};

// The record a run converts with: the base preset's format, tab and resolution, named after
// the custom preset.
EncParamInfo CustomPresetRecord(const CustomPreset& preset);
// The frame size the script gets as its resolution for a source of the given size (invalid
// when unknown: "at most" then asks for the whole frame, which the picture is fitted into).
std::string CustomPresetResolution(const CustomPreset& preset, const FrameSize& source);
// The video bit rate in kbit/s that makes a file of the given size for a source of the given
// length with audio of audioKbps (a little is left for the container); 0 when the length is
// unknown. Never below 16.
int TargetSizeKbps(int megabytes, double seconds, int audioKbps);
// The person's arguments, put after the script's: they undo what the script set for the same
// thing (its CRF, its fixed quantizer) where another rate control is asked for. sourceSeconds
// is the source's length (for kTargetSize; unknown when not positive, and the preset's quality
// then stays).
std::string CustomPresetArgs(const CustomPreset& preset, double sourceSeconds);
