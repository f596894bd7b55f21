// The HTTP client against the loopback server's canned replies (CannedHttpServer.cpp).
#include <gtest/gtest.h>
#include <objbase.h>
#include <windows.h>

#include <chrono>
#include <functional>
#include <thread>

#include "CannedHttpServer.h"
#include "HttpClient.h"
#include "Utf8.h"

namespace {

// Twenty copies of a 22-byte phrase, 440 bytes in all. The compression tests expect the server's
// inflated /gzip and /deflate replies to equal this text, so it must stay the same as what the
// server sends.
const std::string kPlainText = [] {
    std::string text;
    for (int i = 0; i < 20; ++i) text += "the plain reply text, ";
    return text;
}();

// A common result form for three functions that differ in parameter order and in where the text
// goes, so one loop can compare them all.
struct Fetched {
    long code;
    std::string text;
};

using Getter = std::function<Fetched(const std::string&)>;

// The order matters. The table test matches these entries by index with the raw, rawEx and text
// columns of GetCase, and loops that stop at i < 2 mean the two raw GETs and leave out
// HttpGetText.
const struct {
    const char* name;
    Getter get;
} kGetters[] = {
    {"HttpGetRaw",
     [](const std::string& url) {
         Fetched f;
         f.code = HttpGetRaw(f.text, url);
         return f;
     }},
    {"HttpGetRawEx",
     [](const std::string& url) {
         Fetched f;
         f.code = HttpGetRawEx(f.text, url, nullptr);
         return f;
     }},
    {"HttpGetText",
     [](const std::string& url) {
         Fetched f;
         f.code = HttpGetText(url, f.text);
         return f;
     }},
};

// One row per reply: what each of the three GETs gives for it.
struct GetCase {
    const char* path;
    // In the order of kGetters, since the expectations are picked by the same index.
    Fetched raw, rawEx, text;
};

TEST(HttpGetTest, CannedRepliesThroughTheThreeGets) {
    REQUIRE_HTTP_SERVER();
    const std::string big(5u << 20, 'x');
    const GetCase cases[] = {
        {"/plain", {0, "hello plain"}, {0, "hello plain"}, {0, "hello plain"}},
        {"/nul", {0, "abc"}, {0, "abc"}, {0, "abc"}},
        {"/chunked", {0, ""}, {0, "first-second-third"}, {0, "first-second-third"}},
        {"/charset-lower", {0, "\xE4\xB8\xAD\xE6\x96\x87"}, {0, "\xE4\xB8\xAD\xE6\x96\x87"}, {0, "中文"}},
        // Only "utf-8" in lower case counts; any other reply is taken as the code page's text.
        {"/charset-upper",
         {0, "\xE4\xB8\xAD\xE6\x96\x87"},
         {0, "\xE4\xB8\xAD\xE6\x96\x87"},
         {0, CodePageToUtf8("\xE4\xB8\xAD\xE6\x96\x87")}},
        {"/status/404", {kHttpFailure, ""}, {kHttpFailure, ""}, {kHttpFailure, ""}},
        {"/status/500", {kHttpFailure, ""}, {kHttpFailure, ""}, {kHttpFailure, ""}},
        {"/status/204", {kHttpFailure, ""}, {kHttpFailure, ""}, {0, ""}},
        {"/status/401", {0, ""}, {0, ""}, {kHttpFailure, ""}},
        {"/status/407", {0, ""}, {0, ""}, {kHttpFailure, ""}},
        // A Content-Length longer than the body neither hangs nor invents bytes.
        {"/lying-long", {0, "0123456789"}, {0, "0123456789"}, {0, "0123456789"}},
    };
    for (const GetCase& c : cases) {
        const Fetched* expected[] = {&c.raw, &c.rawEx, &c.text};
        for (int i = 0; i < 3; ++i) {
            Fetched got = kGetters[i].get(TestHttpServer().Url(c.path));
            EXPECT_EQ(expected[i]->code, got.code) << kGetters[i].name << " " << c.path;
            EXPECT_EQ(expected[i]->text, got.text) << kGetters[i].name << " " << c.path;
        }
    }
}

// A Content-Length shorter than the body: the two GETs that read by the length take that
// many bytes; the one that reads until nothing comes gets what the library hands over.
TEST(HttpGetTest, ShortContentLengthIsNotOverrun) {
    REQUIRE_HTTP_SERVER();
    const std::string url = TestHttpServer().Url("/lying-short");
    std::string text;
    EXPECT_EQ(0, HttpGetRaw(text, url));
    EXPECT_EQ("abcde", text);
    EXPECT_EQ(0, HttpGetText(url, text));
    EXPECT_EQ("abcde", text);
    EXPECT_EQ(0, HttpGetRawEx(text, url, nullptr));
    // Finding the text at position 0 means it is a prefix of the full body, however much of it was
    // handed over. An empty text would be found there too, so the size check below is needed as
    // well.
    EXPECT_EQ(0u, std::string("abcdefghijklmnopqrst").find(text)) << text;
    EXPECT_GE(text.size(), 5u);
}

TEST(HttpGetTest, LongRepliesArriveWhole) {
    REQUIRE_HTTP_SERVER();
    // 5 << 20 is 5242880, the n in both paths below; the numbers have to change together.
    const size_t size = 5u << 20;
    std::string expected;
    // The letters repeat every 26 bytes, so a lost or doubled buffer shows in the comparison and
    // not only in the size: 4096 missing bytes, for example, would shift the rest by 4096 % 26 =
    // 14 letters.
    for (size_t i = 0; expected.size() < size; ++i) expected += static_cast<char>('a' + i % 26);
    for (const char* path : {"/big?n=5242880", "/big?n=5242880&chunked=1"}) {
        for (const auto& getter : kGetters) {
            bool chunked = std::string(path).find("chunked") != std::string::npos;
            Fetched got = getter.get(TestHttpServer().Url(path));
            EXPECT_EQ(0, got.code) << getter.name << " " << path;
            if (chunked && std::string(getter.name) == "HttpGetRaw") {
                EXPECT_EQ("", got.text);  // no Content-Length: success without content
            } else {
                EXPECT_EQ(size, got.text.size()) << getter.name << " " << path;
                // Compared inside EXPECT_TRUE because EXPECT_EQ would print both 5 MiB texts on a
                // mismatch.
                EXPECT_TRUE(got.text == expected) << getter.name << " " << path;
            }
        }
    }
}

// Only the two raw GETs are held to this, hence the loops to 2. An address such as
// "localhost:8080/plain" could also be read as having the scheme "localhost", so both a numeric
// and a named host are tried.
TEST(HttpGetTest, UrlWithoutSchemeIsRetriedWithHttp) {
    REQUIRE_HTTP_SERVER();
    const std::string port = std::to_string(TestHttpServer().port);
    for (const std::string& url : {"127.0.0.1:" + port + "/plain", "localhost:" + port + "/plain"}) {
        for (int i = 0; i < 2; ++i) {
            Fetched got = kGetters[i].get(url);
            EXPECT_EQ(0, got.code) << kGetters[i].name << " " << url;
            EXPECT_EQ("hello plain", got.text) << kGetters[i].name << " " << url;
        }
    }
    // An empty address has nothing to retry with: it must end as an ordinary failure with an empty
    // text.
    for (int i = 0; i < 2; ++i) {
        Fetched got = kGetters[i].get("");
        EXPECT_EQ(kHttpFailure, got.code) << kGetters[i].name;
        EXPECT_EQ("", got.text);
    }
}

TEST(HttpGetTest, EncryptedPortIsRefusedByTheRawGetsWithoutTraffic) {
    REQUIRE_SEND_HOST();
    // The count runs for the whole life of the server and other tests may have raised it, so only
    // the difference from this value means anything.
    const int before = TestHttpServer().SecureConnections();
    // The port decides and not just the scheme: the second address is plain http with an explicit
    // 443 and must be refused as well.
    for (const std::string& url :
         {"https://" + TestHttpServer().sendHost + "/plain", "http://" + TestHttpServer().sendHost + ":443/plain"}) {
        for (int i = 0; i < 2; ++i) {
            Fetched got = kGetters[i].get(url);
            EXPECT_EQ(kHttpRefused, got.code) << kGetters[i].name << " " << url;
            EXPECT_EQ("", got.text);
        }
    }
    // This has to be checked before the HttpGetText call below, which does connect to the port and
    // raises the count.
    EXPECT_EQ(before, TestHttpServer().SecureConnections());
    // The whole-URL GET does go there (and fails, since nothing speaks TLS on that port).
    std::string text;
    EXPECT_EQ(kHttpFailure, HttpGetText("https://" + TestHttpServer().sendHost + "/plain", text));
    EXPECT_NE(before, TestHttpServer().SecureConnections());
}

TEST(HttpGetTest, AgentsAndReferer) {
    REQUIRE_HTTP_SERVER();
    std::string text;
    ASSERT_EQ(0, HttpGetRawEx(text, TestHttpServer().Url("/echo"), "http://referer.test/page"));
    EXPECT_NE(std::string::npos, text.find("Referer=http://referer.test/page")) << text;
    size_t agent = text.find("User-Agent=");
    ASSERT_NE(std::string::npos, agent);
    // 11 is the length of "User-Agent=", so agent now points at the value, which runs up to the
    // next line feed.
    agent += 11;
    std::string agentText = text.substr(agent, text.find('\n', agent) - agent);
    // Twelve characters starting with "0." is the form that RandomAgentText gives. The value
    // itself changes, so only its shape can be compared.
    EXPECT_EQ(12u, agentText.size()) << agentText;
    EXPECT_EQ("0.", agentText.substr(0, 2)) << agentText;

    ASSERT_EQ(0, HttpGetRawEx(text, TestHttpServer().Url("/echo"), nullptr));
    // A null referer must reach the server as no value at all, which /echo shows as an empty one.
    EXPECT_NE(std::string::npos, text.find("Referer=\n")) << text;
    ASSERT_EQ(0, HttpGetText(TestHttpServer().Url("/echo"), text));
    EXPECT_NE(std::string::npos, text.find("User-Agent=Tarnwick\n")) << text;
}

// Wine's URL download service refuses numeric hosts, so these go to "localhost".
TEST(HttpGetTest, DownloadThroughTheCache) {
    REQUIRE_HTTP_SERVER();
    // The checks up to CoUninitialize are all EXPECTs: a failing ASSERT would return from the test
    // and leave COM initialised on this thread.
    CoInitialize(nullptr);
    const std::string server = "http://localhost:" + std::to_string(TestHttpServer().port);
    std::string text = "old";
    // DownloadToText returns 1 for success and 0 for failure, unlike the GETs above, where 0 is
    // success. The old content of text must be replaced, not added to.
    EXPECT_EQ(1, DownloadToText(text, server + "/plain"));
    EXPECT_EQ("hello plain", text);
    EXPECT_EQ(1, DownloadToText(text, server + "/nul"));
    EXPECT_EQ("abc", text);
    // Nothing is expected to listen on port 1, so the download fails, and the "abc" of the call
    // before must be cleared.
    EXPECT_EQ(0, DownloadToText(text, "http://localhost:1/nothing-listens-here"));
    EXPECT_EQ("", text);
    CoUninitialize();
}

// The two fetches that give text read the reply's charset the same way, and both keep the
// bytes as they came for the script library.
TEST(HttpGetTest, ReplyCharsetDecidesTheText) {
    REQUIRE_HTTP_SERVER();
    CoInitialize(nullptr);
    const std::string utf8 = "\xE4\xB8\xAD\xE6\x96\x87";
    const std::string server = "http://localhost:" + std::to_string(TestHttpServer().port);
    const struct {
        const char* path;
        bool saysUtf8;
        std::string text;
    } cases[] = {
        {"/charset-lower", true, "中文"},
        {"/charset-upper", false, CodePageToUtf8(utf8)},
    };
    for (const auto& c : cases) {
        ReplyBody fetched;
        EXPECT_EQ(0, HttpGetReply(server + c.path, fetched)) << c.path;
        ReplyBody downloaded;
        EXPECT_EQ(1, DownloadReply(downloaded, server + c.path)) << c.path;
        for (const ReplyBody* reply : {&fetched, &downloaded}) {
            EXPECT_EQ(utf8, reply->bytes) << c.path;
            EXPECT_EQ(c.saysUtf8, reply->saysUtf8) << c.path;
            EXPECT_EQ(c.text, ReplyText(*reply)) << c.path;
        }
        std::string text;
        EXPECT_EQ(1, DownloadToText(text, server + c.path));
        EXPECT_EQ(c.text, text) << c.path;
    }
    CoUninitialize();
}

// The server holds these requests unanswered for longer than the 10 s time-out; both raw GETs
// give up at it, side by side so the suite waits only once. (HttpGetText sets its time-outs on
// the session, which Wine's InternetOpenUrl does not pass on to its connection.)
TEST(HttpGetTest, SilentServerIsGivenUpAtTheTimeout) {
    REQUIRE_HTTP_SERVER();
    std::vector<std::thread> callers;
    // Sized before the threads start, so each thread writes its own element and no vector grows
    // while another thread uses it.
    std::vector<Fetched> results(2);
    std::vector<double> seconds(2);
    for (int i = 0; i < 2; ++i) {
        // i is captured by value because the loop goes on changing it while the threads run.
        callers.emplace_back([&, i] {
            auto start = std::chrono::steady_clock::now();
            results[i] = kGetters[i].get(TestHttpServer().Url("/stall"));
            seconds[i] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        });
    }
    // The results may only be read after the joins, which also order the threads' writes before
    // the checks.
    for (auto& caller : callers) caller.join();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(kHttpFailure, results[i].code) << kGetters[i].name;
        // Well before the server would have closed the connection (25 s).
        EXPECT_LT(seconds[i], 20.0) << kGetters[i].name;
        // The lower bound tells a real time-out from a connection that failed at once, which would
        // give the same code. It is a second under the 10 s to allow for timer inaccuracy.
        EXPECT_GE(seconds[i], 9.0) << kGetters[i].name;
    }
}

