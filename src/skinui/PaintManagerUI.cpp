// The paint manager's tree, layout, painting, notifications, timers, fonts and pictures.
// Window messages are turned into events in PaintManagerMessages.cpp.
#include "PaintManagerUI.h"

#include <algorithm>
#include <cstring>

#include "ControlUI.h"
#include "FontFaces.h"
#include "PaintManagerShared.h"
#include "RenderEngine.h"
#include "SkinImage.h"
#include "SkinResources.h"
#include "SkinText.h"
#include "WindowWnd.h"

namespace skinui {

// Keeps a window's control tree and what it needs: layout, painting, fonts, pictures, timers and
// notifications. Changes are first only marked, through NeedUpdate, QueueLayout and Invalidate;
// PaintWindow later runs UpdateLayout and draws the tree through a back buffer. The manager owns
// the root, but its focus, timers, names, option groups and queues hold bare pointers to controls,
// so a control must pass through ReapObjects or ReapSubtrees before it dies. Fonts and pictures
// are made at first use and cached. The list returned here joins all managers, so a dead sender
// can be taken out of every queue.
std::vector<CPaintManagerUI*>& AllManagers() {
    static std::vector<CPaintManagerUI*> managers;
    return managers;
}

// One text shared by all managers: both forms of SetResourceZip pass its address on, and
// GetLastResourceError returns it.
std::string& LastResourceError() {
    static std::string error;
    return error;
}

}  // namespace skinui

namespace {

// The whole path, however long: the program may be installed in a deep folder.
std::wstring ModuleFileName(HINSTANCE module) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return std::wstring();
        if (length < path.size()) return path.substr(0, length);
        path.resize(path.size() * 2);
    }
}

}  // namespace

using skinui::SkinResources;

// Listed from construction on, before Init has given it a window.
CPaintManagerUI::CPaintManagerUI() { skinui::AllManagers().push_back(this); }

