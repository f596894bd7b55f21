// Where a chunk came from. A chunk's name is what a script sees of its file (in debug
// information and error messages), so it is written in the script's code page; the path the
// program loaded is kept beside it as the program's text, so that a file the program opens
// for a script never takes its name from the code page.
#pragma once
#include <string>

#include "LuaApi.h"

// The name for the chunk of the file at path ("@" and the path as a script sees it); the
// path is noted in the state under that name.
std::string ChunkNameForFile(lua_State* state, const std::string& path);
// The file behind a function's source as the program's text: the path noted for that chunk
// name, or else (a chunk that an outside interpreter loaded) the source past its marker.
std::string FileOfChunkSource(lua_State* state, const char* source);
