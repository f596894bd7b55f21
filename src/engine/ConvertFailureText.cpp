// The words of a failed conversion; see ConvertFailureText.h.
#include "ConvertFailureText.h"

#include <windows.h>

#include <cstdio>

#include "ConvertReport.h"
#include "FileSystem.h"
#include "Utf8.h"

namespace {

// The most UTF-16 units one name of a path may have.
constexpr size_t kMaxNameUnits = 255;

// Words a conversion failure for the item's row and for the log. FailureReason chooses by failure
// kind and, for an exit code, prefers the line ConverterErrorLine finds by searching the report
// backwards. ExitCodeText serves both FailureReason and FailureLogLine, so the log can search the
// reason for exactly the same text. FailureLogLine reads the item's recorded failure fields, so
// they must be filled in first.
std::string ExitCodeText(unsigned long code) {
    char text[48];
    // Crash codes (0xC0000005 and the like) read better in hexadecimal.
    std::snprintf(text, sizeof(text), code >= 0xC0000000ul ? "退出码 0x%08lX" : "退出码 %lu", code);
    return text;
}

std::string ErrorCodeText(unsigned long code) { return "错误 " + std::to_string(code); }

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Lines the converter ends every failure with, which say nothing of the cause.
bool IsClosingBoilerplate(const std::string& line) {
    return line == "Conversion failed!" || StartsWith(line, "video:") || StartsWith(line, "Exiting normally");
}

// The figures an encoder or the converter prints at its end or while it runs: they say how
// the work went, never why it stopped.
bool IsStatisticsLine(const std::string& line) {
    static const char* const kPrefixes[] = {"Qavg:",
                                            "frame I:",
                                            "frame P:",
                                            "frame B:",
                                            "frame=",
                                            "size=",
                                            "mb I ",
                                            "mb P ",
                                            "mb B ",
                                            "kb/s:",
                                            "coded y,",
                                            "ref P ",
                                            "ref B ",
                                            "i16 ",
                                            "i8 ",
                                            "i4 ",
                                            "i8c ",
                                            "8x8 transform",
                                            "direct mvs",
                                            "Weighted P-Frames",
                                            "consecutive B-frames",
                                            "final ratefactor"};
    for (const char* prefix : kPrefixes) {
        if (StartsWith(line, prefix)) return true;
    }
    return false;
}

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Whether a name of the path is longer than a file system allows.
bool HasOverlongName(const std::string& path) {
    const std::wstring wide = Utf8ToWide(path);
    size_t at = 0;
    while (at < wide.size()) {
        size_t end = wide.find_first_of(L"\\/", at);
        if (end == std::wstring::npos) end = wide.size();
        if (end - at > kMaxNameUnits) return true;
        at = end + 1;
    }
    return wide.size() >= 32767;
}

// Every extended-length prefix of a text back to the form a person writes.
std::string PersonsForm(std::string text) {
    for (const char* prefix : {"\\\\?\\UNC\\", "\\\\?\\"}) {
        const std::string replacement = prefix[4] == 'U' ? "\\\\" : "";
        for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at)) {
            text.replace(at, std::char_traits<char>::length(prefix), replacement);
            at += replacement.size();
        }
    }
    return text;
}

// The system's error when the source is opened as the converter opens it.
DWORD SourceOpenError(const std::string& sourcePath) {
    bool opened = false;
    unsigned long error = 0;
    ReadFileSize(sourcePath, &opened, &error);
    return opened ? 0 : error;
}

// The sentence for what the converter said about the source, when it said something of it.
std::string SourceSentence(const std::string& line, const std::string& sourcePath) {
    if (Contains(line, "No such file or directory")) return "源文件不存在";
    if (Contains(line, "Permission denied") || Contains(line, "Device or resource busy")) {
        const DWORD error = SourceOpenError(sourcePath);
        if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) return "源文件被占用";
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return "源文件不存在";
    }
    return std::string();
}

// Whether the converter stopped at a write: not every system names the cause of a failed
// write (under Wine a full disk reads "Invalid argument"), so the disk is then asked.
bool FailedAtAWrite(const ConvertReport& report, const std::string& outputPath) {
    const std::string extended = ExtendedLengthPathText(outputPath);
    for (const std::string& line : report.RecentLines()) {
        if (Contains(line, "write") || Contains(line, "writing") || Contains(line, "Error closing file") ||
            (!outputPath.empty() && (Contains(line, outputPath.c_str()) || Contains(line, extended.c_str())))) {
            return true;
        }
    }
    return false;
}

// Less room than this left on the output's disk after a failed write is a full disk: a
// converter writes in pieces of a few hundred kilobytes at most.
constexpr unsigned long long kFullDiskBytes = 1024 * 1024;

