// Output folders by place; see OutputPlace.h.
#include "OutputPlace.h"

#include <algorithm>

#include "AppConfig.h"
#include "MediaItem.h"
#include "PathText.h"

namespace {

// The folder part of a path, with its trailing backslash ("/" read as a backslash; in UTF-8 a
// "/" byte is always that character, so a byte-wise replacement is safe).
std::string FolderOf(const std::string& path) {
    std::string folder = path.substr(0, path.size() - GetFileNamePart(path).size());
    std::replace(folder.begin(), folder.end(), '/', '\\');
    return folder;
}

std::string MirroredFolder(const MediaItem& item, const std::string& savepath) {
    if (item.dropFolder.empty()) return savepath;
    const std::string dropped = AddTrailingBackslash(item.dropFolder);
    const std::string folder = FolderOf(item.filePath);
    // The import builds every path of a dropped folder's files on that folder's text.
    if (folder.compare(0, dropped.size(), dropped) != 0) return savepath;
    // The dropped folder's own name ("D:\\" has none: its tree goes right under savepath).
    const std::string droppedName = GetFileNamePart(dropped.substr(0, dropped.size() - 1));
    const bool isDriveRoot = droppedName.empty() || droppedName.back() == ':';
    return savepath + (isDriveRoot ? std::string() : droppedName + "\\") + folder.substr(dropped.size());
}

}  // namespace

std::string OutputFolderFor(const MediaItem& item, int place, const std::string& savepath) {
    switch (place) {
        case APPCONFIG::kOutputPlaceBesideSource: {
            const std::string folder = FolderOf(item.filePath);
            return folder.empty() ? savepath : folder;
        }
        case APPCONFIG::kOutputPlaceMirrorTree:
            return MirroredFolder(item, savepath);
        default:
            return savepath;
    }
}

std::string FolderOfOutput(const MediaItem& item) { return FolderOf(item.outputPath); }