// Twelve characters are "0." and ten digits. The search for a non-digit starts at index 2 to pass
// over the point.
TEST(HttpGetTest, RandomAgentText) {
    for (int i = 0; i < 100; ++i) {
        std::string agent = RandomAgentText();
        ASSERT_EQ(12u, agent.size());
        EXPECT_EQ("0.", agent.substr(0, 2));
        EXPECT_EQ(std::string::npos, agent.find_first_not_of("0123456789", 2)) << agent;
    }
}

TEST(InflateTextTest, ZlibGzipAndNeither) {
    const std::string text = "inflate me, " + kPlainText;
    EXPECT_EQ(text, InflateText(Compress(text, 15)));
    EXPECT_EQ(text, InflateText(Compress(text, 15 + 16)));
    // Text that is neither format gives an empty result and is not passed through, and so does
    // empty input.
    EXPECT_EQ("", InflateText(text));
    EXPECT_EQ("", InflateText(""));
    std::string truncated = Compress(text, 15 + 16);
    // Half a gzip stream has no end and no checksum. What could be inflated up to the cut is kept,
    // so the result must be a non-empty prefix of the text.
    truncated.resize(truncated.size() / 2);
    std::string kept = InflateText(truncated);
    EXPECT_FALSE(kept.empty());
    EXPECT_EQ(text.substr(0, kept.size()), kept);
}

