// A function of a system library the program needs only now and then, loaded on its first use
// instead of at start-up, and only from the system folder, never from beside the program or
// the current folder. Null when the library or the function is missing.
#pragma once
#include <windows.h>

template <typename Function>
Function SystemFunction(const wchar_t* library, const char* name) {
    HMODULE module = LoadLibraryExW(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!module) return nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}
