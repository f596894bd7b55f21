// The conversion command builder; see ConvertCommand.h.
#include "ConvertCommand.h"

#include <windows.h>

#include <cstdio>
#include <vector>

#include "AppConfig.h"
#include "Catalog.h"
#include "FileSystem.h"
#include "ItemList.h"
#include "Log.h"
#include "MainWindowLink.h"
#include "MediaItem.h"
#include "OutputPathGate.h"
#include "PathText.h"
#include "ProcessRunner.h"
#include "ScriptHost.h"
#include "WindowMessages.h"

namespace {

// The source paths of every item in the list, and the item's own.
std::vector<std::wstring> SourceKeys(const MediaItem& item) {
    std::vector<std::string> paths{item.filePath};
    {
        ItemList& list = GetItemList();
        std::lock_guard<std::mutex> guard(list.lock);
        for (const auto& other : list.items) paths.push_back(other->filePath);
    }
    std::vector<std::wstring> keys;
    for (const std::string& path : paths) keys.push_back(PathKey(path));
    return keys;
}

bool Contains(const std::vector<std::wstring>& keys, const std::wstring& key) {
    for (const std::wstring& each : keys) {
        if (each == key) return true;
    }
    return false;
}

std::string FailureText(ConvertFailure failure, unsigned long exitCode) {
    char text[96] = {};
    switch (failure) {
        case ConvertFailure::kToolNotStarted:
            return "无法启动 ffmpeg.exe";
        case ConvertFailure::kExitCode:
            // Crash codes (0xC0000005 and the like) read better in hexadecimal.
            std::snprintf(text, sizeof(text), exitCode >= 0xC0000000ul ? "ffmpeg.exe 退出码 0x%08lX" : "ffmpeg.exe 退出码 %lu",
                          exitCode);
            return text;
        case ConvertFailure::kNoOutput:
            return "没有生成输出文件";
        case ConvertFailure::kNone:
            break;
    }
    return std::string();
}

void RecordOutcome(MediaItem& item, BOOL started, unsigned long exitCode) {
    ConvertFailure failure = ConvertFailure::kNone;
    if (!started) {
        failure = ConvertFailure::kToolNotStarted;
    } else if (exitCode != 0) {
        failure = ConvertFailure::kExitCode;
    } else if (ReadFileSize(item.outputPath) == 0) {
        failure = ConvertFailure::kNoOutput;
    }
    item.convertFailure = failure;
    item.convertExitCode = started ? exitCode : 0;
    item.convertFailureText = FailureText(failure, exitCode);
    item.convertOutcome = failure == ConvertFailure::kNone ? ConvertOutcome::kSucceeded : ConvertOutcome::kFailed;
}

}  // namespace

std::string BuildOutputPath(const MediaItem& item) {
    const std::string folder = GetAppConfig()->savepath;
    const std::string title = GetFileTitle(item.filePath);
    const std::string extension = "." + currentPreset.categoryTitle;
    std::string output = folder + title + extension;
    if (!SamePath(output, item.filePath)) return output;
    // The one departure from the naming rule: a conversion never writes over its source.
    const std::vector<std::wstring> sources = SourceKeys(item);
    for (int n = 1;; ++n) {
        output = folder + title + " (" + std::to_string(n) + ")" + extension;
        if (!Contains(sources, PathKey(output))) return output;
    }
}

std::string BuildConvertCommand(const MediaItem& item, std::string* outputPath) {
    const std::string output = BuildOutputPath(item);
    const EncParamInfo& preset = currentPreset;
    std::string command = "\"" + GetAppConfig()->programFolder + "ffmpeg.exe\" -i \"" + item.filePath + "\" ";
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
    command += " \"" + output + "\" -y";
    if (outputPath) *outputPath = output;
    return command;
}

void ConvertItem(MediaItem* item) {
    if (!item) return;
    item->convertOutcome = ConvertOutcome::kNone;
    item->convertFailure = ConvertFailure::kNone;
    item->convertExitCode = 0;
    item->convertFailureText.clear();
    SendToMainWindow(UM_CONVERT_BEGIN, 0, reinterpret_cast<LPARAM>(item));

    std::string output;
    const std::string command = BuildConvertCommand(*item, &output);
    item->outputPath = output;
    WriteLog(command);
    DWORD exitCode = 0;
    BOOL started = FALSE;
    {
        OutputPathHold hold(output);  // equal output paths are written one after the other
        started = RunProcessWait(command, SW_HIDE, INFINITE, &exitCode);
    }
    RecordOutcome(*item, started, exitCode);
    if (item->convertOutcome == ConvertOutcome::kFailed) {
        WriteLog("转换失败（" + item->convertFailureText + "）：" + item->filePath);
    }
    SendToMainWindow(UM_CONVERT_END, 0, reinterpret_cast<LPARAM>(item));
}
