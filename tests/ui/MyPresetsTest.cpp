// The person's own presets through the real main window: one saved from a catalogue preset in
// the editor appears in the chooser's "我的格式", comes back after a restart and converts a
// real clip with its own values on the command line; renaming and deleting (after asking),
// export and import through the file dialogs, and import files with bad or hostile values
// refused with a message that leaves the presets as they were.
#include <windows.h>
// The file dialogs' control ids; they need the types above.
#include <dlgs.h>

#include <atomic>
#include <cstdio>

#include "AppConfig.h"
#include "AppMenuEx.h"
#include "CustomPresetFile.h"
#include "DialogDriver.h"
#include "ItemRow.h"
#include "MainWindowFixture.h"
#include "MyPresetDesk.h"
#include "PresetEditor.h"
#include "ProcessRunner.h"
#include "RunRows.h"
#include "TempFolder.h"
#include "UniqueHandle.h"
#include "Utf8.h"

namespace {

// The catalogue's MP4 "720P" preset: category 1001, preset 100103, 1280x720.
constexpr int kMp4Category = 1001;
constexpr int kMp4Preset720 = 100103;

std::string DialogText(HWND box) {
    wchar_t text[1024] = {};
    GetDlgItemTextW(box, 0xFFFF, text, 1024);
    return WideToUtf8(text);
}

// Answers a file dialog with a path typed into its name box and OK.
void TypePathAndOk(HWND dialog, const std::string& path) {
    HWND nameBox = GetDlgItem(dialog, cmb13);
    if (!nameBox) nameBox = GetDlgItem(dialog, edt1);
    SetWindowTextW(nameBox, Utf8ToWide(path).c_str());
    ClickDialogButton(dialog, IDOK);
}

// The next dialog the thread shows after `previous` has gone; null after the time limit.
HWND WaitForNextDialog(DWORD thread, HWND previous, DWORD limitMs) {
    const ULONGLONG end = GetTickCount64() + limitMs;
    while (GetTickCount64() < end) {
        HWND dialog = FindThreadWindow(thread, "#32770");
        if (dialog && dialog != previous) return dialog;
        Sleep(20);
    }
    return nullptr;
}

CustomPreset Preset(const std::string& name, int crf, int audioKbps) {
    CustomPreset preset;
    preset.name = name;
    preset.format = "MP4";
    preset.tabIndex = 0;
    preset.resolution = "1280x720";
    preset.quality = VideoQuality::kConstant;
    preset.crf = crf;
    preset.frameMode = FrameMode::kAtMost;
    preset.frame = FrameSize{640, 360};
    preset.audioKbps = audioKbps;
    return preset;
}

std::string FileBytes(const std::string& path) {
    std::string bytes;
    FILE* file = _wfopen(Utf8ToWide(path).c_str(), L"rb");
    if (!file) return "<none>";
    char buffer[4096];
    size_t got = 0;
    while ((got = fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
    fclose(file);
    return bytes;
}

class MyPresets : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        CMainWnd::UseMyPresetFolder(folder_.Path());
        GetAppConfig()->cattabindex = 0;
        GetAppConfig()->catleftindex = kMp4Category;
        GetAppConfig()->catrightindex = kMp4Preset720;
    }
    void TearDown() override {
        MainWindowFixture::TearDown();
        CMainWnd::UseMyPresetFolder(MyPresetStore::DefaultFolder());
    }

    MyPresetDesk& Desk() { return window_->PresetDesk(); }
    const std::vector<CustomPreset>& Stored() { return Desk().Store().Presets(); }
    std::string StoreFile() { return folder_.File("mypresets.xml"); }

    CControlUI* Named(CAppMenu* popup, const std::string& name) {
        CPaintManagerUI& manager = popup->GetPaintManager();
        return manager.FindSubControlByName(manager.GetRoot(), name);
    }
    // The chooser as a click on the output format button opens it, laid out.
    CAppMenuEx* OpenChooser() {
        Click("cmbConverTo");
        CAppMenuEx* chooser = nullptr;
        PumpUntil(
            [&] {
                chooser = dynamic_cast<CAppMenuEx*>(window_->LastPopup());
                auto* right = chooser && IsWindow(chooser->GetHWND())
                                  ? static_cast<CListUI*>(Named(chooser, "listCatRight"))
                                  : nullptr;
                return right && right->GetCount() > 0 && right->GetItemAt(0)->GetPos().bottom > 0;
            },
            5000);
        return chooser;
    }
    // Clicks the chooser's last category, "我的格式".
    bool ShowMine(CAppMenuEx* chooser) {
        auto* left = static_cast<CListUI*>(Named(chooser, "listCatLeft"));
        const int last = left->GetCount() - 1;
        left->EnsureVisible(last);
        // Scrolled into the list's box before it is clicked.
        if (!PumpUntil(
                [&] {
                    CControlUI* row = left->GetItemAt(last);
                    return row && row->GetPos().top >= left->GetPos().top &&
                           row->GetPos().bottom <= left->GetPos().bottom && row->GetPos().bottom > row->GetPos().top;
                },
                5000))
            return false;
        Click(chooser->GetHWND(), left->GetItemAt(last));
        return PumpUntil([&] { return chooser->ShowsMyPresets(); }, 5000);
    }
    // The editor that an action of the chooser opens once the chooser has closed.
    CPresetEditor* WaitForEditor(CAppMenu* chooser) {
        CPresetEditor* editor = nullptr;
        PumpUntil(
            [&] {
                editor = dynamic_cast<CPresetEditor*>(window_->LastPopup());
                return editor && IsWindow(editor->GetHWND()) && !IsWindow(chooser->GetHWND()) &&
                       Named(editor, "lblCrf") && !Named(editor, "lblCrf")->GetText().empty();
            },
            5000);
        return editor;
    }
    // Highlights a row of the chooser's right side as a right click does, by the preset's name.
    bool Highlight(CAppMenuEx* chooser, const std::string& name) {
        auto* right = static_cast<CListUI*>(Named(chooser, "listCatRight"));
        for (int row = 0; row < right->GetCount(); ++row) {
            CControlUI* label = chooser->GetPaintManager().FindSubControlByName(right->GetItemAt(row), "name");
            if (label && label->GetText() == name) return right->SelectItem(row, false) || right->GetCurSel() == row;
        }
        return false;
    }
    // Clicks a button of the chooser that a file dialog follows, answers it with the path and
    // then answers the message box that may follow it; that box's text ("" without one).
    std::string ThroughFileDialog(const char* button, const std::string& path, bool expectBox) {
        CAppMenuEx* chooser = OpenChooser();
        if (!chooser || !ShowMine(chooser)) return "<no chooser>";
        std::string message;
        std::atomic<bool> answered{false};
        const DWORD thread = GetCurrentThreadId();
        {
            DialogDriver driver([&, thread](HWND dialog) {
                TypePathAndOk(dialog, path);
                if (expectBox) {
                    if (HWND box = WaitForNextDialog(thread, dialog, DialogDriver::kWaitMs)) {
                        message = DialogText(box);
                        ClickDialogButton(box, IDOK);
                    }
                }
                answered = true;
            });
            Click(chooser->GetHWND(), Named(chooser, button));
            EXPECT_TRUE(
                PumpUntil([&] { return answered.load() && !FindThreadWindow(GetCurrentThreadId(), "#32770"); }, 60000));
        }
        PumpFor(50);
        return message;
    }

    TempFolder folder_;  // where the window keeps the person's presets
    TempFolder files_;   // sources, exports, imports
};

TEST_F(MyPresets, SavedFromACataloguePresetItConvertsWithItsOwnValuesAndComesBackAfterARestart) {
    OpenWindow();
    const std::string catalogueText = Find("cmbConverTo")->GetText();
    CAppMenuEx* chooser = OpenChooser();
    ASSERT_NE(nullptr, chooser);
    auto* right = static_cast<CListUI*>(Named(chooser, "listCatRight"));
    ASSERT_GE(right->GetCurSel(), 0);
    Click(chooser->GetHWND(), Named(chooser, "btnSaveAsMine"));
    CPresetEditor* editor = WaitForEditor(chooser);
    ASSERT_NE(nullptr, editor);
    EXPECT_EQ("另存为我的格式", Named(editor, "lblEditorTitle")->GetText());
    EXPECT_EQ("MP4，1280x720", Named(editor, "lblPresetBase")->GetText());
    EXPECT_FALSE(Named(editor, "edtPresetName")->GetText().empty());
    EXPECT_TRUE(static_cast<COptionUI*>(Named(editor, "optQualityPreset"))->IsSelected());

    // Only the boxes of the kinds chosen are there to fill in.
    EXPECT_FALSE(Named(editor, "boxCrf")->IsVisible());
    EXPECT_FALSE(Named(editor, "boxFrameSize")->IsVisible());
    // CRF 23 stepped to 28, at most 640x360, 96 kbps audio.
    Click(editor->GetHWND(), Named(editor, "optQualityCrf"));
    ASSERT_TRUE(Named(editor, "boxCrf")->IsVisible());
    ASSERT_TRUE(PumpUntil([&] { return Named(editor, "btnCrfMore")->GetPos().right > 0; }, 5000));
    for (int step = 0; step < 5; ++step) Click(editor->GetHWND(), Named(editor, "btnCrfMore"));
    EXPECT_EQ("28", Named(editor, "lblCrf")->GetText());
    Click(editor->GetHWND(), Named(editor, "optFrameAtMost"));
    EXPECT_TRUE(Named(editor, "boxFrameSize")->IsVisible());
    EXPECT_FALSE(Named(editor, "boxKbps")->IsVisible());
    Named(editor, "edtPresetName")->SetText("手机 小文件");
    Named(editor, "edtFrameWidth")->SetText("640");
    Named(editor, "edtFrameHeight")->SetText("360");
    // A value out of range is named in the editor and saves nothing.
    Named(editor, "edtAudioKbps")->SetText("9999");
    Click(editor->GetHWND(), Named(editor, "btnEditorSave"));
    EXPECT_EQ("音频码率应在 8 到 640 kbps 之间", Named(editor, "lblEditorError")->GetText());
    EXPECT_TRUE(IsWindow(editor->GetHWND()));
    EXPECT_TRUE(Stored().empty());
    RenderPopup(editor->GetPaintManager(), "preset-editor-error");
    Named(editor, "edtAudioKbps")->SetText("96");
    RenderPopup(editor->GetPaintManager(), "preset-editor");
    Click(editor->GetHWND(), Named(editor, "btnEditorSave"));
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(editor->GetHWND()); }, 5000));
    ASSERT_EQ(1u, Stored().size());
    EXPECT_EQ("已保存到“我的格式”：手机 小文件", Status()) << "the person sees that it was saved";
    CustomPreset expected = Preset("手机 小文件", 28, 96);
    EXPECT_EQ(expected, Stored()[0]);
    // Saving alone changes nothing the run uses.
    EXPECT_EQ(catalogueText, Find("cmbConverTo")->GetText());

    // It is in "我的格式", and a click uses it like a catalogue preset.
    chooser = OpenChooser();
    ASSERT_NE(nullptr, chooser);
    ASSERT_TRUE(ShowMine(chooser));
    right = static_cast<CListUI*>(Named(chooser, "listCatRight"));
    ASSERT_EQ(1, right->GetCount());
    EXPECT_EQ("手机 小文件", chooser->GetPaintManager().FindSubControlByName(right->GetItemAt(0), "name")->GetText());
    EXPECT_TRUE(Named(chooser, "mineTools")->IsVisible());
    PumpFor(50);
    RenderPopup(chooser->GetPaintManager(), "chooser-mypresets");
    Click(chooser->GetHWND(), right->GetItemAt(0));
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(chooser->GetHWND()); }, 5000));
    EXPECT_EQ("我的格式：手机 小文件 (MP4)", Find("cmbConverTo")->GetText());
    EXPECT_EQ("手机 小文件", app_->GetProfileString("convert", "mypreset", ""));

    // A new window reads the file and comes back to the choice; the chooser opens on it.
    CloseWindow();
    OpenWindow();
    ASSERT_TRUE(PumpUntil([&] { return Find("cmbConverTo")->GetText() == "我的格式：手机 小文件 (MP4)"; }, 10000));
    ASSERT_EQ(1u, Stored().size());
    EXPECT_EQ(expected, Stored()[0]);
    chooser = OpenChooser();
    ASSERT_NE(nullptr, chooser);
    EXPECT_TRUE(chooser->ShowsMyPresets());
    EXPECT_EQ(0, static_cast<CListUI*>(Named(chooser, "listCatRight"))->GetCurSel());
    chooser->Close();
    PumpUntil([&] { return !IsWindow(chooser->GetHWND()); }, 5000);

    // A real 1280x720 clip converted with it.
    ASSERT_TRUE(MakeClip(files_.File("clip.mp4"), 1280, 720, 2.0));
    Drop({files_.File("clip.mp4")});
    CListUI* list = FileList();
    ASSERT_TRUE(PumpUntil([&] { return list->GetCount() == 1 && Status() == "共导入 1 个文件"; }));
    Click("btnStart");
    ASSERT_TRUE(PumpUntil(
        [&] {
            const UINT_PTR state = ProgressOf(list, 0)->GetTag();
            return state == kRowConverted || state == kRowFailed;
        },
        120000));
    ASSERT_EQ(static_cast<UINT_PTR>(kRowConverted), ProgressOf(list, 0)->GetTag());
    std::string command;
    for (const std::string& line : LogFileLines(program_.File("kelvara.txt"))) {
        if (line.find("clip.mp4\"") != std::string::npos && line.find(" -y") != std::string::npos) command = line;
    }
    // The person's values come last (after the script's), so that they are the ones the tool keeps.
    const size_t own = command.find(" -crf 28 ");
    EXPECT_NE(std::string::npos, own) << command;
    EXPECT_EQ(own, command.rfind(" -crf ")) << command;
    EXPECT_NE(std::string::npos, command.find(" -b:a 96k ", own)) << command;
    EXPECT_NE(std::string::npos, command.find("scale=640:360:")) << command;
    const std::string report = RunProcessCapture("\"" + program_.File("ffmpeg.exe") + "\" -hide_banner -i \"" +
                                                 output_.File("clip.mp4") + "\"");
    EXPECT_NE(std::string::npos, report.find(", 640x360")) << report;
    const size_t audio = report.find("Audio: aac");
    ASSERT_NE(std::string::npos, audio) << report;
    const size_t rate = report.find(" kb/s", audio);
    ASSERT_NE(std::string::npos, rate) << report;
    const int kbps = std::atoi(report.c_str() + report.rfind(' ', rate - 1) + 1);
    EXPECT_GE(kbps, 60) << report;
    EXPECT_LE(kbps, 110) << report;
}

