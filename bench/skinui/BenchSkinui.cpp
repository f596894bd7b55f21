// Speed of the file list with rows from item.xml: 10,000 rows against 100. Each figure is
// printed as "<figure>: <value> <unit> vs <baseline> <unit> = <ratio>x".
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "SkinScreens.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr RECT kArea = {0, 0, 800, 600};

double Since(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

struct ListBench {
    CPaintManagerUI manager;
    CListUI* list = nullptr;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;

    ListBench() {
        CDialogBuilder builder;
        CControlUI* root = builder.CreateFromText(
            "<Window><VerticalLayout><List name='list' vscrollbar='true'/></VerticalLayout></Window>", nullptr,
            &manager);
        manager.AttachDialog(root);
        list = static_cast<CListUI*>(manager.FindControl(std::string("list")));
        dc = CreateCompatibleDC(nullptr);
        BITMAPINFO info = {};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), 800, -600, 1, 32, BI_RGB};
        void* bits = nullptr;
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        SelectObject(dc, bitmap);
    }
    ~ListBench() {
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    ListBench(const ListBench&) = delete;
    ListBench& operator=(const ListBench&) = delete;

    // Microseconds per row to build rows from item.xml and insert them, laid out once.
    double Insert(int rows) {
        auto start = Clock::now();
        skinscreens::AddSampleRow(manager, *list, "first.avi", "");
        for (int i = 1; i < rows; ++i) skinscreens::AddSampleRow(manager, *list, "row.avi", "");
        manager.PaintTo(dc, kArea, RECT{});
        return Since(start) / rows;
    }
    // Microseconds for one full repaint.
    double Repaint(int times) {
        auto start = Clock::now();
        for (int i = 0; i < times; ++i) manager.PaintTo(dc, kArea, kArea);
        return Since(start) / times;
    }
    // Microseconds to scroll one page and repaint.
    double ScrollPages(int pages) {
        list->SetScrollPos(SIZE{0, 0});
        auto start = Clock::now();
        for (int i = 0; i < pages; ++i) {
            list->GetList()->PageDown();
            manager.PaintTo(dc, kArea, kArea);
        }
        return Since(start) / pages;
    }
};

void Print(const char* figure, double value, double baseline, const char* unit) {
    std::printf("%s: %.1f %s vs %.1f %s = %.2fx\n", figure, value, unit, baseline, unit, value / baseline);
}

}  // namespace

int main() {
    std::string error;
    if (!skinscreens::UseEmbeddedSkin(&error)) {
        std::fprintf(stderr, "bench_skinui: %s\n", error.c_str());
        return 1;
    }
    auto small = std::make_unique<ListBench>();
    auto large = std::make_unique<ListBench>();
    // Warm the layout cache and the pictures first.
    ListBench().Insert(10);
    double insertSmall = small->Insert(100);
    double insertLarge = large->Insert(10000);
    Print("list-10k-insert", insertLarge, insertSmall, "us/row");
    // Each measured once before it counts, so that neither pays for the first paint.
    small->Repaint(2);
    large->Repaint(2);
    double repaintSmall = small->Repaint(20);
    double repaintLarge = large->Repaint(20);
    Print("list-10k-repaint", repaintLarge, repaintSmall, "us");
    // The short list has about fifteen pages; both scroll ten.
    double scrollSmall = small->ScrollPages(10);
    double scrollLarge = large->ScrollPages(10);
    Print("list-10k-scroll", scrollLarge, scrollSmall, "us/page");
    return 0;
}
