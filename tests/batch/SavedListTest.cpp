// The saved list against the live one: a snapshot says where each row stands as the engine's
// claims left it, with the output its worker made; after a crash a row that was converting
// waits again, and its partial output goes only when the file at that path is still the one
// the program made; saved rows come back into the list as they were.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "EmptyItemList.h"
#include "ItemList.h"
#include "OutputReservation.h"
#include "SavedList.h"
#include "SavedListText.h"
#include "TempFolder.h"
#include "Utf8.h"

namespace {

using LiveList = EmptyItemList;

// Rows are claimed in list order, so the four claims below must follow the order of the Add calls.
// Each claimed row is left in another state, and the fifth is never claimed, which is what makes
// it waiting.
TEST_F(LiveList, ASnapshotSaysWhereEveryRowStands) {
    MediaItem* converted = Add("C:\\片\\一.mp4");
    MediaItem* failed = Add("C:\\片\\二.mp4");
    MediaItem* stopped = Add("C:\\片\\三.mp4");
    MediaItem* converting = Add("C:\\片\\四.mp4");
    Add("C:\\片\\五.mp4");
    const FileIdentity made{1, 2, 3};
    // A failed ASSERT inside a lambda returns only from the lambda, so a wrong claim is reported
    // but the test runs on.
    auto claim = [](MediaItem* expected) {
        MediaItemRef claimed;
        ASSERT_TRUE(ClaimNextRow(&claimed));
        ASSERT_EQ(expected, claimed.get());
    };
    claim(converted);
    NoteMadeOutput(converted, {"D:\\一.mp3", made});
    converted->outputPath = "D:\\一.mp3";
    FinishClaim(converted, true);
    claim(failed);
    // The outcome has to be written while the row is still claimed. FinishClaim gets false for the
    // failed row and the stopped one alike, so convertOutcome is what tells kFailed from kStopped
    // in the snapshot.
    failed->convertOutcome = ConvertOutcome::kFailed;
    failed->convertFailureText = "输出磁盘空间不足";
    FinishClaim(failed, false);
    claim(stopped);
    stopped->convertOutcome = ConvertOutcome::kStopped;
    stopped->convertFailureText = "已停止";
    FinishClaim(stopped, false);
    claim(converting);
    NoteMadeOutput(converting, {"D:\\四.mp3", made});
    // While it converts, its worker writes these: the snapshot reads them not.
    converting->outputPath = "D:\\elsewhere.mp3";
    converting->convertFailureText = "half written";

    EncParamInfo preset;
    preset.categoryTitle = "MP3";
    preset.presetId = 7;
    // The temporary that LockItemList() returns lives until the end of this statement, so it is
    // held for the whole of TakeSnapshot and gone before the checks.
    const SavedList saved = TakeSnapshot(*LockItemList(), preset);
    ASSERT_EQ(5u, saved.rows.size());
    EXPECT_EQ(7, saved.preset.presetId);
    struct Expected {
        SavedRowState state;
        const char* output;
        bool known;
        const char* failure;
    };
    // One entry per row, in the order of the Add calls. The converting row expects the path given
    // to NoteMadeOutput, not the one its worker wrote into outputPath, and an empty failure.
    const Expected expected[] = {
        {SavedRowState::kConverted, "D:\\一.mp3", true, ""},
        {SavedRowState::kFailed, "", false, "输出磁盘空间不足"},
        {SavedRowState::kStopped, "", false, "已停止"},
        {SavedRowState::kConverting, "D:\\四.mp3", true, ""},
        {SavedRowState::kWaiting, "", false, ""},
    };
    for (size_t i = 0; i < saved.rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i].state, saved.rows[i].state);
        EXPECT_EQ(expected[i].output, saved.rows[i].output);
        EXPECT_EQ(expected[i].known, saved.rows[i].outputKnown);
        EXPECT_EQ(expected[i].failure, saved.rows[i].failure);
        EXPECT_EQ(1000u, saved.rows[i].sourceSize);
    }
    EXPECT_EQ(made, saved.rows[3].outputIdentity);
    // Failed, stopped, converting and waiting rows all count as unfinished; only the converted one
    // does not.
    EXPECT_EQ(4, saved.UnfinishedCount());
    // The fourth row is still claimed here; this ends its claim so that none stays open when the
    // test is over.
    FinishClaim(converting, false);
}

