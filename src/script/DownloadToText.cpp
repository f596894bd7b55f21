// The download through the system's URL download service and its internet cache. The service
// follows redirects and inflates compressed replies by itself, so a watcher on its progress
// holds it to the program's redirect rule and to the size limit while the bytes arrive. Where
// the service follows a redirect without naming its target (Wine's does, and does not stop at
// once when asked to), the watcher can only ask it to stop; so the redirects are resolved by
// the program first, and the service is handed the address that answered without one.
#include <urlmon.h>
#include <windows.h>

#include <cwctype>

#include "FileBytes.h"
#include "HttpClient.h"
#include "HttpReading.h"
#include "HttpRedirect.h"
#include "Log.h"
#include "TextHelpers.h"
#include "Utf8.h"

namespace {

// The value of the Content-Type line of a block of reply headers ("Name: value\r\n" lines),
// or an empty text.
std::string ContentTypeOf(const std::wstring& headers) {
    static const std::wstring kName = L"content-type:";
    for (size_t start = 0; start < headers.size();) {
        size_t end = headers.find(L'\n', start);
        if (end == std::wstring::npos) end = headers.size();
        std::wstring line = headers.substr(start, end - start);
        start = end + 1;
        if (line.size() < kName.size()) continue;
        bool named = true;
        for (size_t i = 0; i < kName.size() && named; ++i) named = std::towlower(line[i]) == kName[i];
        if (named) return WideToUtf8(line.substr(kName.size()));
    }
    return std::string();
}

// Lives on the stack of the call it watches, which the service finishes before it returns, so
// counting references has nothing to free. It also hears the reply's headers, for the charset.
class DownloadWatch final : public IBindStatusCallback, public IHttpNegotiate {
public:
    DownloadWatch(const std::string& url, size_t maxBytes) : chain_(url), maxBytes_(maxBytes) {}
    DownloadWatch(const DownloadWatch&) = delete;
    DownloadWatch& operator=(const DownloadWatch&) = delete;

    bool Refused() const { return refused_; }
    const std::string& ContentType() const { return contentType_; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        if (id == IID_IUnknown || id == IID_IBindStatusCallback) {
            *object = static_cast<IBindStatusCallback*>(this);
            return S_OK;
        }
        if (id == IID_IHttpNegotiate) {
            *object = static_cast<IHttpNegotiate*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }

    HRESULT STDMETHODCALLTYPE BeginningTransaction(LPCWSTR, LPCWSTR, DWORD, LPWSTR* additionalHeaders) override {
        if (additionalHeaders) *additionalHeaders = nullptr;
        return S_OK;
    }
    // The last reply heard is the one whose body is downloaded.
    HRESULT STDMETHODCALLTYPE OnResponse(DWORD, LPCWSTR headers, LPCWSTR, LPWSTR* additionalHeaders) override {
        if (additionalHeaders) *additionalHeaders = nullptr;
        contentType_ = headers ? ContentTypeOf(headers) : std::string();
        return S_OK;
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
            refused_ = !chain_.Follow(statusText ? WideToUtf8(statusText) : "");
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
    std::string contentType_;
};

}  // namespace

int DownloadReply(ReplyBody& reply, const std::string& url, size_t maxBytes) {
    reply = ReplyBody();
    std::string target;
    if (!ResolveRedirects(url, target)) return 0;
    wchar_t cacheFile[MAX_PATH] = {};
    DownloadWatch watch(target, maxBytes);
    HRESULT result = URLDownloadToCacheFileW(nullptr, Utf8ToWide(target).c_str(), cacheFile, MAX_PATH, 0, &watch);
    if (FAILED(result) || watch.Refused()) return 0;
    std::string bytes;
    bool read = ReadFileBytes(cacheFile, maxBytes, bytes);
    DeleteFileW(cacheFile);
    if (!read) return 0;
    reply.bytes = CutAtZero(bytes);
    reply.saysUtf8 = SaysUtf8(watch.ContentType());
    return 1;
}

int DownloadToText(std::string& text, const std::string& url, size_t maxBytes) {
    ReplyBody reply;
    int ok = DownloadReply(reply, url, maxBytes);
    text = ReplyText(reply);
    return ok;
}
