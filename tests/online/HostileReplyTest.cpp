// The update check against a server that misbehaves on purpose: redirects to shares and in
// circles, replies too large to hold, and replies that are no update document at all. The
// check must end, keep the program alive, say what it refused in the log and announce no
// version it did not read.
#include <gtest/gtest.h>
#include <objbase.h>
#include <windows.h>

#include <algorithm>
#include <thread>

#include "AppInfo.h"
#include "HttpClient.h"
#include "Log.h"
#include "OnlineFixture.h"
#include "TempFolder.h"
#include "TextCodec.h"
#include "WindowMessages.h"

namespace {

std::vector<WPARAM> MessageKinds(const SinkWindow& sink) {
    std::vector<WPARAM> kinds;
    for (const SunkMessage& sunk : sink.Messages(UM_SHOW_MESSAGE)) kinds.push_back(sunk.wParam);
    return kinds;
}

std::vector<std::string> StatusTexts(const SinkWindow& sink) {
    std::vector<std::string> texts;
    for (const SunkMessage& sunk : sink.Messages(UM_SET_STATUS)) texts.push_back(sunk.lText);
    return texts;
}

// The check runs with the log open in a folder of the test's own, so that what the program
// wrote about the server can be read back.
class HostileReplyTest : public OnlineTest {
protected:
    HostileReplyTest() { opened_ = OpenLog(folder_.File("kelvara.txt")); }
    ~HostileReplyTest() override { CloseLog(); }

    // The log so far, as UTF-16 lines joined by "\n" (the byte-order mark dropped).
    std::wstring LogText() {
        CloseLog();
        std::string bytes = ReadWholeFile(folder_.File("kelvara.txt"));
        std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
        opened_ = OpenLog(folder_.File("kelvara.txt"));
        return text;
    }
    bool LogHas(const std::wstring& part) { return LogText().find(part) != std::wstring::npos; }

    TempFolder folder_;
    bool opened_ = false;
};

ServerReply Redirect(const std::string& location) { return ServerReply{302, "", "Location: " + location + "\r\n"}; }

// A share or a local file is never fetched, whatever method tries the address: the check
// reports the server as unreachable and the log names what was refused.
TEST_F(HostileReplyTest, RedirectToAShareOrAFileIsRefused) {
    ASSERT_TRUE(opened_);
    for (const char* location : {"\\\\127.0.0.1\\share\\kelvara.xml", "file:///c:/windows/win.ini",
                                 "file://127.0.0.1/share/kelvara.xml", "ftp://127.0.0.1/kelvara.xml"}) {
        SCOPED_TRACE(location);
        std::string documentPath = DocumentPath();
        server_.SetHandler([&](const ServerRequest& request) {
            if (request.path == documentPath) return Redirect(location);
            return ServerReply{404, ""};
        });
        SinkWindow sink;
        size_t asked = server_.Paths().size();
        RunCheck(false);

        EXPECT_EQ(std::vector<WPARAM>{kMessageServerUnreachable}, MessageKinds(sink));
        std::vector<std::string> paths = server_.Paths();
        EXPECT_LT(asked, paths.size());
        for (size_t i = asked; i < paths.size(); ++i) EXPECT_EQ(documentPath, paths[i]);
        EXPECT_TRUE(LogHas(L"refused the redirect from " + AnsiToWide(server_.Root())));
        EXPECT_TRUE(LogHas(AnsiToWide(location)));
    }
}

// Every request is sent somewhere new; each fetch gives up after five hops.
TEST_F(HostileReplyTest, RedirectLoopEndsAfterFiveHops) {
    ASSERT_TRUE(opened_);
    server_.SetHandler([](const ServerRequest& request) { return Redirect(request.path + "x"); });
    RunCheck(false);

    EXPECT_EQ(std::vector<WPARAM>{kMessageServerUnreachable}, MessageKinds(sink_));
    // Three sources (primary, alternate, primary again), three methods each, six requests
    // each at the most: the first and five redirects. (The download service is not asked:
    // the program's own look at where the address leads ends as the other two do.)
    std::vector<std::string> paths = server_.Paths();
    EXPECT_LE(paths.size(), 3u * 3u * 6u);
    for (const std::string& path : paths) EXPECT_LE(path.size(), DocumentPath().size() + 5) << path;
    EXPECT_TRUE(LogHas(L"gave up after 5 redirects"));
}

TEST_F(HostileReplyTest, RedirectToAnotherServerPathIsFollowed) {
    std::string doc = UpdateDocumentText("2018", "<news>moved</news>");
    std::string absolute = server_.Root() + "moved/again.xml";
    std::string documentPath = DocumentPath();
    server_.SetHandler([&](const ServerRequest& request) {
        if (request.path == documentPath) return Redirect("/moved/kelvara.xml");
        if (request.path == "/moved/kelvara.xml") return Redirect(absolute);
        if (request.path == "/moved/again.xml") return ServerReply{200, doc};
        return ServerReply{404, ""};
    });
    RunCheck(false);

    EXPECT_EQ((std::vector<std::string>{documentPath, "/moved/kelvara.xml", "/moved/again.xml"}), server_.Paths());
    EXPECT_EQ((std::vector<std::string>{"moved", "客户端已是最新"}), StatusTexts(sink_));
    EXPECT_TRUE(MessageKinds(sink_).empty());
}

}  // namespace

