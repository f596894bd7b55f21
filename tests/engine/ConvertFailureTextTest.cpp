// The sentences of failures a test cannot cause here (no disk to fill, no name the system
// refuses for its length), held against the system's codes and the converter's last lines.
#include <gtest/gtest.h>
#include <windows.h>

#include "ConvertFailureText.h"
#include "ConvertReport.h"
#include "FileSystem.h"
#include "TempFolder.h"
#include "UniqueHandle.h"

namespace {

TEST(ConvertFailureTextTest, SystemErrorsAtTheOutputReadAsSentences) {
    const std::string longName = "D:\\out\\" + std::string(256, 'a') + ".MP4";
    const struct {
        unsigned long code;
        std::string path, text;
    } table[] = {
        {ERROR_DISK_FULL, "D:\\out\\a.MP4", "输出磁盘空间不足"},
        {ERROR_HANDLE_DISK_FULL, "D:\\out\\a.MP4", "输出磁盘空间不足"},
        {ERROR_PATH_NOT_FOUND, "D:\\out\\a.MP4", "输出目录不存在"},
        {ERROR_ACCESS_DENIED, "D:\\out\\a.MP4", "没有写入权限"},
        {ERROR_WRITE_PROTECT, "D:\\out\\a.MP4", "没有写入权限"},
        {ERROR_FILENAME_EXCED_RANGE, longName, "文件名过长"},
        {ERROR_INVALID_NAME, longName, "文件名过长"},
        {ERROR_INVALID_NAME, "D:\\out\\a?.MP4", "无法创建输出文件（错误 123）"},
        {ERROR_NOT_READY, "D:\\out\\a.MP4", "无法创建输出文件（错误 21）"},
    };
    for (const auto& row : table) {
        EXPECT_EQ(row.text, FailureReason(ConvertFailure::kOutputNotCreated, row.code, nullptr, "C:\\in.avi", row.path))
            << row.code;
    }
    EXPECT_EQ("输出目录不存在",
              FailureReason(ConvertFailure::kOutputFolderNotCreated, ERROR_PATH_NOT_FOUND, nullptr, "C:\\in.avi"));
    EXPECT_EQ("无法创建输出目录（错误 267）",
              FailureReason(ConvertFailure::kOutputFolderNotCreated, ERROR_DIRECTORY, nullptr, "C:\\in.avi"));
}

TEST(ConvertFailureTextTest, ConverterLastLinesReadAsSentences) {
    TempFolder folder;
    const std::string source = folder.File("in.avi");
    const std::string exact = ExtendedLengthPathText(source);
    const struct {
        std::string printed, text;
    } table[] = {
        {"frame=  100 fps=50\r\n[aac @ 0000000000d2e600] Qavg: 65092.719\n", "转换程序出错（退出码 1）"},
        {"", "转换程序出错（退出码 1）"},
        {"Conversion failed!\n", "转换程序出错（退出码 1）"},
        {"[mp4 @ 0000000000d2e600] av_interleaved_write_frame(): No space left on device\n"
         "[aac @ 0000000000d2e600] Qavg: 65092.719\nConversion failed!\n",
         "输出磁盘空间不足"},
        {"Error writing trailer of " + exact + ".MP4: No space left on device\n", "输出磁盘空间不足"},
        {exact + ": No such file or directory\n", "源文件不存在"},
        {source + ": No such file or directory\n", "源文件不存在"},
        // Another path in the converter's words is shown as the person writes it.
        {"Could not open " + exact + ".MP4: Invalid argument\n", "Could not open " + source + ".MP4: Invalid argument"},
        {exact + ": Invalid data found when processing input\n", "Invalid data found when processing input"},
    };
    for (const auto& row : table) {
        ConvertReport report;
        report.Feed(row.printed.data(), row.printed.size());
        report.Finish();
        EXPECT_EQ(row.text, FailureReason(ConvertFailure::kExitCode, 1, &report, source)) << row.printed;
    }
}

// A source another program holds without sharing it: the converter says only "Permission
// denied", and the program finds out why.
TEST(ConvertFailureTextTest, ASourceHeldByAnotherProgramIsSaidToBeInUse) {
    TempFolder folder;
    const std::string source = folder.File("held.avi");
    ASSERT_TRUE(WriteTextFile(source, "x"));
    const std::string printed = ExtendedLengthPathText(source) + ": Permission denied\n";
    ConvertReport report;
    report.Feed(printed.data(), printed.size());
    report.Finish();
    {
        UniqueHandle held(CreateFileW(ExtendedLengthPath(source).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(held);
        EXPECT_EQ("源文件被占用", FailureReason(ConvertFailure::kExitCode, 1, &report, source));
    }
    EXPECT_EQ("Permission denied", FailureReason(ConvertFailure::kExitCode, 1, &report, source));
}

TEST(ConvertFailureTextTest, TheLogKeepsTheCode) {
    MediaItem item;
    item.filePath = "C:\\in.avi";
    item.convertFailure = ConvertFailure::kOutputNotCreated;
    item.convertExitCode = ERROR_ACCESS_DENIED;
    item.convertFailureText = "没有写入权限";
    EXPECT_EQ("转换失败（没有写入权限，错误 5）：C:\\in.avi", FailureLogLine(item));
    item.convertFailure = ConvertFailure::kExitCode;
    item.convertExitCode = 1;
    item.convertFailureText = "输出磁盘空间不足";
    EXPECT_EQ("转换失败（输出磁盘空间不足，退出码 1）：C:\\in.avi", FailureLogLine(item));
}

}  // namespace
