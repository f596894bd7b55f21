// The import thread against the sink window: duplicates, folders, sizes, names.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <stdexcept>

#include "Utf8.h"
#include "CrashDump.h"
#include "EngineFixture.h"
#include "FileSystem.h"
#include "Import.h"
#include "Log.h"
#include "ItemList.h"
#include "PathText.h"
#include "WindowMessages.h"

namespace {

class ImportTest : public EngineFixture {
protected:
    std::string MakeFile(const std::string& path, unsigned long long size = 10) {
        EXPECT_TRUE(MakeFileOfSize(path, size)) << path;
        return path;
    }
    // The items added by the imports so farFile, in the order the window got them.
    std::vector<MediaItem*> Added() const {
        std::vector<MediaItem*> items;
        for (const SinkRecord& record : sink_->Records(UM_ITEM_ADDED)) items.push_back(record.item);
        return items;
    }
    std::vector<int> ImportCounts() const {
        std::vector<int> counts;
        for (const SinkRecord& record : sink_->Records(UM_IMPORT_END)) counts.push_back(record.importCounter);
        return counts;
    }
    TempFolder source_;
};

TEST_F(ImportTest, SameFileTwiceAddsNothingTheSecondTime) {
    std::string file = MakeFile(source_.File("clip.mp4"), 2048);
    Import({file});
    Import({file});
    ASSERT_EQ(1u, Added().size());
    EXPECT_EQ(file, Added()[0]->filePath);
    EXPECT_EQ("clip.mp4", Added()[0]->fileName);
    EXPECT_EQ(2048u, Added()[0]->fileSize);
    EXPECT_EQ((std::vector<int>{1, 0}), ImportCounts());
    // Each import is bracketed by its begin and end.
    std::vector<UINT> order;
    for (const SinkRecord& record : sink_->Records()) order.push_back(record.message);
    EXPECT_EQ((std::vector<UINT>{UM_IMPORT_BEGIN, UM_ITEM_ADDED, UM_IMPORT_END, UM_IMPORT_BEGIN, UM_IMPORT_END}),
              order);
}

TEST_F(ImportTest, FolderTwiceAddsEveryFileTwice) {
    MakeFile(source_.File("a.mp4"));
    MakeFile(source_.File("b.avi"));
    std::string folder = source_.Path().substr(0, source_.Path().size() - 1);  // without the backslash
    Import({folder});
    Import({source_.Path()});
    EXPECT_EQ(4u, Added().size());
    EXPECT_EQ((std::vector<int>{2, 2}), ImportCounts());
    std::multiset<std::string> paths;
    for (MediaItem* item : Added()) paths.insert(item->filePath);
    EXPECT_EQ(2u, paths.count(source_.File("a.mp4")));
    EXPECT_EQ(2u, paths.count(source_.File("b.avi")));
    // Status texts count the files found by each folder call; they come with each batch of rows.
    std::vector<std::string> texts;
    for (const SinkRecord& record : sink_->Records(UM_SET_STATUS)) {
        EXPECT_EQ(1u, record.wParam);
        texts.push_back(record.text);
    }
    EXPECT_EQ((std::vector<std::string>{"已找到 2 个文件", "已找到 2 个文件"}), texts);
}

TEST_F(ImportTest, NamesWithoutADotAreSkippedAndAnyTypeIsAdded) {
    MakeFile(source_.File("README"));
    MakeFile(source_.File("a.txt"));
    std::string hidden = MakeFile(source_.File("hidden.dat"));
    SetFileAttributesW(Utf8ToWide(hidden).c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    Import({source_.Path()});
    std::set<std::string> names;
    for (MediaItem* item : Added()) names.insert(item->fileName);
    EXPECT_EQ((std::set<std::string>{"a.txt", "hidden.dat"}), names);
    SetFileAttributesW(Utf8ToWide(hidden).c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Windows names are compared ignoring case: another spelling of a listed file is that file.
TEST_F(ImportTest, APathDifferingOnlyInCaseIsTheSameFile) {
    std::string file = MakeFile(source_.File("Clip.mp4"));
    Import({file});
    Import({source_.File("CLIP.MP4"), source_.File("clip.MP4")});
    ASSERT_EQ(1u, Added().size());
    EXPECT_EQ(file, Added()[0]->filePath);
    EXPECT_EQ((std::vector<int>{1, 0}), ImportCounts());
}

// The folder walk files what it finds without asking the system for full paths; a file it
// found is still known by every spelling a drop may give, and forgotten once removed.
TEST_F(ImportTest, AFileFoundInAFolderIsKnownByEverySpellingOfItsPath) {
    MakeFolder(source_.File("子 Folder"));
    const std::string file = MakeFile(source_.File("子 Folder\\Clip 视频.Mp4"));
    Import({source_.Path()});
    ASSERT_EQ(1u, Added().size());
    const std::string folderWithoutBackslash = source_.Path().substr(0, source_.Path().size() - 1);
    // The short 8.3 alias, where the file system gives one, and the path relative to the
    // current folder.
    wchar_t shortPath[MAX_PATH] = {};
    const DWORD shortLength = GetShortPathNameW(Utf8ToWide(file).c_str(), shortPath, MAX_PATH);
    const std::string shortSpelling = shortLength > 0 && shortLength < MAX_PATH ? WideToUtf8(shortPath) : file;
    wchar_t current[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, current);
    ASSERT_TRUE(SetCurrentDirectoryW(Utf8ToWide(source_.Path()).c_str()));
    for (const std::string& spelling :
         {file, source_.File("子 FOLDER\\CLIP 视频.MP4"),
          folderWithoutBackslash + "/子 Folder/./x/../Clip 视频.mp4", shortSpelling, std::string("子 folder/clip 视频.MP4"),
          std::string(".\\子 Folder\\..\\子 Folder\\Clip 视频.mp4")}) {
        EXPECT_TRUE(HasItemWithPath(spelling)) << spelling;
    }
    // With a trailing dot or space the name is another file's, which the folder may hold too.
    EXPECT_FALSE(HasItemWithPath(source_.File("子 folder\\clip 视频.mp4.")));
    EXPECT_FALSE(HasItemWithPath(source_.File("子 folder\\clip 视频.mp4 ")));
    SetCurrentDirectoryW(current);
    if (shortSpelling == file) std::printf("no short name for %s\n", file.c_str());
    Import({source_.File("子 folder\\CLIP 视频.mp4")});
    EXPECT_EQ(1u, Added().size());
    EXPECT_EQ((std::vector<int>{1, 0}), ImportCounts());

    sink_->RunOnWindowThread([&] { RemoveItem(Added()[0]); });
    EXPECT_FALSE(HasItemWithPath(file));
    Import({source_.File("子 folder\\CLIP 视频.mp4")});
    EXPECT_EQ(2u, Added().size());
}

// A path that cannot be used is named in the log with the reason: nothing dropped disappears
// without a word.
TEST_F(ImportTest, MissingPathsAreSkippedWithALogLine) {
    const std::string log = source_.File("kelvara.txt");
    ASSERT_TRUE(OpenLog(log));
    const std::vector<std::string> missing = {source_.File("nothing.mp4"), source_.File(u8"없음 🎬\\")};
    Import(missing);
    CloseLog();
    EXPECT_TRUE(Added().empty());
    EXPECT_EQ(2u, sink_->Records().size());  // begin and end only
    const std::vector<std::string> lines = LogFileLines(log);
    for (const std::string& path : missing) {
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find("|import skips " + path + ": no such file or folder") != std::string::npos;
        })) << path;
    }
    Import({});
    EXPECT_EQ((std::vector<int>{0, 0}), ImportCounts());
}

TEST_F(ImportTest, SizesFromTheFileAndFromTheFolderSearch) {
    const std::vector<std::pair<unsigned long long, std::string>> table = {
        {1023, "1023 byte"},        {1024, "1.00 KB"},          {1536, "1.50 KB"},
        {3221225472ull, "3.00 GB"}, {5368709120ull, "5.00 GB"}, {0, "0 byte"},
    };
    std::vector<std::string> files;
    for (size_t i = 0; i < table.size(); ++i)
        files.push_back(MakeFile(source_.File("f" + std::to_string(i) + ".bin"), table[i].first));
    Import(files);             // sizes read through the extended-length path
    Import({source_.Path()});  // sizes from the search entries
    std::vector<MediaItem*> added = Added();
    ASSERT_EQ(2 * table.size(), added.size());
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].first, added[i]->fileSize) << i;
        EXPECT_EQ(table[i].second, FormatFileSize(added[i]->fileSize)) << i;
    }
    for (size_t i = table.size(); i < added.size(); ++i) {
        size_t index = std::stoul(added[i]->fileName.substr(1));
        EXPECT_EQ(table[index].first, added[i]->fileSize) << added[i]->fileName;
    }
}

