// What a failed conversion tells the person: the reason in words a person can act on (a full
// disk, a missing folder, no rights, a name too long, a source gone or in use; else the
// converter's own last error line where it gave one), and the log's form of it, which keeps
// the system's error code or the converter's exit code.
#pragma once
#include <string>

#include "MediaItem.h"

class ConvertReport;

// The reason shown on the row. code is the exit code (kExitCode) or the system's error code
// (kOutputNotCreated, kOutputFolderNotCreated); report is what the converter printed, or null
// when it did not run. path is the output the failure is about, where there is one (the
// output being written, or the file or folder that could not be made).
std::string FailureReason(ConvertFailure failure, unsigned long code, const ConvertReport* report,
                          const std::string& sourcePath, const std::string& path = std::string());
// The sentence for a system error met while making an output file or folder at path; empty
// when the code has none.
std::string SystemErrorSentence(unsigned long code, const std::string& path);
// The converter's last line that says what went wrong, without the source path (as the
// person gave it or in its extended-length form) or the "[muxer @ address]" it puts before
// it, and with every other path in the person's form; empty when it printed none.
std::string ConverterErrorLine(const ConvertReport& report, const std::string& sourcePath);
// "转换失败（reason，退出码 N）：source" for the log; the code (exit code, or "错误 N" of the
// system) only where the reason lacks it.
std::string FailureLogLine(const MediaItem& item);
