// The path and size texts: file names, extensions, titles, trailing backslashes and size texts.
#include <gtest/gtest.h>
#include <windows.h>

#include "PathText.h"
#include "TempFolder.h"
#include "Utf8.h"

namespace {

// "乗" is 0x81 0x5C in GBK: its trail byte is a backslash byte.
const std::string kTrailBackslash = "乗";

TEST(PathTextTest, FileNamePart) {
    const std::vector<std::pair<std::string, std::string>> table = {
        {"D:\\Video\\trip.avi", "trip.avi"},
        {"D:/Video/trip.avi", "trip.avi"},
        {"trip.avi", "trip.avi"},
        {"D:\\Video\\", ""},
        {"", ""},
        {"D:\\视频 文件\\我的 片子.mp4", "我的 片子.mp4"},
        {"D:\\a\\" + kTrailBackslash + ".mp4", kTrailBackslash + ".mp4"},
    };
    for (const auto& [path, expected] : table) EXPECT_EQ(expected, GetFileNamePart(path)) << path;
}

TEST(PathTextTest, FileExt) {
    EXPECT_EQ("mp4", GetFileExt("a.b.mp4"));
    EXPECT_EQ("", GetFileExt("README"));
    EXPECT_EQ("", GetFileExt("name."));
    EXPECT_EQ("txt", GetFileExt(".txt"));
    EXPECT_EQ("片", GetFileExt("中.片"));
}

TEST(PathTextTest, AddTrailingBackslash) {
    EXPECT_EQ("C", AddTrailingBackslash("C"));
    EXPECT_EQ("/", AddTrailingBackslash("/"));
    EXPECT_EQ("", AddTrailingBackslash(""));
    EXPECT_EQ("C:\\", AddTrailingBackslash("C:"));
    EXPECT_EQ("C:\\a\\b\\", AddTrailingBackslash("C:/a/b"));
    EXPECT_EQ("C:\\a\\", AddTrailingBackslash("C:\\a\\"));
    // The last byte is 0x5C, but the last character is not a backslash.
    EXPECT_EQ("C:\\" + kTrailBackslash + "\\", AddTrailingBackslash("C:\\" + kTrailBackslash));
}

TEST(PathTextTest, FileTitle) {
    TempFolder folder;
    CreateDirectoryW(Utf8ToWide(folder.File("clip.d")).c_str(), nullptr);
    EXPECT_EQ("trip", GetFileTitle("D:\\Video\\trip.avi"));
    EXPECT_EQ("trip.tar", GetFileTitle("D:/Video/trip.tar.gz"));
    EXPECT_EQ("movie", GetFileTitle("D:\\a.b\\movie"));
    EXPECT_EQ("trip.avi", GetFileTitle("trip.avi"));           // no backslash: returned whole
    EXPECT_EQ("clip.d", GetFileTitle(folder.File("clip.d")));  // an existing folder keeps its name
    EXPECT_EQ("我的 片子", GetFileTitle("D:\\视频\\我的 片子.mp4"));
    EXPECT_EQ(kTrailBackslash, GetFileTitle("D:\\x\\" + kTrailBackslash + ".avi"));
}

TEST(PathTextTest, FileSizeTable) {
    const std::vector<std::pair<uint64_t, std::string>> table = {
        {0, "0 byte"},
        {1, "1 byte"},
        {1023, "1023 byte"},
        {1024, "1.00 KB"},
        {1536, "1.50 KB"},
        {1048575, "1024.00 KB"},
        {1048576, "1.00 MB"},
        {1073741823, "1024.00 MB"},
        {1073741824, "1.00 GB"},
        {3221225472ull, "3.00 GB"},
        {5368709120ull, "5.00 GB"},
    };
    for (const auto& [size, expected] : table) EXPECT_EQ(expected, FormatFileSize(size)) << size;
}

TEST(PathTextTest, UpperAsciiLeavesOtherCharactersAlone) {
    EXPECT_EQ("MP4", UpperAscii("mp4"));
    // 癮 was B0 61 in GBK, a trail byte equal to the letter a; in UTF-8 no byte of a longer
    // character is a letter, and such characters keep their case.
    EXPECT_EQ(u8"癮Aé봄🎬SS", UpperAscii(u8"癮aé봄🎬ss"));
}

// The folder walk files a found file under its folder's key and its name, without asking the
// system; a path given from outside is made full by the system. Both keys of one file agree,
// and two names share a key exactly when the system's ordinal comparison ignoring case
// calls them equal (trailing dots and spaces go, as they go from a full path).
TEST(PathTextTest, ItemPathKeysCompareNamesAsTheFileSystemDoes) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case table[] = {
        {"clip.mp4", "CLIP.MP4", true},   {"Clip.Mp4", "cLIP.mP4", true}, {"视频 文件.mp4", "视频 文件.MP4", true},
        {"视频.mp4", "视屏.mp4", false},  {"乗.avi", "乗.AVI", true},     {"σ 希腊.mkv", "Σ 希腊.MKV", true},
        {"фильм.avi", "ФИЛЬМ.avi", true}, {"ａｂ.mp4", "ＡＢ.mp4", true},  // full-width letters have cases too
        {"ü.mp4", "u.mp4", false},        {"a.mp4", "a.mp4.", false},     {"a.mp4", "a.mp4 ", false},
        // A trailing dot or space, a device name: each names a file of its own on the disk.
        {"a.mp4", "a.mp4. .", false},     {"CON.mp4", "con.MP4", true},   {"nul.avi", "NUL.AVI", true},      {"a.mp4", "a .mp4", false},     {"a.mp4", "a.mp", false},
        {"봄날 🎬.mp4", "봄날 🎬.MP4", true}, {"straße.mp4", "STRASSE.mp4", false},  // no case folding to SS
    };
    const std::string folder = "C:\\Media\\视频 Folder\\";
    const std::wstring folderKey = ItemPathKey(folder);
    EXPECT_EQ(L"\\\\?\\C:\\MEDIA\\视频 FOLDER\\", folderKey);
    for (const Case& c : table) {
        const std::wstring a = ItemPathKey(folderKey, c.a), b = ItemPathKey(folderKey, c.b);
        EXPECT_EQ(ItemPathKey(folder + c.a), a) << c.a;
        EXPECT_EQ(ItemPathKey(folder + c.b), b) << c.b;
        EXPECT_EQ(c.same, a == b) << c.a << " | " << c.b;
        const std::wstring wideA = Utf8ToWide(c.a), wideB = Utf8ToWide(c.b);
        const bool systemSame = CompareStringOrdinal(wideA.c_str(), -1, wideB.c_str(), -1, TRUE) == CSTR_EQUAL;
        EXPECT_EQ(systemSame, a == b) << c.a << " | " << c.b;
    }
    // Plain ASCII names take a path of their own: every character a file name may hold.
    for (char c = ' '; c < 0x7F; ++c) {
        if (std::string("\\/:*?\"<>|").find(c) != std::string::npos) continue;
        const std::string name = std::string("n") + c + "m" + c + ".mp4";
        EXPECT_EQ(ItemPathKey(folder + name), ItemPathKey(folderKey, name)) << name;
    }
}

}  // namespace
