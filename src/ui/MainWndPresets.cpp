// The main window's side of the person's own presets: their desk, made on first use (the
// catalogue's first preset asks for it at the start), and the place their popups open.
#include "MainWnd.h"
#include "MyPresetDesk.h"

namespace {

constexpr int kEditorInit = 0;

std::string& MyPresetFolderInUse() {
    static std::string folder = MyPresetStore::DefaultFolder();
    return folder;
}

}  // namespace

void CMainWnd::UseMyPresetFolder(const std::string& folder) { MyPresetFolderInUse() = folder; }

MyPresetDesk& CMainWnd::PresetDesk() {
    if (!presetDesk_) presetDesk_ = std::make_shared<MyPresetDesk>(*this, MyPresetFolderInUse());
    return *presetDesk_;
}

CAppMenu* CMainWnd::OpenBesideFormatButton(std::unique_ptr<CAppMenu> popup) {
    return ShowPopup(std::move(popup), cmbConverTo_, kEditorInit, PopupPlace{PopupPlace::kBesideAnchor, POINT{}});
}