TEST_F(LiveList, EveryChangeOfWhatIsSavedIsCounted) {
    auto changes = [] { return LockItemList()->changes; };
    uint64_t last = changes();
    // Reading also moves the baseline, so each call answers only for what happened since the call
    // before it. Call it once after every step, or the next step gets the credit for this one.
    auto changed = [&] {
        const uint64_t now = changes();
        const bool moved = now != last;
        last = now;
        return moved;
    };
    MediaItem* item = Add("C:\\a.mp4");
    EXPECT_TRUE(changed()) << "row added";
    MediaItemRef claimed;
    ASSERT_TRUE(ClaimNextRow(&claimed));
    EXPECT_TRUE(changed()) << "claimed";
    // An empty identity is enough: the note itself counts as a change.
    NoteMadeOutput(item, {"D:\\a.mp3", {}});
    EXPECT_TRUE(changed()) << "output made";
    FinishClaim(item, false);
    EXPECT_TRUE(changed()) << "failed";
    EXPECT_FALSE(changed()) << "nothing";
    ResetNextRow();
    EXPECT_TRUE(changed()) << "waits again";
    // ResetNextRow has already put this row back to waiting, yet asking for it again still reports
    // one row and still moves the counter.
    EXPECT_EQ(1, RequeueItems({item}));
    EXPECT_TRUE(changed()) << "requeued";
    RemoveItem(item);
    EXPECT_TRUE(changed()) << "removed";
    Add("C:\\b.mp4");
    // The answer is dropped on purpose: the call takes the added row out of the way, so the next
    // check speaks for ClearItems alone.
    changed();
    ClearItems();
    EXPECT_TRUE(changed()) << "cleared";
    EXPECT_TRUE(LockItemList()->madeOutputs.empty());
}

// A save copies each row's line from the last save unless the row changed since: after every
// kind of change, the text must be the one made afresh from the rows as they are now.
TEST_F(LiveList, ASavedLineIsMadeAgainWhenItsRowChanges) {
    // Only the first row goes through the steps below. The second stays as it is until it is
    // removed and the third throughout, so their lines must also come out right when nothing about
    // them changed.
    MediaItem* first = Add("C:\\片\\一.mp4");
    MediaItem* second = Add("C:\\片\\二.mp4");
    Add("C:\\片\\三.mp4");
    EncParamInfo preset;
    preset.presetName = "高清";
    std::string text;
    // Compares a save that is given the previous text with one encoded from a new snapshot. A line
    // wrongly carried over makes the two differ, and the label names the step that caused it.
    auto saveMatchesTheRows = [&](const char* change) {
        SCOPED_TRACE(change);
        // The old text is given up here, so it must not be read again until the new one is stored
        // at the end of the lambda. The first call passes an empty text.
        const EncodedList encoded = EncodeLiveList(*LockItemList(), preset, std::move(text));
        const std::string fresh = EncodeSavedList(TakeSnapshot(*LockItemList(), preset));
        EXPECT_EQ(fresh, encoded.text);
        SavedList decoded;
        std::string error;
        EXPECT_TRUE(DecodeSavedList(encoded.text, decoded, error)) << error;
        text = encoded.text;
    };
    auto claim = [](MediaItem* expected) {
        MediaItemRef claimed;
        ASSERT_TRUE(ClaimNextRow(&claimed));
        ASSERT_EQ(expected, claimed.get());
    };
    // As the worker ends a conversion: its outcome written while claimed, then the claim finished.
    auto finish = [&](ConvertOutcome outcome, const char* failure, const char* output) {
        first->convertOutcome = outcome;
        // The two failure texts used below, 已停止 and 已失败, both take nine bytes in UTF-8, so a
        // comparison of lengths alone could not tell them apart.
        first->convertFailureText = failure;
        first->outputPath = output;
        FinishClaim(first, outcome == ConvertOutcome::kSucceeded);
    };
    saveMatchesTheRows("first save");
    saveMatchesTheRows("nothing changed");
    // The steps run in this order and build on each other: a row can be finished only after its
    // claim, and claimed again only after ResetNextRow. Moving or dropping one breaks those that
    // follow.
    const struct {
        const char* change;
        std::function<void()> make;
    } changes[] = {
        {"claimed", [&] { claim(first); }},
        {"output noted",
         [&] {
             NoteMadeOutput(first, {"D:\\一.mp3", {1, 2, 3}});
         }},
        {"stopped", [&] { finish(ConvertOutcome::kStopped, "已停止", ""); }},
        {"waits again", [&] { ResetNextRow(); }},
        {"claimed again", [&] { claim(first); }},
        {"a second output",
         [&] {
             // Both the path and the last number of the identity differ from the first note, so a
             // line left from the first attempt would show.
             NoteMadeOutput(first, {"D:\\一 (1).mp3", {1, 2, 4}});
         }},
        {"failed with a text of the same length", [&] { finish(ConvertOutcome::kFailed, "已失败", ""); }},
        {"claimed and converted",
         [&] {
             // Reset, claim and finish happen with no save between them, so the next save has to
             // catch the end result without having seen the steps.
             ResetNextRow();
             claim(first);
             finish(ConvertOutcome::kSucceeded, "", "D:\\一 (1).mp3");
         }},
        {"asked for again", [&] { ASSERT_EQ(1, RequeueItems({first})); }},
        {"a row removed and one added",
         [&] {
             // One row goes and one comes, so the count stays at three and cannot give the change
             // away. The pointer second must not be used after this.
             RemoveItem(second);
             Add("C:\\片\\四%.mp4");
         }},
    };
    for (const auto& step : changes) {
        step.make();
        saveMatchesTheRows(step.change);
    }
}

