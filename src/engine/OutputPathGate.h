// Keeps two conversions from writing one output path at the same time: a conversion holds
// its output path (compared case-insensitively, as the file system does) while its child
// runs, and a second conversion to an equal path waits until the first has let go.
#pragma once
#include <string>

class OutputPathHold {
public:
    // Blocks while another hold has an equal path.
    explicit OutputPathHold(const std::string& path);
    ~OutputPathHold();
    OutputPathHold(const OutputPathHold&) = delete;
    OutputPathHold& operator=(const OutputPathHold&) = delete;

private:
    std::wstring key_;
};
