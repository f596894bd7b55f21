// An output that keeps its source's dates, so that converted files sort as their sources did.
#pragma once
#include <string>

// Gives `to` the creation and last-write time of `from`. False, with the system's error
// code, when either file cannot be opened or the times cannot be set.
bool CopyFileDates(const std::string& from, const std::string& to, unsigned long& error);
