// The store of the person's own presets; see MyPresetStore.h.
#include "MyPresetStore.h"

#include <shlobj.h>
#include <windows.h>

#include <ctime>

#include "CustomPresetFile.h"
#include "FileSystem.h"
#include "KnownFolder.h"
#include "Log.h"
#include "Utf8.h"

namespace {

constexpr char kFileName[] = "mypresets.xml";
constexpr size_t kMaxNameUnits = 64;

std::string DamagedName() {
    char stamp[32] = {};
    const std::time_t now = std::time(nullptr);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    return std::string("mypresets.damaged-") + stamp + ".xml";
}

}  // namespace

MyPresetStore::MyPresetStore(std::string folder) : folder_(std::move(folder)) {
    if (!folder_.empty() && folder_.back() != '\\') folder_ += '\\';
}

std::string MyPresetStore::DefaultFolder() { return ProgramFolderIn(FOLDERID_RoamingAppData); }

std::string MyPresetStore::FilePath() const { return folder_.empty() ? std::string() : folder_ + kFileName; }

void MyPresetStore::Load() {
    presets_.clear();
    const std::string path = FilePath();
    if (path.empty() || GetPathAttributes(path) == INVALID_FILE_ATTRIBUTES) return;
    std::string error;
    if (ReadCustomPresetFile(path, presets_, error)) return;
    presets_.clear();
    // Kept for the person to look at or mend; the next save starts a new file.
    const std::string aside = folder_ + DamagedName();
    const bool moved = MoveFileExW(ExtendedLengthPath(path).c_str(), ExtendedLengthPath(aside).c_str(), 0) != 0;
    WriteLog("我的格式文件无法读取（" + error + "）" + (moved ? "，已另存为 " + aside : "，未能改名：" + path));
}

const CustomPreset* MyPresetStore::Find(const std::string& name) const {
    for (const CustomPreset& preset : presets_) {
        if (preset.name == name) return &preset;
    }
    return nullptr;
}

std::string MyPresetStore::UniqueName(const std::string& wanted) const {
    if (!Find(wanted)) return wanted;
    const std::wstring base = Utf8ToWide(wanted);
    for (int number = 2;; ++number) {
        const std::wstring suffix = L" (" + std::to_wstring(number) + L")";
        const std::wstring name = base.substr(0, kMaxNameUnits - suffix.size()) + suffix;
        if (!Find(WideToUtf8(name))) return WideToUtf8(name);
    }
}

bool MyPresetStore::Put(const CustomPreset& preset, const std::string& replacing, std::string& error) {
    if (!IsValidCustomPreset(preset, error)) return false;
    if (preset.name != replacing && Find(preset.name)) {
        error = "已有名为“" + preset.name + "”的格式";
        return false;
    }
    std::vector<CustomPreset> next = presets_;
    bool replaced = false;
    for (CustomPreset& old : next) {
        if (!replacing.empty() && old.name == replacing) {
            old = preset;
            replaced = true;
        }
    }
    if (!replaced) {
        if (next.size() >= kMaxPresetsInFile) {
            error = "我的格式最多可存 " + std::to_string(kMaxPresetsInFile) + " 个";
            return false;
        }
        next.push_back(preset);
    }
    return Commit(std::move(next), error);
}

bool MyPresetStore::Remove(const std::string& name, std::string& error) {
    std::vector<CustomPreset> next;
    for (const CustomPreset& preset : presets_) {
        if (preset.name != name) next.push_back(preset);
    }
    return Commit(std::move(next), error);
}

bool MyPresetStore::Import(const std::string& path, int& added, std::string& error) {
    added = 0;
    std::vector<CustomPreset> read;
    if (!ReadCustomPresetFile(path, read, error)) return false;
    if (presets_.size() + read.size() > kMaxPresetsInFile) {
        error = "我的格式最多可存 " + std::to_string(kMaxPresetsInFile) + " 个，文件中的格式放不下";
        return false;
    }
    MyPresetStore next(std::string{});
    next.presets_ = presets_;
    for (CustomPreset& preset : read) {
        preset.name = next.UniqueName(preset.name);
        next.presets_.push_back(preset);
    }
    if (!Commit(std::move(next.presets_), error)) return false;
    added = static_cast<int>(read.size());
    return true;
}

bool MyPresetStore::Export(const std::string& path, std::string& error) const {
    if (presets_.empty()) {
        error = "还没有我的格式";
        return false;
    }
    return WriteCustomPresetFile(path, presets_, error);
}

bool MyPresetStore::Commit(std::vector<CustomPreset> next, std::string& error) {
    const std::string path = FilePath();
    if (!path.empty()) {
        unsigned long code = 0;
        if (!IsExistingFolder(folder_) && !CreateFolderPath(folder_, code)) {
            error = "无法创建文件夹（错误 " + std::to_string(code) + "）：" + folder_;
            return false;
        }
        // The format has no empty file: with the last preset gone, so is the file.
        if (next.empty()) {
            if (GetPathAttributes(path) != INVALID_FILE_ATTRIBUTES && !DeleteFilePath(path)) {
                error = "无法删除文件：" + path;
                return false;
            }
        } else if (!WriteCustomPresetFile(path, next, error)) {
            return false;
        }
    }
    presets_ = std::move(next);
    return true;
}
