// The saved conversion list; see SavedList.h.
#include "SavedList.h"

#include <algorithm>
#include <string_view>

#include "FileSystem.h"
#include "PathText.h"
#include "SavedListText.h"

namespace {

SavedRowState StateOf(const MediaItem& item) {
    switch (item.queueState) {
        case QueueState::kClaimed:
            return SavedRowState::kConverting;
        case QueueState::kDone:
            return item.convertOutcome == ConvertOutcome::kSkipped ? SavedRowState::kSkipped : SavedRowState::kConverted;
        case QueueState::kPassed:
            return item.convertOutcome == ConvertOutcome::kStopped ? SavedRowState::kStopped : SavedRowState::kFailed;
        case QueueState::kWaiting:
            break;
    }
    return SavedRowState::kWaiting;
}

// One row as it is saved, read from the live item without copying.
struct LiveRow {
    const MediaItem* item;
    SavedRowState state;
    const MadeOutput* made;   // null when its worker noted none
    std::string_view output;  // the made output's path, or the item's own
    std::string_view failure;
};

// The row of item as it is saved. Of a row being converted, only what its worker does not
// write meanwhile is read.
LiveRow ReadRow(const ItemListState& list, const MediaItem* item) {
    const SavedRowState state = StateOf(*item);
    // A waiting row has no output yet: the one an earlier run made is no longer its own.
    LiveRow row{item, state, state == SavedRowState::kWaiting ? nullptr : FindMadeOutput(list, item), {}, {}};
    if (row.made) {
        row.output = row.made->path;
    } else if (row.state != SavedRowState::kConverting && row.state != SavedRowState::kWaiting) {
        row.output = item->outputPath;
    }
    if (row.state == SavedRowState::kFailed || row.state == SavedRowState::kStopped ||
        row.state == SavedRowState::kSkipped) {
        row.failure = item->convertFailureText;
    }
    return row;
}

}  // namespace

bool SavedRow::operator==(const SavedRow& other) const {
    return source == other.source && sourceSize == other.sourceSize && state == other.state && output == other.output &&
           outputKnown == other.outputKnown && (!outputKnown || outputIdentity == other.outputIdentity) &&
           failure == other.failure;
}

int SavedList::UnfinishedCount() const {
    return static_cast<int>(std::count_if(rows.begin(), rows.end(),
                                          [](const SavedRow& row) { return !IsFinished(row.state); }));
}

SavedList TakeSnapshot(const ItemListState& list, const EncParamInfo& preset) {
    SavedList saved;
    saved.preset = preset;
    saved.rows.reserve(list.rows.size());
    for (const MediaItem* item : list.rows) {
        if (!item) continue;
        const LiveRow live = ReadRow(list, item);
        SavedRow row;
        row.source = live.item->filePath;
        row.sourceSize = live.item->fileSize;
        row.state = live.state;
        row.output = live.output;
        row.outputKnown = live.made != nullptr;
        if (live.made) row.outputIdentity = live.made->identity;
        row.failure = live.failure;
        saved.rows.push_back(std::move(row));
    }
    return saved;
}

EncodedList EncodeLiveList(ItemListState& list, const EncParamInfo& preset, std::string buffer) {
    // Rows are of a length: the first one's line gives a fair guess of the whole.
    size_t guess = 0;
    if (!list.rows.empty() && list.rows.front()) {
        const MediaItem& first = *list.rows.front();
        guess = first.savedLine.empty() ? 2 * first.filePath.size() + 96 : first.savedLine.size();
    }
    SavedListEncoder encoder(preset, guess * list.rows.size(), std::move(buffer));
    EncodedList encoded;
    for (MediaItem* item : list.rows) {
        if (!item) continue;
        // Rows seldom change between two saves: only a row stamped since its line was made is
        // read and encoded again; the others' lines are copied as they are.
        if (item->savedLine.empty() || item->savedLineChange != item->rowChange) {
            const LiveRow row = ReadRow(list, item);
            item->savedLine.clear();
            AppendSavedRowLine(item->savedLine, row.state, item->fileSize, row.made ? &row.made->identity : nullptr,
                               item->filePath, row.output, row.failure);
            item->savedLineChange = item->rowChange;
        }
        encoder.AddRowLine(item->savedLine);
        if (!IsFinished(StateOf(*item))) ++encoded.unfinished;
    }
    encoded.rows = encoder.Rows();
    encoded.text = encoder.Finish();
    return encoded;
}

int RecoverInterruptedRows(SavedList& list) {
    int deleted = 0;
    for (SavedRow& row : list.rows) {
        if (row.state != SavedRowState::kConverting) continue;
        FileIdentity now;
        if (row.outputKnown && !row.output.empty() && ReadFileIdentity(row.output, now) && now == row.outputIdentity &&
            DeleteFilePath(row.output)) {
            ++deleted;
        }
        row.state = SavedRowState::kWaiting;
        row.output.clear();
        row.outputKnown = false;
        row.outputIdentity = FileIdentity();
        row.failure.clear();
    }
    return deleted;
}

MediaItemRef ItemFromSavedRow(const SavedRow& row) {
    auto item = std::make_shared<MediaItem>();
    item->filePath = row.source;
    item->fileName = GetFileNamePart(row.source);
    item->fileSize = row.sourceSize;
    switch (row.state) {
        case SavedRowState::kConverted:
            item->queueState = QueueState::kDone;
            item->convertOutcome = ConvertOutcome::kSucceeded;
            item->outputPath = row.output;
            break;
        case SavedRowState::kSkipped:
            item->queueState = QueueState::kDone;
            item->convertOutcome = ConvertOutcome::kSkipped;
            item->convertFailureText = row.failure;
            break;
        case SavedRowState::kFailed:
        case SavedRowState::kStopped:
            item->queueState = QueueState::kPassed;
            item->convertOutcome =
                row.state == SavedRowState::kStopped ? ConvertOutcome::kStopped : ConvertOutcome::kFailed;
            item->convertFailureText = row.failure;
            break;
        case SavedRowState::kWaiting:
        case SavedRowState::kConverting:
            break;
    }
    return item;
}

std::vector<MediaItemRef> ListSavedRows(const SavedList& list) {
    std::vector<MediaItemRef> listed;
    listed.reserve(list.rows.size());
    for (const SavedRow& row : list.rows) {
        MediaItemRef item = AppendItem(ItemFromSavedRow(row), true);
        if (!item) continue;
        if (row.outputKnown && !row.output.empty()) NoteMadeOutput(item.get(), {row.output, row.outputIdentity});
        listed.push_back(std::move(item));
    }
    return listed;
}