CPaintManagerUI::~CPaintManagerUI() {
    // Controls reap themselves from this manager as they go, so the tree goes first.
    delete std::exchange(root_, nullptr);
    // Needs hWnd_ to stop the window's timers.
    RemoveAllTimers();
    if (tooltip_) DestroyWindow(tooltip_);
    // A bitmap cannot be deleted while it is selected into a DC, so the DC gets its first bitmap
    // back before the members are freed.
    if (backDC_ && backOldBitmap_) SelectObject(backDC_.Get(), backOldBitmap_);
    auto& all = skinui::AllManagers();
    // Leaves the list last, since the controls deleted above are cleared from the queues of all
    // listed managers.
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void CPaintManagerUI::SetInstance(HINSTANCE instance) { SkinResources::SetInstance(instance); }

HINSTANCE CPaintManagerUI::GetInstance() { return SkinResources::GetInstance(); }

std::string CPaintManagerUI::GetInstancePath() {
    std::string folder = WideToUtf8(ModuleFileName(GetInstance()));
    size_t slash = folder.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
}

void CPaintManagerUI::SetResourcePath(const char* path) { SkinResources::SetResourcePath(path ? path : ""); }

const std::string& CPaintManagerUI::GetResourcePath() { return SkinResources::GetResourcePath(); }

bool CPaintManagerUI::SetResourceZip(const void* data, unsigned size) {
    return SkinResources::SetZipFromMemory(data, size, &skinui::LastResourceError());
}

bool CPaintManagerUI::SetResourceZip(const char* zipFileName) {
    return SkinResources::SetZipFromFile(zipFileName ? zipFileName : "", &skinui::LastResourceError());
}

bool CPaintManagerUI::IsCachedResourceZip() { return SkinResources::HasZip(); }

const std::string& CPaintManagerUI::GetLastResourceError() { return skinui::LastResourceError(); }

void CPaintManagerUI::Init(HWND hWnd) {
    hWnd_ = hWnd;
    dpi_ = skinui::WindowDpi(hWnd);
    NeedUpdate();
}

void CPaintManagerUI::SetDpi(int dpi) {
    if (dpi <= 0 || dpi == dpi_) return;
    dpi_ = dpi;
    for (auto& entry : fonts_) entry->font.Reset();
    defaultFont_.font.Reset();
    fontVariants_.clear();
    if (root_) root_->NeedUpdate();
    NeedUpdate();
    Invalidate();
}

// A memory DC made at the first request and then kept, so text can be measured outside painting
// and without a window.
HDC CPaintManagerUI::GetPaintDC() const {
    if (!measureDC_) measureDC_ = skinui::UniqueMemoryDC(nullptr);
    return measureDC_.Get();
}

// Without a window the area is the rectangle last given to PaintTo.
RECT CPaintManagerUI::LayoutRect() const {
    RECT rc = offscreenRect_;
    if (hWnd_) GetClientRect(hWnd_, &rc);
    return rc;
}

SIZE CPaintManagerUI::GetClientSize() const {
    RECT rc = LayoutRect();
    return SIZE{rc.right - rc.left, rc.bottom - rc.top};
}

void CPaintManagerUI::SetInitSize(int cx, int cy) {
    initSize_ = SIZE{cx, cy};
    // Only the window's own layout sizes the window, before its tree is attached.
    if (!root_ && hWnd_) {
        SetWindowPos(hWnd_, nullptr, 0, 0, Scale(cx), Scale(cy), SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    }
}

// Only stored; MessageHandler applies both limits when Windows asks for them, and zero means no
// limit.
void CPaintManagerUI::SetMinInfo(int cx, int cy) { minInfo_ = SIZE{cx, cy}; }

void CPaintManagerUI::SetMaxInfo(int cx, int cy) { maxInfo_ = SIZE{cx, cy}; }

// Fonts.

void CPaintManagerUI::EnsureFont(FontEntry& entry) {
    if (entry.font) return;
    LOGFONTW log = {};
    std::wstring face = InstalledFace(Utf8ToWide(entry.info.sFontName));
    face.resize(std::min<size_t>(face.size(), LF_FACESIZE - 1));
    std::copy(face.begin(), face.end(), log.lfFaceName);
    log.lfHeight = -Scale(entry.info.iSize);
    log.lfWeight = entry.info.bBold ? FW_BOLD : FW_NORMAL;
    log.lfItalic = entry.info.bItalic;
    log.lfUnderline = entry.info.bUnderline;
    log.lfCharSet = DEFAULT_CHARSET;
    log.lfQuality = ANTIALIASED_QUALITY;
    entry.font.Reset(CreateFontIndirectW(&log));
    ++createdFonts_;
    entry.info.hFont = entry.font.Get();
    UniqueMemoryDC dc(nullptr);
    skinui::ScopedSelect select(dc.Get(), entry.info.hFont);
    GetTextMetricsW(dc.Get(), &entry.info.tm);
}

// Only records the description and returns the index GetFont takes; the first font gets 0. Each
// entry has its own allocation, so pointers from GetFontInfo stay valid as the list grows.
int CPaintManagerUI::AddFont(const std::string& name, int size, bool bold, bool underline, bool italic) {
    auto entry = std::make_unique<FontEntry>();
    entry->info.sFontName = name;
    entry->info.iSize = size;
    entry->info.bBold = bold;
    entry->info.bUnderline = underline;
    entry->info.bItalic = italic;
    fonts_.push_back(std::move(entry));
    return static_cast<int>(fonts_.size()) - 1;
}

void CPaintManagerUI::RemoveAllFonts() {
    fonts_.clear();
    // The variants are stored by font index, and after new AddFont calls the same index would mean
    // another font.
    fontVariants_.clear();
}

void CPaintManagerUI::SetDefaultFont(const std::string& name, int size, bool bold, bool underline, bool italic) {
    // An empty handle makes EnsureFont build the font again from the new description.
    defaultFont_.font.Reset();
    defaultFont_.info = TFontInfo{name, size, bold, underline, italic, nullptr, {}};
    // Variants of the default font are out of date now; those of the other fonts are simply made
    // again when asked for.
    fontVariants_.clear();
}

CPaintManagerUI::FontEntry& CPaintManagerUI::FontEntryFor(int index) {
    if (index >= 0 && index < static_cast<int>(fonts_.size())) {
        EnsureFont(*fonts_[index]);
        return *fonts_[index];
    }
    if (defaultFont_.info.sFontName.empty()) {
        NONCLIENTMETRICSW metrics = {};
        metrics.cbSize = sizeof(metrics);
        SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
        defaultFont_.info.sFontName = WideToUtf8(metrics.lfMessageFont.lfFaceName);
        defaultFont_.info.iSize = 12;
    }
    EnsureFont(defaultFont_);
    return defaultFont_;
}

HFONT CPaintManagerUI::GetFont(int index) { return FontEntryFor(index).info.hFont; }

HFONT CPaintManagerUI::GetFont(int index, bool bold, bool italic, bool underline) {
    const TFontInfo& base = FontEntryFor(index).info;
    // The flags only add styles: a bold font asked for without bold stays bold. If the base has
    // everything asked for, no variant is made.
    if ((!bold || base.bBold) && (!italic || base.bItalic) && (!underline || base.bUnderline)) return base.hFont;
    // All indexes outside the list mean the default font, so they share the key -1 instead of each
    // making a copy.
    if (index < 0 || index >= static_cast<int>(fonts_.size())) index = -1;
    // The styles are packed into bits: bold and underline give 1 | 4 = 5.
    FontVariantKey key{index, (bold ? 1 : 0) | (italic ? 2 : 0) | (underline ? 4 : 0)};
    auto found = fontVariants_.find(key);
    if (found != fontVariants_.end()) return found->second.Get();
    FontEntry variant;
    variant.info = base;
    variant.info.hFont = nullptr;
    variant.info.bBold = base.bBold || bold;
    variant.info.bItalic = base.bItalic || italic;
    variant.info.bUnderline = base.bUnderline || underline;
    EnsureFont(variant);
    // Read before the font moves into the map, which then owns it. The handle is valid until
    // RemoveAllFonts or SetDefaultFont clears the variants.
    HFONT font = variant.font.Get();
    fontVariants_.emplace(key, std::move(variant.font));
    return font;
}

const TFontInfo* CPaintManagerUI::GetFontInfo(int index) { return &FontEntryFor(index).info; }

// -1 is never a list index, so this gives the default font.
const TFontInfo* CPaintManagerUI::GetDefaultFontInfo() { return &FontEntryFor(-1).info; }

// Pictures.

void CPaintManagerUI::ForgetImagesOfOldSkin() {
    // Both caches belong to one generation of the skin resources; once that number differs, they
    // are emptied before the next lookup.
    if (imageGeneration_ == SkinResources::Generation()) return;
    images_.clear();
    diskImages_.clear();
    imageGeneration_ = SkinResources::Generation();
}

std::shared_ptr<SkinImage> CPaintManagerUI::GetImage(const std::string& name) {
    if (name.empty()) return nullptr;
    ForgetImagesOfOldSkin();
    if (SkinResources::IsFullPath(name)) {
        // Pictures on disk (row previews) come and go with their rows: held weakly, so a
        // removed row frees its picture and a new file of the same name is read again.
        std::shared_ptr<SkinImage> image = diskImages_[name].lock();
        if (!image) {
            image = CRenderEngine::LoadSkinImage(name);
            // A failed load is not stored, so the next call tries the disk again, unlike the skin
            // pictures below.
            if (image) diskImages_[name] = image;
        }
        return image;
    }
    // Skin pictures are held strongly and stay until RemoveAllImages or a new skin generation.
    auto found = images_.find(name);
    if (found != images_.end()) return found->second;
    std::shared_ptr<SkinImage> image = CRenderEngine::LoadSkinImage(name);
    images_.emplace(name, image);  // a missing file is remembered as missing
    return image;
}

// Lets GetImage find a picture that is already loaded. The cache holds it weakly, so someone else
// must keep it alive, and GetImage looks here only for full paths.
void CPaintManagerUI::AddReadyImage(const std::string& path, const std::shared_ptr<SkinImage>& image) {
    // Has to come first: with an outdated generation, the next GetImage would otherwise throw the
    // new entry away.
    ForgetImagesOfOldSkin();
    if (!path.empty() && image) diskImages_[path] = image;
}

// Pictures already handed out live on with their holders.
void CPaintManagerUI::RemoveAllImages() {
    images_.clear();
    diskImages_.clear();
}

// A second list for the same name replaces the first.
void CPaintManagerUI::AddDefaultAttributeList(const std::string& controlName, const std::string& attributes) {
    defaultAttributes_[controlName] = attributes;
}

// Null when the name has no list.
const std::string* CPaintManagerUI::GetDefaultAttributeList(const std::string& controlName) const {
    auto found = defaultAttributes_.find(controlName);
    return found == defaultAttributes_.end() ? nullptr : &found->second;
}

// The tree.

bool CPaintManagerUI::AttachDialog(CControlUI* root) {
    if (!root) return false;
    // The manager owns its tree: a replaced one is deleted here, the last one in the destructor.
    // Attaching the same root again must not delete it.
    if (root_ && root_ != root) delete root_;
    // Neither focus nor press carries over, even when the same root is attached again.
    focus_ = hot_ = pushed_ = nullptr;
    root_ = root;
    // Makes the next UpdateLayout send "windowinit" for this tree.
    firstLayout_ = true;
    InitControls(root_, nullptr);
    root_->NeedUpdate();
    NeedUpdate();
    return true;
}

bool CPaintManagerUI::InitControls(CControlUI* control, CControlUI* parent) {
    if (!control) return false;
    control->SetManager(this, parent, true);
    return true;
}

void CPaintManagerUI::RegisterName(CControlUI* control) {
    // Controls without a name are left out. The name must not change while registered, because
    // UnregisterName looks it up by the name of that moment.
    if (!control->GetName().empty()) names_.emplace(control->GetName(), control);
}

void CPaintManagerUI::UnregisterName(CControlUI* control) {
    auto found = names_.find(control->GetName());
    // The entry may belong to another control of the same name, which must stay findable.
    if (found != names_.end() && found->second == control) names_.erase(found);
}

void CPaintManagerUI::ReapObjects(CControlUI* control) {
    if (toolTipControl_ == control) HideToolTip();
    if (tipHeldBackFor_ == control) tipHeldBackFor_ = nullptr;
    if (focus_ == control) focus_ = nullptr;
    if (hot_ == control) hot_ = nullptr;
    if (pushed_ == control) {
        pushed_ = nullptr;
        ReleaseCapture();
    }
    if (root_ == control) root_ = nullptr;
    KillTimer(control);
    UnregisterName(control);
    for (auto& group : optionGroups_) {
        auto& members = group.second;
        members.erase(std::remove(members.begin(), members.end(), control), members.end());
    }
    pendingLayout_.erase(std::remove(pendingLayout_.begin(), pendingLayout_.end(), control), pendingLayout_.end());
    std::replace(layoutBatch_.begin(), layoutBatch_.end(), control, static_cast<CControlUI*>(nullptr));
    // Queued notifications may wait in any window's manager (a popup's row notifies its
    // opener); a dead sender's are dropped everywhere.
    for (CPaintManagerUI* manager : skinui::AllManagers()) {
        auto& queue = manager->asyncNotify_;
        queue.erase(std::remove_if(queue.begin(), queue.end(),
                                   [control](const TNotifyUI& msg) { return msg.pSender == control; }),
                    queue.end());
    }
}

// Goes through the lists once for all the subtrees instead of once per control. The parent links
// must still be intact, as they decide who belongs to a subtree.
void CPaintManagerUI::ReapSubtrees(const std::function<bool(const CControlUI*)>& isRoot) {
    auto inside = [&isRoot](const CControlUI* control) {
        // Starts at the control itself, so the roots count as inside. A null pointer gives false,
        // so an unset focus or an emptied batch slot needs no check of its own.
        for (const CControlUI* at = control; at; at = at->GetParent()) {
            if (isRoot(at)) return true;
        }
        return false;
    };
    if (inside(toolTipControl_)) HideToolTip();
    if (inside(focus_)) focus_ = nullptr;
    if (inside(hot_)) hot_ = nullptr;
    if (inside(pushed_)) {
        pushed_ = nullptr;
        ReleaseCapture();
    }
    if (inside(root_)) root_ = nullptr;
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                                 [&](const TimerInfo& timer) {
                                     if (!inside(timer.control)) return false;
                                     // The window's timer is stopped while the record is sorted
                                     // out, since its number is lost afterwards.
                                     if (hWnd_) ::KillTimer(hWnd_, timer.windowTimer);
                                     return true;
                                 }),
                  timers_.end());
    for (auto it = names_.begin(); it != names_.end();) {
        it = inside(it->second) ? names_.erase(it) : std::next(it);
    }
    for (auto& group : optionGroups_) {
        auto& members = group.second;
        members.erase(std::remove_if(members.begin(), members.end(), inside), members.end());
    }
    pendingLayout_.erase(std::remove_if(pendingLayout_.begin(), pendingLayout_.end(), inside), pendingLayout_.end());
    std::replace_if(layoutBatch_.begin(), layoutBatch_.end(), inside, static_cast<CControlUI*>(nullptr));
    for (CPaintManagerUI* manager : skinui::AllManagers()) {
        auto& queue = manager->asyncNotify_;
        queue.erase(
            std::remove_if(queue.begin(), queue.end(), [&](const TNotifyUI& msg) { return inside(msg.pSender); }),
            queue.end());
    }
}

