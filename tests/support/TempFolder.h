// A fresh folder under the system's temporary folder for one test, removed with everything
// in it when the test ends. Paths are UTF-8, as everywhere in the program.
#pragma once
#include <string>
#include <vector>

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // With a trailing backslash.
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + name; }

private:
    std::string path_;
};

// The folder of the running test executable, with a trailing backslash.
std::string TestBinaryFolder();
bool WriteTextFile(const std::string& path, const std::string& bytes);
std::string ReadWholeFile(const std::string& path);
// The lines of a log file (UTF-16 with a byte-order mark), as UTF-8, without their CR LF.
std::vector<std::string> LogFileLines(const std::string& path);
bool FileExists(const std::string& path);
// How many entries match the pattern (a folder and a wildcard name).
size_t CountFiles(const std::string& pattern);
