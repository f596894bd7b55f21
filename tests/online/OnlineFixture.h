// What every online test starts from: a loopback update server, the program's identity
// pointed at it through the "siteurl" setting of an application name of the test's own
// (removed again at the end), a sink window standing in for the main window, and a host
// that records what the check asks of the window object.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "AppMainApp.h"
#include "LoopbackHttpServer.h"
#include "MessageSink.h"
#include "UpdateCheck.h"

class RecordingHost : public UpdateCheckHost {
public:
    // Does what the main window does when the program is up to date.
    void OnUpdateCheckDone(bool manual) override;
    void OpenUrl(const std::string& address, int showCommand) override;

    std::vector<bool> DoneCalls() const;
    std::vector<std::string> Opened() const;
    std::vector<int> OpenShowCommands() const;

private:
    mutable std::mutex lock_;
    std::vector<bool> done_;
    std::vector<std::string> opened_;
    std::vector<int> showCommands_;
};

class OnlineTest : public testing::Test {
protected:
    OnlineTest();
    ~OnlineTest() override;

    // Fills the identity again for another server root (for example one nobody listens on).
    void PointAt(const std::string& siteRoot);
    // Runs one check on its own thread to the end, ad feed included (when switched on).
    void RunCheck(bool manual, bool adFeedEnabled = true);
    // The update document's path on the server.
    std::string DocumentPath() const { return "/update2019/kelvara.xml"; }
    // Serves doc at the document path and feed (when not empty) at /ads.txt; 404 elsewhere.
    void Serve(const std::string& doc, const std::string& feed = std::string());

    std::string appName_;
    std::unique_ptr<CAppMainApp> app_;
    LoopbackHttpServer server_;
    MessageSink sink_;
    RecordingHost host_;
};

// The kinds of the message boxes the window was asked to show, in order.
std::vector<WPARAM> MessageKinds(const MessageSink& sink);

// An update document in the server's usual form.
std::string UpdateDocumentText(const std::string& version, const std::string& extra = std::string());
