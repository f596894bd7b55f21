// The conversion command builder and the conversion of one item; see ConvertCommand.h.
#include "ConvertCommand.h"

#include <cstdio>
#include <vector>

#include "AppConfig.h"
#include "Catalog.h"
#include "ConversionPause.h"
#include "ConvertFailureText.h"
#include "ConvertReport.h"
#include "CustomPreset.h"
#include "FileSystem.h"
#include "FrameSize.h"
#include "HardwareEncodeArgs.h"
#include "HardwareEncoders.h"
#include "ItemList.h"
#include "KeptDates.h"
#include "KeptStreams.h"
#include "Log.h"
#include "MainWindowLink.h"
#include "MediaItem.h"
#include "MediaProbe.h"
#include "OutputCheck.h"
#include "OutputPlace.h"
#include "OutputReservation.h"
#include "PathText.h"
#include "ProcessRunner.h"
#include "ScriptBudget.h"
#include "ScriptHost.h"
#include "WindowMessages.h"

namespace {

// Whether a path is the source of an item of the list: one look-up of its key among the keys
// the list keeps, so that naming an output costs the same however long the list is.
bool IsListSource(const std::string& path) { return HasItemWithPath(path); }

ConvertFailure FailureOf(const ChildOutcome& child, const std::string& output) {
    switch (child.end) {
        case ChildEnd::kNotStarted:
            return ConvertFailure::kToolNotStarted;
        case ChildEnd::kStalled:
        case ChildEnd::kTimedOut:
            return ConvertFailure::kStalled;
        case ChildEnd::kStopped:
            return ConvertFailure::kStopped;
        case ChildEnd::kExited:
            break;
    }
    if (child.exitCode != 0) return ConvertFailure::kExitCode;
    if (ReadFileSize(output) == 0) return ConvertFailure::kNoOutput;
    return ConvertFailure::kNone;
}

// code is the converter's exit code, or the system's error code of an output that could not be
// made at path; the item keeps either for the log.
void RecordOutcome(MediaItem& item, ConvertFailure failure, unsigned long code, const ConvertReport* report,
                   const std::string& path = std::string()) {
    item.convertFailure = failure;
    const bool keepsCode = failure == ConvertFailure::kExitCode || failure == ConvertFailure::kOutputNotCreated ||
                           failure == ConvertFailure::kOutputFolderNotCreated;
    item.convertExitCode = keepsCode ? code : 0;
    item.convertFailureText = FailureReason(failure, code, report, item.filePath, path);
    item.convertOutcome = failure == ConvertFailure::kNone      ? ConvertOutcome::kSucceeded
                          : failure == ConvertFailure::kStopped ? ConvertOutcome::kStopped
                                                                : ConvertOutcome::kFailed;
}

// The conversion between the item's begin and end messages: its outcome is in the item.
void ConvertOne(MediaItem& item, const ConvertSettings& settings);

// Tells the window how far the item is, at most a few times a second and only when the
// percent moved, so that reading the report never waits on the window line by line.
class ProgressNotice {
public:
    explicit ProgressNotice(MediaItem* item) : item_(item) {}
    void Update(const ConvertReport& report) {
        if (GetTickCount64() >= last_ + kNoticeIntervalMs)
            Send(ProgressPercent(report.Seconds(), report.DurationSeconds()));
    }
    // The final figure, however soon after the one before. The converter's last time falls a
    // frame short of the duration, so a finished conversion says 100.
    void Finish(const ConvertReport& report, bool succeeded) {
        int percent = ProgressPercent(report.Seconds(), report.DurationSeconds());
        Send(succeeded && percent >= 0 ? 100 : percent);
    }

private:
    void Send(int percent) {
        if (percent < 0 || percent == sent_) return;
        sent_ = percent;
        last_ = GetTickCount64();
        SendToMainWindow(UM_CONVERT_PROGRESS, static_cast<WPARAM>(percent), reinterpret_cast<LPARAM>(item_));
    }

