// The saved list's files: a list comes back exactly as it was written (any name, every
// state); a current file cut or damaged anywhere gives way to the previous list; hostile and
// huge files are refused with a sentence, and nothing crashes.
#include <gtest/gtest.h>
#include <windows.h>
#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "SavedListFile.h"
#include "SavedListText.h"
#include "TempFolder.h"
#include "UniqueHandle.h"
#include "Utf8.h"

namespace {

SavedList ListOf(std::vector<SavedRow> rows) {
    SavedList list;
    list.preset.tabIndex = 1;
    list.preset.categoryId = 2003;
    list.preset.categoryTitle = "MP3";
    list.preset.presetName = "高品质 320k\t(立体声)";
    list.preset.resolution = "";
    list.preset.defSampleRate = "44100";
    list.preset.icon = "mp3.png";
    list.preset.presetId = 2301;
    list.rows = std::move(rows);
    return list;
}

SavedRow Row(std::string source, SavedRowState state, std::string output = {}, std::string failure = {}) {
    SavedRow row;
    row.source = std::move(source);
    row.sourceSize = 5368709120ull;
    row.state = state;
    row.output = std::move(output);
    row.failure = std::move(failure);
    return row;
}

// Every state, and names that a line format could get wrong: Chinese, a character outside the
// basic plane, the extended-length forms, a trailing dot and space, '%', tabs and new lines.
SavedList EveryKindOfRow() {
    SavedRow converting = Row("\\\\?\\C:\\视频\\第一集 🎬.mp4", SavedRowState::kConverting, "D:\\out\\第一集 🎬.mp3");
    converting.outputKnown = true;
    converting.outputIdentity = {0x1234ABCD, 0x7, 0xFFFFFFFF};
    return ListOf({
        Row("C:\\Users\\李雷\\Музыка\\song².mp4", SavedRowState::kWaiting),
        converting,
        Row("\\\\?\\UNC\\server\\share\\dup.mp4.", SavedRowState::kConverted, "D:\\out\\dup.mp3"),
        Row("E:\\100%\\sp.mp4 ", SavedRowState::kFailed, "", "输出磁盘空间不足\n(错误 112)\t%d"),
        Row("F:\\a\\b.avi", SavedRowState::kStopped, "", "已停止"),
    });
}

class SavedListFiles : public testing::Test {
protected:
    void Save(const SavedList& list) {
        unsigned long error = 0;
        ASSERT_TRUE(file_.Save(list, error)) << error;
    }
    void ExpectLoaded(const SavedList& expected, const SavedListLoad& load) {
        ASSERT_TRUE(load.found);
        EXPECT_EQ(expected.rows, load.list.rows);
        EXPECT_EQ(expected.preset.presetName, load.list.preset.presetName);
        EXPECT_EQ(expected.preset.presetId, load.list.preset.presetId);
    }

