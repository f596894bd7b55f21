// Kept audio and subtitle tracks; see KeptStreams.h.
#include "KeptStreams.h"

#include <algorithm>

#include "PathText.h"  // UpperAscii

namespace {

bool IsOneOf(const std::string& text, std::initializer_list<const char*> names) {
    return std::any_of(names.begin(), names.end(), [&text](const char* name) { return text == name; });
}

// Containers (by category title) that store several audio tracks. Single-stream formats (MP3,
// AAC, WAV, FLAC, AC3) and those whose muxer refuses a second track (FLV, F4V, SWF) are not here.
bool HoldsAudioTracks(const std::string& format) {
    return IsOneOf(format, {"MP4", "M4V", "MOV", "MKV", "AVI", "WMV", "WEBM", "OGV", "MPG", "MPEG", "VOB", "3GP"});
}

bool IsMovFamily(const std::string& format) { return IsOneOf(format, {"MP4", "M4V", "MOV"}); }

// Whether the container stores subtitles of this codec without re-encoding them.
bool StoresSubtitle(const std::string& format, const std::string& codec) {
    if (format == "MKV") {
        return IsOneOf(codec, {"subrip", "ass", "ssa", "webvtt", "dvd_subtitle", "hdmv_pgs_subtitle", "dvb_subtitle"});
    }
    return IsMovFamily(format) && codec == "mov_text";
}

bool StartsWith(const std::string& text, size_t at, const char* prefix) {
    return text.compare(at, std::char_traits<char>::length(prefix), prefix) == 0;
}

}  // namespace

std::vector<std::string> SubtitleCodecsOf(const std::string& probeReport) {
    std::vector<std::string> codecs;
    bool inFirstInput = false;
    size_t begin = 0;
    while (begin < probeReport.size()) {
        size_t end = probeReport.find_first_of("\r\n", begin);
        if (end == std::string::npos) end = probeReport.size();
        const std::string line = probeReport.substr(begin, end - begin);
        begin = end + 1;
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos) continue;
        if (StartsWith(line, start, "Input #") || StartsWith(line, start, "Output #")) {
            inFirstInput = StartsWith(line, start, "Input #0");
            continue;
        }
        if (!inFirstInput || !StartsWith(line, start, "Stream #")) continue;
        static const char kMark[] = ": Subtitle: ";
        const size_t mark = line.find(kMark);
        if (mark == std::string::npos) continue;
        const size_t name = mark + sizeof(kMark) - 1;
        codecs.push_back(line.substr(name, line.find_first_of(" ,", name) - name));
    }
    return codecs;
}

bool FormatHoldsAudioTracks(const std::string& format) { return HoldsAudioTracks(UpperAscii(format)); }

bool FormatHoldsSubtitles(const std::string& format) {
    const std::string upper = UpperAscii(format);
    return upper == "MKV" || IsMovFamily(upper);
}

std::string KeptStreamArgs(const std::string& format, bool allAudio, bool keepSubtitles,
                           const std::vector<std::string>& subtitleCodecs) {
    const std::string upper = UpperAscii(format);
    const bool audio = allAudio && HoldsAudioTracks(upper);
    std::string subtitles;
    int kept = 0;
    if (keepSubtitles) {
        for (size_t i = 0; i < subtitleCodecs.size(); ++i) {
            if (!StoresSubtitle(upper, subtitleCodecs[i])) continue;
            subtitles += " -map 0:s:" + std::to_string(i) + " -c:s:" + std::to_string(kept) + " copy";
            ++kept;
        }
    }
    if (!audio && kept == 0) return std::string();
    // A map names every stream the output gets, so the picture and the sound are named too;
    // "?" lets a source without them (or a script's -vn or -an) leave them out.
    std::string args = "-map 0:v:0? -map ";
    args += audio ? "0:a?" : "0:a:0?";
    args += subtitles;
    if (kept > 0) args += " -nosn";
    return args;
}