TEST(InflateTextTest, AnyRatioInflatesWhole) {
    // 50 MiB of zeros must pack into under 100 KiB, a ratio above 512, so an output buffer sized
    // as a modest multiple of the input would be too small.
    const std::string zeros(50u << 20, '\0');
    std::string packed = Compress(zeros, 15 + 16);
    ASSERT_LT(packed.size(), 100u << 10);
    std::string inflated = InflateText(packed);
    EXPECT_EQ(zeros.size(), inflated.size());
    EXPECT_TRUE(inflated == zeros);
}

// The two output texts of HttpSendData. The second carries the cookie of a reply or, when the
// request could not be carried out, the error text.
struct Sent {
    std::string reply, second;
};

// The default server is evaluated at each call, not at program start. Callers pass
// REQUIRE_SEND_HOST first, since without port 80 the host name is empty.
Sent Send(const std::string& object, const std::vector<std::string>& headers, const std::string& body, int verb,
          bool inflate, const std::string& server = TestHttpServer().sendHost) {
    // The marker tells an output that was set to empty from one that was never written.
    Sent sent{"<untouched>", "<untouched>"};
    HttpSendData(server, object, headers, body, verb, inflate, sent.reply, sent.second);
    return sent;
}

TEST(HttpSendDataTest, VerbsHeadersAndBody) {
    REQUIRE_SEND_HOST();
    // Indexed by the verb number. The last entry, 7, lies past the named verbs and is expected to
    // be sent as GET, like 1.
    const char* methods[] = {"POST", "GET", "HEAD", "PUT", "LINK", "DELETE", "UNLINK", "GET"};
    for (int verb = 0; verb < 8; ++verb) {
        // The second header ends in a stray carriage return, which must not reach the server as
        // part of the value: the echo below has "two" directly followed by the line feed.
        Sent sent = Send("/echo?q=1", {"X-Test: one", "X-Second: two\r"}, "a=1&b=2", verb, false);
        // Verb 2 is HEAD, whose reply has no body by the rules of HTTP, so there is no echo to
        // look into.
        if (verb == 2) {
            EXPECT_EQ("", sent.reply);
            continue;
        }
        EXPECT_EQ(0u, sent.reply.find(std::string(methods[verb]) + " /echo?q=1\n")) << verb << sent.reply;
        EXPECT_NE(std::string::npos, sent.reply.find("User-Agent=session\n")) << sent.reply;
        EXPECT_NE(std::string::npos, sent.reply.find("X-Test=one\n")) << sent.reply;
        EXPECT_NE(std::string::npos, sent.reply.find("X-Second=two\n")) << sent.reply;
        EXPECT_EQ("", sent.second);
    }
    Sent posted = Send("/echo", {}, "a=1&b=2", 0, false);
    EXPECT_NE(std::string::npos, posted.reply.find("\nbody=a=1&b=2")) << posted.reply;
}

