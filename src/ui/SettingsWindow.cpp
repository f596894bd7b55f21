// The settings window; see SettingsWindow.h.
#include "SettingsWindow.h"

#include "AppConfig.h"
#include "LanguageChoice.h"
#include "ShellEntries.h"

namespace {

constexpr char kLanguageGroup[] = "language";

const int kWorkerCounts[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
const int kStallSeconds[] = {0, 30, 60, 120, 300, 600, 1800, 3600};

struct Stepper {
    const char* label;
    const char* less;
    const char* more;
    int APPCONFIG::*member;
    const int* values;
    int count;
};
const Stepper kSteppers[] = {
    {"lblThreads", "btnThreadsLess", "btnThreadsMore", &APPCONFIG::maxthread, kWorkerCounts, 16},
    {"lblProbes", "btnProbesLess", "btnProbesMore", &APPCONFIG::maxprobe, kWorkerCounts, 16},
    {"lblStall", "btnStallLess", "btnStallMore", &APPCONFIG::stalltimeout, kStallSeconds, 8},
};

struct Switch {
    const char* option;
    int APPCONFIG::*member;
};
const Switch kSwitches[] = {
    {"chkLowerExt", &APPCONFIG::lowerext},     {"chkNoEnlarge", &APPCONFIG::noenlarge},
    {"chkAllAudio", &APPCONFIG::allaudio},     {"chkKeepSubs", &APPCONFIG::keepsubs},
    {"chkCheckUpdate", &APPCONFIG::checkupdate},
};

struct NameTakenChoice {
    const char* option;
    int value;
};
const NameTakenChoice kNameTakenChoices[] = {
    {"optNameNumber", APPCONFIG::kNameTakenNumber},
    {"optNameSkip", APPCONFIG::kNameTakenSkip},
};

constexpr char kSendToOption[] = "chkSendTo";
constexpr char kContextMenuOption[] = "chkContextMenu";

}  // namespace

int StepValue(const int* values, int count, int current, bool up) {
    if (up) {
        for (int i = 0; i < count; ++i) {
            if (values[i] > current) return values[i];
        }
    } else {
        for (int i = count - 1; i >= 0; --i) {
            if (values[i] < current) return values[i];
        }
    }
    return current;
}

std::string StallText(int seconds) {
    if (seconds <= 0) return "从不";
    if (seconds < 60 || seconds % 60 != 0) return std::to_string(seconds) + " 秒";
    return std::to_string(seconds / 60) + " 分钟";
}

void CSettingsWindow::OnWindowInit() {
    AddLanguageChoices();
    ShowValues();
    ready_ = true;
}

void CSettingsWindow::AddLanguageChoices() {
    auto* row = Named<CContainerUI>("langChoices");
    if (!row) return;
    for (const LangInfo& language : TheLangMgr().Languages()) {
        auto* option = new COptionUI();
        // Attributes as the skin's other choice buttons have them.
        option->ApplyAttributeList(
            "height=\"22\" padding=\"0,4,0,0\" bordersize=\"1\" bordercolor=\"#FFB0B4BA\" textcolor=\"#FF333A44\" "
            "selectedtextcolor=\"#FFFFFFFF\" selectedbkcolor=\"#FF2D8CF0\" hotbkcolor=\"#FFE6F3FF\"");
        option->SetFixedWidth(72);
        option->SetText(language.name);
        option->SetUserData(LanguageFileName(language));
        option->SetName("optLanguage");
        row->Add(option);
        option->SetGroup(kLanguageGroup);
    }
}

void CSettingsWindow::ShowValues() {
    const bool wasReady = ready_;
    ready_ = false;
    const APPCONFIG* config = GetAppConfig();
    for (const Stepper& stepper : kSteppers) {
        const int value = config->*stepper.member;
        if (CControlUI* label = Named(stepper.label))
            label->SetText(stepper.member == &APPCONFIG::stalltimeout ? StallText(value) : std::to_string(value));
    }
    for (const Switch& item : kSwitches) {
        if (auto* option = Named<COptionUI>(item.option)) option->Selected(config->*item.member != 0);
    }
    for (const NameTakenChoice& choice : kNameTakenChoices) {
        if (auto* option = Named<COptionUI>(choice.option); option && config->nametaken == choice.value)
            option->Selected(true);
    }
    // Without a stored choice the language in use is the one the locale chose.
    const LangInfo* chosen = FindLanguageByFile(TheLangMgr().Languages(), config->language);
    std::string shown = chosen ? chosen->file : TheLangMgr().SelectedFile();
    shown = shown.substr(shown.find_last_of("\\/") + 1);
    if (auto* row = Named<CContainerUI>("langChoices")) {
        for (int i = 0; i < row->GetCount(); ++i) {
            auto* option = static_cast<COptionUI*>(row->GetItemAt(i));
            if (!shown.empty() && option->GetUserData() == shown) option->Selected(true);
        }
    }
    const ShellEntryPlaces& places = CurrentShellEntryPlaces();
    if (auto* option = Named<COptionUI>(kSendToOption)) option->Selected(SendToEntryPresent(places));
    if (auto* option = Named<COptionUI>(kContextMenuOption)) option->Selected(ContextMenuEntryPresent(places));
    ready_ = wasReady;
}

void CSettingsWindow::OnClick(CControlUI* sender) {
    const std::string& name = sender->GetName();
    if (name == "btnSettingsClose") {
        Close();
        return;
    }
    APPCONFIG* config = GetAppConfig();
    for (const Stepper& stepper : kSteppers) {
        const bool up = name == stepper.more;
        if (!up && name != stepper.less) continue;
        int& value = config->*stepper.member;
        const int next = StepValue(stepper.values, stepper.count, value, up);
        if (next == value) return;
        value = next;
        config->Save();
        ShowValues();
        return;
    }
}

void CSettingsWindow::OnSelectChanged(COptionUI* option) {
    const std::string& name = option->GetName();
    if (name == kSendToOption || name == kContextMenuOption) {
        ChangeShellEntry(option);
        return;
    }
    APPCONFIG* config = GetAppConfig();
    bool changed = false;
    for (const Switch& item : kSwitches) {
        if (name == item.option) {
            config->*item.member = option->IsSelected() ? 1 : 0;
            changed = true;
        }
    }
    // A group reports the button that was let go as well; the chosen one decides.
    for (const NameTakenChoice& choice : kNameTakenChoices) {
        if (name == choice.option && option->IsSelected()) {
            config->nametaken = choice.value;
            changed = true;
        }
    }
    if (name == "optLanguage" && option->IsSelected()) {
        config->language = option->GetUserData();
        changed = true;
    }
    if (changed) config->Save();
}

void CSettingsWindow::ChangeShellEntry(COptionUI* option) {
    const bool wanted = option->IsSelected();
    const bool sendTo = option->GetName() == kSendToOption;
    const ShellEntryPlaces& places = CurrentShellEntryPlaces();
    const std::string program = RunningProgramPath();
    std::string error;
    bool done = false;
    if (sendTo) {
        done = wanted ? AddSendToEntry(places, program, &error) : RemoveSendToEntry(places);
    } else {
        done = wanted ? AddContextMenuEntry(places, program, &error) : RemoveContextMenuEntry(places);
    }
    if (!done && error.empty()) error = wanted ? "无法添加" : "无法移除，请稍后再试";
    if (CControlUI* line = Named("lblShellError")) line->SetText(done ? "" : error);
    // The box shows what is there, also after a failure.
    ShowValues();
}

void CSettingsWindow::Notify(TNotifyUI& msg) {
    if (!msg.pSender) return CAppMenu::Notify(msg);
    if (msg.sType == "click") {
        OnClick(msg.pSender);
        return;
    }
    if (msg.sType == "selectchanged") {
        if (ready_) OnSelectChanged(static_cast<COptionUI*>(msg.pSender));
        return;
    }
    if (msg.sType == "itemselect" || msg.sType == "itemclick") return;
    CAppMenu::Notify(msg);
}
