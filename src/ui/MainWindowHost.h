// How the entry reaches the window side: hand the toolkit the module, then create the main
// window, run its modal loop and destroy it.
#pragma once
#include <windows.h>

void SetUiInstance(HINSTANCE instance);

// Creates the main window object, shows the window and runs its modal loop until it ends.
// False when the window object could not be created; the entry then skips its shutdown steps.
bool RunMainWindow(HINSTANCE instance);
