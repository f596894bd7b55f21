// The system's message text for an error code, looked up in the system's message table and
// then in the network message module, as the program's text; texts end in the system's line
// break.
#pragma once
#include <windows.h>

#include <string>

std::string SystemErrorText(DWORD error);
