// The CatalogLoader thread; see CatalogLoader.h.
#include "CatalogLoader.h"

#include "AppConfig.h"
#include "Catalog.h"
#include "MainWindowLink.h"

UINT TypeSelectMessage() {
    static const UINT message = RegisterWindowMessageW(L"Tarnwick.typeselect");
    return message;
}

DWORD CatalogLoader(HWND) {
    CategoryList categories;
    PresetList presets;
    LoadCatalog(categories, presets);

    const APPCONFIG* config = GetAppConfig();
    EncParamInfo record;
    const bool saved = FindPreset(presets, config->catrightindex, record) &&
                       FindCategoryTitle(categories, config->catleftindex, record.categoryTitle);
    record.tabIndex = config->cattabindex;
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

std::thread StartCatalogLoader(HWND window) { return std::thread(CatalogLoader, window); }
