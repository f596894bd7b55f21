// The one move-only owner of every system resource the program keeps: a handle, key, GDI
// object, device context or icon lives in exactly one of these, and only this header calls
// the functions that give them back. It knows nothing of the program, so the window toolkit
// uses it as well.
#pragma once
#include <windows.h>
#include <wininet.h>

#include <utility>

// Traits: Handle, Empty(), IsValid(h) and Close(h).
template <typename Traits>
class UniqueResource {
public:
    using Handle = typename Traits::Handle;

    UniqueResource() = default;
    explicit UniqueResource(Handle h) : handle_(h) {}
    UniqueResource(UniqueResource&& other) noexcept : handle_(other.Release()) {}
    UniqueResource& operator=(UniqueResource&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }
    UniqueResource(const UniqueResource&) = delete;
    UniqueResource& operator=(const UniqueResource&) = delete;
    ~UniqueResource() { Reset(); }

    Handle Get() const { return handle_; }
    bool Valid() const { return Traits::IsValid(handle_); }
    explicit operator bool() const { return Valid(); }

    Handle Release() { return std::exchange(handle_, Traits::Empty()); }
    void Reset(Handle h = Traits::Empty()) {
        if (Valid()) Traits::Close(handle_);
        handle_ = h;
    }

private:
    Handle handle_ = Traits::Empty();
};

namespace resource_traits {

// Kernel handles: CreateFile and the find calls report failure with INVALID_HANDLE_VALUE,
// most other calls with null.
struct Kernel {
    using Handle = HANDLE;
    static Handle Empty() { return nullptr; }
    static bool IsValid(Handle h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void Close(Handle h) { CloseHandle(h); }
};

struct Find {
    using Handle = HANDLE;
    static Handle Empty() { return INVALID_HANDLE_VALUE; }
    static bool IsValid(Handle h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void Close(Handle h) { FindClose(h); }
};

struct RegistryKey {
    using Handle = HKEY;
    static Handle Empty() { return nullptr; }
    static bool IsValid(Handle h) { return h != nullptr; }
    static void Close(Handle h) { RegCloseKey(h); }
};

struct Internet {
    using Handle = HINTERNET;
    static Handle Empty() { return nullptr; }
    static bool IsValid(Handle h) { return h != nullptr; }
    static void Close(Handle h) { InternetCloseHandle(h); }
};

template <typename GdiHandle>
struct GdiObject {
    using Handle = GdiHandle;
    static Handle Empty() { return nullptr; }
    static bool IsValid(Handle h) { return h != nullptr; }
    static void Close(Handle h) { DeleteObject(h); }
};

struct MemoryDC {
    using Handle = HDC;
    static Handle Empty() { return nullptr; }
    static bool IsValid(Handle h) { return h != nullptr; }
    static void Close(Handle h) { DeleteDC(h); }
};

struct Icon {
    using Handle = HICON;
    static Handle Empty() { return nullptr; }
    static bool IsValid(Handle h) { return h != nullptr; }
    static void Close(Handle h) { DestroyIcon(h); }
};

}  // namespace resource_traits

using UniqueHandle = UniqueResource<resource_traits::Kernel>;
using UniqueFindHandle = UniqueResource<resource_traits::Find>;
using UniqueRegKey = UniqueResource<resource_traits::RegistryKey>;
using UniqueInternetHandle = UniqueResource<resource_traits::Internet>;
using UniqueBitmap = UniqueResource<resource_traits::GdiObject<HBITMAP>>;
using UniqueFont = UniqueResource<resource_traits::GdiObject<HFONT>>;
using UniqueBrush = UniqueResource<resource_traits::GdiObject<HBRUSH>>;
using UniquePen = UniqueResource<resource_traits::GdiObject<HPEN>>;
using UniqueRegion = UniqueResource<resource_traits::GdiObject<HRGN>>;
using UniqueIcon = UniqueResource<resource_traits::Icon>;

// A memory device context made compatible with another.
class UniqueMemoryDC : public UniqueResource<resource_traits::MemoryDC> {
public:
    UniqueMemoryDC() = default;
    explicit UniqueMemoryDC(HDC compatibleWith) : UniqueResource(CreateCompatibleDC(compatibleWith)) {}
};

// A window's device context from GetDC, given back to that window.
class WindowDC {
public:
    explicit WindowDC(HWND window) : window_(window), dc_(GetDC(window)) {}
    ~WindowDC() {
        if (dc_) ReleaseDC(window_, dc_);
    }
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;

    HDC Get() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }

private:
    HWND window_;
    HDC dc_;
};

// A region handed to SetWindowRgn belongs to the system from then on; until then it is ours.
inline bool GiveWindowRegion(HWND window, UniqueRegion region, BOOL redraw) {
    if (!SetWindowRgn(window, region.Get(), redraw)) return false;
    region.Release();
    return true;
}
