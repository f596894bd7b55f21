// ReportMessage from another thread: each flag reaches the main window as its message, with
// the text, and everything is logged.
#include <gtest/gtest.h>

#include "Log.h"
#include "MessageSink.h"
#include "ReportMessage.h"
#include "TempFolder.h"
#include "WindowMessages.h"

namespace {

TEST(ReportMessage, EachFlagBecomesItsMessageAndTheTextIsLogged) {
    TempFolder folder;
    ASSERT_TRUE(OpenLog(folder.File("log.txt")));
    struct Case {
        unsigned flags;
        std::vector<UINT> messages;
    } cases[] = {
        {kReportStatus, {UM_SET_STATUS}},
        {kReportBalloon, {kShowBalloonMessage}},
        {kReportBox, {UM_SHOW_MESSAGE}},
        {kReportStatus | kReportBalloon | kReportBox, {UM_SET_STATUS, kShowBalloonMessage, UM_SHOW_MESSAGE}},
        {0, {}},
    };
    for (const Case& c : cases) {
        MessageSink sink;
        ReportMessage("正在转换中，请稍候……", c.flags);
        const std::vector<SunkMessage> records = sink.Messages();
        ASSERT_EQ(c.messages.size(), records.size()) << c.flags;
        for (size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(c.messages[i], records[i].message);
            EXPECT_EQ("正在转换中，请稍候……", records[i].lText);
        }
        if (c.flags & kReportBox) {
            EXPECT_EQ(static_cast<WPARAM>(kMessageWarning), records.back().wParam);
        }
    }
    CloseLog();
    const std::string log = ReadWholeFile(folder.File("log.txt"));
    const std::wstring wide(reinterpret_cast<const wchar_t*>(log.data()), log.size() / 2);
    size_t lines = 0;
    for (size_t at = 0; (at = wide.find(L"正在转换中", at)) != std::wstring::npos; ++at) ++lines;
    EXPECT_EQ(5u, lines);
}

}  // namespace
