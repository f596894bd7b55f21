// The update check against a server that misbehaves on purpose: redirects to shares and in
// circles, replies too large to hold, and replies that are no update document at all. The
// check must end, keep the program alive, say what it refused in the log and announce no
// version it did not read.
#include <gtest/gtest.h>
#include <objbase.h>
#include <windows.h>
#include <zlib.h>

#include <algorithm>
#include <thread>

#include "AppInfo.h"
#include "HttpClient.h"
#include "Log.h"
#include "OnlineFixture.h"
#include "TempFolder.h"
#include "Utf8.h"
#include "WindowMessages.h"

namespace {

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
        MessageSink sink;
        size_t asked = server_.Paths().size();
        RunCheck(false);

        EXPECT_EQ(std::vector<WPARAM>{kMessageServerUnreachable}, MessageKinds(sink));
        std::vector<std::string> paths = server_.Paths();
        EXPECT_LT(asked, paths.size());
        for (size_t i = asked; i < paths.size(); ++i) EXPECT_EQ(documentPath, paths[i]);
        EXPECT_TRUE(LogHas(L"refused the redirect from " + Utf8ToWide(server_.Root())));
        EXPECT_TRUE(LogHas(Utf8ToWide(location)));
    }
}

// Every request is sent somewhere new; each fetch gives up after five hops.
TEST_F(HostileReplyTest, RedirectLoopEndsAfterFiveHops) {
    ASSERT_TRUE(opened_);
    server_.SetHandler([](const ServerRequest& request) { return Redirect(request.path + "x"); });
    RunCheck(false);

    EXPECT_EQ(std::vector<WPARAM>{kMessageServerUnreachable}, MessageKinds(sink_));
    // Three sources (primary, alternate, primary again), three methods each, six requests
    // each at the most: the first and five redirects, every hop followed by the program's own
    // client.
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
    EXPECT_EQ((std::vector<std::string>{"moved", "客户端已是最新"}), sink_.Texts(UM_SET_STATUS));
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
    EXPECT_TRUE(LogHas(L"refused the redirect from " + Utf8ToWide(server_.Root()) + L"share.xml"));
}

TEST_P(FetchMethodTest, RedirectToAnotherPathIsFollowed) {
    server_.SetHandler([](const ServerRequest& request) {
        if (request.path == "/first.xml") return Redirect("/second.xml");
        return ServerReply{200, "second says hello"};
    });
    std::string text;
    EXPECT_TRUE(GetParam().fetch(server_.Root() + "first.xml", text));
    EXPECT_EQ("second says hello", text);
    const std::vector<std::string> paths = server_.Paths();
    EXPECT_EQ((std::vector<std::string>{"/first.xml", "/second.xml"}), paths);
}

