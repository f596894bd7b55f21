// The drop target that Explorer's verb creates, served by this test's own thread and reached
// through COM from another apartment, as Explorer reaches it from another process; and the
// command line the dropped paths become.
#include <gtest/gtest.h>
#include <objbase.h>
#include <oleidl.h>
#include <shellapi.h>
#include <windows.h>

#include <string>
#include <thread>
#include <vector>

#include "ExplorerDropServer.h"
#include "FileListDataObject.h"
#include "UniqueHandle.h"
#include "Utf8.h"

namespace {

const std::vector<std::string> kNames = {u8"C:\\影片\\영화.mp4", u8"C:\\clips\\🎬 party 🎉.mkv", u8"D:\\",
                                         u8"\\\\server\\share\\a folder\\"};

std::vector<std::string> SplitCommandLine(const std::string& line) {
    std::vector<std::string> split;
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(Utf8ToWide(line).c_str(), &count);
    for (int i = 0; arguments && i < count; ++i) split.push_back(WideToUtf8(arguments[i]));
    LocalFree(arguments);
    return split;
}

TEST(ExplorerDropServer, KnowsTheStartComMakesForItsClass) {
    const struct {
        const char* commandLine;
        bool comStart;
    } cases[] = {
        {"\"C:\\Program Files\\Tarnwick\\Tarnwick.exe\" -Embedding", true},
        {"Tarnwick.exe /Embedding", true},
        {"Tarnwick.exe -embedding", true},
        {"Tarnwick.exe", false},
        {"Tarnwick.exe C:\\-Embedding", false},
        {"Tarnwick.exe \"C:\\a.mp4\" -Embedding", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.comStart, IsComServerStart(c.commandLine)) << c.commandLine;
}

TEST(ExplorerDropServer, PathsBecomeACommandLineThatSplitsBackIntoThem) {
    const std::string program = u8"C:\\转换 程序\\Tarnwick.exe";
    std::vector<std::string> expected = {program};
    expected.insert(expected.end(), kNames.begin(), kNames.end());
    EXPECT_EQ(expected, SplitCommandLine(CommandLineOf(program, kNames)));
}

TEST(ExplorerDropServer, ReadsEveryNameOfAFileList) {
    IDataObject* data = NewFileListDataObject(kNames);
    ASSERT_TRUE(data);
    EXPECT_EQ(kNames, DroppedPaths(data));
    data->Release();
    IDataObject* empty = NewFileListDataObject({});
    EXPECT_TRUE(DroppedPaths(empty).empty());
    empty->Release();
    EXPECT_TRUE(DroppedPaths(nullptr).empty());
}

// Explorer's side: creates the class through COM, enters with the effects it allows and drops.
struct ExplorerCall {
    std::vector<std::string> paths;
    HRESULT created = E_FAIL, entered = E_FAIL, dropped = E_FAIL;
    DWORD enterEffect = 0, dropEffect = 0;
};

void CallAsExplorer(ExplorerCall& call, HANDLE done) {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    IUnknown* object = nullptr;
    // The class is there once the wait has begun on the other thread; nothing registers it
    // for a start by COM here.
    const ULONGLONG end = GetTickCount64() + 10000;
    do {
        call.created = CoCreateInstance(kExplorerDropClassId, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown,
                                        reinterpret_cast<void**>(&object));
    } while (call.created == REGDB_E_CLASSNOTREG && GetTickCount64() < end && (Sleep(20), true));
    IDropTarget* target = nullptr;
    if (SUCCEEDED(call.created))
        call.created = object->QueryInterface(IID_IDropTarget, reinterpret_cast<void**>(&target));
    if (target) {
        IDataObject* data = NewFileListDataObject(call.paths);
        call.enterEffect = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
        call.entered = target->DragEnter(data, MK_LBUTTON, POINTL{0, 0}, &call.enterEffect);
        call.dropEffect = DROPEFFECT_MOVE | DROPEFFECT_LINK;
        call.dropped = target->Drop(data, MK_LBUTTON, POINTL{0, 0}, &call.dropEffect);
        data->Release();
        target->Release();
    }
    if (object) object->Release();
    CoUninitialize();
    SetEvent(done);
}

class ExplorerDropWait : public testing::Test {
protected:
    ExplorerDropWait() { CoInitialize(nullptr); }
    ~ExplorerDropWait() override { CoUninitialize(); }

    // The caller's last calls (its releases) come to this apartment after the wait: it keeps
    // answering them until the caller is done.
    void FinishCaller(std::thread& caller) {
        HANDLE done = done_.Get();
        DWORD index = 0;
        CoWaitForMultipleHandles(0, 30000, 1, &done, &index);
        caller.join();
    }

    UniqueHandle done_{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
};

TEST_F(ExplorerDropWait, HandsBackEverythingDroppedAtOnce) {
    ExplorerCall call;
    call.paths = kNames;
    std::thread caller(CallAsExplorer, std::ref(call), done_.Get());
    const std::vector<std::string> dropped = WaitForExplorerDrop(30000);
    FinishCaller(caller);
    ASSERT_EQ(S_OK, call.created);
    EXPECT_EQ(S_OK, call.entered);
    EXPECT_EQ(S_OK, call.dropped);
    // The items are read where they are, never moved away.
    EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_COPY), call.enterEffect);
    EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_LINK), call.dropEffect);
    EXPECT_EQ(kNames, dropped);
}

TEST_F(ExplorerDropWait, EndsEmptyWhenNothingIsDroppedInTime) {
    const ULONGLONG start = GetTickCount64();
    EXPECT_TRUE(WaitForExplorerDrop(300).empty());
    EXPECT_GE(GetTickCount64() - start, 250u);
    // The class is no longer offered by this process once the wait is over.
    IClassFactory* factory = nullptr;
    EXPECT_TRUE(FAILED(CoGetClassObject(kExplorerDropClassId, CLSCTX_LOCAL_SERVER, nullptr, IID_IClassFactory,
                                        reinterpret_cast<void**>(&factory))));
    if (factory) factory->Release();
}

}  // namespace