// Partial outputs on real files: one the program made, one someone put in its place, one of
// unknown identity, one already gone; and a converted row whose output is never touched.
TEST(Recovery, APartialOutputGoesOnlyWhenItIsStillTheFileTheProgramMade) {
    TempFolder folder;
    // Uses EXPECT because an ASSERT cannot stand in a function that returns a value. The
    // reservation object ends with the lambda, but the file must outlast it: rowFor reads its
    // identity next.
    auto reserve = [&](const std::string& title) {
        OutputReservation output = OutputReservation::Take(folder.Path(), title, ".mp4", "", nullptr);
        EXPECT_TRUE(output.Reserved());
        EXPECT_TRUE(WriteTextFile(output.Path(), "partial output"));  // the converter wrote into it
        return output.Path();
    };
    // Reads the identity of the file that is at the path now, so it must be called before the test
    // replaces or deletes that file.
    auto rowFor = [](const std::string& path, SavedRowState state) {
        SavedRow row;
        row.source = "C:\\source.mp4";
        row.state = state;
        row.output = path;
        row.outputKnown = ReadFileIdentity(path, row.outputIdentity);
        return row;
    };
    SavedList list;
    const std::string ours = reserve("ours 我的");
    list.rows.push_back(rowFor(ours, SavedRowState::kConverting));
    // Someone else's file moved over the path after the crash: same name, another file.
    const std::string replaced = reserve("replaced");
    list.rows.push_back(rowFor(replaced, SavedRowState::kConverting));
    const std::string theirs = folder.File("theirs.mp4");
    ASSERT_TRUE(WriteTextFile(theirs, "a person's own file"));
    // The move puts another file under the same name, so the path matches the row but the identity
    // stored in it no longer does. The flag is needed because the target exists.
    ASSERT_TRUE(MoveFileExW(Utf8ToWide(theirs).c_str(), Utf8ToWide(replaced).c_str(), MOVEFILE_REPLACE_EXISTING));
    const std::string unknown = reserve("unknown");
    SavedRow unknownRow = rowFor(unknown, SavedRowState::kConverting);
    // The file is still the program's own and the row still holds the identity just read; clearing
    // the flag alone must be enough to keep it from being deleted.
    unknownRow.outputKnown = false;
    list.rows.push_back(unknownRow);
    const std::string gone = reserve("gone");
    list.rows.push_back(rowFor(gone, SavedRowState::kConverting));
    ASSERT_TRUE(DeleteFileW(Utf8ToWide(gone).c_str()));
    const std::string done = reserve("done");
    list.rows.push_back(rowFor(done, SavedRowState::kConverted));

    // The result counts deleted files, not rows: four rows go back to waiting, but only the first
    // one's output is removed.
    EXPECT_EQ(1, RecoverInterruptedRows(list));
    EXPECT_FALSE(FileExists(ours));
    EXPECT_EQ("a person's own file", ReadWholeFile(replaced));
    EXPECT_TRUE(FileExists(unknown));
    EXPECT_TRUE(FileExists(done));
    // The four interrupted rows forget their output even where the file stays on disk, as for the
    // replaced and the unknown one.
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(SavedRowState::kWaiting, list.rows[i].state);
        EXPECT_TRUE(list.rows[i].output.empty());
        EXPECT_FALSE(list.rows[i].outputKnown);
    }
    EXPECT_EQ(SavedRowState::kConverted, list.rows[4].state);
    EXPECT_EQ(done, list.rows[4].output);
}

