// The keep-awake request (see KeepAwake.h), made through the power calls so that tests can see it.
#include "KeepAwake.h"

#include "PowerCalls.h"

KeepAwake::KeepAwake() { CurrentPowerCalls().setExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED); }

// ES_CONTINUOUS alone replaces the thread's standing request with none.
KeepAwake::~KeepAwake() { CurrentPowerCalls().setExecutionState(ES_CONTINUOUS); }
