// The MD5 message digest (RFC 1321) of a byte string, as scripts ask for it to sign request
// parameters: 32 uppercase hexadecimal digits in the standard byte order.
#pragma once
#include <cstddef>
#include <string>

// A length of 0 stands for the length of the zero-terminated text.
std::string Md5Hex(const char* bytes, size_t length);
