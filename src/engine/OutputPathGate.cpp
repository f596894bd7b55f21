// The output path gate; see OutputPathGate.h.
#include "OutputPathGate.h"

#include <condition_variable>
#include <mutex>
#include <set>

#include "FileSystem.h"

namespace {

std::mutex g_gateLock;
std::condition_variable g_released;
std::set<std::wstring> g_heldPaths;

}  // namespace

OutputPathHold::OutputPathHold(const std::string& path) : key_(PathKey(path)) {
    std::unique_lock<std::mutex> guard(g_gateLock);
    // The condition is checked again after each wake, since the path released may be another one.
    g_released.wait(guard, [&] { return g_heldPaths.count(key_) == 0; });
    g_heldPaths.insert(key_);
}

OutputPathHold::~OutputPathHold() {
    {
        std::lock_guard<std::mutex> guard(g_gateLock);
        g_heldPaths.erase(key_);
    }
    // Waiters for different paths share this one condition variable; waking just one could pick a
    // thread whose path is still held.
    g_released.notify_all();
}