    static constexpr ULONGLONG kNoticeIntervalMs = 250;
    MediaItem* item_;  // not owned
    int sent_ = -1;
    ULONGLONG last_ = 0;
};

// Runs the converter while reading its report. A conversion counts as alive while it prints
// or its output file grows (a converter told to print only errors shows no progress lines).
ChildOutcome RunConverter(const std::string& command, const std::string& output, const ConvertSettings& settings,
                          ConvertReport& report, ProgressNotice& notice) {
    ChildWatch watch;
    if (settings.stallSeconds > 0) watch.stallLimitMs = static_cast<DWORD>(settings.stallSeconds) * 1000;
    watch.stopEvent = settings.stopEvent;
    // A paused run suspends its converters; their paused time is never taken for a stall.
    watch.pauseGate = &ConversionPauseGate();
    watch.onOutput = [&report, &notice](const char* data, size_t size) {
        report.Feed(data, size);
        notice.Update(report);
    };
    uint64_t outputSize = 0;
    watch.madeProgress = [&output, &outputSize] {
        uint64_t size = ReadFileSize(output);
        bool grew = size > outputSize;
        outputSize = size;
        return grew;
    };
    ChildOutcome child = RunProcessWatched(command, watch);
    report.Finish();
    return child;
}

// The script's encoder arguments for the item; empty when the call fails (the host has then
// reported the error). A call that was cut off, by its time budget or by a stop, sets cutOff:
// converting with arguments the script never gave would make a file nobody asked for.
std::string ScriptArgsFor(const MediaItem& item, const EncParamInfo& preset, bool* cutOff = nullptr) {
    std::string scriptArgs;
    const ULONGLONG start = GetTickCount64();
    if (!CallScriptFunction("getparam", {item.srcType, preset.categoryTitle, preset.resolution}, scriptArgs)) {
        scriptArgs.clear();
        if (cutOff) *cutOff = ScriptStopRequested() || GetTickCount64() - start >= ScriptTimeBudget();
    }
    return scriptArgs;
}

// Holds the finished output against what the converter said it was doing: by the converter's
// closing account of the file where that shows it whole (under Wine a second start of the tool
// costs as much as converting a short clip), else by reading the file back.
bool OutputIsWhole(const std::string& outputPath, const ConvertReport& report, const std::string& args,
                   const ConvertSettings& settings) {
    ExpectedOutput expected;
    expected.streams = report.Sections().OutputStreams();
    expected.seconds = report.DurationSeconds();
    const double limit = DurationLimitOf(args);
    if (limit > 0 && expected.seconds > limit) expected.seconds = limit;
    if (AccountShowsWhole(expected, report.Account(), ReadFileSize(outputPath))) return true;
    bool timedOut = false;
    const std::string probe =
        ProbeMedia(FfmpegPathIn(settings.programFolder), outputPath, kProbeTimeLimitMs, &timedOut);
    // Without an answer from the tool there is nothing to judge by but the size, already checked.
    if (probe.empty() || timedOut) return true;
    return IsOutputWhole(expected, ReadReportSections(probe));
}

// What one item's command is built from besides the script's answer: the preset as the script
// and the fallback see it (with noEnlarge its frame may be the source's own size) and the
// person's stream choices, which follow the script's arguments so that they have the last word.
struct ItemPlan {
    EncParamInfo preset;
    std::string choiceArgs;
};

// What the plan needs to know of the source, from the item where it knows it, else from one
// probe made when first needed (only choices that need it ever probe).
class SourceFacts {
public:
    SourceFacts(const MediaItem& item, const ConvertSettings& settings) : item_(item), settings_(settings) {}
    FrameSize Frame() {
        const FrameSize known = ParseFrameSize(item_.videoSize);
        return known.Valid() ? known : ParseFrameSize(ParseVideoResolution(Report()));
    }
    // The item's duration has whole seconds only and a made-up default, so the probe says.
    double Seconds() { return ReadReportSections(Report()).InputSeconds(); }
    std::vector<std::string> SubtitleCodecs() { return SubtitleCodecsOf(Report()); }

private:
    const std::string& Report() {
        if (!probed_) report_ = ProbeMedia(FfmpegPathIn(settings_.programFolder), item_.filePath, kProbeTimeLimitMs);
        probed_ = true;
        return report_;
    }
    const MediaItem& item_;
    const ConvertSettings& settings_;  // the run's copy: this runs on a worker
    std::string report_;
    bool probed_ = false;
};

ItemPlan PlanFor(const MediaItem& item, const ConvertSettings& settings) {
    ItemPlan plan;
    CopyPreset(plan.preset, settings.preset);
    SourceFacts source(item, settings);
    std::string customArgs;
    if (const CustomPreset* custom = settings.customPreset.get()) {
        plan.preset.resolution =
            CustomPresetResolution(*custom, custom->frameMode == FrameMode::kAtMost ? source.Frame() : FrameSize());
        customArgs = CustomPresetArgs(*custom, custom->quality == VideoQuality::kTargetSize ? source.Seconds() : -1);
    }
    const FrameSize frame = ParseFrameSize(plan.preset.resolution);
    if (settings.noEnlarge && frame.Valid()) {
        // A larger source still gets the preset's frame: shrinking it is what the preset is for.
        const FrameSize own = source.Frame();
        if (FitsWithin(own, frame)) plan.preset.resolution = FrameSizeText(EvenFrameSize(own));
    }
    const bool keepSubtitles = settings.keepSubtitles && FormatHoldsSubtitles(settings.preset.categoryTitle);
    const std::string keptArgs = KeptStreamArgs(settings.preset.categoryTitle, settings.allAudio, keepSubtitles,
                                                keepSubtitles ? source.SubtitleCodecs() : std::vector<std::string>());
    plan.choiceArgs = customArgs.empty() || keptArgs.empty() ? customArgs + keptArgs : customArgs + " " + keptArgs;
    return plan;
}

// exactPaths gives the converter the extended-length form of the source and the output, so
// that it opens the very names the program means (a trailing dot or space, a device name);
// the line a person reads in the log keeps the paths as they know them.
std::string AssembleCommand(const MediaItem& item, const ConvertSettings& settings, const ItemPlan& plan,
                            const std::string& scriptArgs, const std::string& outputPath, bool exactPaths = false) {
    const EncParamInfo& preset = plan.preset;
    const std::string source = exactPaths ? ExtendedLengthPathText(item.filePath) : item.filePath;
    const std::string output = exactPaths ? ExtendedLengthPathText(outputPath) : outputPath;
    std::string command = "\"" + FfmpegPathIn(settings.programFolder) + "\" -i \"" + source + "\" ";
    command += " -threads 2 ";
    if (!scriptArgs.empty()) {
        command += " " + scriptArgs + " ";
    } else if (preset.tabIndex == 0 && !preset.resolution.empty()) {
        command += " -s  " + preset.resolution + " -b:v 1500k -aspect 16:9 ";
    }
    if (!plan.choiceArgs.empty()) command += " " + plan.choiceArgs + " ";
    command += " \"" + output + "\" -y";
    return command;
}

// A file left alone because its output name is taken: not a failure the person must mend, so
// it says so on its row and in the log, and keeps no output path.
void RecordSkipped(MediaItem& item, const std::string& takenPath) {
    item.convertOutcome = ConvertOutcome::kSkipped;
    item.convertFailure = ConvertFailure::kNone;
    item.convertExitCode = 0;
    item.convertFailureText = "输出文件已存在，已跳过";
    item.outputPath.clear();
    WriteLog("已跳过（输出文件已存在）：" + item.filePath + " -> " + takenPath);
}

// The folder the item's output goes to. The folders of a mirrored tree below the output
// folder are made here; the output folder itself and a source's folder never are (a missing
// one fails the name's reservation, as a vanished drive should).
bool PrepareOutputFolder(const MediaItem& item, const ConvertSettings& settings, std::string& folder,
                         unsigned long& error) {
    error = 0;
    folder = OutputFolderFor(item, settings.outputPlace, settings.savepath);
    if (settings.outputPlace != APPCONFIG::kOutputPlaceMirrorTree || folder == settings.savepath ||
        !IsExistingFolder(settings.savepath)) {
        return true;
    }
    return CreateFolderPath(folder, error);
}

// Failures a software encoder may not have: the hardware encoder refused, wrote nothing or hung.
bool MayBeTheEncoders(ConvertFailure failure) {
    return failure == ConvertFailure::kExitCode || failure == ConvertFailure::kNoOutput ||
           failure == ConvertFailure::kStalled;
}

void ConvertOne(MediaItem& item, const ConvertSettings& settings) {
    bool sourceOpened = false;
    if (ReadFileSize(item.filePath, &sourceOpened) == 0 && sourceOpened) {
        RecordOutcome(item, ConvertFailure::kEmptySource, 0, nullptr);
        return;
    }
    std::string folder;
    unsigned long folderError = 0;
    if (!PrepareOutputFolder(item, settings, folder, folderError)) {
        RecordOutcome(item, ConvertFailure::kOutputFolderNotCreated, folderError, nullptr, folder);
        return;
    }
    // The output name is taken before the converter starts, so nothing can take it between.
    const std::string title = GetFileTitle(item.filePath);
    const std::string extension = OutputExtension(settings.preset.categoryTitle, settings.lowerExtension);
    OutputReservation output =
        OutputReservation::Take(folder, title, extension, item.filePath, IsListSource, !settings.skipTakenName);
    if (output.Taken()) {
        RecordSkipped(item, output.Path());
        return;
    }
    if (!output.Reserved()) {
        RecordOutcome(item, ConvertFailure::kOutputNotCreated, output.Error(), nullptr, folder + title + extension);
        return;
    }
    item.outputPath = output.Path();
    // Noted for the saved list: after a crash, the partial output is removed only while it is
    // still this file.
    NoteMadeOutput(&item, {output.Path(), output.Identity()});
    const ItemPlan plan = PlanFor(item, settings);
    bool scriptCutOff = false;
    const std::string scriptArgs = ScriptArgsFor(item, plan.preset, &scriptCutOff);
    if (scriptCutOff) {
        RecordOutcome(item, settings.Stopped() ? ConvertFailure::kStopped : ConvertFailure::kScriptTimedOut, 0,
                      nullptr);
        output.Remove(nullptr);
        return;
    }
    const std::string hardwareArgs =
        settings.hardwareEncoders.empty() ? std::string() : HardwareEncodeArgs(scriptArgs, settings.hardwareEncoders);
    ConvertReport report;
    ProgressNotice notice(&item);
    std::string argsRun;
    auto run = [&](const std::string& args) {
        argsRun = args;
        WriteLog(AssembleCommand(item, settings, plan, args, output.Path()));
        report = ConvertReport();
        return RunConverter(AssembleCommand(item, settings, plan, args, output.Path(), true), output.Path(), settings,
                            report, notice);
    };
    ChildOutcome child = run(hardwareArgs.empty() ? scriptArgs : hardwareArgs);
    if (!hardwareArgs.empty() && MayBeTheEncoders(FailureOf(child, output.Path())) && !settings.Stopped()) {
        // The person asked for a conversion, not for the card: the software encoder does it
        // again at once, into the same reserved file.
        WriteLog("硬件编码失败（" +
                 FailureReason(FailureOf(child, output.Path()), child.exitCode, &report, item.filePath, output.Path()) +
                 "），改用软件编码重新转换：" + item.filePath);
        child = run(scriptArgs);
    }
    const bool toolMissing = child.end == ChildEnd::kNotStarted &&
                             GetPathAttributes(FfmpegPathIn(settings.programFolder)) == INVALID_FILE_ATTRIBUTES;
    const unsigned long code = toolMissing                           ? ERROR_FILE_NOT_FOUND
                               : child.end == ChildEnd::kNotStarted ? child.startError
                                                                    : child.exitCode;
    RecordOutcome(item, FailureOf(child, output.Path()), code, &report, output.Path());
    if (item.convertOutcome == ConvertOutcome::kSucceeded && !OutputIsWhole(output.Path(), report, argsRun, settings)) {
        RecordOutcome(item, ConvertFailure::kIncompleteOutput, 0, &report);
    }
    notice.Finish(report, item.convertOutcome == ConvertOutcome::kSucceeded);
    if (item.convertOutcome != ConvertOutcome::kSucceeded) {
        // A failed conversion leaves nothing behind: not its partial output, not the empty name.
        unsigned long long removedBytes = 0;
        if (output.Remove(&removedBytes) && removedBytes > 0) item.convertFailureText += "，已删除不完整的输出文件";
        return;
    }
    unsigned long datesError = 0;
    if (settings.keepDates && !CopyFileDates(item.filePath, output.Path(), datesError)) {
        WriteLog("无法保留原文件日期（错误 " + std::to_string(datesError) + "）：" + output.Path());
    }
}

}  // namespace