TEST_F(ImportTest, FileOpenElsewhereStillHasItsSize) {
    std::string file = MakeFile(source_.File("busy.mp4"), 4096);
    HANDLE writer = CreateFileW(Utf8ToWide(file).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                0, nullptr);
    Import({file});
    CloseHandle(writer);
    ASSERT_EQ(1u, Added().size());
    EXPECT_EQ(4096u, Added()[0]->fileSize);
}

TEST_F(ImportTest, ChineseNamesBlanksAndLongPaths) {
    // "乗" ends in the byte 0x5C: the folder walk must not take it for a separator.
    std::string chinese = source_.File("视频 文件 乗");
    ASSERT_TRUE(MakeFolder(chinese));
    std::string clip = MakeFile(chinese + "\\我的 片子 乗.mp4", 1536);

    std::string deep = source_.Path() + "long";
    ASSERT_TRUE(MakeFolder(deep));
    while (deep.size() < 300) {
        deep += "\\" + std::string(60, 'd') + " 文件夹";
        ASSERT_TRUE(MakeFolder(deep)) << deep.size();
    }
    std::string farFile = MakeFile(deep + "\\深处 的 文件.mkv", 1024);
    ASSERT_GT(farFile.size(), 260u);

    // Given directly: the existence check and the size work past MAX_PATH.
    Import({farFile, clip});
    std::vector<MediaItem*> added = Added();
    ASSERT_EQ(2u, added.size());
    EXPECT_EQ(farFile, added[0]->filePath);
    EXPECT_EQ("深处 的 文件.mkv", added[0]->fileName);
    EXPECT_EQ(1024u, added[0]->fileSize);
    EXPECT_EQ("我的 片子 乗.mp4", added[1]->fileName);
    EXPECT_EQ(1536u, added[1]->fileSize);

    // Found by the folder walk (folder contents are not compared with the items).
    Import({source_.Path()});
    added = Added();
    ASSERT_EQ(4u, added.size());
    std::set<std::string> paths{added[2]->filePath, added[3]->filePath};
    EXPECT_EQ((std::set<std::string>{clip, farFile}), paths);
    for (MediaItem* item : added) EXPECT_EQ(GetFileNamePart(item->filePath), item->fileName);
    RemoveLongTree(source_.Path() + "long");
}

