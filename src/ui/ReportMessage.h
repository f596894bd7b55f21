// Telling the user something from any thread: always the log, and by flags the status line,
// a tray balloon or a warning box on the main window.
#pragma once
#include <string>

enum ReportFlags : unsigned {
    kReportBox = 1,      // warning box (message kind 0: also status line and balloon)
    kReportBalloon = 2,  // tray balloon
    kReportStatus = 4,   // status line
};

// Without a main window, kReportBox shows a plain box without owner or caption.
void ReportMessage(const std::string& text, unsigned flags);
