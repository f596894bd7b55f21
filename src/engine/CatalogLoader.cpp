// The CatalogLoader thread; see CatalogLoader.h.
#include "CatalogLoader.h"

#include "AppConfig.h"
#include "Catalog.h"
#include "MainWindowLink.h"

UINT TypeSelectMessage() {
    static const UINT message = RegisterWindowMessageW(L"Tarnwick.typeselect");
    return message;
}

CatalogChoice CatalogChoice::FromConfig() {
    const APPCONFIG* config = GetAppConfig();
    CatalogChoice choice;
    choice.programFolder = config->programFolder;
    choice.tabIndex = config->cattabindex;
    choice.categoryId = config->catleftindex;
    choice.presetId = config->catrightindex;
    return choice;
}

DWORD CatalogLoader(HWND, const CatalogChoice& choice) {
    CategoryList categories;
    PresetList presets;
    LoadCatalog(choice.programFolder, categories, presets);

    EncParamInfo record;
    const bool saved = FindPreset(presets, choice.presetId, record) &&
                       FindCategoryTitle(categories, choice.categoryId, record.categoryTitle);
    record.tabIndex = choice.tabIndex;
    // Nothing chosen yet (a fresh install), or a saved choice the data no longer has: a
    // run must never start with an empty preset, which names every output "clip." and fails.
    if (!saved) {
        FindFirstVideoPreset(categories, presets, record);
    }

    // Blocking: the window has copied what it keeps before the record goes away.
    SendToMainWindow(TypeSelectMessage(), reinterpret_cast<WPARAM>(record.categoryTitle.c_str()),
                 reinterpret_cast<LPARAM>(&record));
    FreeCatalog(categories, presets);
    return 0;
}

std::thread StartCatalogLoader(HWND window) { return std::thread(CatalogLoader, window, CatalogChoice::FromConfig()); }
