// The check of a finished output; see OutputCheck.h.
#include "OutputCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "ConvertReport.h"  // ParseClockSeconds

namespace {

bool StartsWith(const std::string& text, size_t at, const char* prefix) {
    return text.compare(at, std::char_traits<char>::length(prefix), prefix) == 0;
}

// The number after key in line (blanks before it allowed), or -1 when there is none.
double NumberAfter(const std::string& line, size_t at, const char* key) {
    if (at == std::string::npos) return -1;
    const char* text = line.c_str() + at + std::char_traits<char>::length(key);
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    return end == text || value < 0 ? -1 : value;
}

double KiBAfter(const std::string& line, const char* key) { return NumberAfter(line, line.find(key), key); }

bool WithinTolerance(double got, double expected) {
    return std::fabs(got - expected) <= std::max(1.0, expected * 0.02);
}

bool SpeaksOfTrouble(const std::string& line) {
    for (const char* word : {"rror", "failed", "Invalid", "No space"}) {
        if (line.find(word) != std::string::npos) return true;
    }
    return false;
}

void NoteStream(const std::string& line, StreamKinds& kinds) {
    if (line.find(": Video: ") != std::string::npos) kinds.video = true;
    if (line.find(": Audio: ") != std::string::npos) kinds.audio = true;
}

}  // namespace

void ReportSections::TakeLine(const std::string& line) {
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos) return;
    // Only the first input and the first output count: a second "Input #1" is an overlay or
    // a second source, not the file being converted.
    if (StartsWith(line, start, "Input #")) {
        section_ = StartsWith(line, start, "Input #0") ? Section::kInput : Section::kNone;
    } else if (StartsWith(line, start, "Output #")) {
        section_ = StartsWith(line, start, "Output #0") ? Section::kOutput : Section::kNone;
    } else if (StartsWith(line, start, "Stream mapping:") || StartsWith(line, start, "Press [q]")) {
        section_ = Section::kNone;
    } else if (section_ == Section::kInput && StartsWith(line, start, "Duration: ") && inputSeconds_ < 0) {
        inputSeconds_ = ParseClockSeconds(line.c_str() + start + 10);
    } else if (StartsWith(line, start, "Stream #")) {
        if (section_ == Section::kInput) NoteStream(line, input_);
        if (section_ == Section::kOutput) NoteStream(line, output_);
    }
}

ReportSections ReadReportSections(const std::string& report) {
    ReportSections sections;
    size_t begin = 0;
    while (begin < report.size()) {
        size_t end = report.find_first_of("\r\n", begin);
        if (end == std::string::npos) end = report.size();
        if (end > begin) sections.TakeLine(report.substr(begin, end - begin));
        begin = end + 1;
    }
    return sections;
}

double DurationLimitOf(const std::string& args) {
    double limit = -1;
    for (size_t at = args.find("-t "); at != std::string::npos; at = args.find("-t ", at + 3)) {
        if (at > 0 && args[at - 1] != ' ') continue;
        char* end = nullptr;
        const double seconds = std::strtod(args.c_str() + at + 3, &end);
        if (end != args.c_str() + at + 3 && seconds > 0) limit = seconds;
    }
    return limit;
}

bool IsOutputWhole(const ExpectedOutput& expected, const ReportSections& outputProbe) {
    const StreamKinds& got = outputProbe.InputStreams();
    if (expected.streams.video && !got.video) return false;
    if (expected.streams.audio && !got.audio) return false;
    if (expected.seconds < 0 || outputProbe.InputSeconds() < 0) return true;
    return WithinTolerance(outputProbe.InputSeconds(), expected.seconds);
}

void ClosingAccount::TakeLine(const std::string& line) {
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos) return;
    const size_t size = line.find("size=");
    const size_t time = size == std::string::npos ? size : line.find(" time=", size);
    if (time != std::string::npos) {
        // Each progress line replaces the one before; the summary makes the last one final.
        lastProgress_ = true;
        summary_ = false;
        sizeKiB_ = NumberAfter(line, size, "size=");
        seconds_ = ParseClockSeconds(line.c_str() + time + 6);
    } else if (StartsWith(line, start, "video:") && line.find(" audio:") != std::string::npos) {
        summary_ = lastProgress_;
        videoKiB_ = KiBAfter(line, "video:");
        audioKiB_ = KiBAfter(line, " audio:");
    } else if (StartsWith(line, start, "Output #") && !StartsWith(line, start, "Output #0")) {
        // The last progress line sums up every output: it no longer describes the one file.
        otherOutput_ = true;
    } else if (SpeaksOfTrouble(line)) {
        // A trailer that could not be written, a write refused, a damaged source: the file
        // itself must say what it holds.
        troubled_ = true;
    }
}

bool ClosingAccount::Complete() const {
    return summary_ && !troubled_ && !otherOutput_ && sizeKiB_ >= 0 && seconds_ >= 0;
}

bool AccountShowsWhole(const ExpectedOutput& expected, const ClosingAccount& account, uint64_t outputBytes) {
    if (!account.Complete() || expected.seconds < 0) return false;
    // The size is printed in whole kilobytes.
    if (std::fabs(static_cast<double>(outputBytes) / 1024.0 - account.SizeKiB()) > 1.0) return false;
    // A stream whose data rounds to 0 kB is left to the file's own report.
    if (expected.streams.video && !(account.VideoKiB() >= 1)) return false;
    if (expected.streams.audio && !(account.AudioKiB() >= 1)) return false;
    return WithinTolerance(account.Seconds(), expected.seconds);
}
