// Keeps the machine from going to sleep while a run converts: the system's idle sleep would
// otherwise cut off a batch left to run overnight. The display may still turn off.
#pragma once

// Asks for the system to stay awake when made and lets it go when destroyed, whichever way
// its scope ends. The request belongs to the thread that makes it, and the system drops it
// only when that same thread clears it or ends: make and destroy it on one thread that lives
// through the run, the window thread. Not copied or moved, so it cannot change threads.
class KeepAwake {
public:
    KeepAwake();
    ~KeepAwake();
    KeepAwake(const KeepAwake&) = delete;
    KeepAwake& operator=(const KeepAwake&) = delete;
};
