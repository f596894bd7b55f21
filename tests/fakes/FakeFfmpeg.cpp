// A stand-in for ffmpeg.exe that honours the tool's three command lines:
//   probe       "tool" -i "SRC"                          prints a report
//   picture     "tool" -i "SRC" -ss 0 -y -f image2 "PIC"   prints the same report, writes a small picture file
//   conversion  "tool" -i "SRC" ... "OUT" -y               writes OUT
// What it does is told by an optional file SRC.fake beside the source, one "key=value" a
// line:
//   report-file=1     probe and picture: print SRC.report verbatim instead of the built-in report
//   report-stdout=1   probe and picture: print to standard output instead of standard error
//   probe-sleep=MS    probe and picture: sleep first
//   picture-none=1    picture: write nothing
//   convert-sleep=MS  conversion: sleep before writing
//   convert-exit=N    conversion: write (unless convert-nooutput) and exit with N
//   convert-nooutput=1  conversion: write nothing
//   convert-empty=1   conversion: create OUT empty
//   convert-crash=1   conversion: end with the exit code of an access violation
//   convert-partial=N conversion: first write N bytes to OUT (before the sleep)
//   convert-hang=1    conversion: after the partial output, wait for ever without a word
//   convert-fault=1   conversion: after the partial output, die of a real access violation
//   convert-progress=N  conversion: print N progress lines 100 ms apart, 1 s of media each
//   convert-error=TEXT  conversion: print TEXT as its last line before it ends
//   convert-duration=HH:MM:SS.ff  conversion: first print the input's "Duration:" header line
//   convert-refuse=TEXT  conversion: when the command line holds TEXT, fail as an encoder that
//                     cannot open does (an error line, exit code 1, no output)
//   convert-cut=1     conversion: exit 0 with an output that holds only half of the input's
//                     duration (a full disk, a source that broke off), as its probe then says
// The tool's own outputs say the media time they hold (the input's "convert-duration", or the
// built-in report's), and a probe of one reports that duration.
// Encoders: FAKE_FFMPEG_ENCODERS in the environment (names separated by ",") are the hardware
// encoders the tool claims: "-encoders" lists them, and a trial encode of a generated clip
// ("-f lavfi ... -c:v NAME") succeeds with them and fails with any other.
// A source that does not exist gets the tool's "No such file or directory" and exit code 1.
// When the environment has FAKE_FFMPEG_JOURNAL, each conversion appends the lines
// "begin <ticks> <OUT>" and "end <ticks> <OUT>" to that file (ticks of the performance
// counter, comparable between processes).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "WideArguments.h"

namespace {

std::map<std::string, std::string> ReadDirectives(const std::string& source) {
    std::map<std::string, std::string> directives;
    FILE* file = OpenUtf8File(source + ".fake", L"rb");
    if (!file) return directives;
    char line[1024];
    while (fgets(line, sizeof(line), file)) {
        std::string text = line;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        size_t equals = text.find('=');
        if (equals != std::string::npos) directives[text.substr(0, equals)] = text.substr(equals + 1);
    }
    fclose(file);
    return directives;
}

int Number(const std::map<std::string, std::string>& directives, const char* key) {
    auto found = directives.find(key);
    return found == directives.end() ? 0 : atoi(found->second.c_str());
}

std::string ReadFileText(const std::string& path) {
    std::string text;
    FILE* file = OpenUtf8File(path, L"rb");
    if (!file) return text;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof(buffer), file)) > 0) text.append(buffer, got);
    fclose(file);
    return text;
}

bool WriteFileText(const std::string& path, const std::string& text) {
    FILE* file = OpenUtf8File(path, L"wb");
    if (!file) return false;
    fwrite(text.data(), 1, text.size(), file);
    fclose(file);
    return true;
}

