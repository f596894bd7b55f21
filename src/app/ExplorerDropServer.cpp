// The drop target Explorer's verb creates through COM; see ExplorerDropServer.h.
#include "ExplorerDropServer.h"

#include <objbase.h>
#include <oleidl.h>
#include <shellapi.h>

#include <memory>
#include <new>

#include "ComObject.h"
#include "Utf8.h"

const CLSID kExplorerDropClassId = {0x0dd50bcb, 0x254d, 0x4695, {0x96, 0xf7, 0x22, 0xc2, 0x6e, 0xe3, 0x17, 0x62}};
const char kExplorerDropClassIdText[] = "{0DD50BCB-254D-4695-96F7-22C26EE31762}";

namespace {

// What Explorer dropped. Shared by the wait and the objects COM hands out: Explorer may hold a
// target, and even call it, after the wait is over; such a late drop lands here unread.
struct DropReceipt {
    bool dropped = false;
    std::vector<std::string> paths;
};

// The effect a verb's drop has: the items are read, never moved.
DWORD ReadingEffect(DWORD allowed) {
    if (allowed & DROPEFFECT_COPY) return DROPEFFECT_COPY;
    if (allowed & DROPEFFECT_LINK) return DROPEFFECT_LINK;
    return DROPEFFECT_NONE;
}

class ExplorerDropTarget final : public ComObject<IDropTarget, &IID_IDropTarget> {
public:
    explicit ExplorerDropTarget(std::shared_ptr<DropReceipt> receipt) noexcept : receipt_(std::move(receipt)) {}

    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) override {
        if (effect) *effect = ReadingEffect(*effect);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override {
        if (effect) *effect = ReadingEffect(*effect);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragLeave() override { return S_OK; }

    // Only the paths are taken here: the data object lives as long as this call, and the
    // window that adds them does not exist yet.
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
        try {
            std::vector<std::string> paths = DroppedPaths(data);
            if (!receipt_->dropped) {
                receipt_->paths = std::move(paths);
                receipt_->dropped = true;
            }
            if (effect) *effect = ReadingEffect(*effect);
            return S_OK;
        } catch (...) {
            if (effect) *effect = DROPEFFECT_NONE;
            return E_OUTOFMEMORY;
        }
    }

private:
    std::shared_ptr<DropReceipt> receipt_;
};

class ExplorerDropFactory final : public ComObject<IClassFactory, &IID_IClassFactory> {
public:
    explicit ExplorerDropFactory(std::shared_ptr<DropReceipt> receipt) noexcept : receipt_(std::move(receipt)) {}

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        ExplorerDropTarget* target = new (std::nothrow) ExplorerDropTarget(receipt_);
        if (!target) return E_OUTOFMEMORY;
        const HRESULT hr = target->QueryInterface(iid, object);
        target->Release();
        return hr;
    }
    // The program's lifetime is the wait's and then its window's, not the factory's.
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

private:
    std::shared_ptr<DropReceipt> receipt_;
};

std::vector<std::wstring> Arguments(const std::wstring& commandLine) {
    std::vector<std::wstring> split;
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(commandLine.c_str(), &count);
    if (!arguments) return split;
    split.assign(arguments, arguments + count);
    LocalFree(arguments);
    return split;
}

// Runs the thread's messages until the receipt is filled, the time is up or a quit message
// comes (it is put back for the loop that follows).
void RunMessagesUntilDropped(const DropReceipt& receipt, DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (!receipt.dropped) {
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline) return;
        MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(deadline - now), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        MSG message;
        while (!receipt.dropped && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(message.wParam));
                return;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

}  // namespace

bool IsComServerStart(const std::string& commandLine) {
    const std::vector<std::wstring> arguments = Arguments(Utf8ToWide(commandLine));
    if (arguments.size() < 2) return false;
    for (const wchar_t* form : {L"-Embedding", L"/Embedding"}) {
        if (CompareStringOrdinal(arguments[1].c_str(), -1, form, -1, TRUE) == CSTR_EQUAL) return true;
    }
    return false;
}

std::vector<std::string> WaitForExplorerDrop(DWORD timeoutMs) {
    auto receipt = std::make_shared<DropReceipt>();
    ComPtr<IClassFactory> factory(new (std::nothrow) ExplorerDropFactory(receipt));
    if (!factory) return {};
    // Single use: one verb is one program with one window. The next verb's items go to a
    // program of their own, which COM starts because this one no longer offers the class.
    DWORD cookie = 0;
    if (FAILED(CoRegisterClassObject(kExplorerDropClassId, factory.get(), CLSCTX_LOCAL_SERVER, REGCLS_SINGLEUSE,
                                     &cookie))) {
        return {};
    }
    RunMessagesUntilDropped(*receipt, timeoutMs);
    CoRevokeClassObject(cookie);
    return receipt->dropped ? std::move(receipt->paths) : std::vector<std::string>();
}

std::vector<std::string> DroppedPaths(IDataObject* data) {
    std::vector<std::string> paths;
    if (!data) return paths;
    FORMATETC format = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium = {};
    if (FAILED(data->GetData(&format, &medium))) return paths;
    if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal) {
        HDROP drop = static_cast<HDROP>(medium.hGlobal);
        const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            const UINT length = DragQueryFileW(drop, i, nullptr, 0);
            if (length == 0) continue;
            std::wstring path(length + 1, L'\0');
            path.resize(DragQueryFileW(drop, i, &path[0], length + 1));
            if (!path.empty()) paths.push_back(WideToUtf8(path));
        }
    }
    ReleaseStgMedium(&medium);
    return paths;
}

std::string CommandLineOf(const std::string& program, const std::vector<std::string>& paths) {
    // Quoted; backslashes before the closing quote are doubled, or they would escape it ("D:\").
    auto quoted = [](const std::string& text) {
        size_t trailing = 0;
        while (trailing < text.size() && text[text.size() - 1 - trailing] == '\\') ++trailing;
        return "\"" + text + std::string(trailing, '\\') + "\"";
    };
    std::string line = quoted(program);
    for (const std::string& path : paths) line += " " + quoted(path);
    return line;
}
