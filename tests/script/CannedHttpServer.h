// The loopback HTTP server of the script suite's HTTP tests, inside the test process from the
// first use to the end: canned replies on 127.0.0.1 at a free port and, where the system allows
// the binding, on port 80 of a loopback host of its own for the requests that always go to the
// HTTP port, with port 443 of that host counting the connections that try it.
#pragma once
#include <memory>
#include <string>

#include "LoopbackHttpServer.h"

class CannedHttpServer {
public:
    CannedHttpServer();
    bool running = false;
    int port = 0;
    std::string sendHost;  // empty when port 80 was not available
    std::string Url(const std::string& path) const;
    // Connections made to port 443 of the send host so far.
    int SecureConnections() const;

private:
    LoopbackHttpServer main_;
    std::unique_ptr<LoopbackHttpServer> send_;
    std::unique_ptr<LoopbackHttpServer> secure_;
};

const CannedHttpServer& TestHttpServer();

// zlib's deflate of data at the highest level: windowBits 15 gives the zlib format, 15 + 16 gzip.
std::string Compress(const std::string& data, int windowBits);

#define REQUIRE_HTTP_SERVER() ASSERT_TRUE(TestHttpServer().running) << "the loopback HTTP server did not start"
// Skips the current test when port 80 of a loopback host could not be had here.
#define REQUIRE_SEND_HOST() \
    REQUIRE_HTTP_SERVER();  \
    if (TestHttpServer().sendHost.empty()) GTEST_SKIP() << "the loopback server could not bind port 80 here"
