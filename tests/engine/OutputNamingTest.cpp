// Outputs never replace a file: not a source of the list (also when the output folder is the
// source folder, or reaches the source under another name), not another item's output, not
// a file of the person's; and a failed conversion leaves no output behind. Runs with the fake
// tool (tests/fakes/FakeFfmpeg.cpp), which writes "converted from <source>" (the source as it got it: the
// extended-length form) into its output.
#include <gtest/gtest.h>
#include <windows.h>
#include <winioctl.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <set>

#include "Utf8.h"
#include "FileSystem.h"
#include "AppConfig.h"
#include "Catalog.h"
#include "ConvertCommand.h"
#include "EngineFixture.h"
#include "ItemList.h"
#include "OutputReservation.h"
#include "UniqueHandle.h"
#include "WindowMessages.h"

namespace {

// Every file of a folder (not its sub-folders) with its bytes.
std::map<std::string, std::string> FolderContents(const std::string& folder) {
    std::map<std::string, std::string> files;
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW(Utf8ToWide(folder + "*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return files;
    do {
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            files[WideToUtf8(entry.cFileName)] = ReadWholeFile(folder + WideToUtf8(entry.cFileName));
        }
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return files;
}

class OutputNamingTest : public EngineFixture {
protected:
    void SetUp() override {
        WriteParamScript("function getparam(s, c, r) return '-c copy' end\n");
        currentPreset = EncParamInfo();
        currentPreset.tabIndex = 1;
        currentPreset.categoryTitle = "MP4";
    }
    // Sources with distinct contents, in media_ unless the name is a full path.
    std::vector<std::string> MakeSources(const std::vector<std::string>& names) {
        std::vector<std::string> paths;
        for (const std::string& name : names) {
            paths.push_back(name.find('\\') == std::string::npos ? media_.File(name) : name);
            EXPECT_TRUE(WriteTextFile(paths.back(), "source bytes of " + name));
        }
        return paths;
    }
    std::vector<MediaItem*> Rows() {
        return LockItemList()->rows;
    }
    // The end record of each item, by source path.
    std::map<std::string, SinkRecord> Ends() {
        std::map<std::string, SinkRecord> ends;
        for (const SinkRecord& record : sink_->Records(UM_CONVERT_END)) {
            if (!record.IsRun()) ends[record.item->filePath] = record;
        }
        return ends;
    }
    // Each item succeeded into a file of its own that its own source was converted into.
    void ExpectOwnOutputs(const std::vector<std::string>& sources) {
        auto ends = Ends();
        std::set<std::string> outputs;
        for (const std::string& source : sources) {
            const SinkRecord& end = ends[source];
            EXPECT_EQ(ConvertOutcome::kSucceeded, end.outcome) << source << ": " << end.failureText;
            EXPECT_EQ(0u, ReadWholeFile(end.outputPath).find("converted from " + ExtendedLengthPathText(source))) << end.outputPath;
            outputs.insert(end.outputPath);
            bool logged = false;
            for (const std::string& line : LogLines())
                logged = logged || line == "转换完成：" + source + " -> " + end.outputPath;
            EXPECT_TRUE(logged) << "the log names the path written: " << end.outputPath;
        }
        EXPECT_EQ(sources.size(), outputs.size()) << "two items wrote one file";
    }
    TempFolder media_;
};

TEST_F(OutputNamingTest, OutputFolderIsTheSourceFolder) {
    const std::vector<std::string> sources = MakeSources({"a.mp4", "a.avi", "c.MP4"});
    const auto before = FolderContents(media_.Path());
    GetAppConfig()->savepath = media_.Path();
    Import(sources);
    sink_->Clear();
    RunConversion(2);
    ExpectOwnOutputs(sources);
    auto after = FolderContents(media_.Path());
    for (const auto& [name, bytes] : before) EXPECT_EQ(bytes, after[name]) << name << " changed";
    // a.mp4 and a.avi share the numbered names in whichever order they got there.
    std::set<std::string> made;
    for (const auto& [name, bytes] : after) {
        if (!before.count(name)) made.insert(name);
    }
    EXPECT_EQ((std::set<std::string>{"a (1).MP4", "a (2).MP4", "c (1).MP4"}), made);
}

// The unix path of a Windows path, through Wine's own export; empty off Wine.
std::string UnixPathOf(const std::string& path) {
    using Convert = char*(CDECL*)(const WCHAR*);
    auto convert = reinterpret_cast<Convert>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!convert) return std::string();
    std::wstring wide = Utf8ToWide(path);
    char* unix = convert(wide.c_str());
    if (!unix) return std::string();
    std::string result = unix;
    HeapFree(GetProcessHeap(), 0, unix);
    return result;
}

// Other names of one folder, each made the way the platform allows; empty when it cannot.
std::string DriveAlias(const std::string& folder) {
    std::string unix = UnixPathOf(folder);
    if (unix.empty() || unix[0] != '/') return std::string();
    std::replace(unix.begin(), unix.end(), '/', '\\');
    return "Z:" + unix + (unix.back() == '\\' ? "" : "\\");  // Wine's Z: drive is the unix root
}

std::string ShortNameAlias(const std::string& folder) {
    wchar_t shortName[MAX_PATH] = {};
    DWORD length = GetShortPathNameW(Utf8ToWide(folder).c_str(), shortName, MAX_PATH);
    if (length == 0 || length >= MAX_PATH || _wcsicmp(shortName, Utf8ToWide(folder).c_str()) == 0) {
        return std::string();
    }
    return WideToUtf8(shortName);
}

struct MountPointReparseBuffer {
    DWORD tag;
    WORD dataLength;
    WORD reserved;
    WORD substituteOffset, substituteLength, printOffset, printLength;
    WCHAR paths[1];
};

std::string JunctionAlias(const std::string& folder, const std::string& link) {
    if (!CreateDirectoryW(Utf8ToWide(link).c_str(), nullptr)) return std::string();
    UniqueHandle handle(CreateFileW(Utf8ToWide(link).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    std::wstring target = Utf8ToWide(folder.substr(0, folder.size() - 1));
    std::wstring substitute = L"\\??\\" + target;
    std::vector<char> bytes(sizeof(MountPointReparseBuffer) + (substitute.size() + target.size() + 2) * 2, 0);
    auto* buffer = reinterpret_cast<MountPointReparseBuffer*>(bytes.data());
    buffer->tag = IO_REPARSE_TAG_MOUNT_POINT;
    buffer->substituteLength = static_cast<WORD>(substitute.size() * 2);
    buffer->printOffset = static_cast<WORD>((substitute.size() + 1) * 2);
    buffer->printLength = static_cast<WORD>(target.size() * 2);
    memcpy(buffer->paths, substitute.c_str(), substitute.size() * 2);
    memcpy(buffer->paths + substitute.size() + 1, target.c_str(), target.size() * 2);
    buffer->dataLength = static_cast<WORD>(8 + (substitute.size() + target.size() + 2) * 2);
    DWORD returned = 0;
    if (!handle || !DeviceIoControl(handle.Get(), FSCTL_SET_REPARSE_POINT, buffer, 8 + buffer->dataLength, nullptr, 0,
                                    &returned, nullptr)) {
        handle.Reset();
        RemoveDirectoryW(Utf8ToWide(link).c_str());
        return std::string();
    }
    return link + "\\";
}

std::string SubstAlias(const std::string& folder) {
    std::string target = folder.substr(0, folder.size() - 1);
    if (!DefineDosDeviceW(0, L"Q:", Utf8ToWide(target).c_str())) return std::string();
    if (GetFileAttributesW(L"Q:\\") == INVALID_FILE_ATTRIBUTES) {
        DefineDosDeviceW(DDD_REMOVE_DEFINITION, L"Q:", nullptr);
        return std::string();
    }
    return "Q:\\";
}

TEST_F(OutputNamingTest, OutputFolderReachesTheSourceUnderAnotherName) {
    TempFolder parent;
    const std::string real = parent.File("a long folder name\\");
    ASSERT_TRUE(MakeFolder(real));
    const std::vector<std::string> sources = MakeSources({real + "c.MP4"});
    const std::string original = ReadWholeFile(sources[0]);
    Import(sources);
    struct Alias {
        const char* kind;
        std::string folder;
    };
    const std::vector<Alias> aliases = {
        {"another drive letter", DriveAlias(real)},
        {"short name", ShortNameAlias(real)},
        {"junction", JunctionAlias(real, parent.File("junction"))},
        {"subst drive", SubstAlias(real)},
    };
    int tried = 0;
    for (const Alias& alias : aliases) {
        if (alias.folder.empty()) {
            std::printf("[ NOTE     ] this platform cannot make a %s here; that case is not run\n", alias.kind);
            continue;
        }
        ++tried;
        ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(Utf8ToWide(alias.folder + "c.MP4").c_str())) << alias.kind;
        GetAppConfig()->savepath = alias.folder;
        sink_->Clear();
        ConvertEveryRowAgain(1);
        EXPECT_EQ(original, ReadWholeFile(sources[0])) << "the source was written through " << alias.kind;
        const SinkRecord end = Ends()[sources[0]];
        EXPECT_EQ(ConvertOutcome::kSucceeded, end.outcome) << alias.kind << ": " << end.failureText;
        EXPECT_NE(alias.folder + "c.MP4", end.outputPath) << alias.kind;
        EXPECT_EQ(0u, ReadWholeFile(end.outputPath).find("converted from ")) << alias.kind;
        DeleteFileW(Utf8ToWide(end.outputPath).c_str());
    }
    DefineDosDeviceW(DDD_REMOVE_DEFINITION, L"Q:", nullptr);
    RemoveDirectoryW(Utf8ToWide(parent.File("junction")).c_str());
    EXPECT_GE(tried, 2);
}

TEST_F(OutputNamingTest, TwoSourcesWithOneTitleGetTwoOutputs) {
    const std::vector<std::string> sources = MakeSources({"clip1.mp4", "clip1.mkv"});
    Import(sources);
    sink_->Clear();
    RunConversion(1);
    ExpectOwnOutputs(sources);
    auto ends = Ends();
    EXPECT_EQ(output_.File("clip1.MP4"), ends[sources[0]].outputPath);
    EXPECT_EQ(output_.File("clip1 (1).MP4"), ends[sources[1]].outputPath);
}

TEST_F(OutputNamingTest, EqualNamesInParallelRunSideBySideIntoTheirOwnFiles) {
    TempFolder a, b;
    const std::vector<std::string> sources = MakeSources({a.File("same.avi"), b.File("SAME.mkv"), a.File("other.avi")});
    for (const std::string& source : sources) ASSERT_TRUE(WriteDirectives(source, "convert-sleep=500\n"));
    Import(sources);
    sink_->Clear();
    RunConversion(3);
    ExpectOwnOutputs(sources);
    std::set<std::string> names;
    for (const auto& [name, bytes] : FolderContents(output_.Path())) names.insert(name);
    EXPECT_EQ(3u, names.size());
}

TEST_F(OutputNamingTest, APersonsFileWithTheNameStaysUntouched) {
    ASSERT_TRUE(WriteTextFile(output_.File("x.MP4"), "a file of the person's"));
    ASSERT_TRUE(WriteTextFile(output_.File("X (1).mp4"), "and another"));
    const std::vector<std::string> sources = MakeSources({"x.avi"});
    // A source of the list is never an output name, even while its file is gone.
    const std::vector<std::string> gone = MakeSources({output_.File("x (2).MP4")});
    Import({sources[0], gone[0]});
    DeleteFileW(Utf8ToWide(gone[0]).c_str());
    std::vector<MediaItem*> rows = Rows();
    ConvertItem(rows[0]);
    EXPECT_EQ("a file of the person's", ReadWholeFile(output_.File("x.MP4")));
    EXPECT_EQ("and another", ReadWholeFile(output_.File("X (1).mp4")));
    EXPECT_EQ(output_.File("x (3).MP4"), rows[0]->outputPath);
    EXPECT_EQ(ConvertOutcome::kSucceeded, rows[0]->convertOutcome);
}

TEST_F(OutputNamingTest, FailedConversionsLeaveNoOutput) {
    struct Case {
        std::string name, directives;
        ConvertFailure failure;
        std::string text;
    };
    const std::vector<Case> table = {
        {"exits", "convert-exit=3\n", ConvertFailure::kExitCode, "转换程序出错（退出码 3），已删除不完整的输出文件"},
        {"killed", "convert-partial=48\nconvert-crash=1\n", ConvertFailure::kExitCode,
         "转换程序出错（退出码 0xC0000005），已删除不完整的输出文件"},
        {"faults", "convert-partial=1000\nconvert-fault=1\n", ConvertFailure::kExitCode,
         "转换程序出错（退出码 0xC0000005），已删除不完整的输出文件"},
        {"hangs", "convert-partial=300\nconvert-hang=1\n", ConvertFailure::kStalled,
         "转换无响应，已删除不完整的输出文件"},
        {"silent", "convert-crash=1\n", ConvertFailure::kExitCode, "转换程序出错（退出码 0xC0000005）"},
        {"empty", "convert-empty=1\n", ConvertFailure::kNoOutput, "输出为空"},
    };
    std::vector<std::string> names;
    for (const Case& c : table) names.push_back(c.name + ".avi");
    const std::vector<std::string> sources = MakeSources(names);
    for (size_t i = 0; i < table.size(); ++i) ASSERT_TRUE(WriteDirectives(sources[i], table[i].directives));
    // The crashes run with the usual stall limit: on a busy machine the system's crash handling
    // can take longer than the one second that ends the hung converter, which runs on its own.
    std::vector<std::string> crashes = sources;
    crashes.erase(crashes.begin() + 3);
    Import(crashes);
    sink_->Clear();
    const auto start = std::chrono::steady_clock::now();
    RunConversion(3);
    auto ends = Ends();
    ResetItemList(*sink_);
    GetAppConfig()->stalltimeout = 1;
    Import({sources[3]});
    sink_->Clear();
    RunConversion(1);
    ends[sources[3]] = Ends()[sources[3]];
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    GetAppConfig()->stalltimeout = APPCONFIG::kDefaultStallTimeout;
    ASSERT_EQ("hangs", table[3].name);
    for (size_t i = 0; i < table.size(); ++i) {
        const SinkRecord& end = ends[sources[i]];
        EXPECT_EQ(ConvertOutcome::kFailed, end.outcome) << table[i].name;
        EXPECT_EQ(table[i].failure, end.failure) << table[i].name;
        EXPECT_EQ(table[i].text, end.failureText) << table[i].name;
    }
    EXPECT_TRUE(FolderContents(output_.Path()).empty()) << "a failed conversion left a file";
    EXPECT_LT(seconds, 30.0) << "a hung or crashing converter held the run";
}

TEST_F(OutputNamingTest, StallTimeoutZeroNeverEndsAConversion) {
    const std::vector<std::string> sources = MakeSources({"slow.avi"});
    ASSERT_TRUE(WriteDirectives(sources[0], "convert-sleep=2500\n"));
    GetAppConfig()->stalltimeout = 0;
    Import(sources);
    RunConversion(1);
    GetAppConfig()->stalltimeout = 1;
    EXPECT_EQ(ConvertOutcome::kSucceeded, Rows()[0]->convertOutcome) << Rows()[0]->convertFailureText;
    // Reported progress keeps a slow conversion alive under a short limit.
    ASSERT_TRUE(WriteDirectives(sources[0], "convert-progress=25\n"));
    RunConversion(1);
    GetAppConfig()->stalltimeout = APPCONFIG::kDefaultStallTimeout;
    EXPECT_EQ(ConvertOutcome::kSucceeded, Rows()[0]->convertOutcome) << Rows()[0]->convertFailureText;
}

TEST_F(OutputNamingTest, AnOutputFolderThatCannotBeWrittenFailsBeforeTheTool) {
    const std::vector<std::string> sources = MakeSources({"lost.avi"});
    GetAppConfig()->savepath = output_.File("no such folder\\");
    const std::string journal = program_.File("journal.txt");
    SetEnvironmentVariableW(L"FAKE_FFMPEG_JOURNAL", Utf8ToWide(journal).c_str());
    Import(sources);
    ConvertItem(Rows()[0]);
    SetEnvironmentVariableW(L"FAKE_FFMPEG_JOURNAL", nullptr);
    EXPECT_EQ(ConvertFailure::kOutputNotCreated, Rows()[0]->convertFailure);
    EXPECT_EQ("输出目录不存在", Rows()[0]->convertFailureText);
    EXPECT_FALSE(FileExists(journal)) << "the tool was started";
}

// A person who chose to skip taken names gets no numbered copy: the file there stays as it is,
// the row says why nothing was made, and it is no failure. A free name converts as always,
// here with the extension in lower case as asked.
TEST_F(OutputNamingTest, ATakenNameSkipsTheFileWhenThePersonAsks) {
    struct Restore {
        ~Restore() {
            GetAppConfig()->nametaken = APPCONFIG::kNameTakenNumber;
            GetAppConfig()->lowerext = 0;
        }
    } restore;
    GetAppConfig()->nametaken = APPCONFIG::kNameTakenSkip;
    GetAppConfig()->lowerext = 1;
    const std::vector<std::string> sources = MakeSources({"a.avi", "b.avi"});
    ASSERT_TRUE(WriteTextFile(output_.File("a.MP4"), "the person's own file"));
    Import(sources);
    sink_->Clear();
    RunConversion(2);
    auto ends = Ends();
    EXPECT_EQ(ConvertOutcome::kSkipped, ends[sources[0]].outcome);
    EXPECT_EQ(ConvertFailure::kNone, ends[sources[0]].failure);
    EXPECT_EQ("输出文件已存在，已跳过", ends[sources[0]].failureText);
    EXPECT_EQ("", ends[sources[0]].outputPath);
    EXPECT_EQ(ConvertOutcome::kSucceeded, ends[sources[1]].outcome) << ends[sources[1]].failureText;
    EXPECT_EQ(output_.File("b.mp4"), ends[sources[1]].outputPath);
    const auto after = FolderContents(output_.Path());
    EXPECT_EQ((std::set<std::string>{"a.MP4", "b.mp4"}), [&after] {
        std::set<std::string> names;
        for (const auto& [name, bytes] : after) names.insert(name);
        return names;
    }());
    EXPECT_EQ("the person's own file", after.at("a.MP4"));
    const auto lines = LogLines();
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(),
                                     "已跳过（输出文件已存在）：" + sources[0] + " -> " + output_.File("a.mp4")));
    for (const std::string& line : lines) {
        EXPECT_EQ(std::string::npos, line.find("\"" + sources[0] + "\"")) << "the tool ran for the skipped file";
    }
}

TEST(OutputReservationTest, RemovesOnlyTheFileItMade) {
    TempFolder folder;
    OutputReservation first = OutputReservation::Take(folder.Path(), "t", ".MP4", folder.File("t.avi"), nullptr);
    ASSERT_TRUE(first.Reserved());
    EXPECT_EQ(folder.File("t.MP4"), first.Path());
    OutputReservation second = OutputReservation::Take(folder.Path(), "t", ".MP4", folder.File("t.avi"), nullptr);
    EXPECT_EQ(folder.File("t (1).MP4"), second.Path());
    // Someone moved the first one away and put another file in its place: not ours to remove.
    ASSERT_TRUE(MoveFileW(Utf8ToWide(first.Path()).c_str(), Utf8ToWide(folder.File("moved.MP4")).c_str()));
    ASSERT_TRUE(WriteTextFile(first.Path(), "someone else's"));
    EXPECT_FALSE(first.Remove());
    EXPECT_EQ("someone else's", ReadWholeFile(first.Path()));
    unsigned long long bytes = 99;
    EXPECT_TRUE(second.Remove(&bytes));
    EXPECT_EQ(0u, bytes);
    EXPECT_FALSE(FileExists(second.Path()));
}

TEST(OutputReservationTest, WithoutNumbersATakenNameIsReportedNotReplaced) {
    TempFolder folder;
    ASSERT_TRUE(WriteTextFile(folder.File("t.MP4"), "kept"));
    OutputReservation taken =
        OutputReservation::Take(folder.Path(), "t", ".MP4", folder.File("t.avi"), nullptr, false);
    EXPECT_TRUE(taken.Taken());
    EXPECT_FALSE(taken.Reserved());
    EXPECT_EQ(folder.File("t.MP4"), taken.Path());
    EXPECT_FALSE(taken.Remove());
    EXPECT_EQ("kept", ReadWholeFile(folder.File("t.MP4")));
    EXPECT_FALSE(FileExists(folder.File("t (1).MP4")));
    // A source of the list takes its name too, although no file is there.
    OutputReservation source = OutputReservation::Take(
        folder.Path(), "s", ".MP4", folder.File("t.avi"),
        [&folder](const std::string& path) { return path == folder.File("s.MP4"); }, false);
    EXPECT_TRUE(source.Taken());
    EXPECT_FALSE(FileExists(folder.File("s.MP4")));
    OutputReservation free = OutputReservation::Take(folder.Path(), "u", ".MP4", folder.File("t.avi"), nullptr, false);
    EXPECT_TRUE(free.Reserved());
    EXPECT_FALSE(free.Taken());
    EXPECT_EQ(folder.File("u.MP4"), free.Path());
}

// A name longer than a file system takes loses whole characters from its title, never half
// of one, and never its number or extension.
TEST(OutputNameFitTest, TitlesAreCutOnWholeCharactersToLeaveRoomForTheTail) {
    const std::string emoji = u8"🎬";  // two UTF-16 units
    const struct {
        std::string title, tail, fitted;
    } table[] = {
        {std::string(251, 'n'), ".MP4", std::string(251, 'n')},
        {std::string(251, 'n'), " (1).MP4", std::string(247, 'n')},
        {std::string(246, 'n') + emoji + "abc", " (1).MP4", std::string(246, 'n')},
        {std::string(245, 'n') + emoji + "abc", " (1).MP4", std::string(245, 'n') + emoji},
        {std::string(120, 'n') + std::string(50, 'x') + u8"长名字长名字" + std::string(100, 'y'), " (12).MKV",
         std::string(120, 'n') + std::string(50, 'x') + u8"长名字长名字" + std::string(70, 'y')},
    };
    for (const auto& row : table) {
        const std::string fitted = FitTitleToName(row.title, row.tail);
        EXPECT_EQ(row.fitted, fitted) << row.title;
        EXPECT_LE(Utf8ToWide(fitted + row.tail).size(), 255u);
    }
}

}  // namespace
