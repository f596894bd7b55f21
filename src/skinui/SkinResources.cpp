// The process-wide skin source. Only the window thread sets it; readers on that thread see
// it at once.
#include "SkinResources.h"

#include <memory>

#include "SkinText.h"
#include "UniqueHandle.h"
#include "ZipArchive.h"

namespace skinui {
namespace {

struct SourceState {
    HINSTANCE instance = nullptr;
    std::string resourcePath;
    std::unique_ptr<ZipArchive> zip;
    unsigned generation = 1;
};

SourceState& State() {
    static SourceState state;
    return state;
}

}  // namespace

void SkinResources::SetInstance(HINSTANCE instance) { State().instance = instance; }

HINSTANCE SkinResources::GetInstance() { return State().instance ? State().instance : GetModuleHandleW(nullptr); }

void SkinResources::SetResourcePath(std::string_view path) {
    std::string value(path);
    if (!value.empty() && value.back() != '\\' && value.back() != '/') value += '\\';
    State().resourcePath = value;
    ++State().generation;
}

const std::string& SkinResources::GetResourcePath() { return State().resourcePath; }

bool SkinResources::SetZipFromMemory(const void* data, size_t size, std::string* error) {
    auto zip = std::make_unique<ZipArchive>();
    bool ok = data != nullptr && zip->Open(std::string(static_cast<const char*>(data), size), error);
    if (data == nullptr && error) *error = "no skin archive";
    State().zip = ok ? std::move(zip) : nullptr;
    ++State().generation;
    return ok;
}

bool SkinResources::SetZipFromResource(HINSTANCE module, LPCWSTR name, LPCWSTR type, std::string* error) {
    HRSRC found = FindResourceW(module, name, type);
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data) {
        ClearZip();
        if (error) *error = "the skin archive resource is missing";
        return false;
    }
    return SetZipFromMemory(data, SizeofResource(module, found), error);
}

bool SkinResources::SetZipFromFile(const std::string& path, std::string* error) {
    std::string bytes;
    std::string full = IsFullPath(path) ? path : GetResourcePath() + path;
    if (!ReadDiskFile(full, bytes)) {
        ClearZip();
        if (error) *error = "cannot read the skin archive " + full;
        return false;
    }
    return SetZipFromMemory(bytes.data(), bytes.size(), error);
}

void SkinResources::ClearZip() {
    State().zip.reset();
    ++State().generation;
}

bool SkinResources::HasZip() { return State().zip != nullptr; }

unsigned SkinResources::Generation() { return State().generation; }

bool SkinResources::IsFullPath(std::string_view name) {
    return (name.size() >= 2 && name[1] == ':') || (name.size() >= 2 && name[0] == '\\' && name[1] == '\\');
}

bool SkinResources::ReadDiskFile(const std::string& path, std::string& bytes) {
    bytes.clear();
    UniqueHandle file(CreateFileW(Utf8ToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    LARGE_INTEGER size = {};
    // Pictures and layouts are small; anything this large is not one of ours.
    if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart > 512LL * 1024 * 1024) return false;
    bytes.resize(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    if (!bytes.empty() && (!ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) ||
                           read != bytes.size())) {
        bytes.clear();
        return false;
    }
    return true;
}

bool SkinResources::Load(std::string_view name, std::string& bytes, std::string* error) {
    std::string file(name);
    if (file.empty()) {
        if (error) *error = "no file name";
        return false;
    }
    if (!IsFullPath(file) && State().zip) return State().zip->Read(file, bytes, error);
    std::string path = IsFullPath(file) ? file : GetResourcePath() + file;
    if (ReadDiskFile(path, bytes)) return true;
    if (error) *error = "cannot read " + path;
    return false;
}

}  // namespace skinui
