// MediaItem destruction; see MediaItem.h.
#include "MediaItem.h"

#include "FileSystem.h"

MediaItem::~MediaItem() {
    if (!thumbPath.empty()) DeleteFilePath(thumbPath);
    // The preview may also be in pictureFiles; it is already deleted above, so it is skipped here.
    for (const std::string& picture : pictureFiles) {
        if (picture != thumbPath) DeleteFilePath(picture);
    }
}
