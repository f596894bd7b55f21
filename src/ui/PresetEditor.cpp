// The preset editor; see PresetEditor.h.
#include "PresetEditor.h"

#include <algorithm>

#include "CustomPresetFile.h"

namespace {

template <typename Value>
struct Choice {
    const char* option;
    Value value;
};
const Choice<VideoQuality> kQualityChoices[] = {
    {"optQualityPreset", VideoQuality::kPreset},
    {"optQualityCrf", VideoQuality::kConstant},
    {"optQualityKbps", VideoQuality::kBitRate},
    {"optQualitySize", VideoQuality::kTargetSize},
};
const Choice<FrameMode> kFrameChoices[] = {
    {"optFramePreset", FrameMode::kPreset},
    {"optFrameKeep", FrameMode::kKeep},
    {"optFrameFixed", FrameMode::kFixed},
    {"optFrameAtMost", FrameMode::kAtMost},
};
const Choice<int> kChannelChoices[] = {
    {"optChannelsPreset", 0}, {"optChannels1", 1}, {"optChannels2", 2}, {"optChannels6", 6}};
const Choice<int> kRateChoices[] = {
    {"optRatePreset", 0}, {"optRate22050", 22050}, {"optRate44100", 44100}, {"optRate48000", 48000}};

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// An empty box is 0 (the preset's); anything but plain digits is refused by name.
bool ReadNumber(CControlUI* box, const char* what, int& value, std::string& error) {
    const std::string text = box ? Trimmed(box->GetText()) : std::string();
    value = 0;
    if (text.empty()) return true;
    if (text.size() > 9 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        error = std::string(what) + "应为数字";
        return false;
    }
    value = std::stoi(text);
    return true;
}

std::string NumberText(int value) { return value > 0 ? std::to_string(value) : std::string(); }

}  // namespace

CPresetEditor::CPresetEditor(CustomPreset start, std::string title, std::string base, SaveAction save)
    : CAppMenu("presetEditor.xml"),
      start_(std::move(start)),
      title_(std::move(title)),
      base_(std::move(base)),
      save_(std::move(save)) {}

