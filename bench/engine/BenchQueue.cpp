// What keeping the conversion list between runs costs, for a list of 20,000 rows in every
// state with long Unicode paths (the best of several rounds of each):
//   queue-save-20k        the whole save (the text made from the rows under the list lock,
//                         written to a new file, flushed, the two moves) against writing the same
//                         bytes raw to a new file and flushing it: the durability both need, so
//                         the ratio is what making the text and the safe replacement add. Both
//                         run as they do save after save: the save's moves put an end to the
//                         copy before the last, and the raw write deletes its last file in its
//                         time (on a disk that trims freed blocks, that is a few ms for either).
//                         Between two saves a few rows change, as in a run: one finishes and the
//                         next is claimed for each of three workers.
//   queue-save-20k-window-thread  the part of a save the window thread does (making the text),
//                         against the whole save
//   queue-save-20k-every-row-new  the same save when no row has been saved yet (the first save
//                         after 20,000 files came in), against the same raw write
//   queue-load-20k        reading the list back, checking it and listing its 20,000 items with
//                         their rows, against enumerating 20,000 files in 20 folders as the
//                         import's folder walk does (the import's own floor for as many rows)
//   queue-load-20k-bytes  the same load against reading the file's bytes raw
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "FileBytes.h"
#include "FolderListing.h"
#include "ItemList.h"
#include "SavedListFile.h"
#include "SavedListText.h"