// An audio format has no picture: its editor shows only the audio's rows, in a shorter window
// that still holds its buttons, and what it saves leaves the video's values to the format.
TEST_F(MyPresets, AnAudioFormatsEditorLeavesTheVideoOut) {
    OpenWindow();
    CAppMenuEx* chooser = OpenChooser();
    ASSERT_NE(nullptr, chooser);
    Click(chooser->GetHWND(), Named(chooser, "btnPageAudio"));
    auto* right = static_cast<CListUI*>(Named(chooser, "listCatRight"));
    ASSERT_TRUE(PumpUntil([&] { return chooser->GetCurrentTab() == kTabAudio && right->GetCount() > 0; }, 5000));
    if (right->GetCurSel() < 0) right->SelectItem(0, false);
    Click(chooser->GetHWND(), Named(chooser, "btnSaveAsMine"));
    CPresetEditor* editor = WaitForEditor(chooser);
    ASSERT_NE(nullptr, editor);
    EXPECT_FALSE(Named(editor, "videoRows")->IsVisible());
    RECT client;
    GetClientRect(editor->GetHWND(), &client);
    const int dpi = editor->GetPaintManager().GetDpi();
    EXPECT_LT(client.bottom, MulDiv(400, dpi, 96)) << "shorter by the rows left out";
    CControlUI* save = Named(editor, "btnEditorSave");
    ASSERT_TRUE(PumpUntil([&] { return save->GetPos().bottom > 0; }, 5000));
    EXPECT_LE(save->GetPos().bottom, client.bottom) << "the buttons stay inside the window";
    RenderPopup(editor->GetPaintManager(), "preset-editor-audio");
    Named(editor, "edtPresetName")->SetText("有声书");
    Named(editor, "edtAudioKbps")->SetText("64");
    Click(editor->GetHWND(), Named(editor, "btnEditorSave"));
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(editor->GetHWND()); }, 5000));
    ASSERT_EQ(1u, Stored().size());
    EXPECT_EQ(kTabAudio, Stored()[0].tabIndex);
    EXPECT_EQ(64, Stored()[0].audioKbps);
    EXPECT_EQ(VideoQuality::kPreset, Stored()[0].quality);
    EXPECT_EQ(FrameMode::kPreset, Stored()[0].frameMode);
}