// Layout and painting.

void CPaintManagerUI::NeedUpdate() { updateNeeded_ = true; }

// Queues one control to be laid out within its present area, without a layout of the whole tree. A
// control already waiting is not added twice.
void CPaintManagerUI::QueueLayout(CControlUI* control) {
    if (std::find(pendingLayout_.begin(), pendingLayout_.end(), control) == pendingLayout_.end()) {
        pendingLayout_.push_back(control);
    }
    updateNeeded_ = true;
}

void CPaintManagerUI::UpdateLayout() {
    // Handlers called during a layout may ask for another one; the running loop picks that up
    // through updateNeeded_.
    if (!root_ || inLayout_) return;
    inLayout_ = true;
    // "windowinit" receivers may change the tree, which then needs another pass.
    for (int pass = 0; pass < 8 && (updateNeeded_ || firstLayout_); ++pass) {
        // Cleared before the work, so a change made during this pass asks for another. The limit
        // of eight passes ends the loop if every pass causes a new change.
        updateNeeded_ = false;
        RECT client = LayoutRect();
        // A minimized window has no area. firstLayout_ stays set, so "windowinit" waits until
        // there is a real size.
        if (client.right <= client.left || client.bottom <= client.top) break;
        // The whole tree is laid out if the root asks for it or the area has changed; otherwise
        // only the queued controls are.
        if (root_->IsUpdateNeeded() || !EqualRect(&client, &root_->GetPos())) {
            // The root's layout takes the place of the queued ones. Clearing comes first, so that
            // what is queued during SetPos is kept for the next pass.
            pendingLayout_.clear();
            root_->SetPos(client, true);
        } else {
            // Works on a batch of its own: controls queued by the SetPos calls below go into
            // pendingLayout_ for the next pass and do not disturb this loop.
            layoutBatch_.swap(pendingLayout_);
            pendingLayout_.clear();
            for (size_t i = 0; i < layoutBatch_.size(); ++i) {
                CControlUI* control = layoutBatch_[i];
                // A slot is null if its control was reaped meanwhile, and an earlier control of
                // the batch may already have laid this one out. SetPos with the old position
                // arranges the contents again in place.
                if (control && control->IsUpdateNeeded()) control->SetPos(control->GetPos(), true);
            }
            layoutBatch_.clear();
        }
        if (firstLayout_ && root_) {
            // Cleared before sending, so the notification goes out once per attached tree, even if
            // a receiver causes further passes.
            firstLayout_ = false;
            SendNotify(root_, "windowinit");
        }
        if (!root_) break;
    }
    inLayout_ = false;
}

