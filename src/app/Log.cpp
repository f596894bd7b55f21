#include "Log.h"

#include <windows.h>

#include <algorithm>
#include <ctime>
#include <mutex>
#include <string>

#include "AppInfo.h"
#include "TextChars.h"
#include "UniqueHandle.h"
#include "Utf8.h"

namespace {

constexpr LONGLONG kLogSizeLimit = 1048576;
// Texts come from outside too (a server's news, a script's lines): one call may add at most
// this many bytes of text to the log.
constexpr size_t kLogTextLimit = 4096;
const char kCutMark[] = " [cut]";

// The lock lives as long as the process, so a late writer on another thread finds a closed
// log rather than a destroyed lock.
std::mutex g_logLock;
UniqueHandle g_logFile;

// A byte far beyond any log's end that every copy of the program locks around its write:
// append-only access alone is not atomic everywhere (Wine finds the end and writes in two
// steps), and two copies appending at once could land on the same end.
constexpr DWORD kAppendLockOffsetHigh = 0x40000000;

bool WriteBytes(const void* data, size_t size) {
    OVERLAPPED lockRegion{};
    lockRegion.OffsetHigh = kAppendLockOffsetHigh;
    bool locked = LockFileEx(g_logFile.Get(), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &lockRegion);
    DWORD written = 0;
    bool ok = WriteFile(g_logFile.Get(), data, static_cast<DWORD>(size), &written, nullptr) && written == size;
    if (locked) UnlockFileEx(g_logFile.Get(), 0, 1, 0, &lockRegion);
    return ok;
}

// One WriteFile per line keeps lines of different writers apart even in the file.
bool WriteLineLocked(const std::string& line) {
    std::wstring wide = Utf8ToWide(line);
    return WriteBytes(wide.data(), wide.size() * sizeof(wchar_t));
}

// Cuts a log over the limit to empty and gives an empty log its byte-order mark. The mark is
// written at offset 0, not appended: another copy of the program that found the file empty
// at the same moment writes the same two bytes to the same place.
bool PrepareLogFile(const std::string& path) {
    UniqueHandle file(CreateFileW(Utf8ToWide(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    LARGE_INTEGER size{};
    GetFileSizeEx(file.Get(), &size);
    if (size.QuadPart > kLogSizeLimit) {
        SetFilePointer(file.Get(), 0, nullptr, FILE_BEGIN);
        SetEndOfFile(file.Get());
        size.QuadPart = 0;
    }
    if (size.QuadPart == 0) {
        const unsigned char byteOrderMark[] = {0xFF, 0xFE};
        OVERLAPPED atStart{};
        DWORD written = 0;
        WriteFile(file.Get(), byteOrderMark, sizeof(byteOrderMark), &written, &atStart);
    }
    return true;
}

}  // namespace

// One call is one line: a line break inside the text is written as the two characters \r or
// \n (in UTF-8 a CR or LF byte is always that character), so that nobody can forge a line of
// the log. Then the text is cut, on a character boundary, to the limit.
std::string OneLineText(const std::string& text) {
    std::string line;
    line.reserve(std::min(text.size(), kLogTextLimit) + sizeof(kCutMark));
    for (char c : text) {
        if (line.size() > kLogTextLimit) break;
        if (c == '\r') {
            line += "\\r";
        } else if (c == '\n') {
            line += "\\n";
        } else {
            line += c;
        }
    }
    if (line.size() <= kLogTextLimit) return line;
    line.resize(CharBoundaryAtOrBefore(line, kLogTextLimit));
    return line + kCutMark;
}

std::string FormatTimestamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_s(&local, &now);
    char text[64] = {};
    std::strftime(text, sizeof(text), "%Y-%m-%d_%H-%M-%S", &local);
    return text;
}

bool OpenLog(const std::string& path) {
    std::lock_guard<std::mutex> guard(g_logLock);
    if (!PrepareLogFile(path)) return false;
    // Append-only access: the system puts every write at the end of the file as it is then,
    // so lines of another copy of the program writing the same log are never written over.
    // Read access only so that the append lock can be taken; without write-data access every
    // write still goes to the end.
    UniqueHandle file(CreateFileW(Utf8ToWide(path).c_str(), GENERIC_READ | FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    g_logFile = std::move(file);
    char line[256] = {};
    std::snprintf(line, sizeof(line), "%s|init appver: %s vercode: %d compiled: %s\r\n", FormatTimestamp().c_str(),
                  kVersionText, kVersionCode, __DATE__);
    return WriteLineLocked(line);
}

bool WriteLog(const std::string& text) {
    std::lock_guard<std::mutex> guard(g_logLock);
    if (!g_logFile) return false;
    return WriteLineLocked(FormatTimestamp() + "|" + OneLineText(text) + "\r\n");
}

void CloseLog() {
    std::lock_guard<std::mutex> guard(g_logLock);
    if (!g_logFile) return;
    WriteLineLocked(FormatTimestamp() + "|exit\r\n");
    g_logFile.Reset();
}
