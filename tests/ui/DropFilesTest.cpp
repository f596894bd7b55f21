// Reading drop handles as the shell builds them; and a drop of thousands
// of files on the real window: every row probed, threads and probes bounded by the probe
// pool, the window answering throughout.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "DropFiles.h"
#include "DropHandle.h"
#include "ItemList.h"
#include "MainWindowFixture.h"
#include "MediaProbe.h"
#include "ProbePool.h"
#include "ProcessCensus.h"
#include "TempFolder.h"
#include "Utf8.h"

namespace {

TEST(DropFiles, ReadsEveryPathInOrderWithEveryCharacter) {
    const std::string longPath = "C:\\" + std::string(300, 'a') + "\\" + std::string(300, 'b') + ".mp4";
    // Names no single code page holds together, and one beyond the basic plane.
    const std::vector<std::string> paths = {"C:\\media\\a.mp4", "D:\\视频\\b c.avi", "D:\\봄날\\Ñandú.mp4",
                                            "E:\\🎬 party 🎉.mp4", longPath};
    EXPECT_EQ(paths, TakeDroppedPaths(MakeDropHandle(paths)));
}

TEST(DropFiles, AnEmptyDropGivesNoPaths) {
    EXPECT_TRUE(TakeDroppedPaths(MakeDropHandle({})).empty());
    EXPECT_TRUE(TakeDroppedPaths(nullptr).empty());
}

// The converter's two probe command lines answered inside the process. Each run lasts a few
// milliseconds, so that the pool's workers overlap as they do with real children; it counts
// the runs of each kind and the most that ran at the same time.
class InProcessConverter {
public:
    static constexpr char kReport[] =
        "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'source':\r\n"
        "  Duration: 00:01:05.04, start: 0.000000, bitrate: 1416 kb/s\r\n"
        "    Stream #0:0(und): Video: h264 (High) (avc1 / 0x31637661), yuv420p, 640x360 [SAR 1:1 DAR 16:9], 25 fps\r\n"
        "At least one output file must be specified\r\n";

    ProbeToolRun Run(const std::string& commandLine, bool captureOutput) {
        const int running = ++running_;
        for (int peak = peak_; running > peak && !peak_.compare_exchange_weak(peak, running);) {
        }
        Sleep(2);
        ProbeToolRun run;
        // The picture run prints the report too, as the real tool does; it writes no picture,
        // as for a file without one.
        if (commandLine.find(" -f image2 ") != std::string::npos) {
            ++pictures_;
        } else {
            ++reports_;
        }
        if (captureOutput) run.output = kReport;
        --running_;
        return run;
    }

    int Reports() const { return reports_; }
    int Pictures() const { return pictures_; }
    int PeakRunning() const { return peak_; }

private:
    std::atomic<int> running_{0}, peak_{0}, reports_{0}, pictures_{0};
};

// The window's round trips, measured from a thread of its own with a message every 20 ms,
// and this process's threads and converter children, sampled on the same thread every 100 ms
// (a system snapshot takes Wine tens of milliseconds).
class WindowWatcher {
public:
    explicit WindowWatcher(HWND window) {
        thread_ = std::thread([this, window] {
            DWORD sampled = GetTickCount() - kSampleEveryMs;
            while (!stop_) {
                const DWORD start = GetTickCount();
                DWORD_PTR result = 0;
                if (SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, kAnswerLimitMs, &result)) {
                    roundTrips_.push_back(GetTickCount() - start);
                } else {
                    ++unanswered_;
                }
                if (GetTickCount() - sampled >= kSampleEveryMs) {
                    sampled = GetTickCount();
                    peakThreads_ = std::max(peakThreads_, OwnThreadCount());
                    peakConverters_ = std::max(peakConverters_, OwnConverterCount());
                }
                Sleep(20);
            }
        });
    }
    ~WindowWatcher() { Stop(); }
    void Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }

    // Read once stopped.
    int Unanswered() const { return unanswered_; }
    int PeakThreads() const { return peakThreads_; }
    int PeakConverters() const { return peakConverters_; }
    DWORD RoundTrip(double quantile) {
        if (roundTrips_.empty()) return 0;
        std::sort(roundTrips_.begin(), roundTrips_.end());
        return roundTrips_[static_cast<size_t>(quantile * (roundTrips_.size() - 1))];
    }
    size_t Samples() const { return roundTrips_.size(); }

