// Custom presets as arguments; see CustomPreset.h.
#include "CustomPreset.h"

#include <algorithm>
#include <cmath>

namespace {

// Audio bit rate a target size assumes when the person leaves the preset's: the formats' usual.
constexpr int kAssumedAudioKbps = 128;
// The container's share of a file: headers, indexes, packet framing.
constexpr double kPayloadShare = 0.98;
constexpr int kMinVideoKbps = 16;

void Append(std::string& args, const std::string& piece) {
    if (!args.empty()) args += ' ';
    args += piece;
}

// A video bit rate in place of the script's rate control: "-crf -1" and "-q:v -1" put the
// encoders that the script gave a CRF or a fixed quantizer back to bit-rate control.
std::string BitRateArgs(int kbps) { return "-crf -1 -q:v -1 -b:v " + std::to_string(kbps) + "k"; }

}  // namespace

bool CustomPreset::operator==(const CustomPreset& other) const {
    return name == other.name && format == other.format && tabIndex == other.tabIndex &&
           resolution == other.resolution && quality == other.quality && crf == other.crf &&
           videoKbps == other.videoKbps && targetMegabytes == other.targetMegabytes && frameMode == other.frameMode &&
           frame == other.frame && frameRate == other.frameRate && audioKbps == other.audioKbps &&
           channels == other.channels && sampleRate == other.sampleRate;
}

EncParamInfo CustomPresetRecord(const CustomPreset& preset) {
    EncParamInfo record;
    record.tabIndex = preset.tabIndex;
    record.categoryTitle = preset.format;
    record.presetName = preset.name;
    record.resolution = preset.resolution;
    return record;
}

std::string CustomPresetResolution(const CustomPreset& preset, const FrameSize& source) {
    switch (preset.frameMode) {
        case FrameMode::kPreset:
            return preset.resolution;
        case FrameMode::kKeep:
            return std::string();
        case FrameMode::kFixed:
            return FrameSizeText(EvenFrameSize(preset.frame));
        case FrameMode::kAtMost:
            return FrameSizeText(source.Valid() ? FitWithin(source, preset.frame) : EvenFrameSize(preset.frame));
    }
    return preset.resolution;
}

int TargetSizeKbps(int megabytes, double seconds, int audioKbps) {
    if (megabytes <= 0 || !(seconds > 0)) return 0;
    const double totalKbps = megabytes * 1048576.0 * 8 / seconds / 1000 * kPayloadShare;
    const double video = std::floor(totalKbps - std::max(0, audioKbps));
    return static_cast<int>(std::min(1e9, std::max<double>(kMinVideoKbps, video)));
}

std::string CustomPresetArgs(const CustomPreset& preset, double sourceSeconds) {
    std::string args;
    switch (preset.quality) {
        case VideoQuality::kPreset:
            break;
        case VideoQuality::kConstant:
            Append(args, "-crf " + std::to_string(preset.crf));
            break;
        case VideoQuality::kBitRate:
            Append(args, BitRateArgs(preset.videoKbps));
            break;
        case VideoQuality::kTargetSize: {
            const int audio = preset.audioKbps > 0 ? preset.audioKbps : kAssumedAudioKbps;
            const int kbps = TargetSizeKbps(preset.targetMegabytes, sourceSeconds, audio);
            if (kbps > 0) Append(args, BitRateArgs(kbps));
            break;
        }
    }
    if (!preset.frameRate.empty()) Append(args, "-r " + preset.frameRate);
    // "-q:a -1" likewise puts an encoder the script gave a quality level (Vorbis) on the bit rate.
    if (preset.audioKbps > 0) Append(args, "-q:a -1 -b:a " + std::to_string(preset.audioKbps) + "k");
    if (preset.channels > 0) Append(args, "-ac " + std::to_string(preset.channels));
    if (preset.sampleRate > 0) Append(args, "-ar " + std::to_string(preset.sampleRate));
    return args;
}
