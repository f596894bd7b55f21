// Speed of the file list as the window uses it: rows from a row source (the data per row kept
// by the source, here a name and a size as the window's items keep theirs), row controls from
// item.xml made only for the rows in view. 10,000 rows against 100; the memory a row takes at
// 10,000 rows (the list's and the source's data; bench_rows measures the real window's items)
// against the goal of 2 KB; clearing 20,000 rows against clearing 100 in a list that belongs to
// a window. Each figure is printed as "<figure>: <value> <unit> vs <baseline> <unit> = <ratio>x".
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Utf8.h"
#include "BenchMemory.h"
#include "SkinScreens.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr RECT kArea = {0, 0, 800, 600};

double Since(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// The rows' data, kept as the window keeps it: with the row, not in controls.
class SampleSource : public IListRowSource {
public:
    explicit SampleSource(CPaintManagerUI& manager) : manager_(manager) {}
    CListContainerElementUI* CreateRow() override {
        CDialogBuilder builder;
        CControlUI* row = builder.Create("item.xml", nullptr, &manager_);
        return row ? static_cast<CListContainerElementUI*>(row->GetInterface("ListItem")) : nullptr;
    }
    void BindRow(CListContainerElementUI* row, int index) override {
        auto* container = static_cast<CContainerUI*>(row->GetInterface("Container"));
        CControlUI* name = container->FindSubControl("lblName");
        CControlUI* size = container->FindSubControl("lblSrcSize");
        if (index < 0) {
            name->SetText("");
            size->SetText("");
            return;
        }
        const Row& data = rows[static_cast<size_t>(index)];
        name->SetText(data.name);
        size->SetText(std::to_string(data.bytes / 1024) + " KB");
    }

    struct Row {
        std::string name;
        uint64_t bytes;
    };
    std::vector<Row> rows;

private:
    CPaintManagerUI& manager_;
};

struct ListBench {
    CPaintManagerUI manager;
    SampleSource source{manager};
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
        list->SetRowSource(&source, 100);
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

    // Microseconds per row to add rows one at a time, as the window does, laid out once.
    double Insert(int rows) {
        auto start = Clock::now();
        for (int i = 0; i < rows; ++i) {
            source.rows.push_back({"row " + std::to_string(source.rows.size()) + ".avi", 24653210});
            list->InsertRows(list->GetCount(), 1);
        }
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

// Microseconds for RemoveAll on a list of that many rows whose manager has a window.
double ClearRows(int rows) {
    HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
    double spent = 0;
    {
        ListBench bench;
        bench.manager.Init(window);
        bench.Insert(rows);
        auto start = Clock::now();
        bench.list->RemoveAll();
        bench.source.rows.clear();
        spent = Since(start);
    }
    DestroyWindow(window);
    return spent;
}

}  // namespace

int main() {
    std::string error;
    if (!skinscreens::UseEmbeddedSkin(&error)) {
        std::fprintf(stderr, "bench_skinui: %s\n", error.c_str());
        return 1;
    }
    // Measured first, while the heap has nothing to reuse.
    ListBench().Insert(10);
    const size_t before = PrivateBytes();
    {
        ListBench rows;
        rows.Insert(10000);
        Print("list-row-memory", static_cast<double>(PrivateBytes() - before) / 10000.0, 2048.0, "bytes/row");
    }
    auto small = std::make_unique<ListBench>();
    auto large = std::make_unique<ListBench>();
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
    small.reset();
    large.reset();

    const double clearSmall = ClearRows(100);
    const double clearLarge = ClearRows(20000);
    Print("list-clear-20k", clearLarge / 1000.0, clearSmall / 1000.0, "ms");
    Print("list-clear-20k-frame", clearLarge / 1000.0, 16.0, "ms");
    return 0;
}
