// What the run tests look at besides the window's own objects: a row's progress button and the
// converter processes this test program has started.
#pragma once
#include <string>

#include "UIlib.h"

CButtonUI* ProgressOf(CListUI* list, int row);
// The running children of this test program whose program is the given file. Other suites run
// the same ffmpeg.exe at the same time, so only this program's own children count.
size_t RunningChildrenOf(const std::string& image);
// Every process of that file name with its parent and image, for a failure's message.
std::string DescribeProcessesNamed(const wchar_t* name);
// Reads "正在转换 D/T · P%..." (the whole run's status line); false for any other text.
bool ParseBatchLine(const std::string& line, int* done, int* total, int* percent);
