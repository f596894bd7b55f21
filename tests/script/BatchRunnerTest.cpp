// The batch runner through Wine's cmd.exe. Each batch proves it ran by writing files; the
// folder it ran from is what it echoes as %~dp0.
#include <gtest/gtest.h>
#include <windows.h>

#include "BatchRunner.h"
#include "ProgramFolder.h"
#include "TempFolder.h"
#include "TextHelpers.h"
#include "Utf8.h"

namespace {

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return text;
}

// A batch that writes the folder it lies in into the file at reportPath.
std::string ReportFolderBatch(const std::string& reportPath) { return "@echo %~dp0> \"" + reportPath + "\""; }

std::string ReportedFolder(const std::string& reportPath) { return Lower(TrimText(ReadWholeFile(reportPath))); }

TEST(BatchRunnerTest, WithoutFolderRunsFromTheProgramFolderAndDeletesTheFile) {
    TempFolder folder;
    std::string report = folder.File("where.txt");
    ASSERT_TRUE(RunBatchText(nullptr, ReportFolderBatch(report), INFINITE));
    EXPECT_EQ(Lower(ProgramFolder()), ReportedFolder(report));
    EXPECT_FALSE(FileExists(ProgramFolder() + "tempbat.bat"));
}

TEST(BatchRunnerTest, TrailingSlashOrBackslashGivesTheSamePath) {
    TempFolder folder;
    std::string base = folder.Path().substr(0, folder.Path().size() - 1);
    std::string report = folder.File("where.txt");
    for (const std::string& given : {base, base + "\\", base + "/"}) {
        DeleteFileW(Utf8ToWide(report).c_str());
        ASSERT_TRUE(RunBatchText(given.c_str(), ReportFolderBatch(report), INFINITE)) << given;
        EXPECT_EQ(Lower(folder.Path()), ReportedFolder(report)) << given;
        EXPECT_FALSE(FileExists(folder.File("tempbat.bat"))) << given;
    }
}

TEST(BatchRunnerTest, MissingFolderIsCreatedOneLevelDeep) {
    TempFolder folder;
    std::string report = folder.File("where.txt");
    std::string child = folder.File("child");
    ASSERT_TRUE(RunBatchText(child.c_str(), ReportFolderBatch(report), INFINITE));
    EXPECT_EQ(Lower(child + "\\"), ReportedFolder(report));
    EXPECT_FALSE(FileExists(child + "\\tempbat.bat"));
    RemoveDirectoryW(Utf8ToWide(child).c_str());

    std::string orphan = folder.File("missing\\child");
    ASSERT_TRUE(RunBatchText(orphan.c_str(), ReportFolderBatch(report), INFINITE));
    EXPECT_EQ(Lower(ProgramFolder()), ReportedFolder(report));
    EXPECT_FALSE(FileExists(folder.File("missing")));
}

// Windows runs an empty batch file; Wine refuses to start one (ERROR_BAD_EXE_FORMAT). Either
// way the file is written empty, handed to the system and deleted.
TEST(BatchRunnerTest, EmptyTextRunsAnEmptyFile) {
    TempFolder folder;
    bool underWine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    EXPECT_EQ(!underWine, RunBatchText(folder.Path().c_str(), "", INFINITE));
    EXPECT_FALSE(FileExists(folder.File("tempbat.bat")));
}

TEST(BatchRunnerTest, SeveralLinesRunOneAfterTheOther) {
    TempFolder folder;
    std::string batch = "@echo one> \"" + folder.File("one.txt") + "\"\r\n@echo two> \"" + folder.File("two.txt") +
                        "\"\r\n@type \"" + folder.File("one.txt") + "\" > \"" + folder.File("three.txt") + "\"";
    ASSERT_TRUE(RunBatchText(folder.Path().c_str(), batch, INFINITE));
    EXPECT_EQ("one", TrimText(ReadWholeFile(folder.File("one.txt"))));
    EXPECT_EQ("two", TrimText(ReadWholeFile(folder.File("two.txt"))));
    EXPECT_EQ("one", TrimText(ReadWholeFile(folder.File("three.txt"))));
}

TEST(BatchRunnerTest, ZeroTimeoutReturnsAfterTheStartAndDeletesTheFile) {
    TempFolder folder;
    std::string marker = folder.File("late.txt");
    std::string batch = "@\"" + TestBinaryFolder() + "childtool.exe\" touch \"" + marker + "\" 1500";
    ASSERT_TRUE(RunBatchText(folder.Path().c_str(), batch, 0));
    EXPECT_FALSE(FileExists(folder.File("tempbat.bat")));
    EXPECT_FALSE(FileExists(marker));
    // Let a batch that did start finish before the folder goes away.
    for (int i = 0; i < 50 && !FileExists(marker); ++i) Sleep(100);
}

}  // namespace
