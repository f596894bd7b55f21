// The window outlives the failures of its own threads, and the program outlives its threads at
// exit: an import or a run that throws still sends its end message (开始转换 and 清空 come back,
// a later import or run works) and leaves a crash dump; the real program closed while probes
// and conversions run answers the stop question, exits with 0, leaves no dump and ends its log
// with "exit".
#include <gtest/gtest.h>
#include <shlobj.h>
#include <tlhelp32.h>
#include <windows.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "AppConfig.h"
#include "ConvertScheduler.h"
#include "CrashDump.h"
#include "DialogDriver.h"
#include "DropHandle.h"
#include "Import.h"
#include "MainWindowFixture.h"
#include "SavedListFile.h"
#include "RunRows.h"
#include "TempFolder.h"
#include "UniqueHandle.h"
#include "Utf8.h"

namespace {

// The names of the files matching pattern (a path with wildcards in its last part).
std::vector<std::string> FilesMatching(const std::string& pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    UniqueFindHandle search(FindFirstFileW(Utf8ToWide(pattern).c_str(), &found));
    if (!search) return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(WideToUtf8(found.cFileName));
    } while (FindNextFileW(search.Get(), &found));
    return names;
}

bool HasLineEndingWith(const std::vector<std::string>& lines, const std::string& tail) {
    for (const std::string& line : lines) {
        if (line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0) return true;
    }
    return false;
}

class ThreadFailure : public MainWindowFixture {
protected:
    ThreadFailure() : MainWindowFixture(ToolKind::kFake) {}

    void SetUp() override {
        MainWindowFixture::SetUp();
        InstallCrashHandlers();
        SetCrashDumpFolder(dumps_.Path());
    }
    void TearDown() override {
        SetImportPathHook(nullptr);
        SetConvertRunHook(nullptr);
        MainWindowFixture::TearDown();
        SetCrashDumpFolder(std::string());
    }

    std::string Source(const std::string& name) {
        const std::string path = output_.File(name);
        EXPECT_TRUE(WriteTextFile(path, "source"));
        return path;
    }
    size_t Dumps() { return FilesMatching(dumps_.File("*.dmp")).size(); }
    std::vector<std::string> LogLines() { return LogFileLines(program_.File("kelvara.txt")); }
    // The window's own threads (imports, runs) have ended and been reaped.
    bool ThreadsEnded() { return window_->RunningThreads() == 0; }
    bool Usable(const char* name) { return Find(name)->IsVisible() && Find(name)->IsEnabled(); }

    TempFolder dumps_;
};

TEST_F(ThreadFailure, AnImportThatThrowsStillEndsAndLeavesADump) {
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    const std::string first = Source("first.avi"), second = Source("second.avi");
    SetImportPathHook([second](const std::string& path) {
        if (path == second) throw std::runtime_error("import hook");
    });
    Drop({first, second});
    ASSERT_TRUE(PumpUntil([&] { return ThreadsEnded() && Dumps() == 1; }, 30000)) << Dumps() << " dumps";
    SetImportPathHook(nullptr);
    // The import's end message came: what its begin locked is back.
    EXPECT_TRUE(PumpUntil([&] { return Usable("btnClear") && Usable("btnAddFile") && Usable("btnStart"); }, 30000));
    EXPECT_EQ(1, FileList()->GetCount());
    EXPECT_TRUE(HasLineEndingWith(LogLines(), "|thread exception: import hook"));

    // Another import works.
    Drop({second});
    EXPECT_TRUE(PumpUntil([&] { return FileList()->GetCount() == 2 && ThreadsEnded() && Usable("btnClear"); }));
}

