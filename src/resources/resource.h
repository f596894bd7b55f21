// The program's resource ids, shared by Tarnwick.rc and the code that loads them.
#pragma once

#define IDR_SKIN_ZIP 101  // the skin archive, resource type "ZIPRES"
#define IDI_TARNWICK 107  // the program's icon (window, taskbar and tray)
