// What a conversion run costs the program per row as the list grows, with a converter that
// does nothing (the program folder has none, so each start fails at once and a row costs only
// the program's own work: claiming it, naming and reserving its output, the messages):
//   run-10k-per-item   milliseconds per row of a run over 10,000 rows against one over 2,000
//   run-2k-per-item    milliseconds per row of the 2,000-row run against the 10,000-row one
// The names are camera names of one length (IMG_00001.MP4 ...), each row's output name is
// checked against every source of the list.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "AppConfig.h"
#include "BenchSupport.h"
#include "Catalog.h"
#include "ConvertScheduler.h"
#include "ItemList.h"
#include "MediaItem.h"
#include "SinkWindow.h"
#include "Utf8.h"

namespace {

constexpr int kWorkers = 3;

// Rows for count sources in folder, which need not exist: a missing source is converted as
// any other, and the run never reads one.
void ListSources(const std::string& folder, int count) {
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "IMG_%05d.MP4", i);
        auto item = std::make_shared<MediaItem>();
        item->fileName = name;
        item->filePath = folder + name;
        InsertItemRow(AppendItem(std::move(item), false).get());
    }
}

// Milliseconds per row of one run over count rows.
double RunPerItem(SinkWindow& sink, const std::string& media, int count) {
    ListSources(media, count);
    const BenchClock::time_point start = BenchClock::now();
    StartConvertRun(sink.Handle()).join();
    const double perItem = MillisecondsSince(start) / count;
    ResetItemList(sink);
    sink.Clear();
    return perItem;
}

}  // namespace

int main() {
    SinkWindow::Options options;
    options.keepRecords = false;
    SinkWindow sink(options);
    ScratchFolder program("run-program"), output("run-output");
    CreateDirectoryW(Utf8ToWide(program.Path() + "data").c_str(), nullptr);
    HANDLE script = CreateFileW(Utf8ToWide(program.Path() + "data\\param.lua").c_str(), GENERIC_WRITE, 0, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    const char lua[] = "function getparam(s, c, r) return '-c copy' end\n";
    DWORD written = 0;
    WriteFile(script, lua, sizeof(lua) - 1, &written, nullptr);
    CloseHandle(script);
    APPCONFIG* config = GetAppConfig();
    config->programFolder = program.Path();
    config->savepath = output.Path();
    config->maxthread = kWorkers;
    currentPreset = EncParamInfo();
    currentPreset.categoryTitle = "MKV";
    config->outputplace = APPCONFIG::kOutputPlaceFolder;
    const std::string media = output.Path();  // the sources' folder is the outputs' too

    // Turns alternate, each size keeps its best round (the machine is shared).
    std::vector<double> small, large;
    for (int round = 0; round < 3; ++round) {
        small.push_back(RunPerItem(sink, media, 2000));
        large.push_back(RunPerItem(sink, media, 10000));
    }
    const double best2k = *std::min_element(small.begin(), small.end());
    const double best10k = *std::min_element(large.begin(), large.end());
    PrintRatio("run-10k-per-item", best10k, best2k, "ms");
    PrintRatio("run-2k-per-item", best2k, best10k, "ms");
    return 0;
}