TEST_F(LiveList, SavedRowsComeBackAsTheyWere) {
    // This row makes the last saved row below a duplicate, and it stays first in the live list,
    // which moves the restored rows down by one.
    Add("C:\\already.mp4");
    SavedList list;
    auto row = [](const char* source, SavedRowState state, const char* output, const char* failure) {
        SavedRow saved;
        saved.source = source;
        saved.sourceSize = 42;
        saved.state = state;
        saved.output = output;
        // True only when the output text is not empty, so here just the converted row has a known
        // output.
        saved.outputKnown = *output != 0;
        saved.outputIdentity = {9, 8, 7};
        saved.failure = failure;
        return saved;
    };
    list.rows = {row("C:\\a\\一.mp4", SavedRowState::kConverted, "D:\\一.mp3", ""),
                 row("C:\\a\\二.mp4", SavedRowState::kFailed, "", "没有写入权限"),
                 row("C:\\a\\三.mp4", SavedRowState::kStopped, "", "已停止"),
                 row("C:\\a\\四.mp4", SavedRowState::kWaiting, "", ""),
                 row("C:\\a\\五.mp4", SavedRowState::kSkipped, "", "输出文件已存在，已跳过"),
                 row("C:\\already.mp4", SavedRowState::kWaiting, "", "")};
    EXPECT_EQ(4, list.UnfinishedCount()) << "neither the converted nor the skipped row is left to do";
    // The duplicate is the last saved row, so leaving it out does not shift the others: items[i]
    // belongs to list.rows[i] for 0 to 4.
    const std::vector<MediaItemRef> items = ListSavedRows(list);
    ASSERT_EQ(5u, items.size()) << "a source listed already is not listed twice";
    for (const MediaItemRef& item : items) InsertItemRow(item.get());
    EXPECT_EQ("一.mp4", items[0]->fileName);
    EXPECT_EQ(42u, items[0]->fileSize);
    // Converted and skipped rows come back as kDone, failed and stopped ones as kPassed;
    // convertOutcome keeps the two of each pair apart.
    EXPECT_EQ(QueueState::kDone, items[0]->queueState);
    EXPECT_EQ("D:\\一.mp3", items[0]->outputPath);
    EXPECT_EQ(QueueState::kPassed, items[1]->queueState);
    EXPECT_EQ("没有写入权限", items[1]->convertFailureText);
    EXPECT_EQ(ConvertOutcome::kStopped, items[2]->convertOutcome);
    EXPECT_EQ(QueueState::kWaiting, items[3]->queueState);
    EXPECT_EQ(QueueState::kDone, items[4]->queueState);
    EXPECT_EQ(ConvertOutcome::kSkipped, items[4]->convertOutcome);
    EXPECT_EQ("输出文件已存在，已跳过", items[4]->convertFailureText);
    // Saved again, the list says the same, and a run would convert what was left.
    const SavedList again = TakeSnapshot(*LockItemList(), EncParamInfo());
    ASSERT_EQ(6u, again.rows.size());
    // Row 0 of the new snapshot is already.mp4, hence the offset: saved row 0 is compared with row
    // 1, and saved row 4 with row 5.
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(list.rows[i], again.rows[i + 1]) << i;
    // No earlier text is passed, so there are no lines to carry over and the whole text comes from
    // the rows.
    const EncodedList encoded = EncodeLiveList(*LockItemList(), EncParamInfo());
    SavedList decoded;
    std::string error;
    ASSERT_TRUE(DecodeSavedList(encoded.text, decoded, error)) << error;
    ASSERT_EQ(6u, decoded.rows.size());
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(list.rows[i], decoded.rows[i + 1]) << i;
    EXPECT_EQ(4u, encoded.unfinished);
    // The count takes in the failed and the stopped row as well, though their queueState is
    // kPassed: with already.mp4 and 四.mp4 that makes four.
    EXPECT_EQ(4, WaitingRowCount());
}

}  // namespace
