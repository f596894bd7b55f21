// Every fetch against a server that answers HEAD one way and GET another: a GET is redirected
// to a share, to a local file, or round a chain longer than five hops, while HEAD says all is
// well (200) or that it knows no HEAD (501). Each fetch must check every hop itself, fail as a
// broken connection does, ask nothing but GET, and leave the reason in the log; a short chain
// of good hops still arrives.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <memory>

#include "HttpClient.h"
#include "LoopbackHttpServer.h"
#include "ScriptHost.h"
#include "ScriptTestSupport.h"
#include "TempFolder.h"

namespace {

// On port 80 of a loopback host of its own where the system allows it, so that the general
// request (which always goes to the HTTP port) meets the same server as the GETs.
std::unique_ptr<LoopbackHttpServer> StartServer() {
    for (int n = 1; n < 60; ++n) {
        auto server = std::make_unique<LoopbackHttpServer>("127.83.88." + std::to_string(n), 80);
        if (server->Listening()) return server;
    }
    return std::make_unique<LoopbackHttpServer>();
}

struct Fetch {
    bool ok = false;
    std::string text;
};

struct Fetcher {
    const char* name;
    bool needsHttpPort;
    std::function<Fetch(const LoopbackHttpServer&, const std::string& path)> fetch;
};

std::string UrlOf(const LoopbackHttpServer& server, const std::string& path) {
    return "http://" + server.Address() + ":" + std::to_string(server.Port()) + path;
}

// A script's call of one star entry on the URL; a failed fetch gives the script "".
Fetch ScriptFetch(const char* entry, const std::string& url) {
    Fetch f;
    f.text = EvalInHost(std::string("return star.") + entry + "([==[" + url + "]==])");
    f.ok = !f.text.empty() && f.text != "<failed>";
    return f;
}

const Fetcher kFetchers[] = {
    {"HttpGetRaw", false,
     [](const LoopbackHttpServer& s, const std::string& path) {
         Fetch f;
         f.ok = HttpGetRaw(f.text, UrlOf(s, path)) >= 0;
         return f;
     }},
    {"HttpGetRawEx", false,
     [](const LoopbackHttpServer& s, const std::string& path) {
         Fetch f;
         f.ok = HttpGetRawEx(f.text, UrlOf(s, path), nullptr) >= 0;
         return f;
     }},
    {"HttpGetText", false,
     [](const LoopbackHttpServer& s, const std::string& path) {
         Fetch f;
         f.ok = HttpGetText(UrlOf(s, path), f.text) >= 0;
         return f;
     }},
    {"DownloadToText", false,
     [](const LoopbackHttpServer& s, const std::string& path) {
         Fetch f;
         f.ok = DownloadToText(f.text, UrlOf(s, path)) != 0;
         return f;
     }},
    {"ScriptGethtml", false,
     [](const LoopbackHttpServer& s, const std::string& path) { return ScriptFetch("gethtml", UrlOf(s, path)); }},
    {"ScriptUrldownload2str", false,
     [](const LoopbackHttpServer& s, const std::string& path) {
         return ScriptFetch("urldownload2str", UrlOf(s, path));
     }},
    {"HttpSendData", true,
     [](const LoopbackHttpServer& s, const std::string& path) {
         Fetch f;
         std::string second;
         HttpSendData(s.Address(), path, {}, "", 1, false, f.text, second);
         f.ok = !f.text.empty();
         // A refused redirect is reported as the library reports a failed one.
         if (!f.ok) {
             EXPECT_EQ(0u, second.find("InternetException：\n")) << second;
         }
         return f;
     }},
};

ServerReply Redirect(const std::string& location) { return ServerReply{302, "", "Location: " + location + "\r\n"}; }

struct HostileTarget {
    const char* name;
    std::function<std::string(const std::string& path)> location;  // where a GET of path is sent
    const char* logged;                                            // what the log says
};

const HostileTarget kTargets[] = {
    {"Share", [](const std::string&) { return std::string("\\\\127.0.0.1\\share\\kelvara.xml"); },
     "refused the redirect from "},
    {"File", [](const std::string&) { return std::string("file:///C:/windows/win.ini"); },
     "refused the redirect from "},
    {"SixHops", [](const std::string& path) { return path + "x"; }, "gave up after 5 redirects"},
};

struct RedirectCase {
    Fetcher fetcher;
    HostileTarget target;
    int headStatus;
};

std::vector<RedirectCase> AllCases() {
    std::vector<RedirectCase> cases;
    for (const Fetcher& fetcher : kFetchers) {
        for (const HostileTarget& target : kTargets) {
            for (int head : {200, 501}) cases.push_back({fetcher, target, head});
        }
    }
    return cases;
}

class RedirectCheckTest : public testing::TestWithParam<RedirectCase> {
protected:
    // One server for the whole suite: each test's requests are told apart by their count.
    static void SetUpTestSuite() { server_ = StartServer(); }
    static void TearDownTestSuite() { server_.reset(); }
    RedirectCheckTest() { LoadScriptFile(nullptr); }

