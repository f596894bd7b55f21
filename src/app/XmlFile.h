// Loads an XML file into a document the way the XML library's own file loader does, except
// that a document nested deeper than kMaxXmlNesting is cut off before the first element too
// deep: the parser then builds the part before it and reports the document as malformed,
// instead of overflowing the stack.
#pragma once
#include <tinyxml.h>

#include <string>

// True when the whole file was read and parsed without error.
bool LoadXmlFile(TiXmlDocument& document, const std::string& path, TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING);
// The same for a file whose bytes are in the encoding its declaration names (the catalogue's
// GBK, for example): the document holds UTF-8 whatever the file's encoding. A file declaring
// an encoding the program cannot read fails without a document.
bool LoadXmlFileAsUtf8(TiXmlDocument& document, const std::string& path);