void CPaintManagerUI::Invalidate() {
    if (!hWnd_) return;
    RECT client;
    GetClientRect(hWnd_, &client);
    Invalidate(client);
}

// Without a paint clock the area goes straight to Windows. With one, areas are collected and
// handed over at the next tick, which limits how often the window repaints.
void CPaintManagerUI::Invalidate(const RECT& rc) {
    if (!hWnd_) return;
    if (paintClockMs_ == 0) {
        InvalidateRect(hWnd_, &rc, FALSE);
        return;
    }
    if (IsRectEmpty(&pendingPaint_)) {
        pendingPaint_ = rc;
    } else {
        // The union is the rectangle around both: (0,0,10,10) and (90,90,100,100) become
        // (0,0,100,100), so the space between them is repainted too.
        UnionRect(&pendingPaint_, &pendingPaint_, &rc);
    }
    if (!paintClockTicking_)
        paintClockTicking_ = ::SetTimer(hWnd_, skinui::kPaintClockTimer, paintClockMs_, nullptr) != 0;
    // Without a timer the clock cannot run: the change is shown at once.
    if (!paintClockTicking_) PaintClockTick();
}

// An interval of 0 turns the clock off. A new interval takes effect with the timer that the next
// Invalidate starts.
void CPaintManagerUI::SetPaintClock(UINT intervalMs) {
    if (paintClockMs_ == intervalMs) return;
    paintClockMs_ = intervalMs;
    if (paintClockTicking_ && hWnd_) ::KillTimer(hWnd_, skinui::kPaintClockTimer);
    paintClockTicking_ = false;
    // Hands over what was waiting for the old timer, which would otherwise stay unpainted.
    PaintClockTick();
}