private:
    static constexpr DWORD kAnswerLimitMs = 10000;
    static constexpr DWORD kSampleEveryMs = 100;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::vector<DWORD> roundTrips_;
    int unanswered_ = 0, peakThreads_ = 0, peakConverters_ = 0;
};

// A process start costs Wine 0.1-0.2 s of processor time and a probe starts two, so 5,000
// probes by real children would take most of an hour on two cores. The converter is
// answered in-process here; the bound on real children is checked on a smaller drop with the
// fake tool.
class ThousandsDropped : public MainWindowFixture {
protected:
    ThousandsDropped() : MainWindowFixture(ToolKind::kFake) {}
    void SetUp() override {
        MainWindowFixture::SetUp();
        std::shared_ptr<InProcessConverter> converter = converter_;
        SetProbeToolRunner(
            [converter](const std::string& commandLine, DWORD, bool captureOutput) {
                return converter->Run(commandLine, captureOutput);
            });
    }
    void TearDown() override {
        MainWindowFixture::TearDown();  // waits for every probe of the test
        SetProbeToolRunner(nullptr);
    }

    std::shared_ptr<InProcessConverter> converter_ = std::make_shared<InProcessConverter>();
};

TEST_F(ThousandsDropped, EveryRowIsProbedOnTheBoundedPoolWhileTheWindowAnswers) {
    const int kFiles = 5000;
    const std::string folder = output_.File("many\\");
    ASSERT_TRUE(CreateDirectoryW(Utf8ToWide(folder).c_str(), nullptr));
    for (int i = 0; i < kFiles; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "clip%04d.mp4", i);
        ASSERT_TRUE(WriteTextFile(folder + name, "media")) << name;
    }
    OpenWindow();
    const int workers = GetProbePool().Workers();  // the pool's threads are made before the count
    const int threadsBefore = OwnThreadCount();
    WindowWatcher watcher(window_->GetHWND());
    const DWORD start = GetTickCount();
    Drop({folder});
    const bool allProbed = PumpUntil(
        [&] {
            if (FileList()->GetCount() < kFiles || window_->RunningThreads() > 0) return false;
            auto list = LockItemList();
            return std::none_of(list->items.begin(), list->items.end(),
                                [](const MediaItemRef& item) { return item->probeState.load() != ProbeState::kDone; });
        },
        600000);
    const DWORD spent = GetTickCount() - start;
    watcher.Stop();
    ASSERT_TRUE(allProbed) << FileList()->GetCount() << " rows after " << spent << " ms";
    std::printf(
        "%d files probed in %lu ms; round trip median %lu ms, p95 %lu ms, max %lu ms (%zu samples); "
        "threads %d before, peak %d; %d probe workers, peak %d probes at once\n",
        kFiles, spent, watcher.RoundTrip(0.5), watcher.RoundTrip(0.95), watcher.RoundTrip(1.0), watcher.Samples(),
        threadsBefore, watcher.PeakThreads(), workers, converter_->PeakRunning());

    EXPECT_EQ(kFiles, FileList()->GetCount());
    {
        auto list = LockItemList();
        ASSERT_EQ(static_cast<size_t>(kFiles), list->items.size());
        for (const MediaItemRef& item : list->items) {
            ASSERT_EQ("00:01:05", item->duration) << item->filePath;
            ASSERT_EQ("640x360", item->videoSize) << item->filePath;
        }
    }
    // Each item probed once: one report and one picture run.
    // One start per file: the picture run's report is the probe's.
    EXPECT_EQ(kFiles, converter_->Pictures());
    EXPECT_EQ(0, converter_->Reports());
    EXPECT_GE(converter_->PeakRunning(), 1);
    EXPECT_LE(converter_->PeakRunning(), workers);
    EXPECT_EQ(0, watcher.PeakConverters()) << "every run was answered in-process";
    EXPECT_EQ(0, watcher.Unanswered());
    // The watcher, the import and what Wine keeps for itself: nothing per file.
    EXPECT_LE(watcher.PeakThreads(), threadsBefore + 1 + 1 + 8);
}

}  // namespace
