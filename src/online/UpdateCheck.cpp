#include "UpdateCheck.h"

#include <objbase.h>
#include <windows.h>

#include <exception>
#include <mutex>

#include "AdFeed.h"
#include "AddressCheck.h"
#include "AppMainApp.h"
#include "HttpClient.h"
#include "Log.h"
#include "MainWindowLink.h"
#include "ProgramThread.h"
#include "TextHelpers.h"
#include "UniqueHandle.h"
#include "UpdateDocument.h"
#include "WindowMessages.h"

namespace {

// Guards AppInfo's update information and new-version flag between the check thread that
// rewrites them and the window thread that reads them.
std::mutex g_updateInfoLock;

// Auto-reset and signalled at first: whoever takes it runs the one check.
HANDLE CheckGate() {
    static UniqueHandle gate(CreateEventW(nullptr, FALSE, TRUE, nullptr));
    return gate.Get();
}

class GateHold {
public:
    GateHold() : held_(WaitForSingleObject(CheckGate(), 0) == WAIT_OBJECT_0) {}
    ~GateHold() {
        if (held_) SetEvent(CheckGate());
    }
    GateHold(const GateHold&) = delete;
    GateHold& operator=(const GateHold&) = delete;
    bool Held() const { return held_; }

private:
    bool held_;
};

class ComScope {
public:
    ComScope() : initialised_(SUCCEEDED(CoInitialize(nullptr))) {}
    ~ComScope() {
        if (initialised_) CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    bool initialised_;
};

std::string FetchBody(const std::string& url) {
    std::string body;
    if (HttpGetRaw(body, url, kOnlineDocumentLimit) >= 0) return body;
    if (HttpGetText(url, body, kOnlineDocumentLimit) >= 0) return body;
    if (DownloadToText(body, url, kOnlineDocumentLimit)) return body;
    return std::string();
}

void RecordFirstUse() {
    CAppMainApp* app = GetMainApp();
    if (app && app->GetProfileInt("main", "firstuse", 1) != 0) app->WriteProfileInt("main", "firstuse", 0);
}

void OfferDownload(UpdateCheckHost* host, const UpdateInfo& info) {
    std::string question = NewVersionQuestion(info.versionText, info.newsText);
    LRESULT answer = SendToMainWindow(UM_SHOW_MESSAGE, kMessageQuestion, reinterpret_cast<LPARAM>(question.c_str()));
    if (answer != IDYES) return;
    std::string address = DownloadAddress(info.downloadUrl);
    if (host && AcceptServerAddress(address, false)) host->OpenUrl(address, SW_SHOWNORMAL);
}

// Steps after the gate is taken; the ad feed thread it starts is handed back to be joined.
void RunCheck(UpdateCheckHost* host, bool manual, bool adFeedEnabled, ProgramThread& feed) {
    AppInfo& app = GetAppInfo();
    {
        std::lock_guard<std::mutex> guard(g_updateInfoLock);
        app.updateInfo.helpUrl = app.helpPageUrl;
    }
    bool fetched = FetchUpdateInfo(app.updateInfoUrl, app.updateInfo);
    if (!fetched || CurrentUpdateInfo().alternateSource != 0) {
        fetched = FetchUpdateInfo(app.alternateUpdateInfoUrl, app.updateInfo) ||
                  FetchUpdateInfo(app.updateInfoUrl, app.updateInfo);
        if (!fetched) {
            SendToMainWindow(UM_SHOW_MESSAGE, kMessageServerUnreachable, 0);
            return;
        }
    }

    feed.Start([adFeedEnabled] { AdFeedThread(adFeedEnabled); });  // without a thread no ads; the check goes on
    UpdateInfo info = CurrentUpdateInfo();
    // The news comes from outside: it must not start log lines of its own.
    WriteLog(OneLineText(info.newsText));
    SendToMainWindow(UM_SET_STATUS, 0, reinterpret_cast<LPARAM>(info.newsText.c_str()));
    RecordFirstUse();

    if (!IsLaterVersion(info.versionText, app.versionText)) {
        if (host) host->OnUpdateCheckDone(manual);
        return;
    }
    {
        std::lock_guard<std::mutex> guard(g_updateInfoLock);
        app.newVersion = 1;
    }
    if (manual) {
        OfferDownload(host, info);
    } else {
        PostToMainWindow(UM_UPDATE_AVAILABLE, 0, 0);
    }
}

}  // namespace

bool FetchUpdateInfo(const std::string& url, UpdateInfo& info) {
    std::string body = FetchBody(url);
    if (body.empty()) return false;
    // Only a reply that reads as an update document counts: anything else would announce a
    // version nobody published and overwrite the addresses with whatever it holds.
    if (!IsUpdateDocument(body)) {
        WriteLog(OneLineText("the update server's reply is no update document: " + url));
        return false;
    }
    std::lock_guard<std::mutex> guard(g_updateInfoLock);
    ReadUpdateDocument(body, info);
    return true;
}

void UpdateCheckThread(UpdateCheckHost* host, bool manual, bool adFeedEnabled) {
    ComScope com;
    ProgramThread feed;  // joined on the way out, an exception's way included
    try {
        GateHold gate;
        if (gate.Held()) RunCheck(host, manual, adFeedEnabled, feed);
    } catch (const std::exception& error) {
        WriteLog(std::string("update check failed: ") + error.what());
    }
}

std::thread StartUpdateCheck(UpdateCheckHost* host, bool manual, bool adFeedEnabled) {
    return std::thread(UpdateCheckThread, host, manual, adFeedEnabled);
}

UpdateInfo CurrentUpdateInfo() {
    std::lock_guard<std::mutex> guard(g_updateInfoLock);
    return GetAppInfo().updateInfo;
}

bool NewVersionAnnounced() {
    std::lock_guard<std::mutex> guard(g_updateInfoLock);
    return GetAppInfo().newVersion != 0;
}

std::string DownloadAddress(const std::string& downloadUrl) {
    std::string address = downloadUrl;
    for (size_t at = address.find(".rar"); at != std::string::npos; at = address.find(".rar", at + 4)) {
        address.replace(at, 4, ".exe");
    }
    return address;
}

std::string NewVersionQuestion(const std::string& version, const std::string& news) {
    return "发现新版本：" + version + "，更新内容：\n\n" + news + "\n\n是否更新？";
}
