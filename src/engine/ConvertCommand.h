// The conversion of one item: the ffmpeg.exe command line from the item, the
// current preset and the script's getparam, logged and run hidden; the item records whether
// the conversion succeeded.
#pragma once
#include <string>

struct MediaItem;

// savepath + GetFileTitle(filePath) + "." + categoryTitle. When that names the source file
// itself, " (1)" goes before the extension (" (2)" and on while the name is taken by the
// source or by another item's source).
std::string BuildOutputPath(const MediaItem& item);
// The command line, blanks included: the input part, " -threads 2 ", the script's arguments or
// the fallback size piece, the quoted output and "-y". Calls getparam once.
// outputPath, when given, receives the output path the command names.
std::string BuildConvertCommand(const MediaItem& item, std::string* outputPath = nullptr);
// UM_CONVERT_BEGIN, the command built and logged, ffmpeg.exe run hidden and waited for (one
// child at a time per output path), the outcome recorded in the item (and a log line for a
// failure), UM_CONVERT_END. A null item does nothing.
void ConvertItem(MediaItem* item);
