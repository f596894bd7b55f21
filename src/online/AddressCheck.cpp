#include "AddressCheck.h"

#include <cstring>

#include "Log.h"
#include "TextHelpers.h"

namespace {

bool StartsWithIgnoringCase(const std::string& text, const char* prefix) {
    size_t length = std::strlen(prefix);
    if (text.size() < length) return false;
    for (size_t i = 0; i < length; ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// Spaces, quotes and control characters never belong in an address; a quote would end the
// quoted argument that the browser fallback builds.
bool HasUnsafeCharacter(const std::string& text) {
    for (unsigned char c : text) {
        if (c <= 0x20 || c == 0x7F || c == '"') return true;
    }
    return false;
}

bool HasHostAfter(const std::string& address, size_t schemeLength) {
    return address.size() > schemeLength && address[schemeLength] != '/' && address[schemeLength] != '\\' &&
           address[schemeLength] != ':' && address[schemeLength] != '?' && address[schemeLength] != '#';
}

}  // namespace

bool IsOpenableWebAddress(const std::string& address) {
    if (HasUnsafeCharacter(address)) return false;
    for (const char* scheme : {"http://", "https://"}) {
        if (StartsWithIgnoringCase(address, scheme)) return HasHostAfter(address, std::strlen(scheme));
    }
    return false;
}

bool IsOpenableMailAddress(const std::string& address) {
    if (IsOpenableWebAddress(address)) return true;
    const char kMailto[] = "mailto:";
    return !HasUnsafeCharacter(address) && StartsWithIgnoringCase(address, kMailto) &&
           address.size() > std::strlen(kMailto);
}

bool AcceptServerAddress(const std::string& address, bool mailAllowed) {
    if (mailAllowed ? IsOpenableMailAddress(address) : IsOpenableWebAddress(address)) return true;
    // The address comes from outside: line breaks in it must not forge log lines.
    WriteLog(OneLineText("refused to open the address from the server: " + address));
    return false;
}

bool IsBareImageName(const std::string& name) {
    if (name.empty() || name.size() >= 260 || name == "." || name == "..") return false;
    for (unsigned char c : name) {
        // Folder separators, drives and schemes, wildcards, and the quotes and equals signs of an
        // image description string ("file='...' source='...'").
        if (c < 0x20 || std::strchr("\\/:*?\"<>|'=", c)) return false;
    }
    return true;
}
