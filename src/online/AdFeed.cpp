#include "AdFeed.h"

#include <windows.h>

#include <mutex>

#include "HttpClient.h"
#include "MainWindowLink.h"
#include "UpdateCheck.h"
#include "WindowMessages.h"

namespace {

const std::string kAdOpen = "<ad>";
const std::string kAdClose = "</ad>";
const std::string kNameOpen = "<name>";
const std::string kNameClose = "</name>";
const std::string kUrlOpen = "<url>";
const std::string kUrlClose = "</url>";

}  // namespace

std::vector<AdItem> ParseAdFeed(const std::string& text) {
    std::vector<AdItem> ads;
    size_t position = 0;
    for (;;) {
        size_t open = text.find(kAdOpen, position);
        if (open == std::string::npos) break;
        size_t close = text.find(kAdClose, open);
        size_t name = text.find(kNameOpen, open);
        if (close == std::string::npos || name == std::string::npos || name > close) break;
        size_t nameEnd = text.find(kNameClose, name);
        size_t url = text.find(kUrlOpen, name);
        if (nameEnd == std::string::npos || url == std::string::npos || url > close) break;
        size_t urlEnd = text.find(kUrlClose, url);
        if (urlEnd == std::string::npos) break;
        size_t captionStart = name + kNameOpen.size();
        size_t linkStart = url + kUrlOpen.size();
        ads.push_back(
            AdItem{text.substr(captionStart, nameEnd - captionStart), text.substr(linkStart, urlEnd - linkStart)});
        position = close;
    }
    return ads;
}

size_t RunAdFeed(AppInfo& info, bool feedEnabled, const std::string& feedUrl) {
    if (!GetMainWindowHandle() || !feedEnabled || feedUrl.empty()) return 0;
    std::string document;
    HttpGetText(feedUrl, document, kOnlineDocumentLimit);

    AdItem first;
    size_t count = 0;
    {
        std::lock_guard<std::mutex> guard(info.adLock);
        info.ads = ParseAdFeed(document);
        // The window shows the first ad now, so its next tick must show the second.
        info.rotationPosition = 0;
        count = info.ads.size();
        if (count > 0) first = info.ads.front();
    }
    // The lock is released first: the window takes it while it handles the message.
    if (count > 0) {
        SendToMainWindow(UM_SET_AD, reinterpret_cast<WPARAM>(first.caption.c_str()),
                         reinterpret_cast<LPARAM>(first.link.c_str()));
    }
    return count;
}

void AdFeedThread(bool feedEnabled) { RunAdFeed(GetAppInfo(), feedEnabled, CurrentUpdateInfo().adFeedUrl); }

bool AdRotationWanted(AppInfo& info) {
    std::lock_guard<std::mutex> guard(info.adLock);
    return info.ads.size() >= 2;
}

std::optional<AdItem> AdvanceAdRotation(AppInfo& info) {
    std::lock_guard<std::mutex> guard(info.adLock);
    if (info.ads.empty()) return std::nullopt;
    int next = info.rotationPosition + 1;
    if (next < 0 || next >= static_cast<int>(info.ads.size())) next = 0;
    info.rotationPosition = next;
    return info.ads[next];
}