TEST_F(ThreadFailure, ARunWhoseCoordinatorThrowsStillEndsAndLeavesADump) {
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    const std::string source = Source("clip.avi");
    Drop({source});
    ASSERT_TRUE(PumpUntil([&] { return FileList()->GetCount() == 1 && ThreadsEnded(); }));
    SetConvertRunHook([] { throw std::runtime_error("run hook"); });
    Click("btnStart");
    ASSERT_TRUE(PumpUntil([&] { return ThreadsEnded() && Dumps() == 1; }, 30000)) << Dumps() << " dumps";
    SetConvertRunHook(nullptr);
    // The run's end message came: 开始转换 and 清空 are back.
    EXPECT_TRUE(PumpUntil([&] { return Find("btnStart")->GetText() == "开始转换" && Usable("btnClear"); }, 30000))
        << Find("btnStart")->GetText() << ", status " << Status();
    EXPECT_TRUE(Usable("btnStart"));
    EXPECT_TRUE(HasLineEndingWith(LogLines(), "|thread exception: run hook"));

    // Another run converts.
    Click("btnStart");
    EXPECT_TRUE(PumpUntil([&] { return ThreadsEnded() && Find("btnStart")->GetText() == "开始转换"; }));
    EXPECT_TRUE(FileExists(GetAppConfig()->savepath + "clip." + currentPreset.categoryTitle));
    EXPECT_EQ(1u, Dumps());
}

// The real program in a folder of its own, under the settings it needs for the test (restored
// afterwards), with the fake converter as its ffmpeg.exe.
class ProgramExit : public MainWindowFixture {
protected:
    ProgramExit() : MainWindowFixture(ToolKind::kFake) {}

    static constexpr const wchar_t* kSection = L"Software\\Local AppWizard-Generated Applications\\Tarnwick\\main";
    struct SavedValue {
        std::string name;
        bool existed = false;
        DWORD type = 0;
        std::string data;
    };

