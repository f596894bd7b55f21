#include "MainWindowHost.h"

// The program has no main window yet: start-up and shutdown run around an empty session.

void SetUiInstance(HINSTANCE) {}

bool RunMainWindow(HINSTANCE) { return true; }
