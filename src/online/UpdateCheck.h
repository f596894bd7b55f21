// The update check: fetches the update information from the maker's server, shows its news,
// announces a later version (and offers its download on a manual check) and starts the ad
// feed. One check runs at a time; a check started while another runs does nothing.
#pragma once
#include <string>
#include <thread>

#include "AppInfo.h"

// What the check needs of the main window object besides its messages. Both are called on
// the check thread, so they may only send or post to the window.
class UpdateCheckHost {
public:
    // The server's version is no later than the program's own.
    virtual void OnUpdateCheckDone(bool manual) = 0;
    // Hands an address, already checked, to the browser (the framework's OpenUrl).
    virtual void OpenUrl(const std::string& address, int showCommand) = 0;

protected:
    ~UpdateCheckHost() = default;
};

// The most the update check and the ad feed accept of a reply, inflated size included: their
// documents are a few hundred bytes, and the program must stay small whatever a server sends.
inline constexpr size_t kOnlineDocumentLimit = 1u << 20;

// Fetches one document (HttpGetRaw, then HttpGetText, then DownloadToText; the first that
// reports success ends the attempts) and reads it into info. True when the text was not empty.
bool FetchUpdateInfo(const std::string& url, UpdateInfo& info);

// The thread body. host (not owned, may be null) must outlive the thread; manual is the
// user's request as opposed to the automatic check at start-up; adFeedEnabled is the
// settings' ad switch, read by the starter on the window thread. Waits for the ad feed it
// starts before it returns.
void UpdateCheckThread(UpdateCheckHost* host, bool manual, bool adFeedEnabled);
// Starts UpdateCheckThread on a thread of its own; the caller joins or detaches it.
std::thread StartUpdateCheck(UpdateCheckHost* host, bool manual, bool adFeedEnabled);

// A copy of GetAppInfo().updateInfo taken while no check rewrites it: what the page
// commands (about, home, mail) read on the window thread.
UpdateInfo CurrentUpdateInfo();
// Whether a check has seen a version later than the program's own during this run.
bool NewVersionAnnounced();

// The download address the user agreed to, with every ".rar" made ".exe".
std::string DownloadAddress(const std::string& downloadUrl);
// The question of a manual check that found another version.
std::string NewVersionQuestion(const std::string& version, const std::string& news);
