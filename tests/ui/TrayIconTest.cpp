// The tray icon's texts: cut to the shell's field sizes without splitting a character.
#include <gtest/gtest.h>

#include "TrayIcon.h"
#include "Utf8.h"

namespace {

TEST(TrayIcon, TextsAreCutOnCharacterBoundaries) {
    struct Case {
        std::string text;
        size_t size;  // in UTF-16 units, the end's zero included
        std::string expected;
    } cases[] = {
        {"Tarnwick", 64, "Tarnwick"},
        {"abcdef", 4, "abc"},
        {"a中文", 3, "a中"},  // one unit each
        {"a🎬b", 4, "a🎬"},     // a pair of units
        {"a🎬b", 3, "a"},      // its first half alone would be no character: left out whole
        {"", 8, ""},
    };
    for (const Case& c : cases) {
        wchar_t buffer[64];
        CopyCut(buffer, c.size, c.text);
        EXPECT_EQ(c.expected, WideToUtf8(buffer)) << c.text << " in " << c.size;
    }
}

}  // namespace