    TempFolder folder_;
    SavedListFile file_{folder_.Path() + "保存的 列表\\"};
};

TEST_F(SavedListFiles, AListComesBackExactlyWithEveryStateAndAnyName) {
    const SavedList list = EveryKindOfRow();
    Save(list);
    const SavedListLoad load = file_.Load();
    ExpectLoaded(list, load);
    EXPECT_EQ(file_.CurrentPath(), load.path);
    EXPECT_TRUE(load.problems.empty());
    const EncParamInfo& preset = load.list.preset;
    EXPECT_EQ(1, preset.tabIndex);
    EXPECT_EQ(2003, preset.categoryId);
    EXPECT_EQ("MP3", preset.categoryTitle);
    EXPECT_EQ("", preset.resolution);
    EXPECT_EQ("44100", preset.defSampleRate);
    EXPECT_EQ("mp3.png", preset.icon);
    EXPECT_EQ(4, load.list.UnfinishedCount());
    // Text a person can read: the names are there as they are.
    EXPECT_NE(std::string::npos, ReadWholeFile(file_.CurrentPath()).find("C:\\Users\\李雷\\Музыка\\song².mp4"));
}

TEST_F(SavedListFiles, ACurrentListCutOrDamagedGivesWayToThePreviousOne) {
    const SavedList previous = ListOf({Row("C:\\老的.mp4", SavedRowState::kWaiting)});
    const SavedList current = EveryKindOfRow();
    Save(previous);
    Save(current);
    const std::string whole = ReadWholeFile(file_.CurrentPath());
    ASSERT_GT(whole.size(), 100u);
    const size_t endLine = whole.rfind("end\t");
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string flipped = whole;
    flipped[whole.size() / 2] ^= 0x20;
    std::string rowLess = whole;
    rowLess.erase(whole.find("row\t"), whole.find('\n', whole.find("row\t")) + 1 - whole.find("row\t"));
    const Case cases[] = {
        {"empty", ""},
        {"cut in the header", whole.substr(0, 7)},
        {"cut in the middle", whole.substr(0, whole.size() / 2)},
        {"cut before its end line", whole.substr(0, endLine)},
        {"cut in its end line", whole.substr(0, whole.size() - 3)},
        {"its last newline missing", whole.substr(0, whole.size() - 1)},
        {"a byte changed", flipped},
        {"a row taken out", rowLess},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        ASSERT_TRUE(WriteTextFile(file_.CurrentPath(), test.bytes));
        const SavedListLoad load = file_.Load();
        ExpectLoaded(previous, load);
        EXPECT_EQ(file_.PreviousPath(), load.path);
        ASSERT_EQ(1u, load.problems.size());
        EXPECT_NE(std::string::npos, load.problems[0].find(file_.CurrentPath()));
    }
    // Between the two moves of a write the new list is whole and no current one is there.
    ASSERT_TRUE(WriteTextFile(file_.NewPath(), whole));
    DeleteFileW(Utf8ToWide(file_.CurrentPath()).c_str());
    ExpectLoaded(current, file_.Load());
    // Nothing whole anywhere: nothing is offered, each file is named.
    ASSERT_TRUE(WriteTextFile(file_.NewPath(), whole.substr(0, 50)));
    ASSERT_TRUE(WriteTextFile(file_.PreviousPath(), "x"));
    const SavedListLoad none = file_.Load();
    EXPECT_FALSE(none.found);
    EXPECT_TRUE(none.list.rows.empty());
    EXPECT_EQ(2u, none.problems.size());
    file_.Remove();
    EXPECT_FALSE(FileExists(file_.NewPath()));
    EXPECT_FALSE(FileExists(file_.PreviousPath()));
    EXPECT_FALSE(file_.Load().found);
}

// A body of lines made to pass the CRC, so that what is tested is the reading of the lines.
std::string Sealed(const std::string& body, size_t rows) {
    char tail[64];
    std::snprintf(tail, sizeof tail, "end\t%zu\t%08lX\n", rows,
                  crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
    return body + tail;
}

TEST(SavedListText, HostileFilesAreRefusedWithASentence) {
    const std::string header = "Tarnwick list 1\n";
    const std::string preset = "preset\t0\t1001\t11\tMP4\tname\t640x360\t\t.png\n";
    const std::string row = "row\twaiting\t10\t-\tC:\\a.mp4\t\t\n";
    const std::string huge(kMaxSavedFieldBytes + 1, 'a');
    struct Case {
        const char* what;
        std::string text;
        const char* says;
    };
    const Case cases[] = {
        {"binary", std::string("\x89PNG\r\n\x1a\n\0\0\0", 11), "不是列表文件"},
        {"another version", "Tarnwick list 2\n" + preset + "end\t0\t00000000\n", "版本"},
        {"header only", header, "不完整"},
        {"no end line", header + preset + row, "不完整"},
        {"count larger than the rows", Sealed(header + preset + row, 2), "行数"},
        {"count smaller than the rows", Sealed(header + preset + row + row, 1), "行数"},
        {"count beyond every limit", Sealed(header + preset, 99999999999ull), "行数"},
        {"count not a number", header + preset + "end\tmany\t00000000\n", "不完整"},
        {"no preset line", Sealed(header + row, 1), "第 2 行"},
        {"unknown state", Sealed(header + preset + "row\tdone\t10\t-\tC:\\a.mp4\t\t\n", 1), "第 3 行"},
        {"size overflows", Sealed(header + preset + "row\twaiting\t99999999999999999999\t-\tC:\\a\t\t\n", 1),
         "第 3 行"},
        {"negative size", Sealed(header + preset + "row\twaiting\t-1\t-\tC:\\a\t\t\n", 1), "第 3 行"},
        {"bad escape", Sealed(header + preset + "row\twaiting\t1\t-\tC:\\%G0\t\t\n", 1), "第 3 行"},
        {"escape cut", Sealed(header + preset + "row\twaiting\t1\t-\tC:\\%4\t\t\n", 1), "第 3 行"},
        {"empty source", Sealed(header + preset + "row\twaiting\t1\t-\t\t\t\n", 1), "第 3 行"},
        {"a field too many", Sealed(header + preset + "row\twaiting\t1\t-\tC:\\a\t\t\tx\n", 1), "第 3 行"},
        {"a field too few", Sealed(header + preset + "row\twaiting\t1\t-\tC:\\a\t\n", 1), "第 3 行"},
        {"bad identity", Sealed(header + preset + "row\twaiting\t1\t1:2\tC:\\a\t\t\n", 1), "第 3 行"},
        {"identity overflows", Sealed(header + preset + "row\twaiting\t1\t1:2:123456789\tC:\\a\t\t\n", 1), "第 3 行"},
        {"field beyond the limit", Sealed(header + preset + "row\twaiting\t1\t-\t" + huge + "\t\t\n", 1), "第 3 行"},
        {"carriage returns", Sealed("Tarnwick list 1\r\n" + preset, 0), "不是列表文件"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        SavedList list;
        list.rows.push_back(SavedRow());
        std::string error;
        EXPECT_FALSE(DecodeSavedList(test.text, list, error));
        EXPECT_NE(std::string::npos, error.find(test.says)) << error;
        EXPECT_TRUE(list.rows.empty());
    }
    SavedList list;
    std::string error;
    EXPECT_TRUE(DecodeSavedList(Sealed(header + preset + row, 1), list, error)) << error;
    EXPECT_EQ(1u, list.rows.size());
}

TEST_F(SavedListFiles, AFileBeyondTheSizeLimitIsNotRead) {
    const SavedList previous = ListOf({Row("C:\\a.mp4", SavedRowState::kWaiting)});
    Save(previous);
    Save(EveryKindOfRow());
    {
        // Sparse: the size is what counts, not what is written.
        UniqueHandle file(
            CreateFileW(Utf8ToWide(file_.CurrentPath()).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(file);
        LARGE_INTEGER size{};
        size.QuadPart = static_cast<LONGLONG>(kMaxSavedListBytes) + 1;
        ASSERT_TRUE(SetFilePointerEx(file.Get(), size, nullptr, FILE_BEGIN));
        ASSERT_TRUE(SetEndOfFile(file.Get()));
    }
    const SavedListLoad load = file_.Load();
    ExpectLoaded(previous, load);
    ASSERT_EQ(1u, load.problems.size());
    EXPECT_NE(std::string::npos, load.problems[0].find("过大"));
}

}  // namespace
