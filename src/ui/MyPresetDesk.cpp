// The person's own presets at the main window; see MyPresetDesk.h.
#include "MyPresetDesk.h"

#include "AppMainApp.h"
#include "Log.h"
#include "MainWnd.h"
#include "MessageBoxText.h"
#include "PresetEditor.h"
#include "PresetFileDialogs.h"
#include "WindowMessages.h"

namespace {

constexpr char kChoiceSection[] = "convert";
constexpr char kChoiceKey[] = "mypreset";
constexpr char kCaption[] = "我的格式";

UINT ActionMessage() {
    static const UINT message = RegisterWindowMessageW(L"TarnwickMyPresetAction");
    return message;
}

}  // namespace

std::string DescribeMyPreset(const CustomPreset& preset) {
    return "我的格式：" + preset.name + " (" + preset.format + ")";
}

std::string DescribePresetBase(const CustomPreset& preset) {
    return preset.format + "，" + (preset.resolution.empty() ? std::string("原尺寸") : preset.resolution);
}

std::string SummarizeMyPreset(const CustomPreset& preset) {
    std::string text;
    auto add = [&text](const std::string& piece) { text += (text.empty() ? "" : " · ") + piece; };
    switch (preset.quality) {
        case VideoQuality::kConstant:
            add("CRF " + std::to_string(preset.crf));
            break;
        case VideoQuality::kBitRate:
            add(std::to_string(preset.videoKbps) + "k");
            break;
        case VideoQuality::kTargetSize:
            add(std::to_string(preset.targetMegabytes) + "MB");
            break;
        case VideoQuality::kPreset:
            break;
    }
    if (preset.frameMode == FrameMode::kAtMost) add("≤" + FrameSizeText(preset.frame));
    if (preset.frameMode == FrameMode::kFixed) add(FrameSizeText(preset.frame));
    if (preset.audioKbps > 0) add(std::to_string(preset.audioKbps) + "k");
    return text.empty() ? preset.format : text;
}

MyPresetDesk::MyPresetDesk(CMainWnd& window, std::string folder) : window_(window), store_(std::move(folder)) {
    store_.Load();
    if (const CAppMainApp* app = GetMainApp()) chosen_ = app->GetProfileString(kChoiceSection, kChoiceKey, "");
    window_.PaintManager().AddMessageFilter(this);
}

MyPresetDesk::~MyPresetDesk() { window_.PaintManager().RemoveMessageFilter(this); }

const CustomPreset* MyPresetDesk::Chosen() const { return chosen_.empty() ? nullptr : store_.Find(chosen_); }

const CustomPreset* MyPresetDesk::InPlaceOf(const EncParamInfo& catalogPreset) {
    if (&catalogPreset != &catalogPreset_) CopyPreset(catalogPreset_, catalogPreset);
    haveCatalogPreset_ = true;
    return Chosen();
}

void MyPresetDesk::Choose(const std::string& name) {
    if (!store_.Find(name)) return;
    StoreChoice(name);
    ShowChoice();
}

void MyPresetDesk::ForgetChoice() { StoreChoice(std::string()); }

void MyPresetDesk::StoreChoice(const std::string& name) {
    chosen_ = name;
    if (const CAppMainApp* app = GetMainApp()) {
        if (name.empty()) {
            app->DeleteProfileValue(kChoiceSection, kChoiceKey);
        } else {
            app->WriteProfileString(kChoiceSection, kChoiceKey, name);
        }
    }
}

void MyPresetDesk::ShowChoice() {
    // Before the catalogue has been read there is nothing to show over; its arrival shows it.
    if (haveCatalogPreset_) window_.OnPresetChosen(&catalogPreset_);
}

void MyPresetDesk::Later(Action action, const CustomPreset& preset) {
    pending_.emplace_back(action, preset);
    PostMessageW(window_.GetHWND(), ActionMessage(), 0, 0);
}

LRESULT MyPresetDesk::MessageHandler(UINT message, WPARAM, LPARAM, bool& handled) {
    if (message != ActionMessage()) return 0;
    handled = true;
    if (pending_.empty()) return 0;
    const auto [action, preset] = pending_.front();
    pending_.pop_front();
    Do(action, preset);
    return 0;
}

void MyPresetDesk::Do(Action action, const CustomPreset& preset) {
    switch (action) {
        case Action::kSaveAs:
        case Action::kRename:
            OpenEditor(preset, action == Action::kRename);
            break;
        case Action::kDelete:
            Delete(preset.name);
            break;
        case Action::kExport:
            Export();
            break;
        case Action::kImport:
            Import();
            break;
    }
}

CPresetEditor* MyPresetDesk::OpenEditor(const CustomPreset& start, bool renaming) {
    const std::string replacing = renaming ? start.name : std::string();
    auto editor = std::make_unique<CPresetEditor>(start, renaming ? "重命名我的格式" : "另存为我的格式",
                                                  DescribePresetBase(start),
                                                  [this, replacing](const CustomPreset& preset, std::string& error) {
                                                      return SaveFromEditor(preset, replacing, error);
                                                  });
    return static_cast<CPresetEditor*>(window_.OpenBesideFormatButton(std::move(editor)));
}

bool MyPresetDesk::SaveFromEditor(const CustomPreset& preset, const std::string& replacing, std::string& error) {
    if (!store_.Put(preset, replacing, error)) return false;
    LogAndShow(replacing.empty() ? "已保存到“我的格式”：" + preset.name
                                 : "已修改我的格式：" + replacing + " -> " + preset.name);
    if (!replacing.empty() && replacing == chosen_) {
        StoreChoice(preset.name);
        ShowChoice();
    }
    return true;
}

bool MyPresetDesk::Delete(const std::string& name) {
    if (!store_.Find(name)) return false;
    if (MessageBoxText(window_.GetHWND(), "确定要删除我的格式“" + name + "”吗？", kCaption,
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    std::string error;
    if (!store_.Remove(name, error)) {
        Tell("无法删除：" + error, MB_ICONWARNING);
        return false;
    }
    LogAndShow("已删除我的格式：" + name);
    if (name == chosen_) {
        // Back to the catalogue preset chosen last.
        ForgetChoice();
        ShowChoice();
    }
    return true;
}

void MyPresetDesk::Export() {
    if (store_.Presets().empty()) {
        Tell("还没有我的格式可以导出", MB_ICONINFORMATION);
        return;
    }
    const std::string path = ChoosePresetFileToSave(window_.GetHWND());
    if (path.empty()) return;
    std::string error;
    if (!store_.Export(path, error)) {
        Tell("无法导出：" + error, MB_ICONWARNING);
        return;
    }
    LogAndShow("已导出 " + std::to_string(store_.Presets().size()) + " 个我的格式到 " + path);
}

void MyPresetDesk::Import() {
    const std::string path = ChoosePresetFileToOpen(window_.GetHWND());
    if (path.empty()) return;
    int added = 0;
    std::string error;
    if (!store_.Import(path, added, error)) {
        WriteLog("导入我的格式失败（" + path + "）：" + error);
        Tell("无法导入这个文件，我的格式没有改变。\n\n" + error, MB_ICONWARNING);
        return;
    }
    LogAndShow("已导入 " + std::to_string(added) + " 个我的格式", "：" + path);
}

void MyPresetDesk::LogAndShow(const std::string& text, const std::string& logDetail) {
    WriteLog(text + logDetail);
    ::SendMessage(window_.GetHWND(), UM_SET_STATUS, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void MyPresetDesk::Tell(const std::string& text, UINT icon) {
    MessageBoxText(window_.GetHWND(), text, kCaption, MB_OK | icon);
}