TEST_F(MyPresets, RenamingKeepsTheChoiceAndDeletingAsksFirstAndFallsBackToTheCatalogue) {
    OpenWindow();
    const std::string catalogueText = Find("cmbConverTo")->GetText();
    std::string error;
    ASSERT_TRUE(Desk().Store().Put(Preset("甲", 28, 96), "", error)) << error;
    ASSERT_TRUE(Desk().Store().Put(Preset("乙", 30, 64), "", error)) << error;
    Desk().Choose("甲");
    EXPECT_EQ("我的格式：甲 (MP4)", Find("cmbConverTo")->GetText());

    CAppMenuEx* chooser = OpenChooser();
    ASSERT_NE(nullptr, chooser);
    ASSERT_TRUE(chooser->ShowsMyPresets());
    ASSERT_TRUE(Highlight(chooser, "甲"));
    Click(chooser->GetHWND(), Named(chooser, "btnMineRename"));
    CPresetEditor* editor = WaitForEditor(chooser);
    ASSERT_NE(nullptr, editor);
    EXPECT_EQ("重命名我的格式", Named(editor, "lblEditorTitle")->GetText());
    EXPECT_EQ("甲", Named(editor, "edtPresetName")->GetText());
    // The other preset's name is taken.
    Named(editor, "edtPresetName")->SetText("乙");
    Click(editor->GetHWND(), Named(editor, "btnEditorSave"));
    EXPECT_EQ("已有名为“乙”的格式", Named(editor, "lblEditorError")->GetText());
    Named(editor, "edtPresetName")->SetText("丙");
    Click(editor->GetHWND(), Named(editor, "btnEditorSave"));
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(editor->GetHWND()); }, 5000));
    ASSERT_EQ(2u, Stored().size());
    EXPECT_EQ("丙", Stored()[0].name);
    EXPECT_EQ(28, Stored()[0].crf);
    EXPECT_EQ("我的格式：丙 (MP4)", Find("cmbConverTo")->GetText());
    EXPECT_EQ("丙", app_->GetProfileString("convert", "mypreset", ""));

    // Deleting asks; "no" keeps it, "yes" takes it and the catalogue preset is back.
    for (const int answer : {IDNO, IDYES}) {
        chooser = OpenChooser();
        ASSERT_NE(nullptr, chooser);
        ASSERT_TRUE(Highlight(chooser, "丙"));
        std::string question;
        {
            DialogDriver driver([&, answer](HWND box) {
                question = DialogText(box);
                ClickDialogButton(box, answer);
            });
            Click(chooser->GetHWND(), Named(chooser, "btnMineDelete"));
            EXPECT_TRUE(
                PumpUntil([&] { return driver.Found() && !FindThreadWindow(GetCurrentThreadId(), "#32770"); }, 30000));
        }
        PumpFor(50);
        EXPECT_EQ("确定要删除我的格式“丙”吗？", question);
        EXPECT_EQ(answer == IDNO ? 2u : 1u, Stored().size());
    }
    EXPECT_EQ("乙", Stored()[0].name);
    EXPECT_EQ(catalogueText, Find("cmbConverTo")->GetText());
    EXPECT_EQ("<none>", app_->GetProfileString("convert", "mypreset", "<none>"));
    // What is on disk is what the store holds.
    std::vector<CustomPreset> onDisk;
    ASSERT_TRUE(ReadCustomPresetFile(StoreFile(), onDisk, error)) << error;
    EXPECT_EQ(Stored(), onDisk);
}