void CPaintManagerUI::PaintClockTick() {
    if (IsRectEmpty(&pendingPaint_)) {
        // A tick with nothing to show stops the timer, so an idle window has none running; the
        // next Invalidate starts it again.
        if (paintClockTicking_ && hWnd_) ::KillTimer(hWnd_, skinui::kPaintClockTimer);
        paintClockTicking_ = false;
        return;
    }
    if (hWnd_) InvalidateRect(hWnd_, &pendingPaint_, FALSE);
    SetRectEmpty(&pendingPaint_);
    // PaintIfDue measures the interval from here.
    lastPaintHandover_ = GetTickCount();
}

// Paints collected changes at once, without waiting for the timer message, but no more often than
// the clock allows.
void CPaintManagerUI::PaintIfDue() {
    if (!hWnd_ || paintClockMs_ == 0 || IsRectEmpty(&pendingPaint_)) return;
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it
    // gives 32.
    if (GetTickCount() - lastPaintHandover_ < paintClockMs_) return;
    PaintClockTick();
    UpdateWindow(hWnd_);
}

void CPaintManagerUI::ResetBackBuffer(int width, int height) {
    // The buffer is kept between paints and made anew only when the client size changes.
    if (backDC_ && backSize_.cx == width && backSize_.cy == height) return;
    // The old bitmap must be out of the DC before it can be freed by the assignment below.
    if (backDC_ && backOldBitmap_) SelectObject(backDC_.Get(), backOldBitmap_);
    backDC_.Reset();
    void* bits = nullptr;
    backBitmap_ = skinui::CreateDib32(width, height, &bits);
    // backDC_ is empty at this point, so PaintWindow draws nothing this time and a later paint
    // tries again.
    if (!backBitmap_) return;
    backDC_ = skinui::UniqueMemoryDC(nullptr);
    backOldBitmap_ = SelectObject(backDC_.Get(), backBitmap_.Get());
    backSize_ = SIZE{width, height};
}

