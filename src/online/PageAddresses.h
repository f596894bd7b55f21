// What the framework's page commands open: the about (help), home and mail pages that the
// update information names, each checked before it may reach the browser.
#pragma once
#include <string>

// The address to hand to OpenUrl, or empty when the server's address was refused (the log
// records it). The mail page falls back to the home page when the server names no mail address.
std::string AboutPageAddress();
std::string HomePageAddress();
std::string MailPageAddress();
