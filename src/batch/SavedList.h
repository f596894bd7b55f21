// The conversion list as it is kept between runs of the program: each row's source, where it
// stands, its output and why it failed, and the chosen preset. A snapshot of the live list is
// taken on the window thread (cheap: copies of a few texts per row); writing and reading it
// are SavedListText's and SavedListFile's jobs.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Catalog.h"
#include "ItemList.h"
#include "OutputReservation.h"

// kSkipped: left alone because its output's name was taken (and the person asked to skip such
// files): done like a converted row, but it made no output.
enum class SavedRowState { kWaiting, kConverting, kConverted, kFailed, kStopped, kSkipped };

// Whether a new run leaves the row alone.
inline bool IsFinished(SavedRowState state) {
    return state == SavedRowState::kConverted || state == SavedRowState::kSkipped;
}

struct SavedRow {
    std::string source;       // the source path exactly as the list had it
    uint64_t sourceSize = 0;  // shown again without opening the file
    SavedRowState state = SavedRowState::kWaiting;
    std::string output;  // the output path the program made; empty when none
    // The made output's volume and file index, taken when its name was reserved: the size and
    // the write time change while the converter writes, the index does not. Only a file that
    // still has it is taken for the program's own (see RecoverInterruptedRows).
    bool outputKnown = false;
    FileIdentity outputIdentity;
    std::string failure;  // the row's failure text; empty unless failed, stopped or skipped

    bool operator==(const SavedRow& other) const;
};

struct SavedList {
    // Every field but rowIndex is kept, so the preset can be used as it was or looked up again in
    // the catalogue (presetId and categoryId, or the tab, category title and name).
    EncParamInfo preset;
    std::vector<SavedRow> rows;

    // Rows a new run would still convert: all but the converted and skipped ones.
    int UnfinishedCount() const;
};

// Window thread, with the list locked: the rows of lstFile as they are now. A row that is
// being converted is saved as converting with the output its worker noted (NoteMadeOutput);
// its failure text is not read, as the worker may be writing it.
SavedList TakeSnapshot(const ItemListState& list, const EncParamInfo& preset);

// The same list as its file's text, made straight from the rows: what a save does on the
// window thread (the writer thread only writes it). Each row's line is kept on its item and
// made again only when the row has changed since (its rowChange stamp moved), so the list must
// be locked as for a change.
struct EncodedList {
    std::string text;
    size_t rows = 0;
    size_t unfinished = 0;  // rows neither converted nor skipped
};
// buffer: the text of an earlier save, whose memory is written over.
EncodedList EncodeLiveList(ItemListState& list, const EncParamInfo& preset, std::string buffer = {});

// After a crash: rows saved as converting wait again, and the partial output of each is
// deleted when the file at its path is still the one the program made (same volume and file
// index); any other file there is left alone. Returns how many files were deleted.
int RecoverInterruptedRows(SavedList& list);

// An item for the list from a saved row: its state, outcome, failure text and output as saved
// (a converting row should have been recovered first; it comes back waiting).
MediaItemRef ItemFromSavedRow(const SavedRow& row);
// Window thread, when the person takes the list back: appends an item for each saved row whose
// source is not listed already (with the output it made noted), in the saved order. Returns
// them; the window gives each its row as it does for an imported item.
std::vector<MediaItemRef> ListSavedRows(const SavedList& list);
