// Files and folders given on the program's command line: what Windows passes for "Open with",
// for files dropped on the program's icon and for Send To. They are added as a drop is.
#pragma once
#include <string>
#include <vector>

// The paths of a command line (UTF-8, the program itself not counted), each made full
// against the current folder; empty for the "delete" form, which is a task of its own.
std::vector<std::string> CommandLineFiles(const std::string& commandLine);
