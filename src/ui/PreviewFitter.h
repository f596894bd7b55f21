// Fits row previews again, on a thread of its own, for rows that come into view after their
// picture left the window's small cache: the window never decodes a picture. The newest request
// goes first (it is what the person looks at now); a result is handed over through TakeFitted
// after a notice message posted to the window.
#pragma once
#include <windows.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "PreviewPicture.h"
#include "ProgramThread.h"

class PreviewFitter {
public:
    // Requests beyond this many are forgotten, oldest first: their rows have long scrolled by.
    static constexpr size_t kMaxWaiting = 32;

    // noticeMessage is posted to window (wParam and lParam 0) whenever a fit is ready.
    PreviewFitter(HWND window, UINT noticeMessage);
    // Stops the thread after the fit it is doing and joins it.
    ~PreviewFitter();
    PreviewFitter(const PreviewFitter&) = delete;
    PreviewFitter& operator=(const PreviewFitter&) = delete;

    // Asks for the picture file to be fitted; a path already waiting is not asked twice.
    void Request(const std::string& path);
    // The fits made since the last call: the path asked for and its fit (null: not readable).
    std::vector<std::pair<std::string, std::shared_ptr<PreparedPreview>>> TakeFitted();
    size_t Waiting();

private:
    void Run();

    HWND window_;
    UINT noticeMessage_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<std::string> waiting_;  // guarded by lock_; newest at the back
    std::vector<std::pair<std::string, std::shared_ptr<PreparedPreview>>> fitted_;  // guarded by lock_
    bool stopping_ = false;                                                         // guarded by lock_
    ProgramThread thread_;
};
