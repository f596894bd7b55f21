/*
 * Finds an already running HTTP server through the state file that an environment variable names,
 * and builds addresses for it. The file is read once, at the first TestHttpServer call, and every
 * later call gets that same result.
 */
#include "LoopbackServer.h"

#include <cstdlib>
#include <sstream>

#include "TempFolder.h"

namespace {

// The state file's Unix path as Wine shows it: the whole Unix tree is drive Z:.
std::string WindowsPathOf(const std::string& unixPath) {
    std::string path = "Z:" + unixPath;
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return path;
}

LoopbackServer ReadState() {
    LoopbackServer server;
    const char* stateFile = std::getenv("TARNWICK_HTTP_SERVER_STATE");
    if (stateFile == nullptr) return server;
    std::istringstream lines(ReadWholeFile(WindowsPathOf(stateFile)));
    std::string line;
    while (std::getline(lines, line)) {
        size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        std::string name = line.substr(0, equals), value = line.substr(equals + 1);
        if (name == "port") server.port = std::atoi(value.c_str());
        if (name == "sendhost") server.sendHost = value;
    }
    // A missing variable or port line, or a port that atoi reads as 0, leaves the server marked as
    // not running.
    server.running = server.port > 0;
    return server;
}

}  // namespace

std::string LoopbackServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port) + path;
}

const LoopbackServer& TestHttpServer() {
    static const LoopbackServer server = ReadState();
    return server;
}
