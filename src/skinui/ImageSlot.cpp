// Image attributes resolve once and then draw from the held picture, so painting a long
// list never looks a name up again.
#include "ImageSlot.h"

#include "PaintManagerUI.h"
#include "RenderEngine.h"
#include "SkinImage.h"

bool ImageSlot::Set(const std::string& text) {
    if (text == text_) return false;
    text_ = text;
    resolved_.reset();
    return true;
}

bool ImageSlot::Draw(HDC dc, CPaintManagerUI* manager, const RECT& item, const RECT& paint) const {
    if (text_.empty()) return false;
    if (!resolved_) {
        resolved_ = std::make_unique<Resolved>();
        resolved_->description = ImageDescription::Parse(text_);
        const std::string& file = resolved_->description.file;
        resolved_->image = manager ? manager->GetImage(file) : CRenderEngine::LoadSkinImage(file);
    }
    return CRenderEngine::DrawDescribed(dc, resolved_->description, resolved_->image.get(), item, paint,
                                        manager ? manager->GetDpi() : 96);
}
