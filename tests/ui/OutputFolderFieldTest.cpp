// The output folder typed or pasted into its field: a path that can be a folder becomes the
// setting (normalised) and is made when a run starts; one that cannot (bad characters, a file
// where a folder must be, no drive, a relative path) is refused with its reason, and the
// setting and the field keep the folder in use.
#include <windows.h>

#include "AppConfig.h"
#include "DialogDriver.h"
#include "MainWindowFixture.h"
#include "OutputFolderField.h"
#include "Utf8.h"

namespace {

// A drive letter no machine here has.
std::string MissingDrive() {
    const DWORD drives = GetLogicalDrives();
    for (char letter = 'Q'; letter <= 'Z'; ++letter) {
        if (!(drives & (1u << (letter - 'A')))) return std::string(1, letter) + ":";
    }
    return "B:";
}

TEST(OutputFolderField, AcceptsWhatCanBeAFolderAndSaysWhyNot) {
    TempFolder folder;
    ASSERT_TRUE(WriteTextFile(folder.File("a file.txt"), "x"));
    const std::string base = folder.Path();
    struct Case {
        std::string typed;
        std::string normalised;  // empty: refused
        const char* reason;      // part of the message when refused
    } cases[] = {
        {base + "out", base + "out\\", nullptr},
        {base + "out\\", base + "out\\", nullptr},
        {"  \"" + base + "pasted\"  ", base + "pasted\\", nullptr},
        {base + "new/deeper//still", base + "new\\deeper\\still\\", nullptr},
        {base + "视频 输出", base + "视频 输出\\", nullptr},
        {"c:", "C:\\", nullptr},
        {"\\\\server\\share\\films", "\\\\server\\share\\films\\", nullptr},
        {"", "", "请填写输出目录"},
        {"   ", "", "请填写输出目录"},
        {"videos\\out", "", "完整的路径"},
        {"\\videos", "", "完整的路径"},
        {base + "a file.txt", "", "是一个文件"},
        {base + "a file.txt\\below", "", "是一个文件"},
        {base + "what?", "", "不能有这些字符"},
        {base + "a<b", "", "不能有这些字符"},
        {base + "a|b\\c", "", "不能有这些字符"},
        {base + "x:y", "", "不能有这些字符"},
        {base + "tab\there", "", "不能有这些字符"},
        {base + "dot.", "", "不能以点或空格结尾"},
        {base + "con", "", "系统保留"},
        {base + "LPT1.folder", "", "系统保留"},
        {base + "..\\up", "", "“.”或“..”"},
        {base + std::string(300, 'n'), "", "过长"},
        {MissingDrive() + "\\out", "", "找不到驱动器"},
        {"\\\\server", "", "网络路径"},
    };
    for (const Case& c : cases) {
        std::string normalised = "untouched", error;
        const bool accepted = AcceptOutputFolder(c.typed, &normalised, &error);
        if (!c.reason) {
            EXPECT_TRUE(accepted) << c.typed << ": " << error;
            EXPECT_EQ(c.normalised, normalised) << c.typed;
        } else {
            EXPECT_FALSE(accepted) << c.typed;
            EXPECT_EQ("untouched", normalised) << c.typed;
            EXPECT_NE(std::string::npos, error.find(c.reason)) << c.typed << ": " << error;
            EXPECT_EQ(0u, error.find("无法使用输出目录")) << error;
        }
    }
    // Checking makes nothing.
    EXPECT_FALSE(FileExists(base + "out"));
    EXPECT_FALSE(FileExists(base + "new"));
}

TEST(OutputFolderField, ARunMakesAMissingFolderAndRefusesOneUnderAFile) {
    TempFolder folder;
    ASSERT_TRUE(WriteTextFile(folder.File("file"), "x"));
    std::string made, error;
    ASSERT_TRUE(PrepareOutputFolderForRun(folder.File("one\\two\\三"), &made, &error)) << error;
    EXPECT_EQ(folder.File("one\\two\\三\\"), made);
    const DWORD attributes = GetFileAttributesW(Utf8ToWide(made).c_str());
    EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY));
    // An existing folder is simply used.
    EXPECT_TRUE(PrepareOutputFolderForRun(made, &made, &error)) << error;
    EXPECT_FALSE(PrepareOutputFolderForRun(folder.File("file\\sub"), &made, &error));
    EXPECT_NE(std::string::npos, error.find("是一个文件")) << error;
}

class OutputFolderTyping : public MainWindowFixture {
protected:
    // Types into the field as a person does: a click opens the field's edit, the text goes in,
    // and the focus moves on, which ends the typing.
    void Type(const std::string& text) {
        CEditUI* field = Find<CEditUI>("edtImageSavePath");
        ASSERT_NE(nullptr, field);
        Click(window_->GetHWND(), field);
        ASSERT_TRUE(PumpUntil([&] { return field->GetNativeWindow() != nullptr; }, 10000)) << "the field takes no typing";
        SetWindowTextW(field->GetNativeWindow(), Utf8ToWide(text).c_str());
        SetFocus(window_->GetHWND());
        ASSERT_TRUE(PumpUntil([&] { return field->GetNativeWindow() == nullptr; }, 10000));
    }
    std::string Field() { return Find("edtImageSavePath")->GetText(); }
};

TEST_F(OutputFolderTyping, ATypedFolderBecomesTheSettingAndAStartMakesIt) {
    const std::string before = output_.File("before\\");
    CreateDirectoryW(Utf8ToWide(before).c_str(), nullptr);
    GetAppConfig()->savepath = before;
    OpenWindow();
    EXPECT_EQ(before, Field());
    const std::string typed = output_.File("typed/新 文件夹");
    Type(typed);
    const std::string wanted = output_.File("typed\\新 文件夹\\");
    EXPECT_EQ(wanted, Field());
    EXPECT_EQ(wanted, GetAppConfig()->savepath);
    EXPECT_FALSE(FileExists(output_.File("typed")));
    EXPECT_TRUE(window_->OutputFolderReadyForRun());
    const DWORD attributes = GetFileAttributesW(Utf8ToWide(wanted).c_str());
    EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY));
}

TEST_F(OutputFolderTyping, AnImpossibleFolderIsRefusedWithAMessageAndNothingChanges) {
    const std::string before = output_.File("before\\");
    CreateDirectoryW(Utf8ToWide(before).c_str(), nullptr);
    ASSERT_TRUE(WriteTextFile(output_.File("a file"), "x"));
    GetAppConfig()->savepath = before;
    OpenWindow();
    for (const std::string& typed : {output_.File("a file\\out"), output_.File("bad?name"), std::string("relative\\out")}) {
        std::string message;
        {
            DialogDriver driver([&](HWND box) {
                wchar_t buffer[512] = {};
                GetDlgItemTextW(box, 0xFFFF, buffer, 512);
                message = WideToUtf8(buffer);
                ClickDialogButton(box, IDOK);
            });
            Type(typed);
            EXPECT_TRUE(PumpUntil([&] { return driver.Found() && !FindThreadWindow(GetCurrentThreadId(), "#32770"); },
                                  30000));
        }
        EXPECT_EQ(0u, message.find("无法使用输出目录“" + typed + "”")) << message;
        EXPECT_EQ(before, GetAppConfig()->savepath) << typed;
        EXPECT_EQ(before, Field()) << typed;
    }
    EXPECT_FALSE(FileExists(output_.File("relative")));
}

}  // namespace
