// The file list's row source: the list makes row controls for the rows on screen only, and this
// shows the item of a row in one. An item holds no control and no GDI object: a preview the
// probe fitted is kept in a small cache of recent pictures (the rows on screen and those seen
// lately), and a row that comes into view after its picture left the cache has it fitted again
// from its file on the preview fitter's thread, never on the window thread.
#pragma once
#include <windows.h>

#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

#include "ItemRow.h"
#include "PreviewFitter.h"
#include "UIlib.h"

class SkinImage;

class FileRows : public IListRowSource {
public:
    // The full row's height in skin units (the list scales it by the DPI).
    static constexpr int kRowHeight = kFullRowHeight;
    // Pictures kept: several screens of rows, so that scrolling back shows them at once.
    static constexpr size_t kKeptPictures = 48;

    // The fitter's notices go to window as fittedMessage.
    FileRows(CPaintManagerUI& manager, HWND window, UINT fittedMessage);
    FileRows(const FileRows&) = delete;
    FileRows& operator=(const FileRows&) = delete;

    // The form of the row controls made from now on (the full one until told otherwise).
    void SetForm(RowForm form) { form_ = form; }
    RowForm Form() const { return form_; }
    // The list has destroyed every row control it had (its rows changed form or height):
    // nothing of them is kept. The rows' pictures stay kept for the new controls.
    void ForgetRowControls();

    CListContainerElementUI* CreateRow() override;
    void BindRow(CListContainerElementUI* row, int index) override;

    // The item's data changed: a row control showing it shows it again.
    void ItemChanged(const MediaItem& item);
    // The probe's fitted preview of the item's thumbPath: kept, and shown where the item is.
    void KeepPicture(const MediaItem& item, std::shared_ptr<SkinImage> fitted);
    // Shows the previews the fitter has made since the last call.
    void ShowFitted();
    // The list has been emptied: the pictures of its rows are let go of.
    void ForgetPictures();

    // What tests and benchmarks look at.
    size_t RowControlCount() const { return rows_.size(); }
    size_t KeptPictureCount() const { return kept_.size(); }
    size_t FitsWaiting() { return fitter_.Waiting(); }

private:
    struct Shown {
        ItemRowControls controls;
        std::shared_ptr<SkinImage> picture;  // the preview it shows, held while it shows it
    };
    void Show(Shown& shown, const MediaItem& item);
    void ShowPicture(Shown& shown, const MediaItem& item);
    std::shared_ptr<SkinImage> FindKept(const std::string& path);
    void Keep(const std::string& path, std::shared_ptr<SkinImage> picture);

    CPaintManagerUI& manager_;
    RowForm form_ = RowForm::kFull;
    std::unordered_map<const CControlUI*, Shown> rows_;  // every row control the list has made
    using Kept = std::list<std::pair<std::string, std::shared_ptr<SkinImage>>>;
    Kept kept_;  // most recently used first
    std::unordered_map<std::string, Kept::iterator> keptByPath_;
    PreviewFitter fitter_;
};
