#include "AppInfo.h"


#include "AppMainApp.h"
#include "RegistryProfile.h"

AppInfo& GetAppInfo() {
    // Made once, never destroyed: the ad and update threads may outlive the window.
    static AppInfo* const info = new AppInfo();
    return *info;
}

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
