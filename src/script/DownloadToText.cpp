// The download through the system's URL download service and its internet cache. The service
// follows redirects and inflates compressed replies by itself, so a watcher on its progress
// holds it to the program's redirect rule and to the size limit while the bytes arrive. Where
// the service follows a redirect without naming its target (Wine's does, and does not stop at
// once when asked to), the watcher can only ask it to stop; so the redirects are resolved by
// the program first, and the service is handed the address that answered without one.
#include <urlmon.h>
#include <windows.h>

#include "HttpClient.h"
#include "HttpReading.h"
#include "HttpRedirect.h"
#include "Log.h"
#include "TextCodec.h"
#include "TextHelpers.h"
#include "UniqueHandle.h"

namespace {

// Lives on the stack of the call it watches, which the service finishes before it returns, so
// counting references has nothing to free.
class DownloadWatch final : public IBindStatusCallback {
public:
    DownloadWatch(const std::string& url, size_t maxBytes) : chain_(url), maxBytes_(maxBytes) {}
    DownloadWatch(const DownloadWatch&) = delete;
    DownloadWatch& operator=(const DownloadWatch&) = delete;

    bool Refused() const { return refused_; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        if (id == IID_IUnknown || id == IID_IBindStatusCallback) {
            *object = static_cast<IBindStatusCallback*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE OnStartBinding(DWORD, IBinding* binding) override {
        binding_ = binding;
        if (binding_) binding_->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPriority(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnLowResource(DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnStopBinding(HRESULT, LPCWSTR) override {
        if (binding_) binding_->Release();
        binding_ = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetBindInfo(DWORD*, BINDINFO*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnDataAvailable(DWORD, DWORD, FORMATETC*, STGMEDIUM*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnObjectAvailable(REFIID, IUnknown*) override { return S_OK; }

    // Returning E_ABORT makes the service stop the download.
    HRESULT STDMETHODCALLTYPE OnProgress(ULONG progress, ULONG, ULONG statusCode, LPCWSTR statusText) override {
        if (refused_) return E_ABORT;
        if (statusCode == BINDSTATUS_REDIRECTING) {
            reportedRedirects_++;
            refused_ = !chain_.Follow(statusText ? WideToAnsi(statusText) : "");
        } else if (statusCode == BINDSTATUS_SENDINGREQUEST && ++requests_ > 1 + reportedRedirects_) {
            // The service followed a redirect without saying where to: it is not followed further.
            WriteLog(OneLineText("refused a redirect the download service did not name, from " + chain_.Current()));
            refused_ = true;
        } else if (progress > maxBytes_) {
            WriteLog(OneLineText("refused a download larger than " + std::to_string(maxBytes_) +
                                 " bytes: " + chain_.Current()));
            refused_ = true;
        }
        if (!refused_) return S_OK;
        if (binding_) binding_->Abort();
        return E_ABORT;
    }

private:
    RedirectChain chain_;
    size_t maxBytes_;
    IBinding* binding_ = nullptr;  // held from the start of the binding to its end
    int requests_ = 0;
    int reportedRedirects_ = 0;
    bool refused_ = false;
};

// The cache file whole, or false when it cannot be read or holds more than maxBytes.
bool ReadCacheFile(const char* path, size_t maxBytes, std::string& bytes) {
    UniqueHandle file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.Get(), &size) || static_cast<unsigned long long>(size.QuadPart) > maxBytes) return false;
    char piece[65536];
    DWORD got = 0;
    while (bytes.size() <= maxBytes && ReadFile(file.Get(), piece, sizeof(piece), &got, nullptr) && got > 0) {
        bytes.append(piece, got);
    }
    return bytes.size() <= maxBytes;
}

}  // namespace

int DownloadToText(std::string& text, const std::string& url, size_t maxBytes) {
    text.clear();
    std::string target;
    if (!ResolveRedirects(url, target)) return 0;
    char cacheFile[MAX_PATH] = {};
    DownloadWatch watch(target, maxBytes);
    HRESULT result = URLDownloadToCacheFileA(nullptr, target.c_str(), cacheFile, MAX_PATH, 0, &watch);
    if (FAILED(result) || watch.Refused()) return 0;
    std::string bytes;
    bool read = ReadCacheFile(cacheFile, maxBytes, bytes);
    DeleteFileA(cacheFile);
    if (!read) return 0;
    text = CutAtZero(bytes);
    return 1;
}
