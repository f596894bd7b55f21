// The settings window through the real main window: opened from the menu's "选项设置", every
// change in the registry at once, the Explorer entries added and taken out again without a
// trace, the start-up update check as the setting says, and no thread but the window's
// using the live settings while files are probed and converted.
#include "AppConfig.h"
#include "LangMgr.h"
#include "MainWindowFixture.h"
#include "../app/RegistryListing.h"
#include "SettingsWindow.h"
#include "ShellEntries.h"
#include "Utf8.h"

namespace {

class SettingsWindow : public MainWindowFixture {
protected:
    SettingsWindow() : MainWindowFixture(ToolKind::kFake) {}
    void SetUp() override {
        MainWindowFixture::SetUp();
        saved_ = *GetAppConfig();
        savedPlaces_ = CurrentShellEntryPlaces();
        CurrentShellEntryPlaces().classesKey = shellRoot_ + "\\Classes";
        CurrentShellEntryPlaces().sendToFolder = sendTo_.Path();
        // Every profile has its classes key.
        HKEY raw = nullptr;
        RegCreateKeyExW(HKEY_CURRENT_USER, Utf8ToWide(CurrentShellEntryPlaces().classesKey).c_str(), 0, nullptr, 0,
                        KEY_READ, nullptr, &raw, nullptr);
        UniqueRegKey classes(raw);
        LoadLanguageList(std::string(TARNWICK_DATA_DIR) + "..\\lang\\");
    }
    void TearDown() override {
        MainWindowFixture::TearDown();
        *GetAppConfig() = saved_;
        CurrentShellEntryPlaces() = savedPlaces_;
        RegDeleteTreeW(HKEY_CURRENT_USER, Utf8ToWide(shellRoot_).c_str());
        LoadLanguageList(sendTo_.Path());  // no language files: the list is empty again
    }
    CControlUI* Named(CAppMenu* popup, const std::string& name) {
        CPaintManagerUI& manager = popup->GetPaintManager();
        return manager.FindSubControlByName(manager.GetRoot(), name);
    }
    // Opens the settings from the main menu's row, as a person does.
    CSettingsWindow* OpenSettings() {
        Click("menubtn");
        CAppMenu* menu = window_->LastPopup();
        if (!menu || !PumpUntil([&] { return Named(menu, "menuSetting") != nullptr; }, 5000)) return nullptr;
        Click(menu->GetHWND(), Named(menu, "menuSetting"));
        CSettingsWindow* settings = nullptr;
        PumpUntil(
            [&] {
                settings = dynamic_cast<CSettingsWindow*>(window_->LastPopup());
                return settings && IsWindow(settings->GetHWND()) && Named(settings, "lblThreads") &&
                       !Named(settings, "lblThreads")->GetText().empty() && !IsWindow(menu->GetHWND());
            },
            5000);
        return settings;
    }
    std::string Stored(const char* key) {
        const int number = app_->GetProfileInt("main", key, -12345);
        return number == -12345 ? app_->GetProfileString("main", key, "<none>") : std::to_string(number);
    }
    std::vector<std::string> ShellRegistry() {
        std::vector<std::string> lines;
        ListRegistryTree(HKEY_CURRENT_USER, Utf8ToWide(shellRoot_), lines);
        return lines;
    }

