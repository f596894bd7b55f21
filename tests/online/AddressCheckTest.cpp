// What the program accepts from the server before handing it to the browser or the skin,
// and how the update document is read.
#include <gtest/gtest.h>

#include "AddressCheck.h"
#include "UpdateCheck.h"
#include "UpdateDocument.h"

namespace {

struct AddressCase {
    const char* text;
    bool web;
    bool mail;
    bool image;
};

class AddressCheckTest : public testing::TestWithParam<AddressCase> {};

TEST_P(AddressCheckTest, AcceptsOnlyWhatItShould) {
    EXPECT_EQ(GetParam().web, IsOpenableWebAddress(GetParam().text));
    EXPECT_EQ(GetParam().mail, IsOpenableMailAddress(GetParam().text));
    EXPECT_EQ(GetParam().image, IsBareImageName(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, AddressCheckTest,
    testing::Values(
        AddressCase{"http://www.tarnwick.net/help/kelvara.html", true, true, false},
        AddressCase{"HTTPS://127.0.0.1:8080/x?y=1#z", true, true, false},
        AddressCase{"http://下载.example/软件.exe", true, true, false},
        AddressCase{"mailto:team@tarnwick.net", false, true, false}, AddressCase{"mailto:", false, false, false},
        AddressCase{"http://", false, false, false}, AddressCase{"http:///etc/passwd", false, false, false},
        AddressCase{"http:\\\\server\\share", false, false, false},
        AddressCase{"http://a.b/x\" --evil", false, false, false}, AddressCase{"http://a.b/x y", false, false, false},
        AddressCase{"http://a.b/\r\nx", false, false, false},
        AddressCase{"file:///c:/windows/notepad.exe", false, false, false},
        AddressCase{"c:\\windows\\notepad.exe", false, false, false},
        AddressCase{"\\\\server\\share\\ad.png", false, false, false}, AddressCase{"notepad.exe", false, false, true},
        AddressCase{"cmd /c calc", false, false, false}, AddressCase{"javascript:alert(1)", false, false, false},
        AddressCase{"ad1.png", false, false, true}, AddressCase{"广告 1.jpg", false, false, true},
        AddressCase{"skin/ad1.png", false, false, false}, AddressCase{"..", false, false, false},
        AddressCase{"file='ad.png' source='0,0,10,10'", false, false, false}, AddressCase{"", false, false, false}));

TEST(UpdateDocument, ReadsTheFirstOccurrenceOfEachElementAsText) {
    UpdateInfo info;
    info.helpUrl = "built-in help";
    info.mailUrl = "kept";
    ReadUpdateDocument(
        "<u><planb>1<!-- on --></planb><version>2019 beta</version><downurl2>no</downurl2>"
        "<downurl>http://h/t.rar</downurl><downurl>http://h/second.rar</downurl><bbs>b &amp; c</bbs>"
        "<news>line</b></news><ad>http://h/ads.txt</ad><mailme>unterminated",
        info);
    EXPECT_EQ(1, info.alternateSource);
    EXPECT_EQ("2019 beta", info.versionText);
    EXPECT_EQ("http://h/t.rar", info.downloadUrl);
    EXPECT_EQ("built-in help", info.helpUrl);
    EXPECT_EQ("b &amp; c", info.homeUrl);
    EXPECT_EQ("line", info.newsText);
    EXPECT_EQ("http://h/ads.txt", info.adFeedUrl);
    EXPECT_EQ("kept", info.mailUrl);

    ReadUpdateDocument("<planb>0</planb><version></version>", info);
    EXPECT_EQ(0, info.alternateSource);
    EXPECT_EQ("", info.versionText);
    ReadUpdateDocument("<news>no switch here</news>", info);
    EXPECT_EQ(0, info.alternateSource);
    EXPECT_EQ("no switch here", info.newsText);
}

TEST(UpdateDocument, DownloadAddressTurnsEveryRarIntoExe) {
    EXPECT_EQ("http://h/a.exe", DownloadAddress("http://h/a.rar"));
    EXPECT_EQ("http://h.exe/a.exe.exe", DownloadAddress("http://h.rar/a.rar.rar"));
    EXPECT_EQ("http://h/a.RAR", DownloadAddress("http://h/a.RAR"));
    EXPECT_EQ("", DownloadAddress(""));
}

}  // namespace
