// The main window's output folder: a path typed or pasted into its field or chosen in the
// folder dialog becomes the setting only when it can be a folder, and a run that writes into
// it makes it first when it does not exist yet.
#include "AppConfig.h"
#include "AppInfo.h"
#include "MainWnd.h"
#include "MessageBoxText.h"
#include "OutputFolderField.h"

void CMainWnd::OnOutputFolderTyped() {
    if (!edtImageSavePath_) return;
    const std::string typed = edtImageSavePath_->GetText();
    // Refused: the field goes back to the folder in use.
    if (!UseOutputFolder(typed)) edtImageSavePath_->SetText(GetAppConfig()->savepath);
}

bool CMainWnd::UseOutputFolder(const std::string& path) {
    std::string folder, error;
    if (!AcceptOutputFolder(path, &folder, &error)) {
        MessageBoxText(hWnd_, error, GetAppInfo().displayName, MB_OK | MB_ICONWARNING);
        return false;
    }
    if (edtImageSavePath_) edtImageSavePath_->SetText(folder);
    APPCONFIG* config = GetAppConfig();
    if (config->savepath == folder && config->unusableSavepath.empty()) return true;
    config->savepath = folder;
    config->unusableSavepath.clear();  // the person's choice now, even if it is the program folder
    config->Save();
    return true;
}

bool CMainWnd::OutputFolderReadyForRun() {
    APPCONFIG* config = GetAppConfig();
    if (config->outputplace == APPCONFIG::kOutputPlaceBesideSource) return true;
    std::string folder, error;
    if (!PrepareOutputFolderForRun(config->savepath, &folder, &error)) {
        MessageBoxText(hWnd_, error, GetAppInfo().displayName, MB_OK | MB_ICONWARNING);
        return false;
    }
    return true;
}