void CPaintManagerUI::PaintWindow() {
    UpdateLayout();
    PAINTSTRUCT ps = {};
    HDC dc = BeginPaint(hWnd_, &ps);
    RECT client;
    GetClientRect(hWnd_, &client);
    RECT paint;
    if (root_ && IntersectRect(&paint, &ps.rcPaint, &client)) {
        ResetBackBuffer(client.right, client.bottom);
        if (backDC_) {
            {
                skinui::ScopedDCState state(backDC_.Get());
                IntersectClipRect(backDC_.Get(), paint.left, paint.top, paint.right, paint.bottom);
                CRenderEngine::DrawColor(backDC_.Get(), paint, 0xFFFFFFFF);
                root_->DoPaint(backDC_.Get(), paint);
                PaintFocusCue(backDC_.Get(), paint);
            }
            BitBlt(dc, paint.left, paint.top, paint.right - paint.left, paint.bottom - paint.top, backDC_.Get(),
                   paint.left, paint.top, SRCCOPY);
        }
    }
    EndPaint(hWnd_, &ps);
}

void CPaintManagerUI::PaintTo(HDC dc, const RECT& rc, const RECT& paint) {
    if (!hWnd_ && !EqualRect(&offscreenRect_, &rc)) {
        offscreenRect_ = rc;
        if (root_) root_->NeedUpdate();
    }
    UpdateLayout();
    if (!root_) return;
    skinui::ScopedDCState state(dc);
    IntersectClipRect(dc, paint.left, paint.top, paint.right, paint.bottom);
    root_->DoPaint(dc, paint);
    PaintFocusCue(dc, paint);
}

// Finding controls.

namespace {

// Accepts whatever control it is offered, so the search flags alone decide the result.
CControlUI* CALLBACK TakeControl(CControlUI* control, LPVOID) { return control; }

CControlUI* CALLBACK MatchName(CControlUI* control, LPVOID data) {
    return control->GetName() == *static_cast<const std::string*>(data) ? control : nullptr;
}

}  // namespace

