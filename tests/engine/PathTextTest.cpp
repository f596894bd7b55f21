// The path and size texts: file names, extensions, titles, trailing backslashes and size texts.
#include <windows.h>

#include <gtest/gtest.h>

#include "PathText.h"
#include "TempFolder.h"

namespace {

// "乗" is 0x81 0x5C in GBK: its trail byte is a backslash byte.
const std::string kTrailBackslash = "乗";

TEST(PathTextTest, FileNamePart) {
    const std::vector<std::pair<std::string, std::string>> table = {
        {"D:\\Video\\trip.avi", "trip.avi"}, {"D:/Video/trip.avi", "trip.avi"}, {"trip.avi", "trip.avi"},
        {"D:\\Video\\", ""},                 {"", ""},                          {"D:\\视频 文件\\我的 片子.mp4", "我的 片子.mp4"},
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
    CreateDirectoryA(folder.File("clip.d").c_str(), nullptr);
    EXPECT_EQ("trip", GetFileTitle("D:\\Video\\trip.avi"));
    EXPECT_EQ("trip.tar", GetFileTitle("D:/Video/trip.tar.gz"));
    EXPECT_EQ("movie", GetFileTitle("D:\\a.b\\movie"));
    EXPECT_EQ("trip.avi", GetFileTitle("trip.avi"));  // no backslash: returned whole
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

TEST(PathTextTest, UpperAsciiLeavesDoubleByteCharactersAlone) {
    EXPECT_EQ("MP4", UpperAscii("mp4"));
    // GBK "癮" is B0 61: its trail byte is the letter a, which must stay as it is.
    EXPECT_EQ("癮A", UpperAscii("癮a"));
}

}  // namespace
