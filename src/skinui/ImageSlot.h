// One image attribute of a control: the description text as the skin or the program set it,
// and the picture it names, resolved through the paint manager at the first paint.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "ImageDescription.h"

class CPaintManagerUI;
class SkinImage;

class ImageSlot {
public:
    const std::string& Get() const { return text_; }
    bool IsEmpty() const { return text_.empty(); }
    // Returns whether the text changed.
    bool Set(const std::string& text);

    // Draws into the control rectangle `item`; false when there was nothing to draw (no
    // description or a missing file, which is remembered and not tried again).
    bool Draw(HDC dc, CPaintManagerUI* manager, const RECT& item, const RECT& paint) const;

private:
    struct Resolved {
        ImageDescription description;
        std::shared_ptr<SkinImage> image;
    };
    std::string text_;
    mutable std::unique_ptr<Resolved> resolved_;
};