TEST_F(MyPresets, ExportAndImportMakeTheSamePresetsAndClashingNamesGetANumber) {
    OpenWindow();
    std::string error;
    ASSERT_TRUE(Desk().Store().Put(Preset("甲", 28, 96), "", error)) << error;
    CustomPreset sized = Preset("乙", 23, 0);
    sized.quality = VideoQuality::kTargetSize;
    sized.targetMegabytes = 20;
    sized.frameMode = FrameMode::kKeep;
    sized.frame = FrameSize{};
    sized.channels = 1;
    sized.sampleRate = 22050;
    ASSERT_TRUE(Desk().Store().Put(sized, "", error)) << error;
    const std::vector<CustomPreset> original = Stored();

    const std::string exported = files_.File("导出.xml");
    EXPECT_EQ("", ThroughFileDialog("btnMineExport", exported, false));
    std::vector<CustomPreset> read;
    ASSERT_TRUE(ReadCustomPresetFile(exported, read, error)) << error;
    EXPECT_EQ(original, read);

    for (const CustomPreset& preset : original) ASSERT_TRUE(Desk().Store().Remove(preset.name, error)) << error;
    ASSERT_TRUE(Stored().empty());
    EXPECT_EQ("", ThroughFileDialog("btnMineImport", exported, false));
    EXPECT_EQ(original, Stored());
    EXPECT_EQ("已导入 2 个我的格式", Status());

    EXPECT_EQ("", ThroughFileDialog("btnMineImport", exported, false));
    ASSERT_EQ(4u, Stored().size());
    EXPECT_EQ("甲 (2)", Stored()[2].name);
    EXPECT_EQ("乙 (2)", Stored()[3].name);
    EXPECT_EQ(original[1].targetMegabytes, Stored()[3].targetMegabytes);
}

