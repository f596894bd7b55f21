#include "PageAddresses.h"

#include "AddressCheck.h"
#include "UpdateCheck.h"

namespace {

std::string Checked(const std::string& address, bool mailAllowed) {
    return AcceptServerAddress(address, mailAllowed) ? address : std::string();
}

}  // namespace

std::string AboutPageAddress() { return Checked(CurrentUpdateInfo().helpUrl, false); }

std::string HomePageAddress() { return Checked(CurrentUpdateInfo().homeUrl, false); }

std::string MailPageAddress() {
    UpdateInfo info = CurrentUpdateInfo();
    return info.mailUrl.empty() ? Checked(info.homeUrl, false) : Checked(info.mailUrl, true);
}
