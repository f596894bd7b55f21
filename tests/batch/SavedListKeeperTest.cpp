// Keeping the saved list in step: a change is saved at once, further changes at most every
// 2 s (on a clock the test moves), nothing is written while nothing changes, a change of
// preset counts, an emptied list leaves no file, and a normal close removes the list when
// nothing is left to convert and keeps it otherwise.
#include <gtest/gtest.h>

#include <string>

#include "EmptyItemList.h"
#include "ItemList.h"
#include "SavedListKeeper.h"
#include "TempFolder.h"

namespace {

class Keeper : public EmptyItemList {
protected:
    // What the saved file holds now, once the writer is through.
    SavedListLoad Saved(SavedListKeeper& keeper) {
        keeper.WaitForWriter();
        return keeper.File().Load();
    }
    size_t SavedRows(SavedListKeeper& keeper) {
        SavedListLoad load = Saved(keeper);
        return load.found ? load.list.rows.size() : 0;
    }

    TempFolder folder_;
    uint64_t now_ = 100000;
    SavedListKeeper::Clock clock_ = [this] { return now_; };
};

TEST_F(Keeper, SavesAChangeAtOnceAndFurtherOnesAtMostEveryTwoSeconds) {
    SavedListKeeper keeper(folder_.Path(), clock_);
    EXPECT_FALSE(keeper.SaveIfDue()) << "nothing changed yet";
    Add("C:\\1.mp4");
    EXPECT_TRUE(keeper.SaveIfDue());
    EXPECT_EQ(1u, SavedRows(keeper));

    Add("C:\\2.mp4");
    now_ += 500;
    EXPECT_FALSE(keeper.SaveIfDue());
    Add("C:\\3.mp4");
    now_ += 1499;
    EXPECT_FALSE(keeper.SaveIfDue());
    EXPECT_EQ(1u, SavedRows(keeper));
    now_ += 1;
    EXPECT_TRUE(keeper.SaveIfDue()) << "2 s after the last save";
    EXPECT_EQ(3u, SavedRows(keeper));

    now_ += 10000;
    EXPECT_FALSE(keeper.SaveIfDue()) << "no change since";
    EncParamInfo preset;
    preset.presetName = "AAC 128k";
    keeper.ChoosePreset(preset);
    EXPECT_TRUE(keeper.SaveIfDue()) << "a new preset";
    EXPECT_EQ("AAC 128k", Saved(keeper).list.preset.presetName);
    EXPECT_EQ(3, keeper.SavesHanded());
    EXPECT_EQ(0u, keeper.LastWriteError());

    // A row's state is a change too.
    now_ += 2000;
    MediaItemRef claimed;
    ASSERT_TRUE(ClaimNextRow(&claimed));
    EXPECT_TRUE(keeper.SaveIfDue());
    EXPECT_EQ(SavedRowState::kConverting, Saved(keeper).list.rows[0].state);
    FinishClaim(claimed.get(), true);

    // An emptied list leaves nothing to offer.
    now_ += 2000;
    ClearItems();
    EXPECT_TRUE(keeper.SaveIfDue());
    EXPECT_FALSE(Saved(keeper).found);
    EXPECT_FALSE(FileExists(keeper.File().PreviousPath()));
}

TEST_F(Keeper, AListThereAtTheStartIsNotReplacedUntilTheListChanges) {
    {
        Add("C:\\left.mp4");
        SavedListKeeper last(folder_.Path(), clock_);
        // The program went without closing: only what it saved is there.
        Add("C:\\more.mp4");
        ASSERT_TRUE(last.SaveIfDue());
        last.WaitForWriter();
    }
    ClearItems();
    SavedListKeeper keeper(folder_.Path(), clock_);
    now_ += 5000;
    EXPECT_FALSE(keeper.SaveIfDue());
    EXPECT_EQ(2u, SavedRows(keeper));
    keeper.Discard();
    EXPECT_FALSE(keeper.File().Load().found);
}

TEST_F(Keeper, ANormalCloseKeepsTheListOnlyWhileRowsAreLeft) {
    struct Case {
        const char* what;
        int rows;
        int converted;
        bool kept;
    };
    const Case cases[] = {
        {"empty list", 0, 0, false},
        {"every row converted", 3, 3, false},
        {"a row left", 3, 2, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        ClearItems();
        ResetNextRow();
        {
            SavedListKeeper keeper(folder_.Path(), clock_);
            for (int i = 0; i < test.rows; ++i) Add("C:\\" + std::to_string(i) + ".mp4");
            now_ += 2000;
            keeper.SaveIfDue();
            // The conversions end within 2 s of that save: the close saves what it sees.
            now_ += 100;
            for (int i = 0; i < test.converted; ++i) {
                MediaItemRef claimed;
                ASSERT_TRUE(ClaimNextRow(&claimed));
                FinishClaim(claimed.get(), true);
            }
            keeper.CloseNormally();
            EXPECT_FALSE(keeper.SaveIfDue()) << "nothing is saved after the close";
        }
        SavedListFile file(folder_.Path());
        const SavedListLoad load = file.Load();
        EXPECT_EQ(test.kept, load.found);
        if (test.kept) {
            EXPECT_EQ(static_cast<size_t>(test.rows), load.list.rows.size());
            EXPECT_EQ(test.rows - test.converted, load.list.UnfinishedCount());
        }
        EXPECT_EQ(test.kept, FileExists(file.CurrentPath()));
        file.Remove();
    }
}

}  // namespace
