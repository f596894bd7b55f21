// The main menu's setting rows in the real window: check marks as the settings are, one of the
// three output places at a time, each choice saved at once; the hardware row greyed while no
// hardware encoder works; and a converted row opening the folder its output went to.
#include "AppConfig.h"
#include "HardwareEncoders.h"
#include "ItemRow.h"
#include "MainMenu.h"
#include "MainWindowFixture.h"

namespace {

class MainMenuSettings : public MainWindowFixture {
protected:
    MainMenuSettings() : MainWindowFixture(ToolKind::kFake) {}
    void SetUp() override {
        MainWindowFixture::SetUp();
        SetSettings(APPCONFIG::kOutputPlaceFolder, 1, 0);
    }
    void TearDown() override {
        SetSettings(APPCONFIG::kOutputPlaceFolder, 1, 0);
        SetEnvironmentVariableW(L"FAKE_FFMPEG_ENCODERS", nullptr);
        MainWindowFixture::TearDown();
    }
    static void SetSettings(int place, int keepDates, int hardware) {
        GetAppConfig()->outputplace = place;
        GetAppConfig()->keepdates = keepDates;
        GetAppConfig()->hwencode = hardware;
    }
    CControlUI* Named(CAppMenu* popup, const std::string& name) {
        CPaintManagerUI& manager = popup->GetPaintManager();
        return manager.FindSubControlByName(manager.GetRoot(), name.c_str());
    }
    CAppMenu* OpenMenu() {
        Click("menubtn");
        CAppMenu* menu = window_->LastPopup();
        // The marks are set when the popup's layout reports that it is ready.
        if (menu)
            PumpUntil(
                [&] { return !Named(menu, "menuKeepDatesCheck")->GetText().empty() || !GetAppConfig()->keepdates; },
                5000);
        return menu;
    }
    // The check marks of the five setting rows, as "√" or "".
    std::vector<std::string> Marks(CAppMenu* menu) {
        std::vector<std::string> marks;
        for (const char* row :
             {"menuOutputFolder", "menuOutputBeside", "menuOutputTree", "menuKeepDates", "menuHwEncode"})
            marks.push_back(Named(menu, std::string(row) + "Check")->GetText());
        return marks;
    }
    void Choose(CAppMenu* menu, const char* row) {
        Click(menu->GetHWND(), Named(menu, row));
        ASSERT_TRUE(PumpUntil([menu] { return !IsWindow(menu->GetHWND()); }, 5000)) << row;
    }
    int Saved(const char* key) { return app_->GetProfileInt("main", key, -1); }
    // The start-up detection has ended (with the window's other background threads).
    bool DetectionDone() {
        return PumpUntil([this] { return window_->RunningThreads() == 0 && HardwareEncodersDetected(); }, 60000);
    }
};

TEST_F(MainMenuSettings, RowsShowTheSettingsAndSaveEachChoiceAtOnce) {
    OpenWindow();
    ASSERT_TRUE(DetectionDone());
    ASSERT_TRUE(WorkingHardwareEncoders().empty()) << "the fake tool claims no hardware encoder";
    CAppMenu* menu = OpenMenu();
    ASSERT_NE(nullptr, menu);
    EXPECT_EQ((std::vector<std::string>{"√", "", "", "√", ""}), Marks(menu));
    EXPECT_FALSE(Named(menu, "menuHwEncode")->IsEnabled()) << "no hardware encoder works, the row is greyed";
    EXPECT_TRUE(Named(menu, "menuOutputTree")->IsEnabled());
    RenderPopup(menu->GetPaintManager(), "menu-settings");
    // A click on the greyed row changes nothing and leaves the menu open.
    Click(menu->GetHWND(), Named(menu, "menuHwEncode"));
    PumpFor(200);
    EXPECT_EQ(0, GetAppConfig()->hwencode);
    ASSERT_TRUE(IsWindow(menu->GetHWND()));
    Choose(menu, "menuOutputTree");
    EXPECT_EQ(APPCONFIG::kOutputPlaceMirrorTree, GetAppConfig()->outputplace);
    EXPECT_EQ(APPCONFIG::kOutputPlaceMirrorTree, Saved("outputplace"));

    menu = OpenMenu();
    EXPECT_EQ((std::vector<std::string>{"", "", "√", "√", ""}), Marks(menu));
    Choose(menu, "menuKeepDates");
    EXPECT_EQ(0, GetAppConfig()->keepdates);
    EXPECT_EQ(0, Saved("keepdates"));

    menu = OpenMenu();
    EXPECT_EQ((std::vector<std::string>{"", "", "√", "", ""}), Marks(menu));
    Choose(menu, "menuOutputBeside");
    EXPECT_EQ(APPCONFIG::kOutputPlaceBesideSource, Saved("outputplace"));
    EXPECT_EQ(0, Saved("keepdates"));
}

TEST_F(MainMenuSettings, HardwareRowWorksOnceAnEncoderDoes) {
    // The fake tool claims h264_nvenc and its driver library lies beside it.
    SetEnvironmentVariableW(L"FAKE_FFMPEG_ENCODERS", L"h264_nvenc");
    ASSERT_TRUE(WriteTextFile(program_.File("nvEncodeAPI64.dll"), "stands in for the driver"));
    OpenWindow();
    ASSERT_TRUE(DetectionDone());
    ASSERT_EQ((std::vector<std::string>{"h264_nvenc"}), WorkingHardwareEncoders());
    CAppMenu* menu = OpenMenu();
    EXPECT_TRUE(Named(menu, "menuHwEncode")->IsEnabled());
    Choose(menu, "menuHwEncode");
    EXPECT_EQ(1, GetAppConfig()->hwencode);
    EXPECT_EQ(1, Saved("hwencode"));
    menu = OpenMenu();
    EXPECT_EQ("√", Named(menu, "menuHwEncodeCheck")->GetText());
    Choose(menu, "menuHwEncode");
    EXPECT_EQ(0, Saved("hwencode"));
    // What later tests see: no encoder works.
    SetEnvironmentVariableW(L"FAKE_FFMPEG_ENCODERS", nullptr);
    DetectHardwareEncoders();
}

TEST(MainMenuSettingRows, OtherRowsAreNotSettings) {
    for (const char* row : {"menuSetting", "menuCheckUpdate", "menuExit", "", "menuOutputTreeCheck"})
        EXPECT_FALSE(ApplyMenuSetting(row)) << row;
}

// With outputs beside their sources, a converted row opens its source's folder, not the
// output folder.
TEST_F(MainMenuSettings, AConvertedRowOpensTheFolderItsOutputWentTo) {
    TempFolder media;
    ASSERT_TRUE(WriteTextFile(media.File("clip.avi"), "source bytes"));
    GetAppConfig()->outputplace = APPCONFIG::kOutputPlaceBesideSource;
    OpenWindow();
    Drop({media.File("clip.avi")});
    CListUI* list = FileList();
    ASSERT_TRUE(PumpUntil([&] { return list->GetCount() == 1; }));
    Click("btnStart");
    ASSERT_TRUE(PumpUntil([&] { return Status().find("全部转换完成") == 0; }));
    CControlUI* progress = list->GetManager()->FindSubControlByName(list->GetItemAt(0), "lblProgress");
    ASSERT_EQ(static_cast<UINT_PTR>(kRowConverted), progress->GetTag()) << Status();
    shellCalls_.clear();
    Click(window_->GetHWND(), progress);
    ASSERT_EQ(1u, shellCalls_.size());
    EXPECT_EQ("explorer.exe", shellCalls_[0].file);
    EXPECT_EQ(media.Path(), shellCalls_[0].parameters);
}

}  // namespace
