// The registry profile store: integer and text values under
// HKCU\software\<registry key>\<application name>\<section>, the way the settings and the
// update check keep what they remember. Keys are created on first access, reads included;
// a missing, unreadable or odd-typed value gives the caller's default.
#pragma once
#include <windows.h>

#include <string>

#include "UniqueHandle.h"

// Where one application's sections live, for example
// ("Local AppWizard-Generated Applications", "Tarnwick").
struct ProfileLocation {
    std::string registryKey;
    std::string appName;
};

UniqueRegKey OpenProfileSection(const ProfileLocation& where, const char* section);
int ProfileReadInt(const ProfileLocation& where, const char* section, const char* key, int fallback);
std::string ProfileReadString(const ProfileLocation& where, const char* section, const char* key,
                              const std::string& fallback);
bool ProfileWriteInt(const ProfileLocation& where, const char* section, const char* key, int value);
bool ProfileWriteString(const ProfileLocation& where, const char* section, const char* key, const std::string& value);
// True when the value is gone afterwards, also when there was none.
bool ProfileDeleteValue(const ProfileLocation& where, const char* section, const char* key);
