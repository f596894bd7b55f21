// The file list's row source; see FileRows.h.
#include "FileRows.h"

#include <algorithm>
#include <cmath>

#include "Catalog.h"
#include "ItemList.h"
#include "ThumbnailFit.h"

namespace {

// The preview is fitted for the full row's box; a smaller box (the compact row's) gets it
// shrunk into its own size, proportions kept, centred.
RECT FitIntoPreviewBox(const RECT& fitted, SIZE box) {
    const int width = fitted.right - fitted.left, height = fitted.bottom - fitted.top;
    if (box.cx <= 0 || box.cy <= 0 || width <= 0 || height <= 0) return fitted;
    const double scale = std::min({1.0, static_cast<double>(box.cx) / width, static_cast<double>(box.cy) / height});
    const LONG w = std::max(1L, std::lround(width * scale)), h = std::max(1L, std::lround(height * scale));
    const LONG left = (box.cx - w) / 2, top = (box.cy - h) / 2;
    return RECT{left, top, left + w, top + h};
}

}  // namespace

FileRows::FileRows(CPaintManagerUI& manager, HWND window, UINT fittedMessage)
    : manager_(manager), fitter_(window, fittedMessage) {}

void FileRows::ForgetRowControls() { decltype(rows_)().swap(rows_); }

CListContainerElementUI* FileRows::CreateRow() {
    ItemRowControls controls = BuildItemRowControls(manager_, form_);
    if (!controls.row) return nullptr;
    CListContainerElementUI* row = controls.row;
    rows_[row].controls = std::move(controls);
    return row;
}

void FileRows::BindRow(CListContainerElementUI* row, int index) {
    auto found = rows_.find(row);
    if (found == rows_.end()) return;
    Shown& shown = found->second;
    const MediaItem* item = nullptr;
    if (index >= 0) {
        // The window thread is the only one that changes the rows, and it keeps the list's row
        // count equal to theirs; the item stays listed while a row shows it.
        auto list = LockItemList();
        if (static_cast<size_t>(index) < list->rows.size()) item = list->rows[static_cast<size_t>(index)];
    }
    if (!item) {
        ShowNoItemOnRow(shown.controls);
        shown.picture.reset();
        return;
    }
    Show(shown, *item);
}

void FileRows::Show(Shown& shown, const MediaItem& item) {
    ShowItemOnRow(shown.controls, item, currentPreset);
    ShowPicture(shown, item);
}

void FileRows::ShowPicture(Shown& shown, const MediaItem& item) {
    CButtonUI* preview = shown.controls.btnPreview;
    if (!preview) return;
    const ItemRowState* state = FindRowState(item);
    std::shared_ptr<SkinImage> picture;
    if (state && state->hasPicture) {
        picture = FindKept(item.thumbPath);
        // Shown once it has been fitted again; until then the box stays empty.
        if (!picture) fitter_.Request(item.thumbPath);
    }
    shown.picture = picture;
    if (!picture) {
        preview->SetForeImage("");
        return;
    }
    // The control finds its picture through the manager, by path; it is never read there.
    manager_.AddReadyImage(item.thumbPath, picture);
    const RECT dest = form_ == RowForm::kCompact ? FitIntoPreviewBox(state->pictureDest, shown.controls.previewBox)
                                                 : state->pictureDest;
    const std::string text = PreviewImageText(item.thumbPath, dest);
    if (preview->GetForeImage() != text) preview->SetForeImage(text);
}

void FileRows::ItemChanged(const MediaItem& item) {
    for (auto& [row, shown] : rows_) {
        if (ItemOfRow(shown.controls.row) == &item) Show(shown, item);
    }
}

void FileRows::KeepPicture(const MediaItem& item, std::shared_ptr<SkinImage> fitted) {
    if (fitted) Keep(item.thumbPath, std::move(fitted));
    ItemChanged(item);
}

void FileRows::ShowFitted() {
    for (auto& [path, fitted] : fitter_.TakeFitted()) {
        if (!fitted || !fitted->fitted) continue;
        Keep(path, fitted->fitted);
        for (auto& [row, shown] : rows_) {
            const MediaItem* item = ItemOfRow(shown.controls.row);
            if (item && item->thumbPath == path) ShowPicture(shown, *item);
        }
    }
}

void FileRows::ForgetPictures() {
    Kept().swap(kept_);
    decltype(keptByPath_)().swap(keptByPath_);
}

std::shared_ptr<SkinImage> FileRows::FindKept(const std::string& path) {
    auto found = keptByPath_.find(path);
    if (found == keptByPath_.end()) return nullptr;
    kept_.splice(kept_.begin(), kept_, found->second);
    return found->second->second;
}

void FileRows::Keep(const std::string& path, std::shared_ptr<SkinImage> picture) {
    if (path.empty() || !picture) return;
    auto found = keptByPath_.find(path);
    if (found != keptByPath_.end()) {
        found->second->second = std::move(picture);
        kept_.splice(kept_.begin(), kept_, found->second);
        return;
    }
    kept_.emplace_front(path, std::move(picture));
    keptByPath_[path] = kept_.begin();
    while (kept_.size() > kKeptPictures) {
        keptByPath_.erase(kept_.back().first);
        kept_.pop_back();
    }
}