void Journal(const char* event, const std::string& output) {
    wchar_t journal[MAX_PATH] = {};
    if (!GetEnvironmentVariableW(L"FAKE_FFMPEG_JOURNAL", journal, MAX_PATH)) return;
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    std::string line = std::string(event) + " " + std::to_string(now.QuadPart) + " " + output + "\n";
    // One append-only write per line keeps lines of parallel children whole.
    HANDLE file = CreateFileW(journal, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    CloseHandle(file);
}

void Print(bool toStdout, const std::string& text) {
    DWORD written = 0;
    WriteFile(GetStdHandle(toStdout ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE), text.data(),
              static_cast<DWORD>(text.size()), &written, nullptr);
}

const char kBuiltInDuration[] = "00:01:05.04";
const char kHeldMarker[] = "holds: ";

// The duration a file this tool wrote says it holds; empty for any other file.
std::string HeldDuration(const std::string& content) {
    const size_t at = content.rfind(kHeldMarker);
    if (content.rfind("converted from ", 0) != 0 || at == std::string::npos) return std::string();
    const size_t start = at + std::strlen(kHeldMarker);
    return content.substr(start, content.find('\n', start) - start);
}

// "HH:MM:SS.ff" halved.
std::string HalfOf(const std::string& clock) {
    int hours = 0, minutes = 0;
    double seconds = 0;
    if (sscanf(clock.c_str(), "%d:%d:%lf", &hours, &minutes, &seconds) != 3) return clock;
    const double half = (hours * 3600 + minutes * 60 + seconds) / 2;
    char text[32];
    snprintf(text, sizeof(text), "%02d:%02d:%05.2f", static_cast<int>(half) / 3600, static_cast<int>(half) / 60 % 60,
             half - static_cast<int>(half) / 60 * 60);
    return text;
}

const char kBuiltInReport[] =
    "ffmpeg version fake\r\n"
    "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'source':\r\n"
    "  Duration: 00:01:05.04, start: 0.000000, bitrate: 1416 kb/s\r\n"
    "    Stream #0:0(und): Video: h264 (High) (avc1 / 0x31637661), yuv420p, 640x360 [SAR 1:1 DAR 16:9], 1205 kb/s, "
    "25 fps, 25 tbr, 12800 tbn, 50 tbc (default)\r\n"
    "    Stream #0:1(und): Audio: aac (LC) (mp4a / 0x6134706D), 44100 Hz, stereo, fltp, 128 kb/s (default)\r\n"
    "At least one output file must be specified\r\n";

std::vector<std::string> ClaimedEncoders() {
    std::vector<std::string> names;
    wchar_t list[1024] = {};
    if (!GetEnvironmentVariableW(L"FAKE_FFMPEG_ENCODERS", list, 1024)) return names;
    std::string text = WideToUtf8(list);
    for (size_t start = 0; start <= text.size();) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        if (comma > start) names.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return names;
}

// "-encoders" and trial encodes of a generated clip; -1 for any other command line.
int AnswerEncoderQuestions(const std::vector<std::string>& args) {
    const std::vector<std::string> claimed = ClaimedEncoders();
    if (!args.empty() && args.back() == "-encoders") {
        std::string report =
            "Encoders:\r\n V..... = Video\r\n ------\r\n V..... libx264              libx264 H.264\r\n";
        for (const std::string& name : claimed) report += " V..... " + name + "           fake hardware encoder\r\n";
        Print(true, report);
        return 0;
    }
    bool generated = false;
    std::string encoder;
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "-f" && args[i + 1] == "lavfi") generated = true;
        if (args[i] == "-c:v") encoder = args[i + 1];
    }
    if (!generated) return -1;
    for (const std::string& name : claimed) {
        if (name == encoder) return 0;
    }
    Print(false, "Unknown encoder '" + encoder + "'\r\n");
    return 1;
}

}  // namespace

