// The loopback HTTP server that ctest starts for this suite (http_server.py). Its state file
// names its port and, where the machine allowed the binding, a loopback host answering on
// port 80 for the requests that always go to the HTTP port.
#pragma once
#include <string>

struct LoopbackServer {
    bool running = false;
    int port = 0;
    std::string sendHost;  // empty when port 80 was not available
    std::string Url(const std::string& path) const;
};

const LoopbackServer& TestHttpServer();

// Skips the current test when the server (or its port 80 host) is not there, as when the
// suite is started by hand instead of through ctest.
#define REQUIRE_HTTP_SERVER() \
    if (!TestHttpServer().running) GTEST_SKIP() << "no loopback HTTP server: run the suite through ctest"
#define REQUIRE_SEND_HOST() \
    REQUIRE_HTTP_SERVER();  \
    if (TestHttpServer().sendHost.empty()) GTEST_SKIP() << "the loopback server could not bind port 80 here"
