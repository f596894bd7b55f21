// Which folder an item's output goes to: the output folder, the folder of its source, or the
// output folder with the tree of the folder it was dropped from rebuilt under it.
#pragma once
#include <string>

struct MediaItem;

// With a trailing backslash. place is one of APPCONFIG's kOutputPlace values (anything else
// is the output folder). For the mirrored tree, a file of a dropped folder D goes to
// savepath + D's name + the path from D to the file's folder; a file dropped by itself goes
// to savepath.
std::string OutputFolderFor(const MediaItem& item, int place, const std::string& savepath);
// The folder the item's last output was written to, with a trailing backslash; empty when
// it has no output.
std::string FolderOfOutput(const MediaItem& item);
