#include "AppInfo.h"

#include <memory>

#include "AppMainApp.h"
#include "RegistryProfile.h"

namespace {
std::unique_ptr<AppInfo> g_appInfo;
}

AppInfo& GetAppInfo() {
    if (!g_appInfo) g_appInfo = std::make_unique<AppInfo>();
    return *g_appInfo;
}

void DestroyAppInfo() { g_appInfo.reset(); }

void FillAppInfo(AppInfo& info, const std::string& productName) {
    info.versionText = kVersionText;
    info.internalName = kInternalName;
    info.displayName = productName.empty() ? kBuiltInDisplayName : productName;

    // The application object does not exist yet, so read the site root straight from the
    // profile location it will use.
    ProfileLocation profile{kProfileRegistryKey, info.displayName};
    std::string site = ProfileReadString(profile, "main", "siteurl", "");
    if (site.empty()) site = kDefaultSiteUrl;
    info.siteUrl = site;
    info.homePageUrl = site;
    info.helpPageUrl = site + "help/" + info.internalName + ".html";
    info.updateInfoUrl = site + "update2019/" + info.internalName + ".xml";
    info.alternateUpdateInfoUrl = info.updateInfoUrl;
    info.updateInfo.helpUrl = info.helpPageUrl;
    info.updateInfo.homeUrl = site;
}
