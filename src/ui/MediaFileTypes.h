// The kinds of file the add-files dialog offers: the video and audio formats the program
// writes (the catalogue's formats) and those it is commonly given, as the dialog's filters.
#pragma once
#include <string>
#include <vector>

struct FileTypeFilter {
    std::string name;      // what the dialog shows: "视频文件", "音频文件", "所有文件"
    std::string patterns;  // "*.mp4;*.mkv;..."
};

// In the dialog's order; the first is the one it opens with.
const std::vector<FileTypeFilter>& AddFilesFilters();
// The dialog's filter text: name, zero, patterns, zero, for each, and a final zero.
std::wstring FilterText(const std::vector<FileTypeFilter>& filters);
