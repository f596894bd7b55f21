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
    const double tolerance = std::max(1.0, expected.seconds * 0.02);
    return std::fabs(outputProbe.InputSeconds() - expected.seconds) <= tolerance;
}
