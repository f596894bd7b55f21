// The conversion command builder and the conversion of one item; see ConvertCommand.h.
#include "ConvertCommand.h"

#include <cstdio>
#include <vector>

#include "AppConfig.h"
#include "Catalog.h"
#include "ConvertReport.h"
#include "FileSystem.h"
#include "ItemList.h"
#include "Log.h"
#include "MainWindowLink.h"
#include "MediaItem.h"
#include "OutputReservation.h"
#include "PathText.h"
#include "ProcessRunner.h"
#include "ScriptHost.h"
#include "WindowMessages.h"

namespace {

// Whether a path is the source of an item of the list. Only sources whose file name is as
// long as the path's can be equal to it, which keeps this cheap for long lists.
bool IsListSource(const std::string& path) {
    const size_t nameLength = GetFileNamePart(path).size();
    std::vector<std::string> alike;
    {
        ItemList& list = GetItemList();
        std::lock_guard<std::mutex> guard(list.lock);
        for (const auto& other : list.items) {
            if (GetFileNamePart(other->filePath).size() == nameLength) alike.push_back(other->filePath);
        }
    }
    const std::wstring key = PathKey(path);
    for (const std::string& source : alike) {
        if (PathKey(source) == key) return true;
    }
    return false;
}

std::string FailureText(ConvertFailure failure, unsigned long code) {
    char text[96] = {};
    switch (failure) {
        case ConvertFailure::kToolNotStarted:
            return "无法启动 ffmpeg.exe";
        case ConvertFailure::kExitCode:
            // Crash codes (0xC0000005 and the like) read better in hexadecimal.
            std::snprintf(text, sizeof(text),
                          code >= 0xC0000000ul ? "ffmpeg.exe 退出码 0x%08lX" : "ffmpeg.exe 退出码 %lu", code);
            return text;
        case ConvertFailure::kNoOutput:
            return "没有生成输出文件";
        case ConvertFailure::kStalled:
            return "转换无响应";
        case ConvertFailure::kOutputNotCreated:
            std::snprintf(text, sizeof(text), "无法创建输出文件（错误 %lu）", code);
            return text;
        case ConvertFailure::kNone:
            break;
    }
    return std::string();
}

ConvertFailure FailureOf(const ChildOutcome& child, const std::string& output) {
    switch (child.end) {
        case ChildEnd::kNotStarted:
            return ConvertFailure::kToolNotStarted;
        case ChildEnd::kStalled:
        case ChildEnd::kTimedOut:
        case ChildEnd::kStopped:
            return ConvertFailure::kStalled;
        case ChildEnd::kExited:
            break;
    }
    if (child.exitCode != 0) return ConvertFailure::kExitCode;
    if (ReadFileSize(output) == 0) return ConvertFailure::kNoOutput;
    return ConvertFailure::kNone;
}

void RecordFailure(MediaItem& item, ConvertFailure failure, unsigned long code) {
    item.convertFailure = failure;
    item.convertExitCode = failure == ConvertFailure::kExitCode ? code : 0;
    item.convertFailureText = FailureText(failure, code);
    item.convertOutcome = failure == ConvertFailure::kNone ? ConvertOutcome::kSucceeded : ConvertOutcome::kFailed;
}

// Runs the converter while reading its report. A conversion counts as alive while it prints
// or its output file grows (a converter told to print only errors shows no progress lines).
ChildOutcome RunConverter(const std::string& command, const std::string& output, const ConvertSettings& settings,
                          ConvertReport& report) {
    ChildWatch watch;
    if (settings.stallSeconds > 0) watch.stallLimitMs = static_cast<DWORD>(settings.stallSeconds) * 1000;
    watch.onOutput = [&report](const char* data, size_t size) { report.Feed(data, size); };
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

}  // namespace

ConvertSettings ConvertSettings::FromConfig() {
    const APPCONFIG* config = GetAppConfig();
    ConvertSettings settings;
    settings.programFolder = config->programFolder;
    settings.savepath = config->savepath;
    settings.maxthread = config->maxthread;
    settings.stallSeconds = config->stalltimeout;
    return settings;
}

std::string BuildOutputPath(const MediaItem& item) {
    return GetAppConfig()->savepath + GetFileTitle(item.filePath) + "." + currentPreset.categoryTitle;
}

std::string BuildConvertCommand(const MediaItem& item, const std::string& programFolder,
                                const std::string& outputPath) {
    const EncParamInfo& preset = currentPreset;
    std::string command = "\"" + programFolder + "ffmpeg.exe\" -i \"" + item.filePath + "\" ";
    std::string scriptArgs;
    if (!CallScriptFunction("getparam", {item.srcType, preset.categoryTitle, preset.resolution}, scriptArgs)) {
        scriptArgs.clear();  // the host has reported the error
    }
    command += " -threads 2 ";
    if (!scriptArgs.empty()) {
        command += " " + scriptArgs + " ";
    } else if (preset.tabIndex == 0 && !preset.resolution.empty()) {
        command += " -s  " + preset.resolution + " -b:v 1500k -aspect 16:9 ";
    }
    command += " \"" + outputPath + "\" -y";
    return command;
}

std::string BuildConvertCommand(const MediaItem& item, std::string* outputPath) {
    const std::string output = BuildOutputPath(item);
    if (outputPath) *outputPath = output;
    return BuildConvertCommand(item, GetAppConfig()->programFolder, output);
}

void ConvertItem(MediaItem* item) { ConvertItem(item, ConvertSettings::FromConfig()); }

void ConvertItem(MediaItem* item, const ConvertSettings& settings) {
    if (!item) return;
    item->convertOutcome = ConvertOutcome::kNone;
    item->convertFailure = ConvertFailure::kNone;
    item->convertExitCode = 0;
    item->convertFailureText.clear();
    item->outputPath.clear();
    SendToMainWindow(UM_CONVERT_BEGIN, 0, reinterpret_cast<LPARAM>(item));

    // The output name is taken before the converter starts, so nothing can take it between.
    OutputReservation output = OutputReservation::Take(settings.savepath, GetFileTitle(item->filePath),
                                                       "." + currentPreset.categoryTitle, item->filePath, IsListSource);
    if (!output.Reserved()) {
        RecordFailure(*item, ConvertFailure::kOutputNotCreated, output.Error());
    } else {
        item->outputPath = output.Path();
        const std::string command = BuildConvertCommand(*item, settings.programFolder, output.Path());
        WriteLog(command);
        ConvertReport report;
        const ChildOutcome child = RunConverter(command, output.Path(), settings, report);
        RecordFailure(*item, FailureOf(child, output.Path()), child.exitCode);
        if (item->convertOutcome == ConvertOutcome::kFailed) {
            // A failed conversion leaves nothing behind: not its partial output, not the empty name.
            unsigned long long removedBytes = 0;
            if (output.Remove(&removedBytes) && removedBytes > 0)
                item->convertFailureText += "，已删除不完整的输出文件";
        }
    }
    if (item->convertOutcome == ConvertOutcome::kFailed) {
        WriteLog("转换失败（" + item->convertFailureText + "）：" + item->filePath);
    } else {
        WriteLog("转换完成：" + item->filePath + " -> " + item->outputPath);
    }
    SendToMainWindow(UM_CONVERT_END, 0, reinterpret_cast<LPARAM>(item));
}
