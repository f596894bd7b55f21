#include "UpdateDocument.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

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

// The dotted decimal parts of a version text, leading zeros dropped; false when it is none.
bool VersionParts(const std::string& text, std::vector<std::string>& parts) {
    static const char kWhitespace[] = " \t\r\n";
    size_t first = text.find_first_not_of(kWhitespace);
    if (first == std::string::npos) return false;
    std::string version = text.substr(first, text.find_last_not_of(kWhitespace) - first + 1);
    parts.clear();
    for (size_t start = 0;;) {
        size_t dot = version.find('.', start);
        std::string part = version.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (part.empty() || part.find_first_not_of("0123456789") != std::string::npos) return false;
        size_t significant = part.find_first_not_of('0');
        parts.push_back(significant == std::string::npos ? "0" : part.substr(significant));
        if (dot == std::string::npos) return true;
        start = dot + 1;
    }
}

// Numbers of any length compare by length first, then digit by digit.
int CompareNumbers(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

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

bool IsUpdateDocument(const std::string& text) {
    std::string version;
    std::vector<std::string> parts;
    return ElementValue(text, "version", "</", version) && VersionParts(version, parts);
}

bool IsLaterVersion(const std::string& version, const std::string& own) {
    std::vector<std::string> theirs, ours;
    if (!VersionParts(version, theirs) || !VersionParts(own, ours)) return false;
    for (size_t i = 0; i < std::max(theirs.size(), ours.size()); ++i) {
        int order = CompareNumbers(i < theirs.size() ? theirs[i] : "0", i < ours.size() ? ours[i] : "0");
        if (order != 0) return order > 0;
    }
    return false;
}
