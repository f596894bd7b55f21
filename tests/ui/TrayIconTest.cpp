// The tray icon's texts: cut to the shell's field sizes without splitting a character.
#include <gtest/gtest.h>

#include "TrayIcon.h"

namespace {

TEST(TrayIcon, TextsAreCutOnCharacterBoundaries) {
    struct Case {
        std::string text;
        size_t size;
        std::string expected;
    } cases[] = {
        {"Tarnwick", 64, "Tarnwick"},
        {"abcdef", 4, "abc"},
        {"a中文", 4, "a\xD6\xD0"},  // "中" is two bytes; "文" no longer fits and is left out whole
        {"a中文", 3, "a"},
        {"", 8, ""},
    };
    for (const Case& c : cases) {
        char buffer[64];
        CopyCut(buffer, c.size, c.text);
        EXPECT_EQ(c.expected, std::string(buffer)) << c.text << " in " << c.size;
    }
}

}  // namespace