ConvertSettings ConvertSettings::FromConfig() {
    const APPCONFIG* config = GetAppConfig();
    ConvertSettings settings;
    settings.programFolder = config->programFolder;
    settings.savepath = config->savepath;
    settings.maxthread = config->maxthread;
    settings.stallSeconds = config->stalltimeout;
    CopyPreset(settings.preset, currentPreset);
    settings.outputPlace = config->outputplace;
    settings.keepDates = config->keepdates != 0;
    settings.lowerExtension = config->lowerext != 0;
    settings.skipTakenName = config->nametaken == APPCONFIG::kNameTakenSkip;
    settings.noEnlarge = config->noenlarge != 0;
    settings.allAudio = config->allaudio != 0;
    settings.keepSubtitles = config->keepsubs != 0;
    if (config->hwencode) settings.hardwareEncoders = WorkingHardwareEncoders();
    return settings;
}

std::string OutputExtension(const std::string& categoryTitle, bool lowerExtension) {
    std::string extension = "." + categoryTitle;
    // ASCII only: a byte of a longer UTF-8 character is never an ASCII letter.
    if (lowerExtension) {
        for (char& c : extension) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return extension;
}

std::string BuildOutputPath(const MediaItem& item) {
    const APPCONFIG* config = GetAppConfig();
    return config->savepath + GetFileTitle(item.filePath) +
           OutputExtension(currentPreset.categoryTitle, config->lowerext != 0);
}

std::string BuildConvertCommand(const MediaItem& item, const ConvertSettings& settings, const std::string& outputPath) {
    const ItemPlan plan = PlanFor(item, settings);
    return AssembleCommand(item, settings, plan, ScriptArgsFor(item, plan.preset), outputPath);
}

std::string BuildConvertCommand(const MediaItem& item, std::string* outputPath) {
    const std::string output = BuildOutputPath(item);
    if (outputPath) *outputPath = output;
    return BuildConvertCommand(item, ConvertSettings::FromConfig(), output);
}

void ConvertItem(MediaItem* item) { ConvertItem(item, ConvertSettings::FromConfig()); }

void ConvertSettings::UseCustomPreset(const CustomPreset& custom) {
    CopyPreset(preset, CustomPresetRecord(custom));
    customPreset = std::make_shared<const CustomPreset>(custom);
}

bool ConvertSettings::Stopped() const { return stopEvent && WaitForSingleObject(stopEvent, 0) == WAIT_OBJECT_0; }

void ConvertItem(MediaItem* item, const ConvertSettings& settings) {
    if (!item) return;
    item->convertOutcome = ConvertOutcome::kNone;
    item->convertFailure = ConvertFailure::kNone;
    item->convertExitCode = 0;
    item->convertFailureText.clear();
    item->outputPath.clear();
    SendToMainWindow(UM_CONVERT_BEGIN, 0, reinterpret_cast<LPARAM>(item));
    ConvertOne(*item, settings);
    if (item->convertOutcome != ConvertOutcome::kSkipped) {
        WriteLog(item->convertOutcome == ConvertOutcome::kSucceeded
                     ? "转换完成：" + item->filePath + " -> " + item->outputPath
                     : FailureLogLine(*item));
    }
    SendToMainWindow(UM_CONVERT_END, 0, reinterpret_cast<LPARAM>(item));
}
