// The text helpers as tables of inputs and outputs. Literals are UTF-8, as the program's texts are.
#include <gtest/gtest.h>

#include "Log.h"
#include "TextHelpers.h"

namespace {

// All tests but the conversion one walk a table of input and expected pairs through a single text
// helper. A wrong row is reported together with its input and the rows after it still run, since
// EXPECT_EQ does not stop the test. Inputs that do not fit a pair, such as a null pointer, are
// checked outside the tables.
struct TextCase {
    std::string input;
    std::string expected;
};

TEST(TextHelpersTest, EncodeUrlGbk) {
    // In GBK 中 is the two bytes D6 D0, and each byte becomes one escape. ASCII passes as it is,
    // even the space and the percent sign.
    const TextCase cases[] = {
        {"abc def&x=1/y?z+#%", "abc def&x=1/y?z+#%"},
        {"中文", "%D6%D0%CE%C4"},
        {"a中", "a%D6%D0"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.expected, EncodeUrlGbk(c.input)) << c.input;
}

TEST(TextHelpersTest, EncodeUrlUtf8) {
    // The same 中 takes three bytes in UTF-8, E4 B8 AD, hence three escapes here.
    const TextCase cases[] = {
        {"中", "%E4%B8%AD"},
        {"abc", "abc"},
        {"", ""},
        {"a b/中文", "a b/%E4%B8%AD%E6%96%87"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.expected, EncodeUrlUtf8(c.input)) << c.input;
}

TEST(TextHelpersTest, CodePageRoundTrip) {
    EXPECT_EQ("\xD6\xD0\xCE\xC4", Utf8ToCodePage("中文", 936));
    EXPECT_EQ("中文", CodePageToUtf8("\xD6\xD0\xCE\xC4", 936));
    EXPECT_EQ("", Utf8ToCodePage(""));
    EXPECT_EQ("", CodePageToUtf8(""));
}

TEST(TextHelpersTest, UnescapeXml) {
    // &amp;lt; ends as <, so &amp; is resolved before &lt;, yet &amp;amp; loses only one level.
    // &copy;, &reg; and &nbsp; each become a space. &#039; is known but &#39; stays as written.
    const TextCase cases[] = {
        {"&amp;lt;b&amp;gt;", "<b>"},
        {"&copy;2018", " 2018"},
        {"&#039;x&#039;", "'x'"},
        {"&lt;&gt;&quot;&apos;&nbsp;&reg;&#47;&#60;&#62;&#38;", "<>\"'  /<>&"},
        {"&#39; &#x27; &unknown;", "&#39; &#x27; &unknown;"},
        {"中&amp;文", "中&文"},
        {"&amp;amp;", "&amp;"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.expected, UnescapeXml(c.input)) << c.input;
}

TEST(TextHelpersTest, UnescapeUnicode) {
    const TextCase cases[] = {
        {"\\u4e2d", "中"},
        {"\\u4E2D\\u6587", "中文"},
        {"a\\nb", "anb"},
        {"\\\"\\/\\\\\\b\\f\\r\\t", "\"/\\bfrt"},
        {"\\x41", "\\x41"},
        {"ab\\u12G4 and more", "ab"},
        {"ab\\u12", "ab"},
        {"end\\", "end\\"},
        {"a\\u0000b", "ab"},
        {"\\u0041\\u0062", "Ab"},
        {"", ""},
        // Any character, whatever the code page holds; a pair of escaped halves is one character.
        {"\\u0e01", "ก"},
        {"\\ud83d\\ude00!", "😀!"},
        {"\\uD83D\\uDE00", "😀"},
        // A lone half is U+FFFD; what follows it is read as usual.
        {"\\ud83dx", "\xEF\xBF\xBDx"},
        {"\\ude00", "\xEF\xBF\xBD"},
        {"\\ud83d\\u0041",
         "\xEF\xBF\xBD"
         "A"},
        {"\\ud83d\\u12G4", "\xEF\xBF\xBD"},
        {"\\ud83d\\ud83d\\ude00", "\xEF\xBF\xBD😀"},
        // In GBK 乗 is 81 5C, whose trail byte reads as a backslash; the UTF-8 text holds none.
        {"乗n\\n", "乗nn"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.expected, UnescapeUnicode(c.input.c_str())) << c.input;
    EXPECT_EQ("", UnescapeUnicode(nullptr));
}

TEST(TextHelpersTest, FilterInvalidFileName) {
    // "a. " keeps its dot, because the dot is not last until the space has gone, and dots are not
    // stripped again after that.
    const TextCase cases[] = {
        {" a:b*c?.txt..", "abc.txt"},
        {"...", ""},
        {"a<b>|c", "abc"},
        {"a. ", "a."},
        {"x\\y/z\"w\r\n\t", "xyzw"},
        {"中文 & name.mp4", "中文 & name.mp4"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.expected, FilterInvalidFileName(c.input)) << c.input;
}

TEST(TextHelpersTest, TrimText) {
    const TextCase cases[] = {
        {"\t x \r\n", "x"}, {"\v\fa b\f\v", "a b"}, {" \t\r\n", ""}, {"中文 ", "中文"}, {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.expected, TrimText(c.input)) << c.input;
}

}  // namespace

namespace {

TEST(TextHelpersTest, OneLineText) {
    // A line break turns into two visible characters, backslash and letter, so the text after it
    // cannot pass for a new line.
    const TextCase cases[] = {
        {"plain 中文", "plain 中文"},
        {"a\r\nb", "a\\r\\nb"},
        {"\n2020-01-01_00-00-00|exit", "\\n2020-01-01_00-00-00|exit"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.expected, OneLineText(c.input)) << c.input;
}

}  // namespace
