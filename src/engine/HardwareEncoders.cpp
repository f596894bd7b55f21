// Hardware encoder detection; see HardwareEncoders.h.
#include "HardwareEncoders.h"

#include <algorithm>
#include <sstream>

#include "FileSystem.h"
#include "Guarded.h"
#include "Log.h"
#include "PathText.h"
#include "ProcessRunner.h"
#include "Utf8.h"

namespace {

// A converter that takes longer than this over its encoder list or a one-second clip is
// not one to rely on.
constexpr DWORD kAskLimitMs = 20000;

struct Detection {
    bool done = false;
    std::vector<std::string> working;
};

Guarded<Detection>& SessionDetection() {
    // Never destroyed: a window or a run may ask while the process ends.
    static Guarded<Detection>* const detection = new Guarded<Detection>();
    return *detection;
}

std::string LastLine(const std::string& text) {
    std::istringstream lines(text);
    std::string line, last;
    while (std::getline(lines, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (!line.empty()) last = line;
    }
    return last;
}

// The driver library the encoder loads, by the program's (and its converter's) bitness.
const char* RuntimeLibraryOf(const std::string& encoder) {
    const bool wide = sizeof(void*) == 8;
    if (encoder.find("_nvenc") != std::string::npos) return wide ? "nvEncodeAPI64.dll" : "nvEncodeAPI.dll";
    if (encoder.find("_qsv") != std::string::npos) return wide ? "libmfxhw64.dll" : "libmfxhw32.dll";
    return wide ? "amfrt64.dll" : "amfrt32.dll";
}

}  // namespace

bool HardwareEncoderRuntimePresent(const std::string& ffmpegPath, const std::string& encoder) {
    const char* library = RuntimeLibraryOf(encoder);
    const std::string besideTool =
        ffmpegPath.substr(0, ffmpegPath.size() - GetFileNamePart(ffmpegPath).size()) + library;
    if (GetPathAttributes(besideTool) != INVALID_FILE_ATTRIBUTES) return true;
    wchar_t found[MAX_PATH];
    return SearchPathW(nullptr, Utf8ToWide(library).c_str(), nullptr, MAX_PATH, found, nullptr) != 0;
}

bool TryHardwareEncoder(const std::string& ffmpegPath, const std::string& encoder, std::string& words) {
    const std::string command = "\"" + ffmpegPath +
                                "\" -hide_banner -loglevel error -f lavfi -i testsrc=duration=1:size=640x360:rate=25"
                                " -c:v " +
                                encoder + " -f null -";
    ChildWatch watch;
    watch.timeLimitMs = kAskLimitMs;
    watch.onOutput = [&words](const char* data, size_t size) {
        if (words.size() < 4096) words.append(data, size);
    };
    const ChildOutcome outcome = RunProcessWatched(command, watch);
    if (outcome.end == ChildEnd::kTimedOut) words = "试用编码 " + std::to_string(kAskLimitMs / 1000) + " 秒内没有结束";
    if (outcome.end == ChildEnd::kNotStarted) words = "无法启动 ffmpeg.exe";
    return outcome.end == ChildEnd::kExited && outcome.exitCode == 0;
}

const std::vector<std::string>& HardwareEncoderCandidates() {
    static const std::vector<std::string> candidates = {"h264_nvenc", "h264_qsv", "h264_amf",
                                                        "hevc_nvenc", "hevc_qsv", "hevc_amf"};
    return candidates;
}

std::vector<std::string> ParseEncoderReport(const std::string& report) {
    // Rows read " V..... h264_nvenc           NVIDIA NVENC H.264 encoder": flags, name, words.
    std::vector<std::string> named;
    std::istringstream lines(report);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string flags, name;
        if (!(fields >> flags >> name) || flags.size() != 6 || flags[0] != 'V') continue;
        named.push_back(name);
    }
    std::vector<std::string> found;
    for (const std::string& candidate : HardwareEncoderCandidates()) {
        if (std::find(named.begin(), named.end(), candidate) != named.end()) found.push_back(candidate);
    }
    return found;
}

std::vector<std::string> FindWorkingHardwareEncoders(const std::string& ffmpegPath) {
    const std::string report = RunProcessCapture("\"" + ffmpegPath + "\" -hide_banner -encoders", kAskLimitMs);
    std::vector<std::string> working;
    for (const std::string& encoder : ParseEncoderReport(report)) {
        std::string words;
        if (!HardwareEncoderRuntimePresent(ffmpegPath, encoder)) {
            WriteLog("硬件编码器 " + encoder + " 不可用：没有 " + RuntimeLibraryOf(encoder));
        } else if (TryHardwareEncoder(ffmpegPath, encoder, words)) {
            working.push_back(encoder);
        } else {
            WriteLog("硬件编码器 " + encoder + " 不可用：" + LastLine(words));
        }
    }
    std::string summary;
    for (const std::string& encoder : working) summary += (summary.empty() ? "" : ", ") + encoder;
    WriteLog("可用的硬件编码器：" + (summary.empty() ? std::string("无") : summary));
    return working;
}

void DetectHardwareEncoders() {
    std::vector<std::string> working = FindWorkingHardwareEncoders(GetFfmpegPath());
    auto detection = SessionDetection().Lock();
    detection->working = std::move(working);
    detection->done = true;
}

bool HardwareEncodersDetected() { return SessionDetection().Lock()->done; }

std::vector<std::string> WorkingHardwareEncoders() { return SessionDetection().Lock()->working; }
