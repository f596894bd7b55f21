// The coordinator and the workers of a run; see ConvertScheduler.h.
#include "ConvertScheduler.h"

#include <objbase.h>

#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

#include "ConvertCommand.h"
#include "ItemList.h"
#include "MainWindowLink.h"
#include "ProgramThread.h"
#include "ScriptHost.h"
#include "WindowMessages.h"

namespace {

std::function<void()> g_runHook;

// The window locks 开始转换 and 清空 from the begin message to the end message, so once the
// begin has gone out the end message goes out however the run ends, an exception included, and
// only after every worker has been joined.
class RunEndMessage {
public:
    RunEndMessage() = default;
    RunEndMessage(const RunEndMessage&) = delete;
    RunEndMessage& operator=(const RunEndMessage&) = delete;
    ~RunEndMessage() {
        if (begun_) SendToMainWindow(UM_CONVERT_END, static_cast<WPARAM>(-1), 0);
    }
    void Begun() { begun_ = true; }

private:
    bool begun_ = false;
};

// The workers are started before the run's begin goes to the window, so that starting them
// costs nothing while the window takes the begin in; each waits here until the coordinator lets
// it claim rows, which is only after the begin's handler has reset the next-row counter.
class WorkerGate {
public:
    void Open(bool convert) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            if (open_) return;
            open_ = true;
            convert_ = convert;
        }
        opened_.notify_all();
    }
    // Whether the worker is to convert: false when the run failed before it began.
    bool Wait() {
        std::unique_lock<std::mutex> guard(lock_);
        opened_.wait(guard, [this] { return open_; });
        return convert_;
    }

private:
    std::mutex lock_;
    std::condition_variable opened_;
    bool open_ = false;
    bool convert_ = false;
};

// Opens the gate as failed when the coordinator leaves without having opened it, before the
// workers waiting there are joined.
class GateCloser {
public:
    explicit GateCloser(WorkerGate& gate) : gate_(gate) {}
    GateCloser(const GateCloser&) = delete;
    GateCloser& operator=(const GateCloser&) = delete;
    ~GateCloser() { gate_.Open(false); }

private:
    WorkerGate& gate_;
};

}  // namespace

namespace {

bool IsSet(HANDLE event) { return event && WaitForSingleObject(event, 0) == WAIT_OBJECT_0; }

}  // namespace

DWORD ConvertWorker(HWND, const ConvertSettings& settings, HANDLE finishEvent) {
    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // The worker's hold on the item it converts, so that it cannot go while it is converted;
    // let go at the next claim. A local, never a thread_local: a thread-local object with a
    // destructor can leave the runtime's exit waiting for ever for a lock its cleanup took.
    MediaItemRef claimed;
    for (;;) {
        // Let go outside the list's lock: an item removed meanwhile is freed here.
        claimed.reset();
        // A stopped run, or one asked to finish what it converts, claims no further row: rows
        // not yet started stay waiting.
        if (settings.Stopped() || IsSet(finishEvent) || !ClaimNextRow(&claimed)) break;
        MediaItem* item = claimed.get();
        if (!item) continue;
        ConvertItem(item, settings);  // outside the lock
        // A file skipped because its output name was taken is done too: the next run would
        // only skip it again.
        FinishClaim(item, item->convertOutcome == ConvertOutcome::kSucceeded ||
                              item->convertOutcome == ConvertOutcome::kSkipped);
    }
    if (SUCCEEDED(com)) CoUninitialize();
    return 0;
}

DWORD ConvertCoordinator(HWND window, const ConvertSettings& settings, HANDLE finishEvent) {
    RunEndMessage endMessage;
    // Declared after the end message, so that an exception joins the workers (each thread's
    // owner joins it) before the window hears that the run has ended; the gate, declared before
    // them, outlives them, and the closer, declared after them, lets them go before they are
    // joined.
    WorkerGate gate;
    std::vector<ProgramThread> workers;
    const GateCloser closer(gate);
    for (int i = 0; i < settings.maxthread; ++i) {
        ProgramThread worker;
        // A worker that cannot be started is left out; the others carry the run.
        if (worker.Start([&gate, window, &settings, finishEvent] {
                if (gate.Wait()) ConvertWorker(window, settings, finishEvent);
            })) {
            workers.push_back(std::move(worker));
        }
    }

    SendToMainWindow(UM_SET_STATUS, 1, reinterpret_cast<LPARAM>("正在转换，请稍等……"));
    // When this returns the window has set the next-row counter to 0; no worker has claimed a row.
    SendToMainWindow(UM_CONVERT_BEGIN, static_cast<WPARAM>(-1), 0);
    endMessage.Begun();

    LoadScriptFile((settings.programFolder + "data\\param.lua").c_str());  // a failure is reported by the host
    if (g_runHook) g_runHook();

    gate.Open(true);
    for (ProgramThread& worker : workers) worker.Join();
    return 0;
}

void SetConvertRunHook(std::function<void()> hook) { g_runHook = std::move(hook); }

std::thread StartConvertRun(HWND window) {
    return std::thread([window, settings = ConvertSettings::FromConfig()] { ConvertCoordinator(window, settings); });
}
