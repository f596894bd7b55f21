// The program's identity and the addresses of the maker's web server, plus what the online
// services learn at run time: the update information and the ad list with its lock.
#pragma once
#include <mutex>
#include <string>
#include <vector>

// What the update document announced; the update check rewrites it while it runs.
struct UpdateInfo {
    std::string versionText;
    std::string downloadUrl;
    std::string helpUrl;
    std::string homeUrl;
    std::string newsText;
    std::string adFeedUrl;
    std::string mailUrl;
    int alternateSource = 0;
};

struct AdItem {
    std::string caption;
    std::string link;
};

struct AppInfo {
    std::string versionText;
    std::string internalName;
    std::string displayName;
    std::string updateInfoUrl;
    std::string alternateUpdateInfoUrl;
    std::string homePageUrl;
    std::string helpPageUrl;
    std::string siteUrl;
    int newVersion = 0;
    UpdateInfo updateInfo;
    std::vector<AdItem> ads;
    std::mutex adLock;  // guards ads and rotationPosition
    int rotationPosition = 0;
};

inline constexpr char kVersionText[] = "2018";
inline constexpr int kVersionCode = 10001;
inline constexpr char kInternalName[] = "kelvara";
inline constexpr char kBuiltInDisplayName[] = "Tarnwick";
// Used when the registry holds no "siteurl" of its own; tests and deployments set one.
inline constexpr char kDefaultSiteUrl[] = "http://www.tarnwick.net/";

// Creates an empty record on first call.
AppInfo& GetAppInfo();
// Fills identity and addresses once at start-up. productName is the language table's
// "product_name" (empty at start-up, so the built-in display name is used).
void FillAppInfo(AppInfo& info, const std::string& productName);