    void SetUp() override {
        MainWindowFixture::SetUp();
        folder_ = exe_.Path();
        for (const char* name : {"Tarnwick.exe", "lua51.dll"}) {
            ASSERT_TRUE(
                CopyFileW(Utf8ToWide((TestBinaryFolder() + name)).c_str(), Utf8ToWide(exe_.File(name)).c_str(), FALSE))
                << name;
        }
        ASSERT_TRUE(CopyFileW(Utf8ToWide((TestBinaryFolder() + "fakeffmpeg.exe")).c_str(),
                              Utf8ToWide(exe_.File("ffmpeg.exe")).c_str(), FALSE));
        CreateDirectoryW(Utf8ToWide(exe_.File("data")).c_str(), nullptr);
        for (const char* name : {"DisplayCategory.dat", "EncodeParamInfos.dat", "param.lua"}) {
            ASSERT_TRUE(CopyFileW(Utf8ToWide((std::string(TARNWICK_DATA_DIR) + name)).c_str(),
                                  Utf8ToWide(exe_.File(std::string("data\\") + name)).c_str(), FALSE))
                << name;
        }
        out_ = output_.File("out\\");
        CreateDirectoryW(Utf8ToWide(out_).c_str(), nullptr);
        // The program keeps its list in the user's folder, which every program started in this
        // prefix shares: a list another left there would be offered back at this one's start.
        SavedListFile(DefaultSavedListFolder()).Remove();
        // Nothing leaves loopback: the update check asks a port where nobody listens.
        SetValue("siteurl", REG_SZ, "http://127.0.0.1:9/");
        SetValue("savepath", REG_SZ, out_);
        SetValue("maxthread", REG_DWORD, std::string("\x02\0\0\0", 4));
        SetValue("maxprobe", REG_DWORD, std::string("\x02\0\0\0", 4));
    }
    void TearDown() override {
        if (process_) {
            TerminateProcess(process_.Get(), 1);
            WaitForSingleObject(process_.Get(), 10000);
        }
        SavedListFile(DefaultSavedListFolder()).Remove();  // the list this program kept at its exit
        HKEY opened = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kSection, 0, KEY_SET_VALUE, &opened) == ERROR_SUCCESS) {
            UniqueRegKey key(opened);
            for (const SavedValue& saved : saved_) {
                if (saved.existed) {
                    RegSetValueExW(key.Get(), Utf8ToWide(saved.name).c_str(), 0, saved.type,
                                   reinterpret_cast<const BYTE*>(saved.data.data()),
                                   static_cast<DWORD>(saved.data.size()));
                } else {
                    RegDeleteValueW(key.Get(), Utf8ToWide(saved.name).c_str());
                }
            }
        }
        MainWindowFixture::TearDown();
    }

    // A REG_SZ value's data is UTF-8 text; any other's is its bytes.
    void SetValue(const char* name, DWORD type, const std::string& data) {
        const std::wstring wideName = Utf8ToWide(name);
        std::string bytes = data;
        if (type == REG_SZ) {
            const std::wstring text = Utf8ToWide(data);
            bytes.assign(reinterpret_cast<const char*>(text.c_str()), (text.size() + 1) * sizeof(wchar_t));
        }
        HKEY created = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, kSection, 0, nullptr, 0,
                                                 KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &created, nullptr));
        UniqueRegKey key(created);
        SavedValue saved;
        saved.name = name;
        DWORD size = 0;
        if (RegQueryValueExW(key.Get(), wideName.c_str(), nullptr, &saved.type, nullptr, &size) == ERROR_SUCCESS) {
            saved.data.resize(size);
            saved.existed = RegQueryValueExW(key.Get(), wideName.c_str(), nullptr, &saved.type,
                                             reinterpret_cast<BYTE*>(&saved.data[0]), &size) == ERROR_SUCCESS;
        }
        saved_.push_back(saved);
        ASSERT_EQ(ERROR_SUCCESS,
                  RegSetValueExW(key.Get(), wideName.c_str(), 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                                 static_cast<DWORD>(bytes.size())));
    }

    // A source the fake converter treats as the directives say.
    std::string Source(const std::string& name, const std::string& directives) {
        const std::string path = output_.File(name);
        EXPECT_TRUE(WriteTextFile(path, "source"));
        EXPECT_TRUE(WriteTextFile(path + ".fake", directives));
        return path;
    }

    void Start() {
        // The journal tells which conversions have begun; the child's environment is ours plus it.
        SetEnvironmentVariableW(L"FAKE_FFMPEG_JOURNAL", Utf8ToWide(journal_).c_str());
        std::wstring commandLine = Utf8ToWide("\"" + exe_.File("Tarnwick.exe") + "\"");
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION info{};
        const BOOL started = CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                                            Utf8ToWide(folder_).c_str(), &startup, &info);
        SetEnvironmentVariableW(L"FAKE_FFMPEG_JOURNAL", nullptr);
        ASSERT_TRUE(started) << GetLastError();
        process_.Reset(info.hProcess);
        UniqueHandle thread(info.hThread);
        processId_ = info.dwProcessId;
    }

    // The program's visible top-level window of the class, or null.
    HWND ProgramWindow(const char* className) {
        struct Search {
            DWORD processId;
            const char* className;
            HWND found;
        } search{processId_, className, nullptr};
        EnumWindows(
            [](HWND window, LPARAM param) -> BOOL {
                auto* s = reinterpret_cast<Search*>(param);
                DWORD owner = 0;
                GetWindowThreadProcessId(window, &owner);
                wchar_t name[64] = {};
                GetClassNameW(window, name, 64);
                if (owner != s->processId || !IsWindowVisible(window) || WideToUtf8(name) != s->className) return TRUE;
                s->found = window;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found;
    }
    bool Exited() { return WaitForSingleObject(process_.Get(), 0) == WAIT_OBJECT_0; }
    // Converter processes of the program's folder that run now, whoever started them.
    size_t RunningConverters() {
        size_t running = 0;
        const std::string image = exe_.File("ffmpeg.exe");
        UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
        PROCESSENTRY32 entry{};
        entry.dwSize = sizeof(entry);
        for (BOOL more = Process32First(snapshot.Get(), &entry); more; more = Process32Next(snapshot.Get(), &entry)) {
            UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID));
            wchar_t path[MAX_PATH] = {};
            DWORD size = MAX_PATH;
            if (process && QueryFullProcessImageNameW(process.Get(), 0, path, &size) &&
                _wcsicmp(path, Utf8ToWide(image).c_str()) == 0)
                ++running;
        }
        return running;
    }
    size_t JournalLines(const std::string& event) {
        const std::string text = ReadWholeFile(journal_);
        size_t count = 0;
        for (size_t at = 0; (at = text.find(event + " ", at)) != std::string::npos; ++at) {
            if (at == 0 || text[at - 1] == '\n') ++count;
        }
        return count;
    }

    TempFolder exe_;
    std::string folder_, out_;
    std::string journal_ = exe_.File("journal.txt");
    std::vector<SavedValue> saved_;
    UniqueHandle process_;
    DWORD processId_ = 0;
};

