// What an on-screen check of the real program asks Windows about, run in the program's own
// Wine session: where the skin puts a control, where the program's window and its open popup
// lie on the screen, and closing the program the way its close command does. Every wait
// polls with a time limit; a line is printed only once what it describes is there.
//   screenprobe controls NAME...     NAME left top right bottom, at the skin's 800 x 500 layout
//   screenprobe main SECONDS         left top width height of the program window's client area
//   screenprobe popup SECONDS        left top right bottom of a popup once it and its shadow show
//                                    and it holds the keyboard focus
//   screenprobe gone SECONDS         waits until no popup is left
//   screenprobe close SECONDS        closes the program window and waits until it is gone
//   screenprobe question SECONDS     once the program's message box shows, three lines: its X window
//                                    (hex, 0 when Wine names none), its default button's text, its text
//   screenprobe answered SECONDS     waits until no message box of the program is left
// Exit code 0 on success, 2 when a wait ran out, 1 on any other failure.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "SkinScreens.h"
#include "Utf8.h"

namespace {

constexpr wchar_t kTitle[] = L"Tarnwick";

using Condition = bool (*)(void* out);

// Polls every 10 ms until the condition holds or the time limit is reached.
bool WaitFor(Condition condition, void* out, int seconds) {
    const DWORD start = GetTickCount();
    while (!condition(out)) {
        if (GetTickCount() - start > static_cast<DWORD>(seconds) * 1000) return false;
        Sleep(10);
    }
    return true;
}

HWND MainWindow() {
    HWND window = FindWindowW(nullptr, kTitle);
    return window && IsWindowVisible(window) ? window : nullptr;
}

bool HasClass(HWND window, const wchar_t* name) {
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    return lstrcmpW(className, name) == 0;
}

// The program's visible popup and its shadow: top-level windows of the main window's process.
struct Popup {
    HWND popup = nullptr;
    HWND shadow = nullptr;
};

BOOL CALLBACK NoteOne(HWND window, LPARAM found) {
    auto* popup = reinterpret_cast<Popup*>(found);
    HWND main = MainWindow();
    DWORD mainProcess = 0, process = 0;
    GetWindowThreadProcessId(main, &mainProcess);
    GetWindowThreadProcessId(window, &process);
    if (!main || window == main || process != mainProcess || !IsWindowVisible(window)) return TRUE;
    if (HasClass(window, L"MenuWnd")) popup->popup = window;
    if (HasClass(window, L"UIShadow")) popup->shadow = window;
    return TRUE;
}

Popup FindPopup() {
    Popup popup;
    EnumWindows(NoteOne, reinterpret_cast<LPARAM>(&popup));
    return popup;
}

int Controls(int count, char** names) {
    std::string error;
    CPaintManagerUI manager;
    if (!skinscreens::UseEmbeddedSkin(&error) || !skinscreens::BuildMainWindow(manager, &error)) {
        std::fprintf(stderr, "screenprobe: %s\n", error.c_str());
        return 1;
    }
    for (int i = 0; i < count; ++i) {
        CControlUI* control = manager.FindControl(std::string(names[i]));
        if (!control) {
            std::fprintf(stderr, "screenprobe: the skin has no control %s\n", names[i]);
            return 1;
        }
        const RECT& r = control->GetPos();
        std::printf("%s %ld %ld %ld %ld\n", names[i], r.left, r.top, r.right, r.bottom);
    }
    return 0;
}

int Main(int seconds) {
    HWND window = nullptr;
    if (!WaitFor([](void* out) { return (*static_cast<HWND*>(out) = MainWindow()) != nullptr; }, &window, seconds)) {
        return 2;
    }
    RECT client;
    GetClientRect(window, &client);
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    std::printf("%ld %ld %ld %ld\n", origin.x, origin.y, client.right, client.bottom);
    return 0;
}

// Keys go to the focus of the thread that has the foreground; a popup that shows before it
// takes the focus would let a key typed at once reach the main window instead.
bool HoldsKeyboard(HWND popup) {
    GUITHREADINFO info = {sizeof info};
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(popup, nullptr), &info)) return false;
    return info.hwndFocus == popup || IsChild(popup, info.hwndFocus);
}

