// What the saved-list tests stand on: the program's item list, empty before and after each
// test, and rows added to it as the import and the window add them.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ItemList.h"

class EmptyItemList : public testing::Test {
protected:
    void SetUp() override {
        ClearItems();
        ResetNextRow();
    }
    void TearDown() override { ClearItems(); }

    // A listed item with its row; its name is the path's last part.
    MediaItem* Add(const std::string& path) {
        auto item = std::make_shared<MediaItem>();
        item->filePath = path;
        item->fileName = path.substr(path.find_last_of('\\') + 1);
        item->fileSize = 1000;
        MediaItem* added = AppendItem(item, false).get();
        EXPECT_GE(InsertItemRow(added), 0);
        return added;
    }
};
