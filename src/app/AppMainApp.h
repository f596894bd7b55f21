// The application object: it carries the application name and the registry key under
// which the settings live, and gives the profile store to whoever needs it. One of them is
// recorded as the process-wide application; without one, reads give defaults and writes
// are dropped.
#pragma once
#include <windows.h>

#include <string>

#include "RegistryProfile.h"

inline constexpr char kProfileRegistryKey[] = "Local AppWizard-Generated Applications";

class CAppMainApp {
public:
    explicit CAppMainApp(const std::string& appName);
    ~CAppMainApp();
    CAppMainApp(const CAppMainApp&) = delete;
    CAppMainApp& operator=(const CAppMainApp&) = delete;

    void SetRegistryKey(const std::string& registryKey) { profile_.registryKey = registryKey; }
    // Records the module, command line and show command and makes this the process-wide application.
    void InitApplication(HINSTANCE instance, const char* commandLine, int showCommand);

    const std::string& AppName() const { return profile_.appName; }
    const ProfileLocation& Profile() const { return profile_; }
    HINSTANCE Instance() const { return instance_; }
    const std::string& CommandLine() const { return commandLine_; }

    int GetProfileInt(const char* section, const char* key, int fallback) const;
    std::string GetProfileString(const char* section, const char* key, const std::string& fallback) const;
    bool WriteProfileInt(const char* section, const char* key, int value) const;
    bool WriteProfileString(const char* section, const char* key, const std::string& value) const;
    bool DeleteProfileValue(const char* section, const char* key) const;

private:
    ProfileLocation profile_;
    HINSTANCE instance_ = nullptr;
    std::string commandLine_;
    int showCommand_ = 0;
};

// The process-wide application, or null before start-up recorded one (not owning).
CAppMainApp* GetMainApp();
