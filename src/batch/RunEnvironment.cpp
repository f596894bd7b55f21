// The system's run environment; see RunEnvironment.h.
#include "RunEnvironment.h"

#include <memory>
#include <optional>

#include "ConversionPause.h"
#include "KeepAwake.h"

RunEnvironment SystemRunEnvironment() {
    // The request to stay awake belongs to the thread that made it: it is made and let go on
    // the window thread, which calls keepAwake.
    auto awake = std::make_shared<std::optional<KeepAwake>>();
    RunEnvironment environment;
    environment.pauseConverters = [] { PauseConversions(); };
    environment.resumeConverters = [] { ResumeConversions(); };
    environment.keepAwake = [awake](bool on) {
        if (on) {
            awake->emplace();
        } else {
            awake->reset();
        }
    };
    return environment;
}
