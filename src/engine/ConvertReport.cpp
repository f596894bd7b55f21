// The converter's running report; see ConvertReport.h.
#include "ConvertReport.h"

#include <cstdlib>
#include <cstring>

namespace {

// Long lines (a converter printing binary noise) are cut, so one line never grows without end.
constexpr size_t kMaxLine = 1024;
constexpr size_t kRecentLines = 8;

bool IsBlank(const std::string& text) { return text.find_first_not_of(" \t") == std::string::npos; }

// The value after "out_time=" (the -progress form) or after " time=" / "time=" at the start.
const char* TimeField(const std::string& line) {
    size_t at = line.find("out_time=");
    if (at != std::string::npos) return line.c_str() + at + 9;
    at = line.find("time=");
    while (at != std::string::npos && at > 0 && line[at - 1] != ' ') at = line.find("time=", at + 1);
    return at == std::string::npos ? nullptr : line.c_str() + at + 5;
}

}  // namespace

double ParseClockSeconds(const char* text) {
    if (!text) return -1;
    bool negative = *text == '-';
    if (negative) ++text;
    char* end = nullptr;
    long hours = std::strtol(text, &end, 10);
    if (end == text || *end != ':') return -1;
    const char* minutesText = end + 1;
    long minutes = std::strtol(minutesText, &end, 10);
    if (end == minutesText || *end != ':') return -1;
    const char* secondsText = end + 1;
    double seconds = std::strtod(secondsText, &end);
    if (end == secondsText || hours < 0 || minutes < 0 || seconds < 0) return -1;
    return negative ? 0 : hours * 3600.0 + minutes * 60.0 + seconds;
}

int ProgressPercent(double done, double total) {
    if (total <= 0 || done < 0) return -1;
    double percent = done * 100.0 / total;
    if (percent >= 100) return 100;
    return static_cast<int>(percent);
}

void ConvertReport::Feed(const char* data, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        char c = data[i];
        if (c == '\r' || c == '\n') {
            TakeLine();
        } else if (c != '\0' && line_.size() < kMaxLine) {
            line_ += c;
        }
    }
}

void ConvertReport::Finish() { TakeLine(); }

void ConvertReport::TakeLine() {
    if (line_.empty()) return;
    account_.TakeLine(line_);
    if (const char* time = TimeField(line_)) {
        sawProgress_ = true;
        double seconds = ParseClockSeconds(time);  // "time=N/A" says nothing of the time
        if (seconds >= 0) seconds_ = seconds;
    } else if (line_.find('=') != std::string::npos && line_.find(' ') == std::string::npos) {
        // The other key=value lines of the -progress form ("frame=12", "progress=continue").
    } else if (!IsBlank(line_)) {
        size_t duration = line_.find("Duration: ");
        if (duration != std::string::npos && duration_ < 0)
            duration_ = ParseClockSeconds(line_.c_str() + duration + 10);
        sections_.TakeLine(line_);
        lastLine_ = line_;
        recentLines_.push_back(line_);
        if (recentLines_.size() > kRecentLines) recentLines_.pop_front();
    }
    line_.clear();
}
