#include "UpdateDocument.h"

#include <cstdlib>

namespace {

// The text from just after the first opening tag up to the first following terminator.
bool ElementValue(const std::string& text, const char* tag, const char* terminator, std::string& value) {
    std::string open = std::string("<") + tag + ">";
    size_t start = text.find(open);
    if (start == std::string::npos) return false;
    start += open.size();
    size_t end = text.find(terminator, start);
    if (end == std::string::npos) return false;
    value = text.substr(start, end - start);
    return true;
}

void ReadText(const std::string& text, const char* tag, std::string& field) { ElementValue(text, tag, "</", field); }

}  // namespace

void ReadUpdateDocument(const std::string& text, UpdateInfo& info) {
    std::string planb;
    // The switch ends at the next tag of any kind; a value that is no number counts as 0.
    if (ElementValue(text, "planb", "<", planb)) info.alternateSource = std::atoi(planb.c_str()) != 0 ? 1 : 0;
    ReadText(text, "version", info.versionText);
    ReadText(text, "downurl", info.downloadUrl);
    ReadText(text, "help", info.helpUrl);
    ReadText(text, "bbs", info.homeUrl);
    ReadText(text, "news", info.newsText);
    ReadText(text, "ad", info.adFeedUrl);
    ReadText(text, "mailme", info.mailUrl);
}
