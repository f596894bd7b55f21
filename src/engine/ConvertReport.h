// Reads what the converter prints while it runs, chunk by chunk as the pipe delivers it:
// the input's duration from its header ("Duration: HH:MM:SS.ff"), the media time its
// progress lines have reached ("time=HH:MM:SS.ff", or "out_time=" of the -progress form) and
// the last lines that were no progress lines, which say why a failed conversion failed.
// Lines end with CR (progress) or LF; a line may be split across chunks.
#pragma once
#include <cstddef>
#include <deque>
#include <string>

#include "OutputCheck.h"  // ReportSections, ClosingAccount

class ConvertReport {
public:
    void Feed(const char* data, size_t size);
    // Seconds of media converted so far; negative until a progress line has said.
    double Seconds() const { return seconds_; }
    // The input's duration as the converter's header gives it; negative when it did not.
    double DurationSeconds() const { return duration_; }
    // True once any progress line has been read.
    bool SawProgress() const { return sawProgress_; }
    // The last line that was neither a progress line nor empty (the line in the making
    // counts once the converter has ended, so call Finish first).
    const std::string& LastLine() const { return lastLine_; }
    // The last few such lines, oldest first.
    const std::deque<std::string>& RecentLines() const { return recentLines_; }
    // Takes a line the converter left without an end.
    void Finish();
    // The input and output sections of the report: what the converter set out to write.
    const ReportSections& Sections() const { return sections_; }
    // What the converter said of its output when it had finished it.
    const ClosingAccount& Account() const { return account_; }

private:
    void TakeLine();

    std::string line_;
    std::string lastLine_;
    std::deque<std::string> recentLines_;
    ReportSections sections_;
    ClosingAccount account_;
    double duration_ = -1;
    double seconds_ = -1;
    bool sawProgress_ = false;
};

// "HH:MM:SS" or "HH:MM:SS.ff" (a leading "-" counts as 0) as seconds; negative when the text
// does not start with such a time.
double ParseClockSeconds(const char* text);
// done of total as a whole percent, 0..100; -1 when total is not positive or done unknown.
int ProgressPercent(double done, double total);
