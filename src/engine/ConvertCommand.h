// The conversion of one item: the ffmpeg.exe command line from the item, the current preset
// and the script's getparam, logged and run hidden into an output file of its own; the item
// records whether the conversion succeeded, and a failed conversion leaves no output behind.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "Catalog.h"

struct CustomPreset;
struct MediaItem;

// What a run takes from the settings, copied once when the run starts.
struct ConvertSettings {
    std::string programFolder;
    std::string savepath;
    // The chosen preset at the start: choosing another during a run changes the next run.
    EncParamInfo preset;
    // The person's own preset when one is chosen (set both with UseCustomPreset), else null: its
    // frame goes to the script as the size, its values after the script's arguments.
    std::shared_ptr<const CustomPreset> customPreset;
    int maxthread = 3;
    // A conversion that shows no progress for this long is ended; 0 = never.
    int stallSeconds = 300;
    // Where outputs go (APPCONFIG's kOutputPlace values).
    int outputPlace = 0;
    // A successful output gets its source's creation and last-write time.
    bool keepDates = true;
    // The output's extension in lower case ("mp4"); else as the category title has it.
    bool lowerExtension = false;
    // A taken output name skips the file (its row says so) instead of numbering the name.
    bool skipTakenName = false;
    // A source smaller than the preset's frame keeps its own size instead of being enlarged.
    bool noEnlarge = false;
    // Every audio track of the source is kept, where the output format holds several.
    bool allAudio = false;
    // The source's subtitle tracks are kept where the output container stores them.
    bool keepSubtitles = false;
    // The working hardware encoders when the person has asked for them, else empty. An encode
    // with one that fails is done again at once with the software encoder.
    std::vector<std::string> hardwareEncoders;
    // Set by the window to stop the run: running conversions end, no new one starts. Not
    // owned; null for a run that cannot be stopped.
    HANDLE stopEvent = nullptr;

    bool Stopped() const;
    void UseCustomPreset(const CustomPreset& custom);

    // The settings object's values and the current preset now; call it on the window thread,
    // which is the only writer of both.
    static ConvertSettings FromConfig();
};

// "." + the category title, in lower case when asked for.
std::string OutputExtension(const std::string& categoryTitle, bool lowerExtension);
// The wished-for output path: savepath + GetFileTitle(filePath) + OutputExtension. The path a
// conversion writes may carry a number (see OutputReservation.h).
std::string BuildOutputPath(const MediaItem& item);
// The command line, blanks included: the input part, " -threads 2 ", the script's arguments or
// the fallback size piece for the settings' preset, the person's values (their own preset's,
// then the stream choices), the quoted output path and "-y". Calls getparam once, with the
// frame of the person's own preset as the size; with noEnlarge, the size getparam and the
// fallback get is the source's own when it is smaller than that frame. The source is probed
// here only when the item does not know what a choice needs (its frame size, its length for a
// target file size, its subtitle tracks).
std::string BuildConvertCommand(const MediaItem& item, const ConvertSettings& settings, const std::string& outputPath);
// The same with the settings' program folder and the wished-for output path, which
// outputPath receives when given.
std::string BuildConvertCommand(const MediaItem& item, std::string* outputPath = nullptr);
// UM_CONVERT_BEGIN; an output file of its own reserved; the command built, logged and run
// hidden while its progress is read; the outcome recorded in the item (a failure's output
// removed, and a log line for it); UM_CONVERT_END. A null item does nothing.
void ConvertItem(MediaItem* item, const ConvertSettings& settings);
void ConvertItem(MediaItem* item);
