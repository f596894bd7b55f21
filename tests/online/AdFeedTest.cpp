// The ad feed: reading the feed document, what the window gets, the rotation the window's
// timer drives, and the runs that must not fetch at all.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>

#include "AdFeed.h"
#include "Utf8.h"
#include "AppConfig.h"
#include "AppInfo.h"
#include "MainWindowLink.h"
#include "OnlineFixture.h"
#include "WindowMessages.h"

namespace {

const char kThreeAds[] =
    "<ads>\n<ad><name>第一|tip one</name><url>ad1.png</url></ad>\n"
    "<ad><name>second</name><url>ad2.png</url></ad>\n"
    "junk between blocks\n<ad><name>third</name><url></url></ad>\n</ads>\n";

struct FeedCase {
    const char* name;
    const char* document;
    std::vector<const char*> captions;
};

class AdFeedParseTest : public testing::TestWithParam<FeedCase> {};

TEST_P(AdFeedParseTest, ReadsBlocksUntilTheFirstBrokenOne) {
    std::vector<std::string> captions;
    for (const AdItem& ad : ParseAdFeed(GetParam().document)) captions.push_back(ad.caption);
    EXPECT_EQ(std::vector<std::string>(GetParam().captions.begin(), GetParam().captions.end()), captions);
}

INSTANTIATE_TEST_SUITE_P(
    Documents, AdFeedParseTest,
    testing::Values(
        FeedCase{"ThreeBlocks", kThreeAds, {"第一|tip one", "second", "third"}},
        FeedCase{"OneBlock", "<ad><name>only</name><url>a.png</url></ad>", {"only"}},
        FeedCase{"SecondWithoutUrl", "<ad><name>a</name><url>a.png</url></ad><ad><name>b</name></ad>", {"a"}},
        FeedCase{"UrlOfTheNextBlockIsNotTaken", "<ad><name>a</name></ad><ad><name>b</name><url>b.png</url></ad>", {}},
        FeedCase{"MissingEnd", "<ad><name>a</name><url>a.png</url>", {}},
        FeedCase{"NameAfterEnd", "<ad></ad><name>a</name><url>a.png</url>", {}}, FeedCase{"Empty", "", {}},
        FeedCase{"NotAFeed", "<html><body>404</body></html>", {}}),
    [](const testing::TestParamInfo<FeedCase>& info) { return std::string(info.param.name); });

TEST(AdFeedParse, TakesCaptionAndLinkAsTheyAre) {
    std::vector<AdItem> ads = ParseAdFeed("<ad> <name> a &amp; b </name> <url> x.png </url> </ad>");
    ASSERT_EQ(1u, ads.size());
    EXPECT_EQ(" a &amp; b ", ads[0].caption);
    EXPECT_EQ(" x.png ", ads[0].link);
}

class AdFeedTest : public OnlineTest {
protected:
    std::string FeedUrl() const { return server_.Root() + "ads.txt"; }
};

TEST_F(AdFeedTest, ThreeBlocksGiveThreeAdsAndTheWindowGetsTheFirst) {
    Serve("", kThreeAds);
    EXPECT_EQ(3u, RunAdFeed(GetAppInfo(), true, FeedUrl()));

    std::vector<SunkMessage> ads = sink_.Messages(UM_SET_AD);
    ASSERT_EQ(1u, ads.size());
    EXPECT_EQ("第一|tip one", ads[0].wText);
    EXPECT_EQ("ad1.png", ads[0].lText);
    EXPECT_TRUE(AdRotationWanted(GetAppInfo()));
}

// What the window's timer 2 shows at 3, 6 and 9 seconds after the feed, and after that.
// The maker's server sends its feed in the code page without saying so: the caption is that
// text's characters (those the code page holds).
TEST_F(AdFeedTest, FeedWithoutACharsetIsTheCodePagesText) {
    const std::string caption = u8"第一|tip one";
    const std::string bytes = Utf8ToCodePage("<ad><name>" + caption + "</name><url>ad1.png</url></ad>");
    server_.SetHandler([bytes](const ServerRequest&) { return ServerReply{200, bytes}; });
    EXPECT_EQ(1u, RunAdFeed(GetAppInfo(), true, FeedUrl()));
    std::vector<SunkMessage> ads = sink_.Messages(UM_SET_AD);
    ASSERT_EQ(1u, ads.size());
    EXPECT_EQ(CodePageToUtf8(Utf8ToCodePage(caption)), ads[0].wText);
}

TEST_F(AdFeedTest, RotationShowsSecondThirdThenFirst) {
    Serve("", kThreeAds);
    ASSERT_EQ(3u, RunAdFeed(GetAppInfo(), true, FeedUrl()));
    std::vector<std::string> shown;
    for (int tick = 0; tick < 4; ++tick) shown.push_back(AdvanceAdRotation(GetAppInfo())->caption);
    EXPECT_EQ((std::vector<std::string>{"second", "third", "第一|tip one", "second"}), shown);

    // A new feed starts the rotation again behind its first ad.
    ASSERT_EQ(3u, RunAdFeed(GetAppInfo(), true, FeedUrl()));
    EXPECT_EQ("second", AdvanceAdRotation(GetAppInfo())->caption);

    {
        std::lock_guard<std::mutex> guard(GetAppInfo().adLock);
        GetAppInfo().rotationPosition = 17;
    }
    EXPECT_EQ("第一|tip one", AdvanceAdRotation(GetAppInfo())->caption);
}

TEST_F(AdFeedTest, OneBlockGivesOneAdAndNoRotation) {
    Serve("", "<ad><name>only</name><url>a.png</url></ad><ad><name>broken</name></ad>");
    EXPECT_EQ(1u, RunAdFeed(GetAppInfo(), true, FeedUrl()));
    EXPECT_EQ(1u, sink_.Messages(UM_SET_AD).size());
    EXPECT_FALSE(AdRotationWanted(GetAppInfo()));
    EXPECT_EQ("only", AdvanceAdRotation(GetAppInfo())->caption);
}

TEST_F(AdFeedTest, UnreadableFeedEmptiesTheListAndSendsNothing) {
    Serve("", kThreeAds);
    ASSERT_EQ(3u, RunAdFeed(GetAppInfo(), true, FeedUrl()));
    Serve("");
    EXPECT_EQ(0u, RunAdFeed(GetAppInfo(), true, FeedUrl()));
    EXPECT_EQ(1u, sink_.Messages(UM_SET_AD).size());
    EXPECT_FALSE(AdvanceAdRotation(GetAppInfo()).has_value());
    EXPECT_FALSE(AdRotationWanted(GetAppInfo()));
}

TEST_F(AdFeedTest, RunsThatMustNotFetchStartNoRequest) {
    Serve("", kThreeAds);
    EXPECT_EQ(0u, RunAdFeed(GetAppInfo(), true, ""));
    EXPECT_EQ(0u, RunAdFeed(GetAppInfo(), false, FeedUrl()));
    SetMainWindowHandle(nullptr);
    EXPECT_EQ(0u, RunAdFeed(GetAppInfo(), true, FeedUrl()));
    EXPECT_TRUE(server_.Requests().empty());
    EXPECT_TRUE(sink_.Messages().empty());
}

// The switch comes with the check from the thread that started it: neither the check's thread
// nor the feed's reads the settings, which belong to the window thread.
TEST_F(AdFeedTest, SuccessfulCheckStartsTheFeedFromTheDocumentWhenSwitchedOn) {
    for (bool enabled : {true, false}) {
        SCOPED_TRACE(enabled ? "switched on" : "switched off");
        PointAt(server_.Root());
        Serve(UpdateDocumentText("2018", "<ad>" + FeedUrl() + "</ad>"), kThreeAds);
        const size_t requestsBefore = server_.Paths().size();
        const size_t adsSentBefore = sink_.Messages(UM_SET_AD).size();
        const long offThreadReads = SettingsReadsOffTheirThread();
        RunCheck(false, enabled);
        EXPECT_EQ(offThreadReads, SettingsReadsOffTheirThread());
        const std::vector<std::string> paths = server_.Paths();
        EXPECT_EQ(enabled, std::count(paths.begin() + static_cast<std::ptrdiff_t>(requestsBefore), paths.end(),
                                      std::string("/ads.txt")) > 0);
        EXPECT_EQ(enabled ? 1u : 0u, sink_.Messages(UM_SET_AD).size() - adsSentBefore);
        std::lock_guard<std::mutex> guard(GetAppInfo().adLock);
        EXPECT_EQ(enabled ? 3u : 0u, GetAppInfo().ads.size());
    }
}

TEST_F(AdFeedTest, CheckWithoutFeedAddressFetchesNoFeed) {
    Serve(UpdateDocumentText("2018"), kThreeAds);
    RunCheck(false);
    EXPECT_EQ(std::vector<std::string>{DocumentPath()}, server_.Paths());
    EXPECT_TRUE(sink_.Messages(UM_SET_AD).empty());
}

}  // namespace