    APPCONFIG saved_{std::string()};
    ShellEntryPlaces savedPlaces_;
    const std::string shellRoot_ = "Software\\TarnwickSettingsTest-" + std::to_string(GetCurrentProcessId());
    TempFolder sendTo_;
};

TEST_F(SettingsWindow, OpensFromTheMenuAndSavesEachChangeAtOnce) {
    GetAppConfig()->maxthread = 3;
    GetAppConfig()->maxprobe = 3;
    OpenWindow();
    CSettingsWindow* settings = OpenSettings();
    ASSERT_NE(nullptr, settings);
    EXPECT_EQ("3", Named(settings, "lblThreads")->GetText());
    EXPECT_EQ("5 分钟", Named(settings, "lblStall")->GetText());
    EXPECT_TRUE(static_cast<COptionUI*>(Named(settings, "chkCheckUpdate"))->IsSelected());
    EXPECT_TRUE(static_cast<COptionUI*>(Named(settings, "optNameNumber"))->IsSelected());
    RenderPopup(settings->GetPaintManager(), "settings-window");

    // The language buttons are the files in lang\; the one in use is chosen.
    CControlUI* english = nullptr;
    auto* languages = static_cast<CContainerUI*>(Named(settings, "langChoices"));
    ASSERT_EQ(TheLangMgr().LanguageCount(), languages->GetCount());
    ASSERT_GE(languages->GetCount(), 2);
    for (int i = 0; i < languages->GetCount(); ++i) {
        if (languages->GetItemAt(i)->GetUserData() == "en-US.xml") english = languages->GetItemAt(i);
    }
    ASSERT_NE(nullptr, english);

    const struct {
        CControlUI* control;
        const char* key;
        std::string stored;
    } changes[] = {
        {Named(settings, "btnThreadsMore"), "maxthread", "4"},
        {Named(settings, "btnThreadsMore"), "maxthread", "5"},
        {Named(settings, "btnProbesLess"), "maxprobe", "2"},
        {Named(settings, "btnStallLess"), "stalltimeout", "120"},
        {Named(settings, "chkLowerExt"), "lowerext", "1"},
        {Named(settings, "optNameSkip"), "nametaken", "1"},
        {Named(settings, "chkCheckUpdate"), "checkupdate", "0"},
        {Named(settings, "chkNoEnlarge"), "noenlarge", "1"},
        {Named(settings, "chkAllAudio"), "allaudio", "1"},
        {Named(settings, "chkKeepSubs"), "keepsubs", "1"},
        {english, "language", "en-US.xml"},
        {Named(settings, "chkLowerExt"), "lowerext", "0"},
        {Named(settings, "optNameNumber"), "nametaken", "0"},
    };
    for (const auto& change : changes) {
        ASSERT_NE(nullptr, change.control) << change.key;
        Click(settings->GetHWND(), change.control);
        // A worker count equal to the machine's default is left out of the registry.
        const bool machineDefault = (std::string(change.key) == "maxthread" &&
                                     change.stored == std::to_string(APPCONFIG::DefaultMaxThread())) ||
                                    (std::string(change.key) == "maxprobe" &&
                                     change.stored == std::to_string(APPCONFIG::DefaultMaxProbe()));
        EXPECT_EQ(machineDefault ? "<none>" : change.stored, Stored(change.key)) << change.key;
    }
    EXPECT_EQ("5", Named(settings, "lblThreads")->GetText());
    EXPECT_EQ("2 分钟", Named(settings, "lblStall")->GetText());
    EXPECT_EQ(5, GetAppConfig()->maxthread);
    EXPECT_EQ("en-US.xml", GetAppConfig()->language);
    EXPECT_TRUE(IsWindow(settings->GetHWND())) << "the window stays open while the person changes things";

    // At the ends the steppers stop.
    for (int i = 0; i < 20; ++i) Click(settings->GetHWND(), Named(settings, "btnThreadsMore"));
    EXPECT_EQ(16, GetAppConfig()->maxthread);
    for (int i = 0; i < 10; ++i) Click(settings->GetHWND(), Named(settings, "btnStallLess"));
    EXPECT_EQ("从不", Named(settings, "lblStall")->GetText());
    EXPECT_EQ("0", Stored("stalltimeout"));

    Click(settings->GetHWND(), Named(settings, "btnSettingsClose"));
    EXPECT_TRUE(PumpUntil([settings] { return !IsWindow(settings->GetHWND()); }, 5000));
}

TEST_F(SettingsWindow, ExplorerEntriesAreAddedAndTakenOutWithoutTrace) {
    OpenWindow();
    CSettingsWindow* settings = OpenSettings();
    ASSERT_NE(nullptr, settings);
    const std::vector<std::string> before = ShellRegistry();
    auto* sendTo = static_cast<COptionUI*>(Named(settings, "chkSendTo"));
    auto* contextMenu = static_cast<COptionUI*>(Named(settings, "chkContextMenu"));
    EXPECT_FALSE(sendTo->IsSelected());
    EXPECT_FALSE(contextMenu->IsSelected());

    Click(settings->GetHWND(), sendTo);
    Click(settings->GetHWND(), contextMenu);
    EXPECT_TRUE(FileExists(sendTo_.File("Tarnwick.lnk")));
    EXPECT_TRUE(ContextMenuEntryPresent(CurrentShellEntryPlaces()));
    // The verb's drop target is served by the running program.
    wchar_t server[1024] = {};
    DWORD serverSize = sizeof server - 2;
    const std::string serverKey = CurrentShellEntryPlaces().classesKey + "\\" + ShellDropClassKey() + "\\LocalServer32";
    RegGetValueW(HKEY_CURRENT_USER, Utf8ToWide(serverKey).c_str(), nullptr, RRF_RT_REG_SZ, nullptr, server,
                 &serverSize);
    EXPECT_EQ(ShellDropServerCommand(RunningProgramPath()), WideToUtf8(server));
    EXPECT_TRUE(sendTo->IsSelected());
    EXPECT_TRUE(contextMenu->IsSelected());
    EXPECT_EQ("", Named(settings, "lblShellError")->GetText());

    Click(settings->GetHWND(), sendTo);
    Click(settings->GetHWND(), contextMenu);
    EXPECT_FALSE(FileExists(sendTo_.File("Tarnwick.lnk")));
    EXPECT_FALSE(ContextMenuEntryPresent(CurrentShellEntryPlaces()));
    EXPECT_EQ(before, ShellRegistry());

    // A Send To folder that is gone: the box stays empty and the window says why.
    CurrentShellEntryPlaces().sendToFolder = sendTo_.File("gone");
    Click(settings->GetHWND(), sendTo);
    EXPECT_FALSE(sendTo->IsSelected());
    EXPECT_NE("", Named(settings, "lblShellError")->GetText());
}

TEST_F(SettingsWindow, StartUpUpdateCheckFollowsTheSetting) {
    GetAppConfig()->checkupdate = 0;
    OpenWindow();
    PumpFor(200);
    EXPECT_TRUE(updateChecks_.empty()) << "turned off, no check at start";
    CloseWindow();
    GetAppConfig()->checkupdate = 1;
    OpenWindow();
    EXPECT_EQ(std::vector<bool>{false}, updateChecks_);
}

// Probes, the catalogue loader, the converters and the online threads get copies taken on the
// window thread; none of them reaches for the live settings.
TEST_F(SettingsWindow, NoOtherThreadUsesTheLiveSettings) {
    TempFolder media;
    ASSERT_TRUE(WriteTextFile(media.File("clip.avi"), "source bytes"));
    const long before = SettingsReadsOffTheirThread();
    OpenWindow();
    Drop({media.File("clip.avi")});
    ASSERT_TRUE(PumpUntil([&] { return FileList()->GetCount() == 1; }));
    Click("btnStart");
    ASSERT_TRUE(PumpUntil([&] { return Status().find("全部转换完成") == 0; }));
    CloseWindow();
    EXPECT_EQ(before, SettingsReadsOffTheirThread());
}

}  // namespace
