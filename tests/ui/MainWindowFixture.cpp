// The main window fixture; see MainWindowFixture.h.
#include "MainWindowFixture.h"

#include <objbase.h>

#include "AppConfig.h"
#include "AppInfo.h"
#include "Catalog.h"
#include "DropHandle.h"
#include "ItemList.h"
#include "SavedListFile.h"
#include "Log.h"
#include "ProcessRunner.h"
#include "ShellLaunch.h"
#include "UpdateCheckLauncher.h"
#include "Utf8.h"

namespace {

bool CopyInto(const std::string& from, const std::string& to) {
    return CreateHardLinkW(Utf8ToWide(to).c_str(), Utf8ToWide(from).c_str(), nullptr) ||
           CopyFileW(Utf8ToWide(from).c_str(), Utf8ToWide(to).c_str(), FALSE);
}

}  // namespace

void MainWindowFixture::SetUp() {
    CoInitialize(nullptr);
    CPaintManagerUI::SetInstance(GetModuleHandleW(nullptr));
    // Each test's window keeps its list in a folder of its own, never the user's.
    CMainWnd::UseSavedListFolder(savedLists_.Path());
    if (GetAppInfo().displayName.empty()) FillAppInfo(GetAppInfo(), "");
    const std::string tool = TestBinaryFolder() + (tool_ == ToolKind::kReal ? "ffmpeg.exe" : "fakeffmpeg.exe");
    ASSERT_TRUE(CopyInto(tool, program_.File("ffmpeg.exe"))) << tool;
    CreateDirectoryW(Utf8ToWide(program_.File("data")).c_str(), nullptr);
    for (const char* name : {"DisplayCategory.dat", "EncodeParamInfos.dat", "param.lua"}) {
        ASSERT_TRUE(CopyInto(std::string(TARNWICK_DATA_DIR) + name, program_.File(std::string("data\\") + name)))
            << name;
    }
    RegDeleteTreeW(HKEY_CURRENT_USER,
                   Utf8ToWide(std::string("software\\") + kProfileRegistryKey + "\\" + kTestProfileApp).c_str());
    app_ = std::make_unique<CAppMainApp>(kTestProfileApp);
    app_->SetRegistryKey(kProfileRegistryKey);
    // The test program's own arguments are no files for the window to add.
    app_->InitApplication(GetModuleHandleW(nullptr), "Tarnwick.exe", 0);

    APPCONFIG* config = GetAppConfig();
    savedProgramFolder_ = config->programFolder;
    savedSavepath_ = config->savepath;
    savedTab_ = config->cattabindex;
    savedCategory_ = config->catleftindex;
    savedPreset_ = config->catrightindex;
    savedMaxthread_ = config->maxthread;
    config->programFolder = program_.Path();
    config->savepath = output_.Path();
    config->maxthread = 3;
    OpenLog(program_.File("kelvara.txt"));
    currentPreset = EncParamInfo();
    SetShellOpenHook(
        [this](HWND, const std::string& verb, const std::string& file, const std::string& parameters, int show) {
            shellCalls_.push_back({verb, file, parameters, show});
            return reinterpret_cast<HINSTANCE>(42);
        });
    SetUpdateCheckStarter([this](bool manual) { updateChecks_.push_back(manual); });
}

void MainWindowFixture::TearDown() {
    CloseWindow();
    SetShellOpenHook(nullptr);
    SetUpdateCheckStarter(nullptr);
    CloseLog();
    APPCONFIG* config = GetAppConfig();
    config->programFolder = savedProgramFolder_;
    config->savepath = savedSavepath_;
    config->cattabindex = savedTab_;
    config->catleftindex = savedCategory_;
    config->catrightindex = savedPreset_;
    config->maxthread = savedMaxthread_;
    app_.reset();
    RegDeleteTreeW(HKEY_CURRENT_USER,
                   Utf8ToWide(std::string("software\\") + kProfileRegistryKey + "\\" + kTestProfileApp).c_str());
    CoUninitialize();
}