bool OutputDiskFull(const std::string& outputPath) {
    if (outputPath.empty()) return false;
    std::wstring folder = ExtendedLengthPath(outputPath);
    folder.erase(folder.find_last_of(L'\\') + 1);
    ULARGE_INTEGER available{};
    return GetDiskFreeSpaceExW(folder.c_str(), &available, nullptr, nullptr) && available.QuadPart < kFullDiskBytes;
}

std::string ExitCodeReason(unsigned long code, const ConvertReport* report, const std::string& sourcePath,
                           const std::string& outputPath) {
    const std::string generic = "转换程序出错（" + ExitCodeText(code) + "）";
    // After a crash the last lines are the crash report's, not the converter's words.
    if (!report || code >= 0xC0000000ul) return generic;
    for (const std::string& line : report->RecentLines()) {
        if (Contains(line, "No space left on device") || Contains(line, "Disk quota exceeded"))
            return "输出磁盘空间不足";
    }
    if (FailedAtAWrite(*report, outputPath) && OutputDiskFull(outputPath)) return "输出磁盘空间不足";
    const std::string line = ConverterErrorLine(*report, sourcePath);
    if (line.empty() || IsStatisticsLine(line)) return generic;
    const std::string extended = ExtendedLengthPathText(sourcePath);
    for (const std::string& raw : report->RecentLines()) {
        const bool aboutSource =
            StartsWith(raw, (sourcePath + ": ").c_str()) || StartsWith(raw, (extended + ": ").c_str());
        if (!aboutSource) continue;
        const std::string sentence = SourceSentence(raw, sourcePath);
        if (!sentence.empty()) return sentence;
    }
    return line;
}

}  // namespace

std::string SystemErrorSentence(unsigned long code, const std::string& path) {
    switch (code) {
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return "输出磁盘空间不足";
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
            return "输出目录不存在";
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
            return "没有写入权限";
        case ERROR_FILENAME_EXCED_RANGE:
            return "文件名过长";
        case ERROR_INVALID_NAME:
            return HasOverlongName(path) ? "文件名过长" : std::string();
        default:
            return std::string();
    }
}

std::string ConverterErrorLine(const ConvertReport& report, const std::string& sourcePath) {
    const auto& lines = report.RecentLines();
    const std::string extended = ExtendedLengthPathText(sourcePath);
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        if (IsClosingBoilerplate(*line)) continue;
        std::string text = *line;
        for (const std::string& source : {extended, sourcePath}) {
            if (!source.empty() && text.rfind(source + ": ", 0) == 0) {
                text.erase(0, source.size() + 2);
                break;
            }
        }
        if (text.size() > 2 && text[0] == '[') {
            size_t close = text.find("] ");
            if (close != std::string::npos && text.find(" @ ") < close) text.erase(0, close + 2);
        }
        return PersonsForm(text);
    }
    return std::string();
}

std::string FailureReason(ConvertFailure failure, unsigned long code, const ConvertReport* report,
                          const std::string& sourcePath, const std::string& path) {
    switch (failure) {
        case ConvertFailure::kToolNotStarted:
            if (code == ERROR_FILE_NOT_FOUND) return "未找到 ffmpeg.exe";
            return code == 0 ? "无法启动 ffmpeg.exe" : "无法启动 ffmpeg.exe（" + ErrorCodeText(code) + "）";
        case ConvertFailure::kExitCode:
            return ExitCodeReason(code, report, sourcePath, path);
        case ConvertFailure::kNoOutput:
            return "输出为空";
        case ConvertFailure::kEmptySource:
            return "文件为空";
        case ConvertFailure::kStalled:
            return "转换无响应";
        case ConvertFailure::kStopped:
            return "已停止";
        case ConvertFailure::kOutputNotCreated: {
            const std::string sentence = SystemErrorSentence(code, path);
            return sentence.empty() ? "无法创建输出文件（" + ErrorCodeText(code) + "）" : sentence;
        }
        case ConvertFailure::kOutputFolderNotCreated: {
            const std::string sentence = SystemErrorSentence(code, path);
            return sentence.empty() ? "无法创建输出目录（" + ErrorCodeText(code) + "）" : sentence;
        }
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
    std::string code;
    if (item.convertFailure == ConvertFailure::kExitCode) {
        code = ExitCodeText(item.convertExitCode);
    } else if ((item.convertFailure == ConvertFailure::kOutputNotCreated ||
                item.convertFailure == ConvertFailure::kOutputFolderNotCreated) &&
               item.convertExitCode != 0) {
        code = ErrorCodeText(item.convertExitCode);
    }
    if (!code.empty() && reason.find(code) == std::string::npos) reason += "，" + code;
    return "转换失败（" + reason + "）：" + item.filePath;
}
