#include "Utf8.h"
#include "OnlineFixture.h"

#include <windows.h>

#include "AppConfig.h"
#include "AppInfo.h"
#include "MainWindowLink.h"
#include "WindowMessages.h"

void RecordingHost::OnUpdateCheckDone(bool manual) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        done_.push_back(manual);
    }
    SendToMainWindow(UM_SET_STATUS, 1, reinterpret_cast<LPARAM>("客户端已是最新"));
    if (manual) SendToMainWindow(UM_SHOW_MESSAGE, kMessageUpToDate, 0);
}

void RecordingHost::OpenUrl(const std::string& address, int showCommand) {
    std::lock_guard<std::mutex> guard(lock_);
    opened_.push_back(address);
    showCommands_.push_back(showCommand);
}

std::vector<bool> RecordingHost::DoneCalls() const {
    std::lock_guard<std::mutex> guard(lock_);
    return done_;
}

std::vector<std::string> RecordingHost::Opened() const {
    std::lock_guard<std::mutex> guard(lock_);
    return opened_;
}

std::vector<int> RecordingHost::OpenShowCommands() const {
    std::lock_guard<std::mutex> guard(lock_);
    return showCommands_;
}

OnlineTest::OnlineTest() {
    static int counter = 0;
    appName_ = "TarnwickOnlineTest-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++);
    app_ = std::make_unique<CAppMainApp>(appName_);
    app_->SetRegistryKey(kProfileRegistryKey);
    app_->InitApplication(GetModuleHandleW(nullptr), "", 0);
    // The settings exist before any thread asks for them, as after start-up.
    GetAppConfig();
    PointAt(server_.Root());
}

OnlineTest::~OnlineTest() {
    app_.reset();
    std::string key = std::string("software\\") + kProfileRegistryKey + "\\" + appName_;
    RegDeleteTreeW(HKEY_CURRENT_USER, Utf8ToWide(key).c_str());
}

void OnlineTest::PointAt(const std::string& siteRoot) {
    app_->WriteProfileString("main", "siteurl", siteRoot);
    AppInfo& info = GetAppInfo();
    info.updateInfo = UpdateInfo();
    info.newVersion = 0;
    {
        std::lock_guard<std::mutex> guard(info.adLock);
        info.ads.clear();
        info.rotationPosition = 0;
    }
    // The display name doubles as the application name, so the setting is read from our key.
    FillAppInfo(info, appName_);
}

void OnlineTest::RunCheck(bool manual, bool adFeedEnabled) { StartUpdateCheck(&host_, manual, adFeedEnabled).join(); }

void OnlineTest::Serve(const std::string& doc, const std::string& feed) {
    std::string documentPath = DocumentPath();
    server_.SetHandler([doc, feed, documentPath](const ServerRequest& request) {
        if (request.path == documentPath) return ServerReply{200, doc};
        if (request.path == "/ads.txt" && !feed.empty()) {
            // The test's texts are UTF-8, and the reply says so.
            ServerReply reply{200, feed};
            reply.contentType = "text/plain; charset=utf-8";
            return reply;
        }
        return ServerReply{404, ""};
    });
}

std::string UpdateDocumentText(const std::string& version, const std::string& extra) {
    return "<?xml version=\"1.0\"?>\n<update><name>Tarnwick</name><version>" + version + "</version>" + extra +
           "<downurl2>http://127.0.0.1/other.rar</downurl2></update>\n";
}

std::vector<WPARAM> MessageKinds(const MessageSink& sink) {
    std::vector<WPARAM> kinds;
    for (const SunkMessage& sunk : sink.Messages(UM_SHOW_MESSAGE)) kinds.push_back(sunk.wParam);
    return kinds;
}