void MainWindowFixture::OpenWindow() {
    window_ = std::make_unique<CMainWnd>();
    ASSERT_TRUE(
        window_->Create(nullptr, "Tarnwick", WS_VISIBLE | WS_OVERLAPPEDWINDOW, WS_EX_ACCEPTFILES, 0, 0, 800, 572))
        << window_->GetSkinError() << " error " << GetLastError();
    window_->CenterWindow();
    ::ShowWindow(window_->GetHWND(), SW_SHOWNORMAL);
    // The catalogue loader hands the saved preset over once the window pumps its messages; the
    // encoder survey starts once the window has painted. A test begins when both are over: the
    // survey's converter runs would otherwise count among the test's own.
    ASSERT_TRUE(PumpUntil([this] { return !Find("cmbConverTo")->GetText().empty(); }));
    ASSERT_TRUE(PumpUntil([this] { return window_->DeferredWorkStarted() && window_->RunningThreads() == 0; }));
}

void MainWindowFixture::CloseWindow() {
    if (!window_) return;
    // Runs and probes started by the test end before the window goes, as a user would wait.
    PumpUntil([this] { return window_->RunningThreads() == 0 && window_->RemovedItemsWaiting() == 0; });
    PumpUntil([] {
        auto list = LockItemList();
        for (auto& item : list->items) {
            if (IsProbePending(*item)) return false;
        }
        return true;
    });
    if (IsWindow(window_->GetHWND())) DestroyWindow(window_->GetHWND());
    window_.reset();
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    // A window opened next starts afresh unless the test is about the list it takes back.
    if (!keepSavedList_) SavedListFile(savedLists_.Path()).Remove();
}

bool MainWindowFixture::PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                quitSeen_ = true;
                quitCode_ = msg.wParam;
                continue;
            }
            if (!CPaintManagerUI::TranslateMessage(&msg)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
        }
        if (done()) return true;
        if (GetTickCount() - start > timeoutMs) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

void MainWindowFixture::PumpFor(DWORD ms) {
    const DWORD start = GetTickCount();
    PumpUntil([&] { return GetTickCount() - start >= ms; }, ms + 1000);
}

void MainWindowFixture::Click(HWND window, CControlUI* control) {
    ASSERT_NE(nullptr, control);
    const RECT& r = control->GetPos();
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    SendMessage(window, WM_MOUSEMOVE, 0, at);
    SendMessage(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessage(window, WM_LBUTTONUP, 0, at);
    PumpFor(50);
}

void MainWindowFixture::Click(const char* name) {
    if (std::string(name) == "btnStart") {
        PumpUntil([this] { return !window_->StartButtonJustChanged(); }, GetDoubleClickTime() + 1000);
    }
    Click(window_->GetHWND(), Find(name));
}

void MainWindowFixture::Drop(const std::vector<std::string>& paths) {
    PostMessage(window_->GetHWND(), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDropHandle(paths)), 0);
}

void MainWindowFixture::Render(const char* name) {
    PumpFor(50);
    const std::string folder = TestBinaryFolder() + "renders\\";
    CreateDirectoryW(Utf8ToWide(folder).c_str(), nullptr);
    std::string error;
    EXPECT_TRUE(COffscreenRenderer::RenderManager(window_->PaintManager(), (folder + name + ".png").c_str(), &error))
        << error;
}

void MainWindowFixture::RenderPopup(CPaintManagerUI& manager, const char* name) {
    const std::string folder = TestBinaryFolder() + "renders\\";
    CreateDirectoryW(Utf8ToWide(folder).c_str(), nullptr);
    std::string error;
    EXPECT_TRUE(COffscreenRenderer::RenderManager(manager, (folder + name + ".png").c_str(), &error)) << error;
}

bool MainWindowFixture::MakeClip(const std::string& path, int width, int height, double seconds) {
    char command[1024];
    std::snprintf(command, sizeof command,
                  "\"%sffmpeg.exe\" -v error -f lavfi -i testsrc=duration=%.1f:size=%dx%d:rate=5 -f lavfi -i "
                  "sine=duration=%.1f -pix_fmt yuv420p -shortest \"%s\" -y",
                  TestBinaryFolder().c_str(), seconds, width, height, seconds, path.c_str());
    DWORD exitCode = 1;
    return RunProcessWait(command, SW_HIDE, 120000, &exitCode) && exitCode == 0;
}