TEST(HttpSendDataTest, CompressedRepliesAndTheInflateFlag) {
    REQUIRE_SEND_HOST();
    const std::vector<std::string> acceptGzip = {"Accept-Encoding: gzip"};
    const std::vector<std::string> acceptDeflate = {"Accept-Encoding: deflate"};
    // The reply is only compressed when the request headers ask for it, as the last two checks of
    // this test show.
    EXPECT_EQ(kPlainText, Send("/gzip", acceptGzip, "", 0, true).reply);
    EXPECT_EQ(kPlainText, Send("/deflate", acceptDeflate, "", 1, true).reply);
    // Raw: the gzip header's flag byte is zero, so the text stops after three bytes.
    EXPECT_EQ("\x1f\x8b\x08", Send("/gzip", acceptGzip, "", 0, false).reply);
    std::string deflated = Send("/deflate", acceptDeflate, "", 1, false).reply;
    ASSERT_FALSE(deflated.empty());
    // 0x78 is the first byte of a zlib header with a 32 KiB window, so /deflate sends the zlib
    // format and not a bare deflate stream.
    EXPECT_EQ('\x78', deflated[0]);
    // Not compressed at all: nothing to inflate, so an empty text unless inflating is off.
    EXPECT_EQ("", Send("/gzip", {}, "", 1, true).reply);
    EXPECT_EQ(kPlainText, Send("/gzip", {}, "", 1, false).reply);
}

