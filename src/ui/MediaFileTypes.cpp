// The add-files dialog's filters; see MediaFileTypes.h.
#include "MediaFileTypes.h"

#include "Utf8.h"

namespace {

const char* const kVideoExtensions[] = {"mp4", "mkv", "avi", "wmv", "mov", "m4v", "flv",  "f4v", "webm",
                                        "ogv", "mpg", "mpeg", "vob", "3gp", "swf", "gif", "ts",  "mts",
                                        "m2ts", "asf", "rm", "rmvb", "dv", "mxf"};
const char* const kAudioExtensions[] = {"mp3", "aac", "m4a", "wma", "wav", "flac", "ogg", "ac3",
                                        "m4r", "opus", "amr", "ape", "aiff", "mka", "mp2"};

template <size_t N>
std::string Patterns(const char* const (&extensions)[N]) {
    std::string patterns;
    for (const char* extension : extensions) {
        if (!patterns.empty()) patterns += ';';
        patterns += std::string("*.") + extension;
    }
    return patterns;
}

}  // namespace

const std::vector<FileTypeFilter>& AddFilesFilters() {
    static const std::vector<FileTypeFilter> filters = {
        {"视频文件", Patterns(kVideoExtensions)},
        {"音频文件", Patterns(kAudioExtensions)},
        {"所有文件", "*.*"},
    };
    return filters;
}

std::wstring FilterText(const std::vector<FileTypeFilter>& filters) {
    std::wstring text;
    for (const FileTypeFilter& filter : filters) {
        text += Utf8ToWide(filter.name);
        text += L'\0';
        text += Utf8ToWide(filter.patterns);
        text += L'\0';
    }
    text += L'\0';
    return text;
}
