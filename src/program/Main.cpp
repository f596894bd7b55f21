// The entry: start-up in a fixed order, the main window's modal loop, and the shutdown
// shutdown, which leaves the objects other threads may still read alive to the end.
#include <windows.h>
#include <objbase.h>

#include <string>
#include <vector>

#include "AppConfig.h"
#include "AppInfo.h"
#include "AppMainApp.h"
#include "CrashDump.h"
#include "ExplorerDropServer.h"
#include "LanguageChoice.h"
#include "LangMgr.h"
#include "Log.h"
#include "MainWindowHost.h"
#include "PictureFolder.h"
#include "ProgramFolder.h"
#include "ShellEntries.h"
#include "Utf8.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    InstallCrashHandlers();
    // No system dialog for a crash or a missing disk, here or in the converter children, which
    // inherit the mode: a dialog nobody sees would hold a probe or a conversion for ever.
    SetErrorMode(SEM_NOGPFAULTERRORBOX | SEM_FAILCRITICALERRORS);
    const std::string& folder = ProgramFolder();
    SetUiInstance(instance);
    if (FAILED(CoInitialize(nullptr))) return 0;
    std::string commandLine = WideToUtf8(GetCommandLineW());
    if (IsComServerStart(commandLine)) {
        // Explorer's verb: COM started the program for its drop target, and the items
        // dropped on it become the program's files as if they had been on its command line.
        // Nothing dropped is a verb that went wrong, or a start nobody asked for: an empty
        // window would only puzzle the user, so the program ends without one.
        const std::vector<std::string> dropped = WaitForExplorerDrop(kExplorerDropWaitMs);
        if (dropped.empty()) {
            CoUninitialize();
            return 0;
        }
        commandLine = CommandLineOf(RunningProgramPath(), dropped);
    }

    // Filled before any language file is read, so the display name is the built-in one.
    AppInfo& info = GetAppInfo();
    FillAppInfo(info, GetLangText("product_name"));

    CAppMainApp app(info.displayName);
    app.SetRegistryKey(kProfileRegistryKey);
    app.InitApplication(instance, commandLine.c_str(), 0);

    APPCONFIG* config = GetAppConfig();
    config->Load();
    LoadLanguageList(folder + "lang\\");
    SelectLanguage(ChosenLanguageName(config->language));
    OpenLog(folder + kInternalName + ".txt");
    RemoveLeftoverPictures();

    const bool ran = RunMainWindow(instance);
    // Every way out of the window takes the session's preview pictures with it; items still
    // probed or converted are not waited for, and what they write late goes at the next start.
    RemoveSessionPictures();
    if (!ran) return 0;

    // Nothing is saved here: every setting was saved when the user changed it. The settings
    // and the program's facts stay alive: threads still running may read them until the end.
    CloseLog();
    CoUninitialize();
    return 0;
}