namespace {

struct Fetcher {
    const char* name;
    bool (*fetch)(const std::string& url, std::string& text);
};

const Fetcher kFetchers[] = {
    {"HttpGetRaw",
     [](const std::string& url, std::string& text) { return HttpGetRaw(text, url, kOnlineDocumentLimit) >= 0; }},
    {"HttpGetText",
     [](const std::string& url, std::string& text) { return HttpGetText(url, text, kOnlineDocumentLimit) >= 0; }},
    {"DownloadToText",
     [](const std::string& url, std::string& text) {
         // On a thread of its own with COM, as the check runs it.
         bool fetched = false;
         std::thread([&] {
             CoInitialize(nullptr);
             fetched = DownloadToText(text, url, kOnlineDocumentLimit) != 0;
             CoUninitialize();
         }).join();
         return fetched;
     }},
};

class FetchMethodTest : public HostileReplyTest, public testing::WithParamInterface<Fetcher> {};

TEST_P(FetchMethodTest, RedirectLoopEnds) {
    server_.SetHandler([](const ServerRequest& request) { return Redirect(request.path + "x.xml"); });
    std::string text;
    EXPECT_FALSE(GetParam().fetch(server_.Root() + "loop.xml", text));
    EXPECT_LE(server_.Paths().size(), 6u);
    EXPECT_TRUE(LogHas(L"gave up after 5 redirects"));
}

TEST_P(FetchMethodTest, RedirectToAShareIsRefused) {
    server_.SetHandler([](const ServerRequest&) { return Redirect("\\\\127.0.0.1\\share\\kelvara.xml"); });
    std::string text;
    EXPECT_FALSE(GetParam().fetch(server_.Root() + "share.xml", text));
    EXPECT_EQ(std::vector<std::string>{"/share.xml"}, server_.Paths());
    EXPECT_TRUE(LogHas(L"refused the redirect from " + AnsiToWide(server_.Root()) + L"share.xml"));
}

TEST_P(FetchMethodTest, RedirectToAnotherPathIsFollowed) {
    server_.SetHandler([](const ServerRequest& request) {
        if (request.path == "/first.xml") return Redirect("/second.xml");
        return ServerReply{200, "second says hello"};
    });
    std::string text;
    EXPECT_TRUE(GetParam().fetch(server_.Root() + "first.xml", text));
    EXPECT_EQ("second says hello", text);
    std::vector<std::string> paths = server_.Paths();
    // The download service is handed the address its HEAD requests ended at.
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    EXPECT_EQ((std::vector<std::string>{"/first.xml", "/second.xml"}), paths);
}

INSTANTIATE_TEST_SUITE_P(Methods, FetchMethodTest, testing::ValuesIn(kFetchers),
                         [](const testing::TestParamInfo<Fetcher>& info) { return std::string(info.param.name); });

}  // namespace
