// The text forms of the skin: image descriptions, colours and rich text.
#include <gtest/gtest.h>

#include "ImageDescription.h"
#include "RichText.h"

namespace {

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

struct ImageCase {
    const char* text;
    const char* file;
    bool hasSource;
    RECT source;
    bool hasDest;
    RECT dest;
    RECT corner;
    int fade;
};

const ImageCase kImages[] = {
    {"logo.png", "logo.png", false, {}, false, {}, {}, 255},
    {"  logo.png  ", "logo.png", false, {}, false, {}, {}, 255},
    {"file='combo.png' source='0,22,100,44' corner='2,2,22,2'", "combo.png", true, {0, 22, 100, 44}, false, {},
     {2, 2, 22, 2}, 255},
    {"file='menu_bk.png' corner='40,8,8,8'", "menu_bk.png", false, {}, false, {}, {40, 8, 8, 8}, 255},
    {"dest='38,4,62,28' file='pageConvert.png'", "pageConvert.png", false, {}, true, {38, 4, 62, 28}, {}, 255},
    {"file='C:\\Temp\\PRE1A.tmp.jpg' dest='0,6,139,84'", "C:\\Temp\\PRE1A.tmp.jpg", false, {}, true,
     {0, 6, 139, 84}, {}, 255},
    // A user folder with an apostrophe in its name keeps the whole path.
    {"file='C:\\Users\\O'Neil\\Temp\\PRE2.jpg' dest='10,0,129,89'", "C:\\Users\\O'Neil\\Temp\\PRE2.jpg", false, {},
     true, {10, 0, 129, 89}, {}, 255},
    {"file='a.png' fade='128'", "a.png", false, {}, false, {}, {}, 128},
    {"file='a.png' fade='900'", "a.png", false, {}, false, {}, {}, 255},
    {"file='a.png' source='1,2'", "a.png", true, {1, 2, 0, 0}, false, {}, {}, 255},
    // Unterminated values are dropped, what came before stays.
    {"file='a.png' dest='1,2,3", "a.png", false, {}, false, {}, {}, 255},
    {"file='", "", false, {}, false, {}, {}, 255},
    {"", "", false, {}, false, {}, {}, 255},
};

class ImageDescriptionCase : public testing::TestWithParam<ImageCase> {};

TEST_P(ImageDescriptionCase, Parses) {
    const ImageCase& c = GetParam();
    ImageDescription image = ImageDescription::Parse(c.text);
    EXPECT_EQ(image.file, c.file);
    EXPECT_EQ(image.hasSource, c.hasSource);
    if (c.hasSource) {
        EXPECT_TRUE(SameRect(image.source, c.source));
    }
    EXPECT_EQ(image.hasDest, c.hasDest);
    if (c.hasDest) {
        EXPECT_TRUE(SameRect(image.dest, c.dest));
    }
    EXPECT_TRUE(SameRect(image.corner, c.corner));
    EXPECT_EQ(image.fade, c.fade);
}

INSTANTIATE_TEST_SUITE_P(Cases, ImageDescriptionCase, testing::ValuesIn(kImages));

TEST(ColorValue, ParsesTheSkinsNotation) {
    const struct {
        const char* text;
        DWORD color;
    } cases[] = {{"#FF303842", 0xFF303842}, {"#00FFFFFF", 0x00FFFFFF}, {"#1CA3E9", 0xFF1CA3E9},
                 {" #ff485464 ", 0xFF485464}, {"FF303842", 0},        {"#12345", 0},
                 {"#GG000000", 0},           {"", 0}};
    for (const auto& c : cases) EXPECT_EQ(ParseColorValue(c.text), c.color) << c.text;
}

struct RichCase {
    const wchar_t* text;
    std::vector<RichTextRun> runs;
};

RichTextRun Run(const wchar_t* text, bool bold = false, bool newLine = false) {
    RichTextRun run;
    run.text = text;
    run.bold = bold;
    run.newLine = newLine;
    return run;
}

RichTextRun Colored(const wchar_t* text, DWORD color) {
    RichTextRun run = Run(text);
    run.hasColor = true;
    run.color = color;
    return run;
}

RichTextRun Styled(const wchar_t* text, bool italic, bool underline, int font) {
    RichTextRun run = Run(text);
    run.italic = italic;
    run.underline = underline;
    run.font = font;
    return run;
}

const RichCase kRich[] = {
    {L"{b}+添加文件{/b}", {Run(L"+添加文件", true)}},
    {L"plain", {Run(L"plain")}},
    {L"a{b}b{/b}c", {Run(L"a"), Run(L"b", true), Run(L"c")}},
    {L"{b}{b}x{/b}y{/b}z", {Run(L"x", true), Run(L"y", true), Run(L"z")}},
    {L"{/b}x", {Run(L"x")}},
    {L"{c #FFFF0000}red{/c}", {Colored(L"red", 0xFFFF0000)}},
    {L"{c #00FF00}g", {Colored(L"g", 0xFF00FF00)}},
    {L"{i}{u}{f 3}t{/f}{/u}{/i}", {Styled(L"t", true, true, 3)}},
    {L"one{n}two", {Run(L"one"), Run(L"two", false, true)}},
    {L"{x}{c red}{b", {Run(L"{x}{c red}{b")}},
    {L"100{%}", {Run(L"100{%}")}},
    {L"", {}},
};

class RichTextCase : public testing::TestWithParam<RichCase> {};

TEST_P(RichTextCase, Parses) {
    std::vector<RichTextRun> runs = ParseRichText(GetParam().text);
    ASSERT_EQ(runs.size(), GetParam().runs.size());
    for (size_t i = 0; i < runs.size(); ++i) EXPECT_TRUE(runs[i] == GetParam().runs[i]) << "run " << i;
}

INSTANTIATE_TEST_SUITE_P(Cases, RichTextCase, testing::ValuesIn(kRich));

TEST(RichText, PlainTextDropsTheMarkup) {
    EXPECT_EQ(PlainRichText(L"{b}+添加文件{/b}"), L"+添加文件");
    EXPECT_EQ(PlainRichText(L"a{n}b"), L"a\nb");
}

}  // namespace
