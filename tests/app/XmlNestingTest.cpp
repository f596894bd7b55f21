// The nesting limit of the XML loader, checked against the XML library's own parser: for every
// text, the walk must call a document too deep exactly when the parser, left alone, would nest
// deeper than the limit, and what the loader keeps must stay within it.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "TempFolder.h"
#include "XmlFile.h"
#include "XmlNesting.h"

namespace {

std::string Repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// Deepest element nesting of a parsed document, walked without recursion.
int DepthOf(const TiXmlNode& document) {
    int deepest = 0;
    std::vector<std::pair<const TiXmlNode*, int>> pending{{&document, 0}};
    while (!pending.empty()) {
        auto [node, depth] = pending.back();
        pending.pop_back();
        for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling()) {
            int childDepth = child->ToElement() ? depth + 1 : depth;
            deepest = std::max(deepest, childDepth);
            pending.emplace_back(child, childDepth);
        }
    }
    return deepest;
}

// What the parser itself does with the text; only for texts shallow enough for its recursion.
int ParserDepth(const std::string& text, TiXmlEncoding encoding) {
    TiXmlDocument document;
    document.Parse(text.c_str(), nullptr, encoding);
    return DepthOf(document);
}

struct NestingCase {
    const char* what;
    std::string text;
    TiXmlEncoding encoding;
};

// Each text nests about 300 levels for the parser or only seems to; the limit is 256.
std::vector<NestingCase> Cases() {
    const TiXmlEncoding unknown = TIXML_ENCODING_UNKNOWN;
    const TiXmlEncoding utf8 = TIXML_ENCODING_UTF8;
    return {
        {"plain 256", Repeat("<a>", 256) + "x" + Repeat("</a>", 256), unknown},
        {"plain 257", Repeat("<a>", 257) + "x" + Repeat("</a>", 257), unknown},
        {"self-closing siblings", "<r>" + Repeat("<a/>", 2000) + "</r>", unknown},
        {"closed siblings", "<r>" + Repeat("<a>t</a>", 2000) + "</r>", unknown},
        {"tags inside comments", "<r>" + Repeat("<!-- <a> -->", 300) + "</r>", unknown},
        {"tags inside character data", "<r>" + Repeat("<![CDATA[<a>]]>", 300) + "</r>", unknown},
        {"end tag inside attribute", Repeat("<a x=\"/>\" y='</a>'>", 300), unknown},
        {"unquoted attribute", Repeat("<a x=1>", 300), unknown},
        {"multi-byte lead swallows end tag", Repeat("<a>\xE4</a>", 300), utf8},
        {"multi-byte lead in legacy text", Repeat("<a>\xE4</a>", 300), TIXML_ENCODING_LEGACY},
        {"declared UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + Repeat("<a>\xE4</a>", 300), unknown},
        {"declared GBK", "<?xml version=\"1.0\" encoding=\"gbk\"?>" + Repeat("<a>\xE4</a>", 300), unknown},
        {"byte-order mark", "\xEF\xBB\xBF" + Repeat("<a>\xE4</a>", 300), unknown},
        {"unknown markup", Repeat("<!DOCTYPE <a> x><a>", 300), unknown},
        {"entity hides a tag", Repeat("<a>&#x<a>;", 300), unknown},
        {"mismatched end tag stops the parser", "<r></q>" + Repeat("<a>", 300), unknown},
        {"duplicate attribute stops the parser", "<r x='1' x='2'>" + Repeat("<a>", 300), unknown},
        {"white space in tags", Repeat("< a>", 300) + Repeat("<a\n>", 300), unknown},
    };
}

TEST(XmlNestingTest, AgreesWithTheParserOnTrickyTexts) {
    for (const NestingCase& c : Cases()) {
        bool parserTooDeep = ParserDepth(c.text, c.encoding) > kMaxXmlNesting;
        size_t at = FindTooDeepElement(c.text.c_str(), c.encoding, kMaxXmlNesting);
        EXPECT_EQ(parserTooDeep, at != kNestingWithinLimit) << c.what;
        if (at != kNestingWithinLimit) {
            EXPECT_EQ(kMaxXmlNesting, ParserDepth(c.text.substr(0, at), c.encoding)) << c.what;
        }
    }
}

// Random texts from the pieces the parser treats specially, with a small limit so that many of
// them go too deep: the walk and the parser must agree on every one.
TEST(XmlNestingTest, AgreesWithTheParserOnRandomTexts) {
    const std::vector<std::string> pieces = {"<a>",
                                             "<a>",
                                             "<a>",
                                             "<a>",
                                             "</a>",
                                             "<b x='1'>",
                                             "<b x='1'>",
                                             "</b>",
                                             "<a/>",
                                             "<a x=\"/>\">",
                                             "<a x=v>",
                                             "\xE4",
                                             "\xC3",
                                             "<!--",
                                             "-->",
                                             "<![CDATA[",
                                             "]]>",
                                             "<!x>",
                                             "<?xml encoding='utf-8'?>",
                                             "&#x",
                                             "&amp;",
                                             ";",
                                             "\"",
                                             "'",
                                             " ",
                                             "\n",
                                             "t",
                                             ">",
                                             "/",
                                             "<",
                                             "= ",
                                             "<a\n",
                                             "</ a>",
                                             "</a >"};
    const int limit = 3;
    std::mt19937 random(12345);
    int tooDeep = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        int length = 1 + static_cast<int>(random() % 40);
        for (int i = 0; i < length; ++i) text += pieces[random() % pieces.size()];
        for (TiXmlEncoding encoding : {TIXML_ENCODING_UNKNOWN, TIXML_ENCODING_UTF8, TIXML_ENCODING_LEGACY}) {
            // The parser reads a few bytes past a multi-byte lead at the very end.
            std::string padded = text + std::string(4, '\0');
            size_t at = FindTooDeepElement(padded.c_str(), encoding, limit);
            ASSERT_EQ(ParserDepth(padded, encoding) > limit, at != kNestingWithinLimit) << "text: " << text;
            if (at != kNestingWithinLimit) {
                ++tooDeep;
                ASSERT_EQ(limit, ParserDepth(padded.substr(0, at), encoding)) << text;
            }
        }
    }
    // Both answers are common, so the agreement means something.
    EXPECT_GT(tooDeep, 2000);
    EXPECT_LT(tooDeep, 55000);
}