TEST_F(MyPresets, AnImportFileWithBadOrHostileValuesIsRefusedWithAMessageAndChangesNothing) {
    OpenWindow();
    std::string error;
    ASSERT_TRUE(Desk().Store().Put(Preset("甲", 28, 96), "", error)) << error;
    const std::vector<CustomPreset> before = Stored();
    const std::string bytesBefore = FileBytes(StoreFile());
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tarnwickpresets version=\"1\">\n";
    const std::string tail = "</tarnwickpresets>\n";
    const std::string good = "<preset name=\"好的\" format=\"MP4\" tab=\"0\"/>\n";
    const struct {
        const char* name;
        std::string text;  // empty: a 50 MB file
        const char* reason;
    } cases[] = {
        {"huge numbers",
         head + good +
             "<preset name=\"大\" format=\"MP4\"><video quality=\"bitrate\" kbps=\"999999999\"/>"
             "<frame mode=\"fixed\" size=\"99999x99999\"/></preset>\n" +
             tail,
         "第 2 个格式：<frame> 的 size 值 “99999x99999” 无效"},
        {"script text in a name",
         head + good + "<preset name=\"a&#10;os.execute('del /q C:\\\\*')\" format=\"MP4\"/>\n" + tail,
         "第 2 个格式：名称应有 1 到 64 个字符，且不含控制字符"},
        {"script element",
         head + good + "<preset name=\"b\" format=\"MP4\"><script>os.exit()</script></preset>\n" + tail,
         "第 2 个格式：<preset> 中不应有元素 <script>"},
        {"50 MB", "", "文件过大（超过 256 KB），不是格式文件"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = files_.File(std::string(c.name) + ".xml");
        if (c.text.empty()) {
            UniqueHandle file(CreateFileW(Utf8ToWide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
            LARGE_INTEGER size;
            size.QuadPart = 50LL * 1024 * 1024;
            ASSERT_TRUE(file && SetFilePointerEx(file.Get(), size, nullptr, FILE_BEGIN) && SetEndOfFile(file.Get()));
        } else {
            ASSERT_TRUE(WriteTextFile(path, c.text));
        }
        const std::string message = ThroughFileDialog("btnMineImport", path, true);
        EXPECT_EQ(std::string("无法导入这个文件，我的格式没有改变。\n\n") + c.reason, message);
        EXPECT_EQ(before, Stored());
        EXPECT_EQ(bytesBefore, FileBytes(StoreFile()));
    }
}

TEST_F(MyPresets, ADamagedStoreFileIsSetAsideAndTheWindowStartsWithNone) {
    const std::string damaged = "<tarnwickpresets version=\"1\"><preset name=\"x\"";
    ASSERT_TRUE(WriteTextFile(StoreFile(), damaged));
    OpenWindow();
    EXPECT_TRUE(Stored().empty());
    EXPECT_EQ("<none>", FileBytes(StoreFile()));
    WIN32_FIND_DATAW found;
    UniqueFindHandle find(FindFirstFileW(Utf8ToWide(folder_.File("mypresets.damaged-*.xml")).c_str(), &found));
    ASSERT_TRUE(find);
    EXPECT_EQ(damaged, FileBytes(folder_.File(WideToUtf8(found.cFileName))));
    // The empty hint row stands in "我的格式".
    CAppMenuEx* chooser = OpenChooser();
    ASSERT_NE(nullptr, chooser);
    ASSERT_TRUE(ShowMine(chooser));
    auto* right = static_cast<CListUI*>(Named(chooser, "listCatRight"));
    ASSERT_EQ(1, right->GetCount());
    EXPECT_EQ(0u, right->GetItemAt(0)->GetTag());
    EXPECT_FALSE(Named(chooser, "btnMineDelete")->IsEnabled());
    PumpFor(50);
    RenderPopup(chooser->GetPaintManager(), "chooser-mypresets-empty");
}

}  // namespace