namespace {

constexpr int kRows = 20000;
constexpr int kFolders = 20;
constexpr int kRounds = 7;

// The best round of each: the machine is shared, and what another program takes from a
// round is no part of either figure.
double Best(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

std::string FolderName(int folder) { return "假期 2023 — 第 " + std::to_string(folder) + " 天\\"; }

// The rows of a list part-way through a run: converted, failed, stopped, one converting per
// worker, the rest waiting.
void ListRows(const std::string& base) {
    for (int i = 0; i < kRows; ++i) {
        char name[48];
        std::snprintf(name, sizeof name, "IMG_%05d 海边.MP4", i);
        auto item = std::make_shared<MediaItem>();
        item->fileName = name;
        item->filePath = base + FolderName(i % kFolders) + name;
        item->fileSize = 123456789ull + static_cast<uint64_t>(i);
        MediaItem* listed = AppendItem(std::move(item), false).get();
        InsertItemRow(listed);
    }
    for (int i = 0; i < kRows / 2; ++i) {
        MediaItemRef claimed;
        if (!ClaimNextRow(&claimed)) break;
        const std::string output = "D:\\转换后的视频\\" + claimed->fileName + ".mp4";
        NoteMadeOutput(claimed.get(), {output, {0x1234ABCD, 0x10000, static_cast<DWORD>(i)}});
        if (i >= kRows / 2 - 3) continue;  // still converting
        if (i % 10 == 1) {
            claimed->convertOutcome = ConvertOutcome::kFailed;
            claimed->convertFailureText = "输出磁盘空间不足";
        } else if (i % 10 == 2) {
            claimed->convertOutcome = ConvertOutcome::kStopped;
            claimed->convertFailureText = "已停止";
        } else {
            claimed->outputPath = output;
        }
        FinishClaim(claimed.get(), i % 10 != 1 && i % 10 != 2);
    }
}

// Three rows move on, as three workers do between two saves: each one converting finishes and
// the next waiting row is claimed, with its output noted.
void MoveRunOn(int round) {
    std::vector<MediaItem*> converting;
    for (MediaItem* row : LockItemList()->rows) {
        if (row->queueState == QueueState::kClaimed) converting.push_back(row);
    }
    for (MediaItem* item : converting) {
        item->outputPath = "D:\\转换后的视频\\" + item->fileName + ".mp4";
        FinishClaim(item, true);
        MediaItemRef claimed;
        if (!ClaimNextRow(&claimed)) continue;
        NoteMadeOutput(claimed.get(), {"D:\\转换后的视频\\" + claimed->fileName + ".mp4",
                                 {0x1234ABCD, 0x20000, static_cast<DWORD>(round)}});
    }
}

// Every row as if it had never been saved: its line is made again.
void ForgetSavedLines() {
    for (MediaItem* row : LockItemList()->rows) row->savedLine.clear();
}

bool WriteRaw(const std::string& path, const std::string& bytes) {
    // In its time, as the save's move ends the copy before the last in the save's.
    DeleteFileW(Utf8ToWide(path).c_str());
    UniqueHandle file(CreateFileW(Utf8ToWide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    return file && WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size() && FlushFileBuffers(file.Get());
}

size_t EnumerateFolders(const std::string& base) {
    size_t found = 0;
    for (int folder = 0; folder < kFolders; ++folder) {
        FolderListing listing(ExtendedLengthPath(base + FolderName(folder)));
        FolderEntry entry;
        while (listing.Next(entry)) {
            if (!entry.IsDotOrDotDot()) ++found;
        }
    }
    return found;
}

void MakeFiles(const std::string& base) {
    for (int folder = 0; folder < kFolders; ++folder) {
        CreateDirectoryW(Utf8ToWide(base + FolderName(folder)).c_str(), nullptr);
    }
    for (int i = 0; i < kRows; ++i) {
        char name[48];
        std::snprintf(name, sizeof name, "IMG_%05d 海边.MP4", i);
        UniqueHandle file(CreateFileW(Utf8ToWide(base + FolderName(i % kFolders) + name).c_str(), GENERIC_WRITE, 0,
                                      nullptr, CREATE_ALWAYS, 0, nullptr));
    }
}

}  // namespace

int main() {
    ScratchFolder media("queue-media"), lists("queue-lists");
    MakeFiles(media.Path());
    ListRows(media.Path());
    SavedListFile file(lists.Path());
    EncParamInfo preset;
    preset.categoryTitle = "MP4";
    preset.presetName = "高清 1080p";
    preset.resolution = "1920x1080";

    std::vector<double> saves, snapshots, raws, firstSaves;
    std::string encoded;
    // One save of a list whose rows changed as in a run; returns false when it cannot be written.
    auto save = [&](std::vector<double>& whole, std::vector<double>* windowPart) {
        BenchClock::time_point start = BenchClock::now();
        // As the keeper does, the last save's text is written over.
        EncodedList list = EncodeLiveList(*LockItemList(), preset, std::move(encoded));
        if (windowPart) windowPart->push_back(MillisecondsSince(start));
        unsigned long error = 0;
        if (!file.Write(list.text, error)) {
            std::fprintf(stderr, "the list could not be written (error %lu)\n", error);
            return false;
        }
        whole.push_back(MillisecondsSince(start));
        encoded = std::move(list.text);
        return true;
    };
    // Two saves and a raw write first, so that every measured one replaces copies already there.
    std::vector<double> warmUp;
    if (!save(warmUp, nullptr) || !save(warmUp, nullptr) || !WriteRaw(lists.Path() + "raw.txt", encoded)) return 1;
    for (int round = 0; round < kRounds; ++round) {
        MoveRunOn(round);
        if (!save(saves, &snapshots)) return 1;
        const BenchClock::time_point start = BenchClock::now();
        if (!WriteRaw(lists.Path() + "raw.txt", encoded)) return 1;
        raws.push_back(MillisecondsSince(start));
        ForgetSavedLines();
        if (!save(firstSaves, nullptr)) return 1;
    }
    const double saveMs = Best(saves);
    PrintRatio("queue-save-20k", saveMs, Best(raws), "ms");
    PrintRatio("queue-save-20k-window-thread", Best(snapshots), saveMs, "ms");
    PrintRatio("queue-save-20k-every-row-new", Best(firstSaves), Best(raws), "ms");
    std::printf("(the list is %.2f MB)\n", encoded.size() / (1024.0 * 1024.0));

    std::vector<double> loads, walks, reads;
    for (int round = 0; round < kRounds; ++round) {
        ClearItems();
        BenchClock::time_point start = BenchClock::now();
        SavedListLoad load = file.Load();
        size_t rows = 0;
        for (const MediaItemRef& item : ListSavedRows(load.list)) rows += InsertItemRow(item.get()) >= 0;
        loads.push_back(MillisecondsSince(start));
        if (!load.found || rows != static_cast<size_t>(kRows)) {
            std::fprintf(stderr, "the list came back with %zu rows\n", rows);
            return 1;
        }

        start = BenchClock::now();
        const size_t found = EnumerateFolders(media.Path());
        walks.push_back(MillisecondsSince(start));
        if (found != static_cast<size_t>(kRows)) return 1;

        start = BenchClock::now();
        std::string bytes;
        if (!ReadFileBytes(ExtendedLengthPath(file.CurrentPath()), kMaxSavedListBytes, bytes)) return 1;
        reads.push_back(MillisecondsSince(start));
    }
    const double loadMs = Best(loads);
    PrintRatio("queue-load-20k", loadMs, Best(walks), "ms");
    PrintRatio("queue-load-20k-bytes", loadMs, Best(reads), "ms");
    ClearItems();
    return 0;
}
