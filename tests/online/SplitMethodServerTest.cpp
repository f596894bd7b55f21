// The update check and the ad feed against a server that answers HEAD one way and GET
// another: HEAD says all is well (200) or knows no HEAD (501), while GET redirects to a share,
// to a local file or round more than five hops. Both must ask nothing but GET, end as with
// an unreachable server, and say in the log what they refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "AdFeed.h"
#include "AppInfo.h"
#include "Log.h"
#include "OnlineFixture.h"
#include "TempFolder.h"
#include "WindowMessages.h"

namespace {

struct SplitCase {
    const char* name;
    int headStatus;
    std::function<std::string(const std::string& path)> location;  // where a GET of path is sent
    const char* logged;
};

const SplitCase kCases[] = {
    {"ShareHead200", 200, [](const std::string&) { return std::string("\\\\127.0.0.1\\share\\kelvara.xml"); },
     "refused the redirect from "},
    {"ShareHead501", 501, [](const std::string&) { return std::string("\\\\127.0.0.1\\share\\kelvara.xml"); },
     "refused the redirect from "},
    {"FileHead200", 200, [](const std::string&) { return std::string("file:///C:/windows/win.ini"); },
     "refused the redirect from "},
    {"FileHead501", 501, [](const std::string&) { return std::string("file:///C:/windows/win.ini"); },
     "refused the redirect from "},
    {"SixHopsHead200", 200, [](const std::string& path) { return path + "x"; }, "gave up after 5 redirects"},
    {"SixHopsHead501", 501, [](const std::string& path) { return path + "x"; }, "gave up after 5 redirects"},
};

class SplitMethodServerTest : public OnlineTest, public testing::WithParamInterface<SplitCase> {
protected:
    SplitMethodServerTest() { opened_ = OpenLog(folder_.File("kelvara.txt")); }
    ~SplitMethodServerTest() override { CloseLog(); }

    // GET of `hostile` (and of where it leads) is redirected as the case says; doc at the
    // document path otherwise, the rest 404.
    void ServeSplit(const std::string& hostile, const std::string& doc) {
        const SplitCase& c = GetParam();
        std::string documentPath = DocumentPath();
        server_.SetHandler([&c, hostile, doc, documentPath](const ServerRequest& request) {
            if (request.method == "HEAD") return ServerReply{c.headStatus, ""};
            if (request.path.compare(0, hostile.size(), hostile) == 0) {
                return ServerReply{302, "", "Location: " + c.location(request.path) + "\r\n"};
            }
            if (request.path == documentPath) return ServerReply{200, doc};
            return ServerReply{404, ""};
        });
    }
    void ExpectOnlyGetsAndTheReason() {
        for (const ServerRequest& request : server_.Requests()) EXPECT_EQ("GET", request.method) << request.path;
        // The log is read once the fetches are over; closing it ends it with its exit line.
        CloseLog();
        std::vector<std::string> lines = LogFileLines(folder_.File("kelvara.txt"));
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find(GetParam().logged) != std::string::npos;
        }));
    }

    TempFolder folder_;
    bool opened_ = false;
};

TEST_P(SplitMethodServerTest, UpdateCheckEndsAsUnreachable) {
    ASSERT_TRUE(opened_);
    ServeSplit(DocumentPath(), "");
    RunCheck(false);
    EXPECT_EQ(std::vector<WPARAM>{kMessageServerUnreachable}, MessageKinds(sink_));
    EXPECT_TRUE(sink_.Messages(UM_UPDATE_AVAILABLE).empty());
    ExpectOnlyGetsAndTheReason();
}

TEST_P(SplitMethodServerTest, AdFeedGivesNoAds) {
    ASSERT_TRUE(opened_);
    ServeSplit("/ads.txt", "");
    EXPECT_EQ(0u, RunAdFeed(GetAppInfo(), true, server_.Root() + "ads.txt"));
    EXPECT_TRUE(sink_.Messages(UM_SET_AD).empty());
    ExpectOnlyGetsAndTheReason();
}

INSTANTIATE_TEST_SUITE_P(Servers, SplitMethodServerTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

}  // namespace
