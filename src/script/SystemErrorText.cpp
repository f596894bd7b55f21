#include "SystemErrorText.h"

#include <memory>

#include "Utf8.h"

namespace {

struct LocalBufferFree {
    void operator()(wchar_t* buffer) const { LocalFree(buffer); }
};
struct LibraryFree {
    void operator()(HMODULE module) const { FreeLibrary(module); }
};
using LibraryHandle = std::unique_ptr<std::remove_pointer_t<HMODULE>, LibraryFree>;

// FormatMessage with a buffer the system allocates; false when there is no text.
bool FormatFrom(DWORD source, HMODULE module, DWORD error, std::string& text) {
    wchar_t* raw = nullptr;
    DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS | source, module, error,
                       MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*>(&raw), 0, nullptr);
    std::unique_ptr<wchar_t, LocalBufferFree> buffer(raw);
    if (length == 0 || raw == nullptr) return false;
    text = WideToUtf8(std::wstring_view(raw, length));
    return true;
}

}  // namespace

std::string SystemErrorText(DWORD error) {
    std::string text;
    if (FormatFrom(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, error, text)) return text;
    LibraryHandle networkMessages(LoadLibraryExW(L"netmsg.dll", nullptr, DONT_RESOLVE_DLL_REFERENCES));
    if (networkMessages && FormatFrom(FORMAT_MESSAGE_FROM_HMODULE, networkMessages.get(), error, text)) return text;
    return "No text found for this error number.";
}