TEST_F(ProgramExit, ClosingWhileProbesAndConversionsRunAsksStopsAndExitsCleanly) {
    // Where 开始转换 is: the program's window is made as the fixture's is, at the same size.
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    RECT ours{};
    GetClientRect(window_->GetHWND(), &ours);
    const RECT& button = Find("btnStart")->GetPos();
    const LPARAM startAt = MAKELPARAM((button.left + button.right) / 2, (button.top + button.bottom) / 2);
    CloseWindow();

    // Two long conversions (their probes are quick) and two probes that hold their loaders.
    const std::vector<std::string> sources = {
        Source("long1.avi", "convert-sleep=120000\n"), Source("long2.avi", "convert-sleep=120000\n"),
        Source("slow1.avi", "probe-sleep=40000\n"), Source("slow2.avi", "probe-sleep=40000\n")};
    ASSERT_NO_FATAL_FAILURE(Start());
    HWND main = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (main = ProgramWindow("ColorSkinWindow")) != nullptr || Exited(); }, 60000));
    ASSERT_FALSE(Exited());
    RECT theirs{};
    GetClientRect(main, &theirs);
    ASSERT_EQ(ours.right, theirs.right);
    ASSERT_EQ(ours.bottom, theirs.bottom);

    // The drop, as the shell hands it over: the file block in the program's own memory.
    const std::string block = MakeDropBlock(sources);
    {
        UniqueHandle process(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, processId_));
        ASSERT_TRUE(process);
        void* remote = VirtualAllocEx(process.Get(), nullptr, block.size(), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
        ASSERT_TRUE(remote && WriteProcessMemory(process.Get(), remote, block.data(), block.size(), nullptr));
        ASSERT_TRUE(PostMessageW(main, WM_DROPFILES, reinterpret_cast<WPARAM>(remote), 0));
    }
    // The two quick probes are done and the two slow ones hold the probe pool.
    ASSERT_TRUE(PumpUntil([&] { return RunningConverters() == 2; }, 60000));
    PostMessageW(main, WM_MOUSEMOVE, 0, startAt);
    PostMessageW(main, WM_LBUTTONDOWN, MK_LBUTTON, startAt);
    PostMessageW(main, WM_LBUTTONUP, 0, startAt);
    ASSERT_TRUE(PumpUntil([&] { return JournalLines("begin") == 2 && RunningConverters() == 4; }, 60000))
        << JournalLines("begin") << " conversions began, " << RunningConverters() << " converters run";

    PostMessageW(main, WM_CLOSE, 0, 0);
    HWND question = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (question = ProgramWindow("#32770")) != nullptr || Exited(); }, 30000));
    ASSERT_FALSE(Exited()) << "closed without asking during a run";
    ClickDialogButton(question, IDYES);

    ASSERT_TRUE(PumpUntil([&] { return Exited(); }, 60000)) << "the program did not end";
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process_.Get(), &code);
    EXPECT_EQ(0u, code) << std::hex << code;
    EXPECT_TRUE(FilesMatching(exe_.File("*.dmp")).empty()) << "a crash dump was written";
    const std::vector<std::string> lines = LogFileLines(exe_.File("kelvara.txt"));
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(std::string::npos, lines.back().find("|exit")) << lines.back();
    EXPECT_TRUE(PumpUntil([&] { return RunningConverters() == 0; }, 10000)) << "a converter outlived the program";
    EXPECT_EQ(0u, JournalLines("end")) << "a conversion ended as if finished";
}

}  // namespace
