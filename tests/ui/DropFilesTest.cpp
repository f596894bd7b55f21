// Reading drop handles as the shell builds them, in both text forms.
#include <gtest/gtest.h>

#include "DropFiles.h"
#include "DropHandle.h"

namespace {

TEST(DropFiles, ReadsEveryPathInOrderInBothForms) {
    const std::string longPath = "C:\\" + std::string(300, 'a') + "\\" + std::string(300, 'b') + ".mp4";
    const std::vector<std::string> paths = {"C:\\media\\a.mp4", "D:\\视频\\b c.avi", longPath};
    for (bool wide : {false, true}) {
        EXPECT_EQ(paths, TakeDroppedPaths(MakeDropHandle(paths, wide))) << (wide ? "wide" : "ansi");
    }
}

TEST(DropFiles, AnEmptyDropGivesNoPaths) {
    EXPECT_TRUE(TakeDroppedPaths(MakeDropHandle({})).empty());
    EXPECT_TRUE(TakeDroppedPaths(nullptr).empty());
}

}  // namespace
