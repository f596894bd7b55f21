// Whether a conversion's output is whole: a converter can exit 0 and still leave a file that
// stops part-way (a full disk, a source that grew or broke mid-read). The output is read back
// once and held against what the converter said it was writing.
#pragma once
#include <string>

// The kinds of stream one side of a converter report lists.
struct StreamKinds {
    bool video = false;
    bool audio = false;
};

// The sections of a converter report, fed line by line: "Input #0" with its "Duration:" and
// its stream lines, and "Output #0" with the streams the converter set out to write.
class ReportSections {
public:
    void TakeLine(const std::string& line);
    double InputSeconds() const { return inputSeconds_; }
    const StreamKinds& InputStreams() const { return input_; }
    const StreamKinds& OutputStreams() const { return output_; }

private:
    enum class Section { kNone, kInput, kOutput };
    Section section_ = Section::kNone;
    double inputSeconds_ = -1;
    StreamKinds input_;
    StreamKinds output_;
};

// The sections of a whole report at once (a probe's).
ReportSections ReadReportSections(const std::string& report);

// The "-t SECONDS" limit of an argument text (the ringtone's 40 s), or negative when none.
double DurationLimitOf(const std::string& args);

// What an output must be: the streams the converter set out to write and the media time it
// read (the source's duration, cut by a -t limit; negative when the source did not say).
struct ExpectedOutput {
    StreamKinds streams;
    double seconds = -1;
};

// True when the output's probe shows every expected kind of stream and, where the length is
// known on both sides, a length within 1 s or 2 % of the expected one (whichever is larger).
// An output whose probe gives no length is judged by its streams alone.
bool IsOutputWhole(const ExpectedOutput& expected, const ReportSections& outputProbe);
