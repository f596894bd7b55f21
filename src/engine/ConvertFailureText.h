// What a failed conversion tells the person: the reason in words (the converter's own last
// error line where it gave one), and the log's form of it, which keeps the exit code.
#pragma once
#include <string>

#include "MediaItem.h"

class ConvertReport;

// The reason shown on the row. code is the exit code (kExitCode) or the system's error code
// (kOutputNotCreated, kOutputFolderNotCreated); report is what the converter printed, or null when it did not run.
std::string FailureReason(ConvertFailure failure, unsigned long code, const ConvertReport* report,
                          const std::string& sourcePath);
// The converter's last line that says what went wrong, without the source path or the
// "[muxer @ address]" it puts before it; empty when it printed none.
std::string ConverterErrorLine(const ConvertReport& report, const std::string& sourcePath);
// "转换失败（reason，退出码 N）：source" for the log; the code only where the reason lacks it.
std::string FailureLogLine(const MediaItem& item);
