// The on-screen driver; see ScreenDriver.h.
#include "ScreenDriver.h"

#include <cstdio>
#include <cstdlib>

#include "Utf8.h"

namespace {

using UnixFileName = char*(CDECL*)(LPCWSTR);

// A shell word: single quotes, with single quotes inside closed and reopened around an escape.
std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

ScreenDriver::ScreenDriver(PumpUntil pump) : pump_(std::move(pump)) {}

std::string ScreenDriver::Mode() {
    const char* mode = std::getenv("TARNWICK_SCREEN");
    return mode ? mode : "";
}

unsigned long ScreenDriver::XWindowOf(HWND window) {
    // Wine's X11 driver records the X window of every top-level window in this property.
    return static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(GetPropW(window, L"__wine_x11_whole_window")));
}

std::string ScreenDriver::UnixPath(const std::string& windowsPath) const {
    // Through void*: the exported address is cast to its real type, not between function types.
    static const auto toUnix = reinterpret_cast<UnixFileName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!toUnix) return {};
    char* unixName = toUnix(Utf8ToWide(windowsPath).c_str());
    if (!unixName) return {};
    std::string path = unixName;
    HeapFree(GetProcessHeap(), 0, unixName);
    return path;
}

bool ScreenDriver::Run(const std::string& shellCommand, DWORD timeoutMs) {
    const std::string status = folder_.File("status" + std::to_string(++runs_));
    const std::string log = folder_.File("log" + std::to_string(runs_));
    const std::string script = "(" + shellCommand + ") >" + Quoted(UnixPath(log)) + " 2>&1; echo $? >" +
                               Quoted(UnixPath(status) + ".tmp") + " && mv " + Quoted(UnixPath(status) + ".tmp") + " " +
                               Quoted(UnixPath(status));
    // The script holds no double quote, so Wine hands it to the shell as one argument.
    std::wstring commandLine = Utf8ToWide("/bin/sh -c \"" + script + "\"");
    STARTUPINFOW startup = {sizeof startup};
    PROCESS_INFORMATION process = {};
    // Wine starts a Unix executable without giving a process handle back: the status file
    // written at its end is what is waited for.
    if (!CreateProcessW(L"Z:\\bin\\sh", &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        return false;
    }
    if (process.hProcess) CloseHandle(process.hProcess);
    if (process.hThread) CloseHandle(process.hThread);
    if (!pump_([&status] { return FileExists(status); }, timeoutMs)) return false;
    const std::string code = ReadWholeFile(status);
    if (code.rfind("0", 0) == 0) return true;
    std::fprintf(stderr, "host command failed (%s): %s\n%s\n", code.c_str(), shellCommand.c_str(),
                 ReadWholeFile(log).c_str());
    return false;
}

bool ScreenDriver::FocusWindow(HWND window) {
    const unsigned long x = XWindowOf(window);
    if (!x) return false;
    // Without a window manager nobody answers an activation request; the focus is set directly.
    return Xdotool((Mode() == "openbox" ? "windowactivate --sync " : "windowfocus --sync ") + std::to_string(x));
}

bool ScreenDriver::ClickAt(POINT at) {
    return Xdotool("mousemove --sync " + std::to_string(at.x) + " " + std::to_string(at.y) + " click 1");
}

bool ScreenDriver::Screenshot(const std::string& pngPath) {
    return Run("import -window root " + Quoted(UnixPath(pngPath)));
}

std::vector<uint32_t> ScreenDriver::Grab(const RECT& r) {
    const int width = r.right - r.left, height = r.bottom - r.top;
    if (width <= 0 || height <= 0) return {};
    const std::string file = folder_.File("grab" + std::to_string(runs_ + 1) + ".rgb");
    char geometry[64];
    std::snprintf(geometry, sizeof geometry, "%dx%d+%ld+%ld", width, height, r.left, r.top);
    if (!Run("import -window root -crop " + std::string(geometry) + " -depth 8 " + Quoted("rgb:" + UnixPath(file)))) {
        return {};
    }
    const std::string bytes = ReadWholeFile(file);
    if (bytes.size() != static_cast<size_t>(width) * height * 3) return {};
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < pixels.size(); ++i) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + i * 3;
        pixels[i] = (static_cast<uint32_t>(p[0]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[2];
    }
    return pixels;
}

double DrawnContentShare(const std::vector<uint32_t>& drawn, const std::vector<uint32_t>& seen, int tolerance) {
    if (drawn.empty() || drawn.size() != seen.size()) return 0.0;
    auto channel = [](uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); };
    size_t content = 0, alike = 0;
    for (size_t i = 0; i < drawn.size(); ++i) {
        bool white = true, close = true;
        for (int shift : {0, 8, 16}) {
            if (channel(drawn[i], shift) < 0xE0) white = false;
            const int d = channel(drawn[i], shift) - channel(seen[i], shift);
            if (d > tolerance || d < -tolerance) close = false;
        }
        if (white) continue;
        ++content;
        alike += close ? 1 : 0;
    }
    return content ? static_cast<double>(alike) / static_cast<double>(content) : 0.0;
}
