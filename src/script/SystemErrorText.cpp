#include "SystemErrorText.h"

#include <memory>

namespace {

struct LocalBufferFree {
    void operator()(char* buffer) const { LocalFree(buffer); }
};
struct LibraryFree {
    void operator()(HMODULE module) const { FreeLibrary(module); }
};
using LibraryHandle = std::unique_ptr<std::remove_pointer_t<HMODULE>, LibraryFree>;

// FormatMessage with a buffer the system allocates; false when there is no text.
bool FormatFrom(DWORD source, HMODULE module, DWORD error, std::string& text) {
    char* raw = nullptr;
    DWORD length =
        FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS | source, module, error,
                       MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<char*>(&raw), 0, nullptr);
    std::unique_ptr<char, LocalBufferFree> buffer(raw);
    if (length == 0 || raw == nullptr) return false;
    text.assign(raw, length);
    return true;
}

}  // namespace

std::string SystemErrorText(DWORD error) {
    std::string text;
    if (FormatFrom(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, error, text)) return text;
    LibraryHandle networkMessages(LoadLibraryExA("netmsg.dll", nullptr, DONT_RESOLVE_DLL_REFERENCES));
    if (networkMessages && FormatFrom(FORMAT_MESSAGE_FROM_HMODULE, networkMessages.get(), error, text)) return text;
    return "No text found for this error number.";
}
