// MediaItem destruction; see MediaItem.h.
#include "MediaItem.h"

#include "FileSystem.h"

MediaItem::~MediaItem() {
    // The loader has sent UM_ITEM_PROBED already (IsProbePending is false); what is left of
    // it ends at once.
    if (loader.joinable()) loader.join();
    if (!thumbPath.empty()) DeleteFilePath(thumbPath);
    for (const std::string& picture : pictureFiles) {
        if (picture != thumbPath) DeleteFilePath(picture);
    }
}