    void SkipWithoutHttpPort(const Fetcher& fetcher) {
        if (fetcher.needsHttpPort && server_->Port() != 80) GTEST_SKIP() << "port 80 of a loopback host is not free";
    }
    // Requests since the test began.
    std::vector<ServerRequest> NewRequests() const {
        std::vector<ServerRequest> all = server_->Requests();
        return std::vector<ServerRequest>(all.begin() + std::min(all.size(), asked_), all.end());
    }

    static std::unique_ptr<LoopbackHttpServer> server_;
    MessageSink sink_;
    LogCapture log_;
    size_t asked_ = server_ ? server_->Requests().size() : 0;
};

std::unique_ptr<LoopbackHttpServer> RedirectCheckTest::server_;

TEST_P(RedirectCheckTest, RefusedHopFailsTheFetchAndIsLogged) {
    const RedirectCase& c = GetParam();
    ASSERT_TRUE(server_->Listening());
    ASSERT_TRUE(log_.Opened());
    SkipWithoutHttpPort(c.fetcher);
    int headStatus = c.headStatus;
    HostileTarget target = c.target;
    server_->SetHandler([headStatus, target](const ServerRequest& request) {
        // What a pre-walk with HEAD would see: nothing to worry about.
        if (request.method == "HEAD") return ServerReply{headStatus, ""};
        return Redirect(target.location(request.path));
    });

    Fetch fetched = c.fetcher.fetch(*server_, "/doc.xml");
    EXPECT_FALSE(fetched.ok);
    EXPECT_EQ("", fetched.text);
    std::vector<ServerRequest> requests = NewRequests();
    EXPECT_FALSE(requests.empty());
    // The first ask and five hops at the most, every one of them a GET of this server.
    EXPECT_LE(requests.size(), 6u);
    for (const ServerRequest& request : requests) {
        EXPECT_EQ("GET", request.method) << request.path;
        EXPECT_EQ(0u, request.path.find("/doc.xml")) << request.path;
    }
    // The line names what was refused and where the fetch was when it refused.
    std::string log = log_.Text();
    size_t reason = log.find(target.logged);
    ASSERT_NE(std::string::npos, reason) << log;
    std::string line = log.substr(reason, log.find('\n', reason) - reason);
    EXPECT_NE(std::string::npos, line.find("http://" + server_->Address())) << line;
    EXPECT_NE(std::string::npos, line.find("/doc.xml")) << line;
}

INSTANTIATE_TEST_SUITE_P(Fetches, RedirectCheckTest, testing::ValuesIn(AllCases()),
                         [](const testing::TestParamInfo<RedirectCase>& info) {
                             return std::string(info.param.fetcher.name) + "_" + info.param.target.name + "_Head" +
                                    std::to_string(info.param.headStatus);
                         });

class GoodRedirectTest : public RedirectCheckTest {};

TEST_P(GoodRedirectTest, TwoGoodHopsArrive) {
    const Fetcher& fetcher = GetParam().fetcher;
    ASSERT_TRUE(server_->Listening());
    SkipWithoutHttpPort(fetcher);
    std::string absolute = UrlOf(*server_, "/third.xml");
    server_->SetHandler([absolute](const ServerRequest& request) {
        if (request.path == "/first.xml") return Redirect("/second.xml");
        if (request.path == "/second.xml") return Redirect(absolute);
        if (request.path == "/third.xml") return ServerReply{200, "arrived"};
        return ServerReply{404, ""};
    });
    Fetch fetched = fetcher.fetch(*server_, "/first.xml");
    EXPECT_TRUE(fetched.ok);
    EXPECT_EQ("arrived", fetched.text);
    std::vector<std::string> paths;
    for (const ServerRequest& request : NewRequests()) paths.push_back(request.path);
    EXPECT_EQ((std::vector<std::string>{"/first.xml", "/second.xml", "/third.xml"}), paths);
}

std::vector<RedirectCase> GoodCases() {
    std::vector<RedirectCase> cases;
    for (const Fetcher& fetcher : kFetchers) cases.push_back({fetcher, kTargets[0], 0});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Fetches, GoodRedirectTest, testing::ValuesIn(GoodCases()),
                         [](const testing::TestParamInfo<RedirectCase>& info) {
                             return std::string(info.param.fetcher.name);
                         });

}  // namespace
