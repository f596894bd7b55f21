// The media probe: ffmpeg.exe reads each new item once on a loader thread of its
// own, which cuts the duration and frame size out of the tool's report and has the tool
// write a first-frame picture into a temporary file.
#pragma once
#include <string>

struct MediaItem;

// Runs "<ffmpeg>" -i "<path>" and returns everything it printed.
std::string ProbeMedia(const std::string& path);
// Eight characters after the first "Duration: ", fewer at the end of the report, or
// "00:00:10" when there is none.
std::string ParseDuration(const std::string& report);
// The frame size of the first "Video: " line (before the "," that follows the line's last
// "x", after the "," before it, trimmed, up to its first blank), or empty.
std::string ParseVideoResolution(const std::string& report);
// Draws a "PRE….tmp" name in the temporary folder, derives the ".jpg" name from it, removes
// the empty file the system made for the draw, and has the tool write the source's first
// frame there. Returns the picture path whether or not a picture was written.
std::string GrabThumbnail(const std::string& path);

// Thread entry: probes the item, writes duration, videoSize and thumbPath, sends
// UM_ITEM_PROBED (wParam 0, lParam the item) and waits for it to be handled. Returns 0.
unsigned long MediaLoader(MediaItem* item);
// The window thread, right after the item's row is in: starts MediaLoader on the item's own
// loader thread (item->loader), which the item joins when it is destroyed.
void StartMediaLoader(MediaItem* item);
