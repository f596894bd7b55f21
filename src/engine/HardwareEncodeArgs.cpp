// Encoder arguments for a hardware encoder; see HardwareEncodeArgs.h.
#include "HardwareEncodeArgs.h"

#include <cstdlib>
#include <sstream>

#include "HardwareEncoders.h"

namespace {

enum class Vendor { kNvidia, kIntel, kAmd, kMediaFoundation };
enum class Speed { kFast, kMedium, kSlow };

bool IsVideoCodecOption(const std::string& token) {
    return token == "-c:v" || token == "-vcodec" || token == "-codec:v";
}

// -profile:v as Media Foundation takes it: H.264's profiles by number only (the names are the
// other encoders' own), HEVC none (Windows' encoders make Main and nothing else). Empty: drop it.
std::string MediaFoundationProfile(const std::string& family, const std::string& profile) {
    if (family != "h264_") return std::string();
    if (profile == "high") return "100";
    if (profile == "main") return "77";
    if (profile == "baseline") return "66";
    return std::string();
}

// Options of the software encoders that hardware encoders do not take; each has a value.
bool IsSoftwareOnlyOption(const std::string& token) {
    return token == "-tune" || token == "-x264opts" || token == "-x264-params" || token == "-x265-params";
}

Speed SpeedOf(const std::string& preset) {
    if (preset == "medium") return Speed::kMedium;
    if (preset == "slow" || preset == "slower" || preset == "veryslow" || preset == "placebo") return Speed::kSlow;
    return Speed::kFast;
}

// The x264/x265 speed names the encoder's own -preset (or -quality) names.
std::string SpeedArgs(Vendor vendor, const std::string& preset) {
    const Speed speed = SpeedOf(preset);
    switch (vendor) {
        case Vendor::kNvidia:
            return std::string("-preset ") + (speed == Speed::kFast     ? "fast"
                                              : speed == Speed::kMedium ? "medium"
                                                                        : "slow");
        case Vendor::kIntel: {
            // The same names from veryfast to veryslow.
            if (preset == "ultrafast" || preset == "superfast") return "-preset veryfast";
            if (preset == "placebo") return "-preset veryslow";
            const bool known = preset == "veryfast" || preset == "faster" || preset == "fast" || preset == "medium" ||
                               preset == "slow" || preset == "slower" || preset == "veryslow";
            return "-preset " + (known ? preset : std::string("medium"));
        }
        case Vendor::kAmd:
            return std::string("-quality ") + (speed == Speed::kFast     ? "speed"
                                               : speed == Speed::kMedium ? "balanced"
                                                                         : "quality");
        case Vendor::kMediaFoundation:
            return std::string();  // the card decides its own speed
    }
    return std::string();
}

// -crf N: the same number on the encoder's constant-quality scale.
std::string QualityArgs(Vendor vendor, const std::string& crf, bool hasBitrate) {
    switch (vendor) {
        case Vendor::kNvidia:
            // Without -b:v 0 the encoder caps the rate at its default bit rate.
            return "-rc vbr -cq " + crf + (hasBitrate ? "" : " -b:v 0");
        case Vendor::kIntel:
            return "-global_quality " + crf;
        case Vendor::kAmd:
            return "-rc cqp -qp_i " + crf + " -qp_p " + crf;
        case Vendor::kMediaFoundation: {
            // Its quality runs from 0 (smallest) to 100 (best): -crf 0..51 turned round onto it.
            const int quality = 100 - (std::atoi(crf.c_str()) * 100 + 25) / 51;
            return "-rate_control quality -quality " + std::to_string(quality < 0 ? 0 : quality);
        }
    }
    return std::string();
}

Vendor VendorOf(const std::string& encoder) {
    if (encoder.find("_qsv") != std::string::npos) return Vendor::kIntel;
    if (encoder.find("_amf") != std::string::npos) return Vendor::kAmd;
    if (encoder.find("_mf") != std::string::npos) return Vendor::kMediaFoundation;
    return Vendor::kNvidia;
}

}  // namespace

std::string HardwareEncodeArgs(const std::string& scriptArgs, const std::vector<std::string>& working) {
    std::vector<std::string> tokens;
    std::istringstream words(scriptArgs);
    for (std::string token; words >> token;) tokens.push_back(token);

    std::string family;
    for (size_t i = 0; i + 1 < tokens.size() && family.empty(); ++i) {
        if (!IsVideoCodecOption(tokens[i])) continue;
        if (tokens[i + 1] == "libx264") family = "h264_";
        if (tokens[i + 1] == "libx265") family = "hevc_";
    }
    if (family.empty()) return std::string();
    std::string encoder;
    for (const std::string& name : working) {
        if (name.compare(0, family.size(), family) == 0) {
            encoder = name;
            break;
        }
    }
    if (encoder.empty()) return std::string();
    const Vendor vendor = VendorOf(encoder);
    bool hasBitrate = false;
    for (const std::string& token : tokens) hasBitrate = hasBitrate || token == "-b:v";

    std::string args;
    auto add = [&args](const std::string& piece) { args += (args.empty() ? "" : " ") + piece; };
    for (size_t i = 0; i < tokens.size(); ++i) {
        const std::string& token = tokens[i];
        const bool hasValue = i + 1 < tokens.size();
        if (!hasValue) {
            add(token);
        } else if (IsVideoCodecOption(token) && (tokens[i + 1] == "libx264" || tokens[i + 1] == "libx265")) {
            add(token + " " + encoder + HardwareEncoderOwnOptions(encoder));
            ++i;
        } else if (token == "-preset") {
            const std::string speed = SpeedArgs(vendor, tokens[++i]);
            if (!speed.empty()) add(speed);
        } else if (token == "-profile:v" && vendor == Vendor::kMediaFoundation) {
            const std::string profile = MediaFoundationProfile(family, tokens[++i]);
            if (!profile.empty()) add(token + " " + profile);
        } else if (token == "-crf") {
            add(QualityArgs(vendor, tokens[++i], hasBitrate));
        } else if (IsSoftwareOnlyOption(token)) {
            ++i;
        } else if (token == "-pix_fmt" && vendor == Vendor::kIntel && tokens[i + 1] == "yuv420p") {
            // Quick Sync takes its frames as NV12 only, the same picture in another layout.
            add("-pix_fmt nv12");
            ++i;
        } else {
            add(token);
        }
    }
    return args;
}
