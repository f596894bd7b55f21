// Whether a conversion's output is whole: a converter can exit 0 and still leave a file that
// stops part-way (a full disk, a source that grew or broke mid-read). The output is held
// against what the converter said it was writing: by the converter's own closing account of the
// file when that shows it whole, else by reading the file back once.
#pragma once
#include <cstdint>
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

// What the converter says of its output once it has finished it, fed the report line by line:
// its last progress line, with the file's size and the media time written, and the summary that
// follows it ("video:42kB audio:26kB subtitle:0kB ..."). The converter prints both only after
// the file's trailer has been written.
class ClosingAccount {
public:
    void TakeLine(const std::string& line);
    // The summary followed the last progress line, with a size and a time, for one output, and
    // nothing in the report spoke of an error.
    bool Complete() const;
    double Seconds() const { return seconds_; }
    double SizeKiB() const { return sizeKiB_; }
    double VideoKiB() const { return videoKiB_; }
    double AudioKiB() const { return audioKiB_; }

private:
    bool lastProgress_ = false, summary_ = false, troubled_ = false, otherOutput_ = false;
    double seconds_ = -1, sizeKiB_ = -1, videoKiB_ = -1, audioKiB_ = -1;
};

// True only when the account alone shows the output whole: complete, with the size of the file
// on disk (outputBytes) within a kilobyte of the one it gives, some data of every expected kind
// of stream, and the expected length known and met as IsOutputWhole meets it. False means
// nothing but "read the file back": an account that cannot vouch for the file decides no
// failure.
bool AccountShowsWhole(const ExpectedOutput& expected, const ClosingAccount& account, uint64_t outputBytes);