CControlUI* CPaintManagerUI::FindControl(POINT pt) const { return FindSubControlByPoint(root_, pt); }

// Looks only at registered names, without walking the tree; FindSubControlByName searches below a
// given parent instead.
CControlUI* CPaintManagerUI::FindControl(const std::string& name) const {
    auto found = names_.find(name);
    return found == names_.end() ? nullptr : found->second;
}

CControlUI* CPaintManagerUI::FindSubControlByName(CControlUI* parent, const std::string& name) const {
    if (!parent) return nullptr;
    // The cast only fits the callback's untyped parameter; MatchName reads the name as const.
    return parent->FindControl(MatchName, const_cast<std::string*>(&name), UIFIND_ALL | UIFIND_ME_FIRST);
}

CControlUI* CPaintManagerUI::FindSubControlByPoint(CControlUI* parent, POINT pt) const {
    if (!parent) return nullptr;
    return parent->FindControl(TakeControl, &pt, UIFIND_VISIBLE | UIFIND_HITTEST | UIFIND_TOP_FIRST);
}

// Option groups.

bool CPaintManagerUI::AddOptionGroup(const std::string& group, CControlUI* control) {
    // The first control to join creates the group.
    auto& members = optionGroups_[group];
    if (std::find(members.begin(), members.end(), control) != members.end()) return false;
    members.push_back(control);
    return true;
}

// Null only for a group that never had a member; one whose members have all left stays as an empty
// list.
const std::vector<CControlUI*>* CPaintManagerUI::GetOptionGroup(const std::string& group) const {
    auto found = optionGroups_.find(group);
    return found == optionGroups_.end() ? nullptr : &found->second;
}

void CPaintManagerUI::RemoveOptionGroup(const std::string& group, CControlUI* control) {
    auto found = optionGroups_.find(group);
    if (found == optionGroups_.end()) return;
    auto& members = found->second;
    members.erase(std::remove(members.begin(), members.end(), control), members.end());
}

// Focus and capture.

void CPaintManagerUI::SetFocus(CControlUI* control) {
    // The window needs the native focus as well, or the keys meant for this control would go
    // elsewhere.
    if (hWnd_ && control && GetFocus() != control && ::GetFocus() != hWnd_) ::SetFocus(hWnd_);
    if (control == focus_) return;
    CControlUI* old = focus_;
    // Changed before the events, so the old control's handler already sees the new focus and may
    // move it on.
    focus_ = control;
    if (old) SendEvent(old, UIEVENT_KILLFOCUS, lastMouse_);
    // If that handler moved the focus or deleted the control, the event for it is dropped.
    if (control && focus_ == control) SendEvent(control, UIEVENT_SETFOCUS, lastMouse_);
}

void CPaintManagerUI::SetCapture() {
    if (hWnd_) ::SetCapture(hWnd_);
    // Tells a capture of our own from others, both in ReleaseCapture and when Windows reports the
    // capture lost.
    captured_ = true;
}

void CPaintManagerUI::ReleaseCapture() {
    if (!captured_) return;
    // Cleared first: the capture-changed message that follows is ours, not a loss.
    captured_ = false;
    // The system call would end the capture of any window of this thread, so it is made only while
    // this window holds it.
    if (hWnd_ && ::GetCapture() == hWnd_) ::ReleaseCapture();
}

// Timers.

bool CPaintManagerUI::SetTimer(CControlUI* control, UINT id, UINT elapse) {
    if (!hWnd_ || !control) return false;
    for (TimerInfo& timer : timers_) {
        // The same control and id restart the existing timer with the new interval instead of
        // adding a second one.
        if (timer.control == control && timer.id == id) return ::SetTimer(hWnd_, timer.windowTimer, elapse, nullptr);
    }
    // Two controls may both use id 1, so each timer gets its own number in the window. Numbers are
    // not handed out again, so a late WM_TIMER of a stopped timer matches no other control.
    UINT_PTR windowTimer = nextTimer_++;
    if (!::SetTimer(hWnd_, windowTimer, elapse, nullptr)) return false;
    // Recorded only after Windows has started the timer, so a failure leaves no entry.
    timers_.push_back({control, id, windowTimer});
    return true;
}

bool CPaintManagerUI::KillTimer(CControlUI* control, UINT id) {
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        if (it->control == control && it->id == id) {
            if (hWnd_) ::KillTimer(hWnd_, it->windowTimer);
            timers_.erase(it);
            return true;
        }
    }
    return false;
}

