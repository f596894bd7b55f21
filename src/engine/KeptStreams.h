// Which of a source's streams an output keeps beyond the converter's own choice (one video,
// one audio, no subtitles): every audio track, and the subtitle tracks the output container
// can store as they are. The arguments come after the script's, so they are the last word.
#pragma once
#include <string>
#include <vector>

// The codec names of the first input's subtitle streams in a probe report, in stream order
// ("subrip", "mov_text", "dvd_subtitle", ...).
std::vector<std::string> SubtitleCodecsOf(const std::string& probeReport);

// Whether an output format (a category title, any case) can hold more than one audio track,
// and whether it can hold subtitle tracks of some kind.
bool FormatHoldsAudioTracks(const std::string& format);
bool FormatHoldsSubtitles(const std::string& format);

// The mapping arguments for the format; empty when nothing changes (both choices off, or
// the format cannot hold what was asked for, or the source has no subtitle it can store).
// Subtitles are copied as they are (the bundled converter has no subtitle encoders): a kind
// the container cannot store is left out. "-nosn" undoes a "-sn" the script gave.
std::string KeptStreamArgs(const std::string& format, bool allAudio, bool keepSubtitles,
                           const std::vector<std::string>& subtitleCodecs);
