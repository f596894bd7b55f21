// The machine's part of the when-done choice (see WhenDoneActions.h).
#include "WhenDoneActions.h"

#include "PowerCalls.h"

namespace {

DWORD ErrorOf(bool done) {
    if (done) return 0;
    const DWORD error = GetLastError();
    return error ? error : ERROR_GEN_FAILURE;  // refused without a reason: still a failure
}

}  // namespace

DWORD CarryOutMachineAction(WhenDone action) {
    switch (action) {
        case WhenDone::kSleep:
            return ErrorOf(CurrentPowerCalls().sleep());
        case WhenDone::kShutDown:
            return ErrorOf(CurrentPowerCalls().shutDown());
        case WhenDone::kNothing:
        case WhenDone::kCloseProgram:
            break;
    }
    return 0;
}
