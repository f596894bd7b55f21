// skin_render: draws every layout of the skin and the sample screens into PNG files.
//   skin_render <output folder>
// The skin is the one embedded in this tool, packed from src/ui/skin at build time.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <cstdio>
#include <string>
#include <vector>

#include "SkinScreens.h"
#include "Utf8.h"

int main() {
    // The folder is read as UTF-16: the narrow arguments are in the code page.
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc != 2) {
        std::fprintf(stderr, "usage: skin_render <output folder>\n");
        return 2;
    }
    std::string folder = WideToUtf8(argv[1]);
    LocalFree(argv);
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
    CreateDirectoryW(Utf8ToWide(folder).c_str(), nullptr);
    std::string error;
    if (!skinscreens::UseEmbeddedSkin(&error)) {
        std::fprintf(stderr, "skin_render: %s\n", error.c_str());
        return 1;
    }
    std::vector<std::string> written;
    std::string preview = folder + "sample-preview.jpg";
    bool ok = skinscreens::RenderEveryLayout(folder, &written, &error) && skinscreens::WriteSamplePicture(preview) &&
              skinscreens::RenderMainEmpty(folder + "screen-main-empty.png", &error) &&
              skinscreens::RenderMainWithRows(folder + "screen-main-rows.png", preview, &error) &&
              skinscreens::RenderMainMenu(folder + "screen-menu.png", &error) &&
              skinscreens::RenderChooser(folder + "screen-chooser.png", &error);
    if (!ok) {
        std::fprintf(stderr, "skin_render: %s\n", error.c_str());
        return 1;
    }
    for (const std::string& png : written) std::printf("%s\n", png.c_str());
    std::printf("%sscreen-main-empty.png\n%sscreen-main-rows.png\n%sscreen-menu.png\n%sscreen-chooser.png\n",
                folder.c_str(), folder.c_str(), folder.c_str(), folder.c_str());
    return 0;
}
