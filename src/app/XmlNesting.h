// Finds where an XML text nests its elements deeper than a limit, the way the XML library's
// parser would walk it. The library parses by recursion, so a document nested tens of
// thousands of levels deep overflows the stack; this walk runs in a loop instead and tells the
// loader where to stop before the parser gets there.
#pragma once
#include <tinyxml.h>

#include <cstddef>

inline constexpr int kMaxXmlNesting = 256;

// The offset of the '<' that opens the first element nested deeper than maxDepth (the root
// element is at depth 1, an empty element counts like any other), or
// kNestingWithinLimit when the parser's walk ends (completes or fails) without going deeper.
inline constexpr size_t kNestingWithinLimit = static_cast<size_t>(-1);
size_t FindTooDeepElement(const char* text, TiXmlEncoding encoding, int maxDepth);