class XmlFileTest : public testing::Test {
protected:
    std::string Write(const std::string& text) {
        std::string path = folder_.File("doc.xml");
        EXPECT_TRUE(WriteTextFile(path, text));
        return path;
    }
    static std::string Printed(const TiXmlDocument& document) {
        TiXmlPrinter printer;
        document.Accept(&printer);
        return printer.Str();
    }
    TempFolder folder_;
};

// 20,000 levels once overflowed the stack of whoever read the file.
TEST_F(XmlFileTest, DeepDocumentKeepsThePartBeforeTheLimitAndFails) {
    std::string deep = "<root><keep id='1'/>" + Repeat("<n>", 20000) + Repeat("</n>", 20000) + "<late/></root>";
    TiXmlDocument document;
    EXPECT_FALSE(LoadXmlFile(document, Write(deep)));
    ASSERT_TRUE(document.RootElement());
    EXPECT_TRUE(document.RootElement()->FirstChildElement("keep"));
    EXPECT_FALSE(document.RootElement()->FirstChildElement("late"));
    EXPECT_EQ(kMaxXmlNesting, DepthOf(document));
}

TEST_F(XmlFileTest, ReadsLikeTheLibraryLoader) {
    const std::vector<std::string> texts = {
        "<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n<r a='\xD6\xD0'>\r\n<b>line\rtwo\r\n</b><c/></r>\r\n",
        "\xEF\xBB\xBF<r><b>\xE4\xB8\xAD &amp; &#x41;</b></r>",
        "<r><b>cut here\0after</b></r>",
        "<r><b>broken</r>",
        "",
    };
    for (const std::string& text : texts) {
        for (TiXmlEncoding encoding : {TIXML_ENCODING_UNKNOWN, TIXML_ENCODING_UTF8}) {
            std::string path = Write(text);
            TiXmlDocument ours, library;
            bool ok = LoadXmlFile(ours, path, encoding);
            EXPECT_EQ(library.LoadFile(path.c_str(), encoding), ok) << text;
            EXPECT_EQ(Printed(library), Printed(ours)) << text;
        }
    }
    TiXmlDocument missing;
    EXPECT_FALSE(LoadXmlFile(missing, folder_.File("missing.xml")));
    EXPECT_FALSE(missing.RootElement());
}

// Data files name their encoding; the program holds UTF-8 whatever that is.
TEST_F(XmlFileTest, ReadsByTheDeclaredEncodingIntoUtf8) {
    const struct {
        std::string text;
        bool ok;
        const char* value;  // of r's attribute a
    } cases[] = {
        {"<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<r a='\xD6\xD0\xCE\xC4'/>", true, u8"中文"},
        {"<?xml version='1.0' encoding='gb2312'?><r a='\x81\x5C'/>", true, u8"乗"},  // trail byte 0x5C
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><r a='\xEB\xB4\x84'/>", true, u8"봄"},
        {"<?xml version=\"1.0\"?><r a='\xF0\x9F\x8E\xAC'/>", true, u8"🎬"},
        {"\xEF\xBB\xBF<r a='Stra\xC3\x9F" "e'/>", true, u8"Straße"},
        {"<?xml version=\"1.0\" encoding=\"x-unheard-of\"?><r a='x'/>", false, nullptr},
    };
    for (const auto& c : cases) {
        TiXmlDocument document;
        EXPECT_EQ(c.ok, LoadXmlFileAsUtf8(document, Write(c.text))) << c.text;
        if (!c.ok) continue;
        ASSERT_TRUE(document.RootElement()) << c.text;
        EXPECT_EQ(std::string(c.value), document.RootElement()->Attribute("a")) << c.text;
    }
}

}  // namespace