TEST(HttpSendDataTest, LongRepliesArriveWhole) {
    REQUIRE_SEND_HOST();
    Sent sent = Send("/big?n=5242880", {}, "", 1, false);
    EXPECT_EQ(5u << 20, sent.reply.size());
    EXPECT_EQ("abcdef", sent.reply.substr(0, 6));
}

TEST(HttpSendDataTest, CookiesStatusesAndErrors) {
    REQUIRE_SEND_HOST();
    Sent cookie = Send("/cookie", {}, "", 1, false);
    EXPECT_EQ("cookies", cookie.reply);
    EXPECT_EQ("first=1; path=/", cookie.second);

    // A reply with an error status is still a completed exchange: both texts are cleared and no
    // error text is given, unlike the failed connection below.
    for (const char* status : {"/status/404", "/status/204", "/status/401", "/status/500"}) {
        Sent sent = Send(status, {}, "", 1, false);
        EXPECT_EQ("", sent.reply) << status;
        EXPECT_EQ("", sent.second) << status;
    }

    // The top-level name "invalid" is reserved and never resolves, so this fails before any server
    // is reached.
    Sent unresolved = Send("/plain", {}, "", 1, false, "no-such-host.invalid");
    EXPECT_EQ("", unresolved.reply);
    EXPECT_EQ(0u, unresolved.second.find("InternetException：\n")) << unresolved.second;
    EXPECT_NE(std::string::npos, unresolved.second.find(",m_dwContextError1")) << unresolved.second;
}

}  // namespace

namespace {

// A script's server may send more than a 32-bit program can hold: past 64 MiB (inflated size
// included) a call fails as a broken connection does.
TEST(HttpReplyLimitTest, ScriptRepliesStopAt64MiB) {
    REQUIRE_SEND_HOST();
    std::string text = "old";
    // 67108865 is 64 * 1048576 + 1, one byte over the limit. A chunked reply announces no length,
    // so the limit has to be noticed while reading.
    EXPECT_EQ(kHttpFailure, HttpGetRawEx(text, TestHttpServer().Url("/big?n=67108865&chunked=1"), nullptr));
    EXPECT_EQ("", text);
    // 65 MiB of zeros travel as a small gzip body, so only counting the inflated bytes can stop
    // this one.
    Sent bomb = Send("/zeros-gzip?mb=65", {}, "", 1, true);
    EXPECT_EQ("", bomb.reply);
    EXPECT_EQ(0u, bomb.second.find("InternetException：\n")) << bomb.second;
}

}  // namespace
