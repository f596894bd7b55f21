// The words of a failed conversion; see ConvertFailureText.h.
#include "ConvertFailureText.h"

#include <windows.h>

#include <cstdio>

#include "ConvertReport.h"

namespace {

std::string ExitCodeText(unsigned long code) {
    char text[48];
    // Crash codes (0xC0000005 and the like) read better in hexadecimal.
    std::snprintf(text, sizeof(text), code >= 0xC0000000ul ? "退出码 0x%08lX" : "退出码 %lu", code);
    return text;
}

// Lines the converter ends every failure with, which say nothing of the cause.
bool IsClosingBoilerplate(const std::string& line) {
    return line == "Conversion failed!" || line.rfind("video:", 0) == 0 || line.rfind("Exiting normally", 0) == 0;
}

}  // namespace

std::string ConverterErrorLine(const ConvertReport& report, const std::string& sourcePath) {
    const auto& lines = report.RecentLines();
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        if (IsClosingBoilerplate(*line)) continue;
        std::string text = *line;
        if (text.rfind(sourcePath + ": ", 0) == 0) text.erase(0, sourcePath.size() + 2);
        if (text.size() > 2 && text[0] == '[') {
            size_t close = text.find("] ");
            if (close != std::string::npos && text.find(" @ ") < close) text.erase(0, close + 2);
        }
        return text;
    }
    return std::string();
}

std::string FailureReason(ConvertFailure failure, unsigned long code, const ConvertReport* report,
                          const std::string& sourcePath) {
    switch (failure) {
        case ConvertFailure::kToolNotStarted:
            if (code == ERROR_FILE_NOT_FOUND) return "未找到 ffmpeg.exe";
            return code == 0 ? "无法启动 ffmpeg.exe" : "无法启动 ffmpeg.exe（错误 " + std::to_string(code) + "）";
        case ConvertFailure::kExitCode: {
            // After a crash the last lines are the crash report's, not the converter's words.
            const bool crashed = code >= 0xC0000000ul;
            std::string line = report && !crashed ? ConverterErrorLine(*report, sourcePath) : std::string();
            return line.empty() ? "ffmpeg.exe " + ExitCodeText(code) : line;
        }
        case ConvertFailure::kNoOutput:
            return "输出为空";
        case ConvertFailure::kEmptySource:
            return "文件为空";
        case ConvertFailure::kStalled:
            return "转换无响应";
        case ConvertFailure::kStopped:
            return "已停止";
        case ConvertFailure::kOutputNotCreated:
            return "无法创建输出文件（错误 " + std::to_string(code) + "）";
        case ConvertFailure::kOutputFolderNotCreated:
            return "无法创建输出目录（错误 " + std::to_string(code) + "）";
        case ConvertFailure::kIncompleteOutput:
            return "输出文件不完整";
        case ConvertFailure::kScriptTimedOut:
            return "脚本超时";
        case ConvertFailure::kNone:
            break;
    }
    return std::string();
}

std::string FailureLogLine(const MediaItem& item) {
    std::string reason = item.convertFailureText;
    if (item.convertFailure == ConvertFailure::kExitCode) {
        const std::string code = ExitCodeText(item.convertExitCode);
        if (reason.find(code) == std::string::npos) reason += "，" + code;
    }
    return "转换失败（" + reason + "）：" + item.filePath;
}
