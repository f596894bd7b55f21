// The scroll bar of a scrolling container: two arrow buttons, a track and a thumb, each
// drawn from the skin's images by state (normal, hot, pushed, disabled). It scrolls its
// owner; holding an arrow or the track repeats.
#pragma once
#include "ControlUI.h"

class CContainerUI;

class CScrollBarUI : public CControlUI {
public:
    CScrollBarUI();

    const char* GetClass() const override;
    void* GetInterface(const char* name) override;

    CContainerUI* GetOwner() const { return owner_; }
    void SetOwner(CContainerUI* owner) { owner_ = owner; }
    bool IsHorizontal() const { return horizontal_; }
    void SetHorizontal(bool horizontal);
    int GetScrollRange() const { return range_; }
    void SetScrollRange(int range);
    int GetScrollPos() const { return position_; }
    void SetScrollPos(int position);
    int GetLineSize() const { return lineSize_; }
    void SetLineSize(int size) { lineSize_ = size > 0 ? size : 1; }
    const RECT& GetThumbRect() const { return parts_[kThumb].rc; }
    const RECT& GetButton1Rect() const { return parts_[kButton1].rc; }
    const RECT& GetButton2Rect() const { return parts_[kButton2].rc; }

    void DoEvent(TEventUI& event) override;
    void SetAttribute(const char* name, const char* value) override;
    void DoPaint(HDC dc, const RECT& paint) override;

protected:
    void DoSetPos(const RECT& rc, bool needInvalidate) override;

private:
    enum Part { kButton1, kButton2, kThumb, kRail, kBack, kPartCount };
    enum State { kNormal, kHot, kPushed, kDisabled, kStateCount };
    struct PartInfo {
        RECT rc = {};
        bool visible = true;
        UINT state = 0;
        ImageSlot images[kStateCount];
    };

    void PaintPart(HDC dc, Part part, const RECT& rc, UINT state, DWORD fallback);
    void Scroll(int delta);
    void RepeatPushedAction();
    int TrackLength() const;

    CContainerUI* owner_ = nullptr;
    bool horizontal_ = false;
    int range_ = 100;
    int position_ = 0;
    int lineSize_ = 30;
    PartInfo parts_[kPartCount];
    // What a held mouse button does: drag the thumb, or repeat an arrow or page step.
    Part pushedPart_ = kPartCount;
    int pageDirection_ = 0;
    POINT dragStart_ = {};
    int dragStartPosition_ = 0;
    int repeatTicks_ = 0;
};