int main() {
    std::vector<std::string> args = WideArguments();
    if (!args.empty()) args.erase(args.begin());
    const int encoderAnswer = AnswerEncoderQuestions(args);
    if (encoderAnswer >= 0) return encoderAnswer;
    if (args.size() < 2 || args[0] != "-i") return 64;
    const std::string source = args[1];
    std::map<std::string, std::string> directives = ReadDirectives(source);
    const bool exists = GetFileAttributesW(Utf8ToWide(source).c_str()) != INVALID_FILE_ATTRIBUTES;

    const bool probe = args.size() == 2;
    const bool picture = args.size() == 8 && args[2] == "-ss" && args[6] == "image2";
    if (probe || picture) {
        // Both print the input's report first, as the real tool does.
        Sleep(static_cast<DWORD>(Number(directives, "probe-sleep")));
        if (!exists) {
            Print(false, source + ": No such file or directory\r\n");
            return 1;
        }
        std::string report = Number(directives, "report-file") ? ReadFileText(source + ".report") : kBuiltInReport;
        const std::string held = Number(directives, "report-file") ? std::string() : HeldDuration(ReadFileText(source));
        if (!held.empty()) report.replace(report.find(kBuiltInDuration), std::strlen(kBuiltInDuration), held);
        Print(Number(directives, "report-stdout") != 0, report);
        if (probe || Number(directives, "picture-none")) return 1;
        return WriteFileText(args[7], "FAKEPICTURE") ? 0 : 1;
    }
    const std::string& last = args.back();
    if (last != "-y" || args.size() < 4) return 64;
    const std::string output = args[args.size() - 2];  // conversion
    Journal("begin", output);
    auto duration = directives.find("convert-duration");
    if (duration != directives.end()) Print(false, "  Duration: " + duration->second + ", start: 0.000000\r\n");
    if (int partial = Number(directives, "convert-partial")) WriteFileText(output, std::string(partial, 'p'));
    if (Number(directives, "convert-hang")) Sleep(INFINITE);
    auto refused = directives.find("convert-refuse");
    if (refused != directives.end() && WideToUtf8(GetCommandLineW()).find(refused->second) != std::string::npos) {
        Print(false, "[" + refused->second +
                         " @ 0000000000a1b2c3] No capable devices found\r\n"
                         "Error initializing output stream 0:0 -- Error while opening encoder\r\n");
        Journal("end", output);
        return 1;
    }
    if (Number(directives, "convert-fault")) {
        volatile int* nowhere = nullptr;
        *nowhere = 1;
    }
    for (int i = 1, n = Number(directives, "convert-progress"); i <= n; ++i) {
        char line[160];
        snprintf(line, sizeof(line),
                 "frame=%5d fps=25 q=28.0 size=%8dkB time=00:%02d:%02d.00 bitrate= 512.0kbits/s speed=1x\r", i * 25,
                 i * 64, i / 60, i % 60);
        Print(false, line);
        Sleep(100);
    }
    Sleep(static_cast<DWORD>(Number(directives, "convert-sleep")));
    if (!exists) {
        Print(false, source + ": No such file or directory\r\n");
        Journal("end", output);
        return 1;
    }
    if (Number(directives, "convert-crash")) {
        // Ends the way an access violation does, without bringing up the system's debugger.
        TerminateProcess(GetCurrentProcess(), 0xC0000005);
    }
    if (Number(directives, "convert-empty")) {
        WriteFileText(output, "");
    } else if (!Number(directives, "convert-nooutput")) {
        std::string commandLine = WideToUtf8(GetCommandLineW());
        std::string held = duration != directives.end() ? duration->second : std::string(kBuiltInDuration);
        if (Number(directives, "convert-cut")) held = HalfOf(held);
        if (!WriteFileText(output, "converted from " + source + "\nargs: " + commandLine + "\n" + kHeldMarker + held +
                                       "\n")) {
            Journal("end", output);
            return 2;
        }
    }
    Journal("end", output);
    auto error = directives.find("convert-error");
    if (error != directives.end()) Print(false, "\n" + error->second + "\r\n");
    return Number(directives, "convert-exit");
}
