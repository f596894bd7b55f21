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

void TrimLineEnd(std::string& line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
}

// Why a trial encode failed: the first line the converter printed (at its error level the
// encoder's own reason, such as "Cannot load nvcuda.dll"; the lines after it only say that
// the output could not be opened), without its "[h264_nvenc @ 0000000000e2a440] " origin.
std::string FailureReason(const std::string& words) {
    std::istringstream lines(words);
    std::string line;
    while (std::getline(lines, line)) {
        TrimLineEnd(line);
        if (line.empty()) continue;
        const size_t origin = line.find(" @ ");
        const size_t close = line.find("] ");
        if (line[0] == '[' && origin != std::string::npos && close != std::string::npos && origin < close)
            line.erase(0, close + 2);
        return line;
    }
    return std::string();
}

// The driver library the encoder loads, by the program's (and its converter's) bitness.
// Media Foundation is part of Windows, but not of every edition (the N editions lack it).
const char* RuntimeLibraryOf(const std::string& encoder) {
    const bool wide = sizeof(void*) == 8;
    if (encoder.find("_nvenc") != std::string::npos) return wide ? "nvEncodeAPI64.dll" : "nvEncodeAPI.dll";
    if (encoder.find("_qsv") != std::string::npos) return wide ? "libmfxhw64.dll" : "libmfxhw32.dll";
    if (encoder.find("_mf") != std::string::npos) return "mfplat.dll";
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
                                encoder + HardwareEncoderOwnOptions(encoder) + " -f null -";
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
    // Media Foundation last: it reaches the same cards through Windows, with fewer settings.
    static const std::vector<std::string> candidates = {"h264_nvenc", "h264_qsv", "h264_amf", "h264_mf",
                                                        "hevc_nvenc", "hevc_qsv", "hevc_amf", "hevc_mf"};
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

std::string HardwareEncoderOwnOptions(const std::string& encoder) {
    // Without it Media Foundation picks Windows' own software encoder, which works on every
    // machine and is no graphics card.
    return encoder.find("_mf") != std::string::npos ? " -hw_encoding 1" : "";
}

std::string ConverterVersionLine(const std::string& report) {
    std::istringstream lines(report);
    std::string line;
    while (std::getline(lines, line)) {
        TrimLineEnd(line);
        if (line.compare(0, 15, "ffmpeg version ") == 0) return line;
    }
    return std::string();
}

std::vector<std::string> FindWorkingHardwareEncoders(const std::string& ffmpegPath) {
    // The banner comes with the encoder list, so that the log says which converter ships
    // without a converter start of its own.
    const std::string report = RunProcessCapture("\"" + ffmpegPath + "\" -encoders", kAskLimitMs);
    const std::string version = ConverterVersionLine(report);
    WriteLog("转换程序：" + (version.empty() ? std::string("没有报出版本") : version));
    std::vector<std::string> working;
    for (const std::string& encoder : ParseEncoderReport(report)) {
        std::string words;
        if (!HardwareEncoderRuntimePresent(ffmpegPath, encoder)) {
            WriteLog("硬件编码器 " + encoder + " 不可用：没有 " + RuntimeLibraryOf(encoder));
        } else if (TryHardwareEncoder(ffmpegPath, encoder, words)) {
            working.push_back(encoder);
        } else {
            WriteLog("硬件编码器 " + encoder + " 不可用：" + FailureReason(words));
        }
    }
    std::string summary;
    for (const std::string& encoder : working) summary += (summary.empty() ? "" : ", ") + encoder;
    WriteLog("可用的硬件编码器：" + (summary.empty() ? std::string("无") : summary));
    return working;
}

void DetectHardwareEncoders(const std::string& ffmpegPath) {
    std::vector<std::string> working = FindWorkingHardwareEncoders(ffmpegPath);
    auto detection = SessionDetection().Lock();
    detection->working = std::move(working);
    detection->done = true;
}

void DetectHardwareEncoders() { DetectHardwareEncoders(GetFfmpegPath()); }

bool HardwareEncodersDetected() { return SessionDetection().Lock()->done; }

std::vector<std::string> WorkingHardwareEncoders() { return SessionDetection().Lock()->working; }