void CPresetEditor::OnLayoutBuilt() {
    CControlUI* videoRows = Named("videoRows");
    CContainerUI* panel = videoRows ? static_cast<CContainerUI*>(videoRows->GetParent()) : nullptr;
    if (start_.tabIndex != kTabAudio || !panel) return;
    videoRows->SetVisible(false);
    // The window is shorter by the rows and the gap before them (sizes here are at 96 DPI).
    const int dpi = paintManager_.GetDpi();
    const SIZE laidOut = paintManager_.GetInitSize();
    const int rows = MulDiv(videoRows->GetFixedHeight() + panel->GetChildPadding(), 96, dpi);
    paintManager_.SetInitSize(MulDiv(laidOut.cx, 96, dpi), MulDiv(laidOut.cy, 96, dpi) - rows);
    // The tree is attached by now, so the window takes its new height here.
    SetWindowPos(hWnd_, nullptr, 0, 0, laidOut.cx, laidOut.cy - MulDiv(rows, dpi, 96),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CPresetEditor::OnWindowInit() {
    crf_ = std::clamp(start_.crf, 0, 51);
    channels_ = start_.channels;
    sampleRate_ = start_.sampleRate;
    ShowValues();
}

void CPresetEditor::ShowValues() {
    if (CControlUI* title = Named("lblEditorTitle")) title->SetText(title_);
    if (CControlUI* base = Named("lblPresetBase")) {
        base->SetText(base_);
        base->SetToolTip(base_);
    }
    if (CControlUI* name = Named("edtPresetName")) name->SetText(start_.name);
    if (CControlUI* crf = Named("lblCrf")) crf->SetText(std::to_string(crf_));
    if (CControlUI* kbps = Named("edtVideoKbps")) kbps->SetText(NumberText(start_.videoKbps));
    if (CControlUI* size = Named("edtTargetMb")) size->SetText(NumberText(start_.targetMegabytes));
    if (CControlUI* width = Named("edtFrameWidth")) width->SetText(NumberText(start_.frame.width));
    if (CControlUI* height = Named("edtFrameHeight")) height->SetText(NumberText(start_.frame.height));
    if (CControlUI* rate = Named("edtFrameRate")) rate->SetText(start_.frameRate);
    if (CControlUI* audio = Named("edtAudioKbps")) audio->SetText(NumberText(start_.audioKbps));
    for (const auto& choice : kQualityChoices) {
        if (auto* option = Named<COptionUI>(choice.option); option && choice.value == start_.quality)
            option->Selected(true);
    }
    for (const auto& choice : kFrameChoices) {
        if (auto* option = Named<COptionUI>(choice.option); option && choice.value == start_.frameMode)
            option->Selected(true);
    }
    // A value the buttons do not offer (from an imported file) stays as it is, no button chosen.
    for (const auto& choice : kChannelChoices) {
        if (auto* option = Named<COptionUI>(choice.option); option && choice.value == channels_) option->Selected(true);
    }
    for (const auto& choice : kRateChoices) {
        if (auto* option = Named<COptionUI>(choice.option); option && choice.value == sampleRate_)
            option->Selected(true);
    }
    ShowChosenBoxes();
}

void CPresetEditor::ReadChoices(CustomPreset& preset) {
    for (const auto& choice : kQualityChoices) {
        if (auto* option = Named<COptionUI>(choice.option); option && option->IsSelected())
            preset.quality = choice.value;
    }
    for (const auto& choice : kFrameChoices) {
        if (auto* option = Named<COptionUI>(choice.option); option && option->IsSelected())
            preset.frameMode = choice.value;
    }
}

void CPresetEditor::ShowError(const std::string& text) {
    if (CControlUI* line = Named("lblEditorError")) line->SetText(text);
}

bool CPresetEditor::ReadPreset(CustomPreset& preset, std::string& error) {
    preset = start_;
    if (CControlUI* name = Named("edtPresetName")) preset.name = Trimmed(name->GetText());
    ReadChoices(preset);
    preset.crf = crf_;
    preset.channels = channels_;
    preset.sampleRate = sampleRate_;
    // Only the boxes of the chosen kind count: a number left in another box is not kept.
    preset.videoKbps = 0;
    preset.targetMegabytes = 0;
    if (preset.quality == VideoQuality::kBitRate &&
        !ReadNumber(Named("edtVideoKbps"), "视频码率", preset.videoKbps, error))
        return false;
    if (preset.quality == VideoQuality::kTargetSize &&
        !ReadNumber(Named("edtTargetMb"), "目标大小", preset.targetMegabytes, error))
        return false;
    preset.frame = FrameSize{};
    if (preset.frameMode == FrameMode::kFixed || preset.frameMode == FrameMode::kAtMost) {
        if (!ReadNumber(Named("edtFrameWidth"), "画面宽度", preset.frame.width, error) ||
            !ReadNumber(Named("edtFrameHeight"), "画面高度", preset.frame.height, error))
            return false;
    }
    if (CControlUI* rate = Named("edtFrameRate")) preset.frameRate = Trimmed(rate->GetText());
    return ReadNumber(Named("edtAudioKbps"), "音频码率", preset.audioKbps, error) && IsValidCustomPreset(preset, error);
}

bool CPresetEditor::Save() {
    CustomPreset preset;
    std::string error;
    if (!ReadPreset(preset, error) || !save_ || !save_(preset, error)) {
        ShowError(error);
        return false;
    }
    Close();
    return true;
}

void CPresetEditor::ShowChosenBoxes() {
    CustomPreset shown;
    ReadChoices(shown);
    // Only the boxes of the chosen kind are there to fill in; the others keep what they hold.
    const struct {
        const char* name;
        bool visible;
    } boxes[] = {
        {"boxCrf", shown.quality == VideoQuality::kConstant},
        {"boxKbps", shown.quality == VideoQuality::kBitRate},
        {"boxSize", shown.quality == VideoQuality::kTargetSize},
        {"lblQualityPreset", shown.quality == VideoQuality::kPreset},
        {"boxFrameSize", shown.frameMode == FrameMode::kFixed || shown.frameMode == FrameMode::kAtMost},
        {"lblFramePreset", shown.frameMode == FrameMode::kPreset || shown.frameMode == FrameMode::kKeep},
    };
    for (const auto& box : boxes) {
        if (CControlUI* control = Named(box.name)) control->SetVisible(box.visible);
    }
    if (CControlUI* note = Named("lblFrameNote"))
        note->SetText(shown.frameMode == FrameMode::kFixed ? "  不足处加黑边" : "  只缩小，不放大");
    if (CControlUI* note = Named("lblFramePreset"))
        note->SetText(shown.frameMode == FrameMode::kKeep ? "与源文件相同" : "尺寸按格式原有的设置");
}

void CPresetEditor::OnSelectChanged(COptionUI* option) {
    if (!option->IsSelected()) return;
    ShowChosenBoxes();
    const std::string& name = option->GetName();
    for (const auto& choice : kChannelChoices) {
        if (name == choice.option) channels_ = choice.value;
    }
    for (const auto& choice : kRateChoices) {
        if (name == choice.option) sampleRate_ = choice.value;
    }
}

void CPresetEditor::Notify(TNotifyUI& msg) {
    if (!msg.pSender) return CAppMenu::Notify(msg);
    if (msg.sType == "click") {
        const std::string& name = msg.pSender->GetName();
        if (name == "btnEditorSave") {
            Save();
        } else if (name == "btnEditorClose" || name == "btnEditorCancel") {
            Close();
        } else if (name == "btnCrfLess" || name == "btnCrfMore") {
            crf_ = std::clamp(crf_ + (name == "btnCrfMore" ? 1 : -1), 0, 51);
            if (CControlUI* crf = Named("lblCrf")) crf->SetText(std::to_string(crf_));
        }
        return;
    }
    if (msg.sType == "selectchanged") {
        // A changed choice is a new try: the last refusal no longer applies.
        ShowError("");
        OnSelectChanged(static_cast<COptionUI*>(msg.pSender));
        return;
    }
    if (msg.sType == "itemselect" || msg.sType == "itemclick") return;
    CAppMenu::Notify(msg);
}
