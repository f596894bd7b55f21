// An option button: a button with a selected state and image. Options of one group are
// exclusive: selecting one unselects the others, and clicking the selected one keeps it.
// Without a group a click toggles. Every change sends "selectchanged".
#pragma once
#include "ButtonUI.h"

class COptionUI : public CButtonUI {
public:
    ~COptionUI() override;

    const char* GetClass() const override;
    void* GetInterface(const char* name) override;

    void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true) override;
    bool Activate() override;

    const std::string& GetGroup() const { return group_; }
    void SetGroup(const std::string& group);
    bool IsSelected() const { return selected_; }
    virtual void Selected(bool selected);

    const std::string& GetSelectedImage() const { return selectedImage_.Get(); }
    void SetSelectedImage(const std::string& image);
    DWORD GetSelectedTextColor() const { return selectedTextColor_; }
    void SetSelectedTextColor(DWORD color);
    DWORD GetSelectedBkColor() const { return selectedBkColor_; }
    void SetSelectedBkColor(DWORD color);

    void SetAttribute(const char* name, const char* value) override;
    void PaintBkColor(HDC dc) override;
    void PaintStatusImage(HDC dc) override;
    void PaintText(HDC dc) override;

private:
    std::string group_;
    bool selected_ = false;
    ImageSlot selectedImage_;
    DWORD selectedTextColor_ = 0;
    DWORD selectedBkColor_ = 0;
};
