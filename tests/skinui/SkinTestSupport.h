// What the toolkit's tests share: the embedded skin, a real skinned window that records the
// notifications it receives, and mouse messages sent to it as the system would.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "SkinResources.h"
#include "SkinScreens.h"
#include "UIlib.h"

// Resources of the test program: 101 the real skin, 102 a truncated copy, 103 a copy with
// damaged data. Any other id is missing.
constexpr int kSkinResource = 101;
constexpr int kTruncatedSkinResource = 102;
constexpr int kDamagedSkinResource = 103;

struct RecordedNotify {
    std::string type;
    CControlUI* sender;
    std::string senderName;
    WPARAM wParam;
    LPARAM lParam;
};

class TestWindow : public WindowImplBase {
public:
    TestWindow(std::string skinFile, int resourceId = kSkinResource)
        : skinFile_(std::move(skinFile)), resourceId_(resourceId) {}
    ~TestWindow() override;

    // Creates the window (hidden until shown) at 800 x 500; false when creation failed.
    bool Open(UILIB_RESOURCETYPE type = UILIB_ZIPRESOURCE);
    CPaintManagerUI& Manager() { return paintManager_; }
    template <typename T>
    T* Find(const char* name) {
        return dynamic_cast<T*>(paintManager_.FindControl(std::string(name)));
    }
    // Lets the window handle what is queued (paints, posted notifications).
    void Pump();
    // Handles messages as they come until done() holds; false after the time limit.
    bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 5000);

    // Mouse messages in client coordinates, as the system sends them.
    void MoveTo(POINT pt);
    void Press(POINT pt);
    void Release(POINT pt);
    void Click(POINT pt);
    static POINT Center(CControlUI* control);

    std::vector<RecordedNotify> notes;
    std::vector<RecordedNotify> Of(const std::string& type) const;
    void Notify(TNotifyUI& msg) override;
    CControlUI* CreateControl(const char* pstrClass) override;

protected:
    const char* GetWindowClassName() const override { return "SkinTestWindow"; }
    std::string GetSkinFolder() override { return "skin\\"; }
    std::string GetSkinFile() override { return skinFile_; }
    UILIB_RESOURCETYPE GetResourceType() const override { return type_; }
    LPCWSTR GetResourceID() const override { return MAKEINTRESOURCEW(resourceId_); }

private:
    std::string skinFile_;
    int resourceId_;
    UILIB_RESOURCETYPE type_ = UILIB_ZIPRESOURCE;
    skinscreens::IncludeFactory factory_{&paintManager_};
};

// Builds `count` sample rows into a list.
void AddRows(CPaintManagerUI& manager, CListUI& list, int count);
// The folder where tests leave their PNG renders for people to look at.
std::string RenderFolder();
