// What a run does to the machine around it: its converters suspended during a pause, and the
// machine kept awake while it lasts. Replaceable so that tests can watch it.
#pragma once
#include <functional>

struct RunEnvironment {
    std::function<void()> pauseConverters;   // suspend every running converter
    std::function<void()> resumeConverters;  // and let them go on
    std::function<void(bool)> keepAwake;     // true while a run lasts
};

// The system's: the conversions' pause gate and the window thread's execution state (so make
// it, and run the layer, on the window thread).
RunEnvironment SystemRunEnvironment();