// Names no Chinese code page holds arrive whole from the folder walk, and a drop of the same
// file by its path finds it listed.
TEST_F(ImportTest, NamesOutsideTheCodePageComeFromTheWalkAsTheirCharacters) {
    const std::vector<std::string> names = {u8"봄날 🎬.mp4", u8"Straße.mkv", u8"Música ñ.mp3", u8"Ελλάδα.avi"};
    ASSERT_TRUE(MakeFolder(source_.File(u8"동영상")));
    std::set<std::string> expected;
    for (const std::string& name : names) expected.insert(MakeFile(source_.File(u8"동영상\\" + name)));
    Import({source_.File(u8"동영상")});
    std::set<std::string> paths, fileNames;
    for (MediaItem* item : Added()) {
        paths.insert(item->filePath);
        fileNames.insert(item->fileName);
        EXPECT_EQ(10u, item->fileSize) << item->filePath;
    }
    EXPECT_EQ(expected, paths);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), fileNames);
    Import(std::vector<std::string>(expected.begin(), expected.end()));
    EXPECT_EQ(names.size(), Added().size());
}

TEST_F(ImportTest, DeepNestingHasNoLimitAndRowsFollowTheItems) {
    std::string folder = source_.Path() + "n0";
    ASSERT_TRUE(MakeFolder(folder));
    for (int depth = 1; depth <= 40; ++depth) {
        folder += "\\n" + std::to_string(depth);
        ASSERT_TRUE(MakeFolder(folder));
    }
    MakeFile(folder + "\\bottom.wav");
    Import({source_.Path() + "n0"});
    ASSERT_EQ(1u, Added().size());
    EXPECT_EQ("bottom.wav", Added()[0]->fileName);
    auto list = LockItemList();
    ASSERT_EQ(1u, list->rows.size());
    EXPECT_EQ(Added()[0], list->rows[0]);
    EXPECT_EQ("WAV", list->rows[0]->srcType);
}

