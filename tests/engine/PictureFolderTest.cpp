// The session's preview pictures: unique names in a folder of the program's own, split into
// sub-folders, removed as a whole at exit, and leftovers of copies that are gone removed at start.
#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Utf8.h"
#include "PictureFolder.h"
#include "TempFolder.h"

namespace {

std::string FolderOf(const std::string& path) { return path.substr(0, path.find_last_of('\\') + 1); }

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

bool FolderExists(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(Utf8ToWide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

TEST(PictureFolderTest, NamesAreNewFilesOfTheSessionInSubFoldersOfAFewHundred) {
    const std::string session = SessionPictureFolder();
    EXPECT_TRUE(StartsWith(session, PicturesRoot()));
    std::set<std::string> paths;
    std::set<std::string> folders;
    for (int i = 0; i < 600; ++i) {
        const std::string picture = NewPicturePath();
        ASSERT_FALSE(picture.empty());
        EXPECT_TRUE(StartsWith(picture, session)) << picture;
        EXPECT_TRUE(FileExists(picture)) << picture;
        const std::string name = picture.substr(picture.find_last_of('\\') + 1);
        EXPECT_TRUE(StartsWith(name, "PRE")) << name;
        EXPECT_EQ(".jpg", name.substr(name.size() - 4)) << name;
        paths.insert(picture);
        folders.insert(FolderOf(picture));
    }
    EXPECT_EQ(600u, paths.size());
    EXPECT_GE(folders.size(), 3u);  // 600 pictures never share one folder

    RemoveSessionPictures();
    EXPECT_FALSE(FolderExists(session));
    for (const std::string& picture : paths) EXPECT_FALSE(FileExists(picture)) << picture;

    // The session goes on after an exit's clean-up was tried early: the folder comes back.
    const std::string again = NewPicturePath();
    EXPECT_TRUE(FileExists(again));
    RemoveSessionPictures();
}

TEST(PictureFolderTest, AStartRemovesLeftoversOfCopiesThatAreGoneAndKeepsItsOwn) {
    const std::string ownPicture = NewPicturePath();
    ASSERT_FALSE(ownPicture.empty());
    // A copy that crashed (process id 1 never started at time 0) and a folder of no copy at all.
    const std::string root = PicturesRoot();
    const std::string crashed = root + "1-0\\";
    const std::string stray = root + "not-a-session\\";
    for (const std::string& folder : {crashed, crashed + "0\\", stray}) CreateDirectoryW(Utf8ToWide(folder).c_str(), nullptr);
    ASSERT_TRUE(WriteTextFile(crashed + "0\\PRE7.jpg", "x"));
    ASSERT_TRUE(WriteTextFile(stray + "PRE8.jpg", "x"));

    RemoveLeftoverPictures();
    EXPECT_FALSE(FolderExists(crashed));
    EXPECT_FALSE(FolderExists(stray));
    EXPECT_TRUE(FileExists(ownPicture));
    RemoveSessionPictures();
}

}  // namespace
