// Clearing the list cancels the imports that run: against the sink window, a clear in the
// middle of a folder walk leaves nothing listed, no batch or text comes after it, and the
// import ends at once, saying it was cancelled; an import asked for after the clear runs whole.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "Import.h"
#include "ItemList.h"
#include "Utf8.h"
#include "WindowMessages.h"

namespace {

constexpr int kFolders = 30;
constexpr int kFilesPerFolder = 100;

class ImportCancelTest : public EngineFixture {
protected:
    void SetUp() override {
        for (int folder = 0; folder < kFolders; ++folder) {
            const std::string path = source_.File("d" + std::to_string(folder));
            ASSERT_TRUE(CreateDirectoryW(Utf8ToWide(path).c_str(), nullptr));
            for (int i = 0; i < kFilesPerFolder; ++i) {
                ASSERT_TRUE(MakeFileOfSize(path + "\\f" + std::to_string(i) + ".mp4", 0));
            }
        }
    }

    TempFolder source_;
};

TEST_F(ImportCancelTest, AClearInTheMiddleOfAWalkEndsItWithNothingMoreListedOrSent) {
    // The window's clear, on the window's thread, when the first item arrives.
    std::atomic<bool> cleared{false};
    sink_->SetHook([&](const SinkRecord& record) {
        if (cleared || record.message != UM_ITEM_ADDED) return;
        ClearItems();
        cleared = true;
    });
    Import({source_.Path()});
    sink_->SetHook(nullptr);
    ASSERT_TRUE(cleared);

    EXPECT_EQ(0u, ItemCount());
    EXPECT_EQ(1u, sink_->Batches()) << "only the batch the clear came in";
    const auto ends = sink_->Records(UM_IMPORT_END);
    ASSERT_EQ(1u, ends.size());
    EXPECT_EQ(1u, ends[0].wParam) << "the end says the import was cancelled";
    // After the clear: the rest of the batch on its way (items no longer listed) and the end;
    // no "found" text.
    for (const SinkRecord& record : sink_->Records(UM_SET_STATUS)) ADD_FAILURE() << record.text;
    EXPECT_LT(sink_->Count(UM_ITEM_ADDED), static_cast<size_t>(kFolders * kFilesPerFolder));
    {
        auto list = LockItemList();
        EXPECT_TRUE(list->rows.empty()) << "an item sent before the clear gets no row";
        EXPECT_TRUE(list->itemsByPath.empty());
    }

    // The clear cancelled the imports before it only.
    sink_->Clear();
    Import({source_.Path()});
    EXPECT_EQ(static_cast<size_t>(kFolders * kFilesPerFolder), ItemCount());
    const auto secondEnds = sink_->Records(UM_IMPORT_END);
    ASSERT_EQ(1u, secondEnds.size());
    EXPECT_EQ(0u, secondEnds[0].wParam);
    EXPECT_EQ(kFolders * kFilesPerFolder, secondEnds[0].importCounter);
}

TEST_F(ImportCancelTest, AClearBeforeTheImportThreadRunsCancelsItToo) {
    // The ticket is taken when the import is asked for, not when its thread gets going.
    const ImportTicket ticket = TakeImportTicket();
    sink_->RunOnWindowThread([] { ClearItems(); });
    EXPECT_TRUE(IsImportCancelled(ticket));
    ImportPaths({source_.Path()}, ticket);
    EXPECT_EQ(0u, ItemCount());
    EXPECT_EQ(0u, sink_->Count(UM_ITEM_ADDED));
    const auto ends = sink_->Records(UM_IMPORT_END);
    ASSERT_EQ(1u, ends.size());
    EXPECT_EQ(1u, ends[0].wParam);
    EXPECT_FALSE(IsImportCancelled(kUncancelledImport));
}

}  // namespace