// Stops all timers of one control, whatever their ids; ReapObjects relies on this.
void CPaintManagerUI::KillTimer(CControlUI* control) {
    auto dead = std::remove_if(timers_.begin(), timers_.end(), [&](const TimerInfo& timer) {
        if (timer.control != control) return false;
        if (hWnd_) ::KillTimer(hWnd_, timer.windowTimer);
        return true;
    });
    timers_.erase(dead, timers_.end());
}

void CPaintManagerUI::RemoveAllTimers() {
    for (const TimerInfo& timer : timers_) {
        if (hWnd_) ::KillTimer(hWnd_, timer.windowTimer);
    }
    timers_.clear();
}

// Notifications.

namespace {

template <typename T>
bool AddUnique(std::vector<T*>& list, T* item) {
    // Null and duplicates are refused, so a receiver is called once per message and one removal is
    // enough.
    if (!item || std::find(list.begin(), list.end(), item) != list.end()) return false;
    list.push_back(item);
    return true;
}

template <typename T>
bool RemoveItem(std::vector<T*>& list, T* item) {
    auto found = std::find(list.begin(), list.end(), item);
    if (found == list.end()) return false;
    list.erase(found);
    return true;
}

}  // namespace

bool CPaintManagerUI::AddNotifier(INotifyUI* notifier) { return AddUnique(notifiers_, notifier); }

bool CPaintManagerUI::RemoveNotifier(INotifyUI* notifier) { return RemoveItem(notifiers_, notifier); }

// These filters run in TranslateMessage, so they can also see keys typed into a native child
// window.
bool CPaintManagerUI::AddPreMessageFilter(IMessageFilterUI* filter) { return AddUnique(preFilters_, filter); }

bool CPaintManagerUI::RemovePreMessageFilter(IMessageFilterUI* filter) { return RemoveItem(preFilters_, filter); }

// These filters run later, at the start of MessageHandler, and see only messages that reach this
// window.
bool CPaintManagerUI::AddMessageFilter(IMessageFilterUI* filter) { return AddUnique(filters_, filter); }

bool CPaintManagerUI::RemoveMessageFilter(IMessageFilterUI* filter) { return RemoveItem(filters_, filter); }

void CPaintManagerUI::SendNotify(CControlUI* control, const char* type, WPARAM wParam, LPARAM lParam, bool async) {
    TNotifyUI msg;
    msg.sType = type;
    msg.pSender = control;
    msg.wParam = wParam;
    msg.lParam = lParam;
    SendNotify(msg, async);
}

void CPaintManagerUI::SendNotify(TNotifyUI& msg, bool async) {
    // Filled in at sending, so a queued notification keeps the mouse position and time of its
    // cause, not of its delivery.
    msg.ptMouse = lastMouse_;
    msg.dwTimestamp = GetTickCount();
    if (async) {
        asyncNotify_.push_back(msg);
        // One posted message delivers the whole queue, so no second is posted while one is under
        // way. If posting fails the flag stays false and the next queued notification tries again.
        if (hWnd_ && !asyncPosted_) asyncPosted_ = PostMessage(hWnd_, skinui::kMsgAsyncNotify, 0, 0) != FALSE;
        return;
    }
    Broadcast(msg);
}

void CPaintManagerUI::Broadcast(TNotifyUI& msg) {
    // A copy, because a receiver may add or remove notifiers while it runs.
    std::vector<INotifyUI*> receivers = notifiers_;
    for (INotifyUI* receiver : receivers) {
        // A receiver removed by an earlier one is skipped, as it may be gone already; one added
        // meanwhile waits for the next notification.
        if (std::find(notifiers_.begin(), notifiers_.end(), receiver) != notifiers_.end()) receiver->Notify(msg);
    }
}

void CPaintManagerUI::DeliverQueuedNotifications() {
    // Reset first, so a notification queued from here on posts a message again. If the loop below
    // has already delivered it, that message finds an empty queue.
    asyncPosted_ = false;
    while (!asyncNotify_.empty()) {
        // Copied and taken out before the broadcast: a receiver may delete the sender, and
        // ReapObjects then erases entries from this same queue.
        TNotifyUI msg = asyncNotify_.front();
        asyncNotify_.pop_front();
        Broadcast(msg);
    }
}
