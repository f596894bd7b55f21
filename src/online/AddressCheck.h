// What the program accepts from the maker's server before it hands it on: web and mail
// addresses before they go to the browser, and ad images before they go to the skin. A
// server that was taken over must not be able to start programs or open local files.
#pragma once
#include <string>

// An absolute http:// or https:// address with a host, free of spaces, quotes and control
// characters (the browser fallback passes the address inside quotes on a command line).
bool IsOpenableWebAddress(const std::string& address);
// A web address as above, or a mailto: address with the same character rules.
bool IsOpenableMailAddress(const std::string& address);
// The check as the program applies it to an address from the server: a refused address is
// recorded in the log. mailAllowed also accepts mailto: addresses.
bool AcceptServerAddress(const std::string& address, bool mailAllowed);

// A bare file name of an image in the skin archive: no folder, drive, share, scheme or
// image-description syntax.
bool IsBareImageName(const std::string& name);