int OpenPopup(int seconds) {
    Popup found;
    if (!WaitFor(
            [](void* out) {
                auto* popup = static_cast<Popup*>(out);
                *popup = FindPopup();
                return popup->popup && popup->shadow && HoldsKeyboard(popup->popup);
            },
            &found, seconds)) {
        return 2;
    }
    RECT r;
    GetWindowRect(found.popup, &r);
    std::printf("%ld %ld %ld %ld\n", r.left, r.top, r.right, r.bottom);
    return 0;
}

int Gone(int seconds) {
    return WaitFor([](void*) { return FindPopup().popup == nullptr; }, nullptr, seconds) ? 0 : 2;
}

int Close(int seconds) {
    HWND window = MainWindow();
    if (!window) return 1;
    PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    return WaitFor([](void* out) { return !IsWindow(*static_cast<HWND*>(out)); }, &window, seconds) ? 0 : 2;
}

// The program's message boxes are dialogs with the program's caption.
BOOL CALLBACK NoteQuestion(HWND window, LPARAM found) {
    wchar_t title[64] = {};
    GetWindowTextW(window, title, 64);
    if (!IsWindowVisible(window) || !HasClass(window, L"#32770") || lstrcmpW(title, kTitle) != 0) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

HWND FindQuestion() {
    HWND question = nullptr;
    EnumWindows(NoteQuestion, reinterpret_cast<LPARAM>(&question));
    return question;
}

std::string WindowText(HWND window) {
    wchar_t text[1024] = {};
    GetWindowTextW(window, text, 1024);
    return WideToUtf8(text);
}

// The message's text is the box's longest static text (the icon is a static without one).
BOOL CALLBACK NoteLongestStatic(HWND child, LPARAM longest) {
    auto* text = reinterpret_cast<std::string*>(longest);
    if (HasClass(child, L"Static")) {
        std::string candidate = WindowText(child);
        if (candidate.size() > text->size()) *text = candidate;
    }
    return TRUE;
}

// The default button is the one drawn as the default push button (what Enter presses).
BOOL CALLBACK NoteDefaultButton(HWND child, LPARAM found) {
    const bool isDefault = (GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
    if (!HasClass(child, L"Button") || !isDefault) return TRUE;
    *reinterpret_cast<HWND*>(found) = child;
    return FALSE;
}

int Question(int seconds) {
    HWND box = nullptr;
    if (!WaitFor([](void* out) { return (*static_cast<HWND*>(out) = FindQuestion()) != nullptr; }, &box, seconds)) {
        return 2;
    }
    // Wine's X11 driver names the X window it made for the box, for keys sent the way a person
    // presses them.
    const auto xWindow = reinterpret_cast<ULONG_PTR>(GetPropW(box, L"__wine_x11_whole_window"));
    HWND defaultButton = nullptr;
    EnumChildWindows(box, NoteDefaultButton, reinterpret_cast<LPARAM>(&defaultButton));
    std::string text;
    EnumChildWindows(box, NoteLongestStatic, reinterpret_cast<LPARAM>(&text));
    for (char& c : text) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    std::printf("%llx\n%s\n%s\n", static_cast<unsigned long long>(xWindow),
                defaultButton ? WindowText(defaultButton).c_str() : "", text.c_str());
    return 0;
}

int Answered(int seconds) {
    return WaitFor([](void*) { return FindQuestion() == nullptr; }, nullptr, seconds) ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 64;
    const std::string command = argv[1];
    if (command == "controls") return Controls(argc - 2, argv + 2);
    const int seconds = std::atoi(argv[2]);
    if (command == "main") return Main(seconds);
    if (command == "popup") return OpenPopup(seconds);
    if (command == "gone") return Gone(seconds);
    if (command == "close") return Close(seconds);
    if (command == "question") return Question(seconds);
    if (command == "answered") return Answered(seconds);
    return 64;
}