TEST_F(ImportTest, TwoImportsAtOnceAddAFileOnce) {
    std::string file = MakeFile(source_.File("race.mp4"));
    std::vector<ProgramThread> imports;
    for (int i = 0; i < 4; ++i) imports.push_back(StartImport({file}));
    for (auto& import : imports) import.Join();
    EXPECT_EQ(1u, Added().size());
}

TEST_F(ImportTest, AFolderOfThousandsReachesTheWindowInAFewBatchesInImportOrder) {
    std::vector<std::string> files;
    for (int i = 0; i < 3000; ++i) files.push_back(MakeFile(source_.File("f" + std::to_string(i) + ".mp4"), 1));
    TempFolder other;
    std::string single = MakeFile(other.File("single.mp4"));
    Import({source_.Path(), single});
    std::vector<MediaItem*> added = Added();
    ASSERT_EQ(files.size() + 1, added.size());
    EXPECT_LE(sink_->Batches(), files.size() / 100);
    EXPECT_EQ(single, added.back()->filePath);
    // The window got them in the order of the list, and the list is in the order found.
    auto list = LockItemList();
    ASSERT_EQ(added.size(), list->items.size());
    for (size_t i = 0; i < added.size(); ++i) EXPECT_EQ(list->items[i].get(), added[i]) << i;
}

// The suite's set-up makes the tree on the Linux side, where links can be made: a.mp4, b.mp4,
// sub\c.mp4, "loop" a link to the folder itself and "link" a link to sub.
TEST_F(ImportTest, LinksInsideAFolderAreNotFollowed) {
    const std::string tree = TARNWICK_LINK_TREE;
    if (GetFileAttributesW(Utf8ToWide(tree + "loop").c_str()) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "no link tree " << tree;
    Import({tree});
    std::multiset<std::string> paths;
    for (MediaItem* item : Added()) paths.insert(item->filePath.substr(tree.size()));
    const std::multiset<std::string> once{"a.mp4", "b.mp4", "sub\\c.mp4"};
    const std::multiset<std::string> throughTheLink{"a.mp4", "b.mp4", "link\\c.mp4"};
    EXPECT_TRUE(paths == once || paths == throughTheLink) << paths.size() << " items";
}

TEST_F(ImportTest, AnImportEndedByAnExceptionStillEndsAndLeavesADump) {
    InstallCrashHandlers();
    TestDumpFolder dumpFolder;
    const std::string dumps = dumpFolder.Dumps();
    const size_t dumpsBefore = CountFiles(dumps);
    std::string first = MakeFile(source_.File("first.mp4"));
    std::string second = MakeFile(source_.File("second.mp4"));
    SetImportPathHook([&](const std::string& path) {
        if (path == second) throw std::runtime_error("import hook");
    });
    Import({first, second});
    SetImportPathHook(nullptr);
    std::vector<UINT> order;
    for (const SinkRecord& record : sink_->Records()) order.push_back(record.message);
    EXPECT_EQ((std::vector<UINT>{UM_IMPORT_BEGIN, UM_ITEM_ADDED, UM_IMPORT_END}), order);
    EXPECT_EQ(dumpsBefore + 1, CountFiles(dumps));
    const std::vector<std::string> log = LogLines();
    EXPECT_NE(log.end(), std::find(log.begin(), log.end(), "thread exception: import hook"));
    RemoveFiles(dumps);
}

}  // namespace