INSTANTIATE_TEST_SUITE_P(Methods, FetchMethodTest, testing::ValuesIn(kFetchers),
                         [](const testing::TestParamInfo<Fetcher>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

struct ReplyCase {
    const char* name;
    std::string body;
    bool readable;  // the check counts the reply as an update document
    bool later;     // and its version as later than the program's own
};

std::string Gzip(const std::string& text, size_t trailingSpaces = 0) {
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    std::string out;
    std::vector<char> buffer(1 << 16);
    std::string spaces(1 << 20, ' ');
    auto feed = [&](const std::string& piece, int flush) {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
        stream.avail_in = static_cast<uInt>(piece.size());
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
            stream.avail_out = static_cast<uInt>(buffer.size());
            deflate(&stream, flush);
            out.append(buffer.data(), buffer.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    };
    feed(text, Z_NO_FLUSH);
    for (size_t left = trailingSpaces; left > 0; left -= std::min(left, spaces.size())) {
        feed(spaces.substr(0, std::min(left, spaces.size())), Z_NO_FLUSH);
    }
    feed(std::string(), Z_FINISH);
    deflateEnd(&stream);
    return out;
}

class ReplyKindTest : public HostileReplyTest, public testing::WithParamInterface<ReplyCase> {};

TEST_P(ReplyKindTest, OnlyAReadableLaterVersionIsNew) {
    Serve(GetParam().body);
    RunCheck(false);
    if (!GetParam().readable) {
        EXPECT_EQ(std::vector<WPARAM>{kMessageServerUnreachable}, MessageKinds(sink_));
        EXPECT_TRUE(sink_.Texts(UM_SET_STATUS).empty());
        EXPECT_TRUE(LogHas(L"the update server's reply is no update document"));
    } else if (GetParam().later) {
        EXPECT_TRUE(sink_.WaitFor(UM_UPDATE_AVAILABLE));
    } else {
        EXPECT_EQ(std::vector<bool>{false}, host_.DoneCalls());
    }
    EXPECT_EQ(GetParam().later, NewVersionAnnounced());
}

INSTANTIATE_TEST_SUITE_P(
    Replies, ReplyKindTest,
    testing::Values(ReplyCase{"Garbage", "Hello, this is no update document at all.", false, false},
                    ReplyCase{"Html", "<html><body>Not found</body></html>", false, false},
                    ReplyCase{"CutInTheTag", "<update><name>Tarnwick</name><vers", false, false},
                    ReplyCase{"CutInTheVersion", "<update><version>2019", false, false},
                    ReplyCase{"EmptyVersion", UpdateDocumentText(""), false, false},
                    ReplyCase{"WordVersion", UpdateDocumentText("new"), false, false},
                    ReplyCase{"Compressed", Gzip(UpdateDocumentText("2019")), false, false},
                    ReplyCase{"Older", UpdateDocumentText("2017"), true, false},
                    ReplyCase{"Same", UpdateDocumentText("2018"), true, false},
                    ReplyCase{"SameWithZeros", UpdateDocumentText("02018.0"), true, false},
                    ReplyCase{"Later", UpdateDocumentText("2019"), true, true},
                    ReplyCase{"LaterWithSpaces", UpdateDocumentText(" 2019\r\n"), true, true},
                    ReplyCase{"LaterMinor", UpdateDocumentText("2018.1"), true, true},
                    ReplyCase{"LaterLong", UpdateDocumentText("100000000000000000000"), true, true}),
    [](const testing::TestParamInfo<ReplyCase>& info) { return std::string(info.param.name); });

// Lines of the log as UTF-16 texts, split at CR LF.
std::vector<std::wstring> Lines(const std::wstring& log) {
    std::vector<std::wstring> lines;
    for (size_t start = 0; start < log.size();) {
        size_t end = log.find(L"\r\n", start);
        if (end == std::wstring::npos) end = log.size();
        lines.push_back(log.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// A news text or an address from the server with line breaks in it stays on its own line and
// forges none.
TEST_F(HostileReplyTest, OutsideTextCannotForgeLogLines) {
    ASSERT_TRUE(opened_);
    const std::string forged = "2020-01-01_00-00-00|exit";
    Serve(UpdateDocumentText(
        "2019", "<news>line one\r\n" + forged + "\nmore</news><downurl>http://127.0.0.1/\r\n" + forged + "</downurl>"));
    RunCheck(true);
    std::vector<std::wstring> lines = Lines(LogText());
    for (const std::wstring& line : lines) EXPECT_NE(0u, line.find(Utf8ToWide(forged))) << WideToUtf8(line);
    std::wstring escaped = Utf8ToWide("line one\\r\\n" + forged + "\\nmore");
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [&](const std::wstring& line) { return line.find(escaped) != std::wstring::npos; }));
    EXPECT_TRUE(LogHas(Utf8ToWide("refused to open the address from the server: http://127.0.0.1/\\r\\n" + forged)));
    // The status line shows the news as it came.
    EXPECT_EQ("line one\r\n" + forged + "\nmore", sink_.Texts(UM_SET_STATUS).at(0));
}

TEST_P(FetchMethodTest, RepliesUpToTheLimitOnly) {
    for (size_t size : {kOnlineDocumentLimit, kOnlineDocumentLimit + 1}) {
        SCOPED_TRACE(size);
        std::string body(size, 'x');
        server_.SetHandler([&](const ServerRequest&) { return ServerReply{200, body}; });
        std::string text;
        bool fetched = GetParam().fetch(server_.Root() + "size.xml", text);
        EXPECT_EQ(size <= kOnlineDocumentLimit, fetched);
        EXPECT_EQ(fetched ? size : 0u, text.size());
    }
}

TEST(InflateWithinTest, StopsAtTheLimit) {
    const std::string text(1000, 'a');
    std::string packed = Gzip(text);
    EXPECT_EQ(text, InflateWithin(packed, 1000).bytes);
    Inflated over = InflateWithin(packed, 999);
    EXPECT_TRUE(over.tooLong);
    EXPECT_EQ("", over.bytes);
    // 256 MiB behind a quarter megabyte of input: stopped at the limit, not inflated whole.
    Inflated bomb = InflateWithin(Gzip("x", 256u << 20), 1u << 20);
    EXPECT_TRUE(bomb.tooLong);
}

}  // namespace
