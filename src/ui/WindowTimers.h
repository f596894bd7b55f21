// Every timer id the program's windows use, in one table, so that no two parts of a window
// can pick the same number. The toolkit keeps 0x0FFE and 0x0FFF (its paint clock and tooltip
// watch) and numbers its controls' timers from 0x1000 up.
#pragma once
#include <windows.h>

#include "AdFeed.h"

// The main window.
inline constexpr UINT_PTR kAdRotationTimer = kAdRotationTimerId;  // the next advertisement
inline constexpr UINT_PTR kDeferredWorkTimer = 3;                 // the work after the first paint
inline constexpr UINT_PTR kProbeBumpTimer = 4;     // while probes wait: the rows on screen go first
inline constexpr UINT_PTR kRunProgressTimer = 5;   // while a run converts: its progress shown
inline constexpr UINT_PTR kSavedListTimer = 6;     // the list saved, at most this often
inline constexpr UINT_PTR kWhenDoneTimer = 7;      // the count-down before a when-done action

// The shadow window around a popup.
inline constexpr UINT_PTR kShadowRedrawTimer = 9000;
