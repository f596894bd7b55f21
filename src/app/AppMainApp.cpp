#include "AppMainApp.h"

namespace {
CAppMainApp* g_mainApp = nullptr;
}

CAppMainApp::CAppMainApp(const std::string& appName) : profile_{kProfileRegistryKey, appName} {}

CAppMainApp::~CAppMainApp() {
    if (g_mainApp == this) g_mainApp = nullptr;
}

void CAppMainApp::InitApplication(HINSTANCE instance, const char* commandLine, int showCommand) {
    instance_ = instance;
    commandLine_ = commandLine ? commandLine : "";
    showCommand_ = showCommand;
    g_mainApp = this;
}

int CAppMainApp::GetProfileInt(const char* section, const char* key, int fallback) const {
    return ProfileReadInt(profile_, section, key, fallback);
}

std::string CAppMainApp::GetProfileString(const char* section, const char* key, const std::string& fallback) const {
    return ProfileReadString(profile_, section, key, fallback);
}

bool CAppMainApp::WriteProfileInt(const char* section, const char* key, int value) const {
    return ProfileWriteInt(profile_, section, key, value);
}

bool CAppMainApp::WriteProfileString(const char* section, const char* key, const std::string& value) const {
    return ProfileWriteString(profile_, section, key, value);
}

bool CAppMainApp::DeleteProfileValue(const char* section, const char* key) const {
    return ProfileDeleteValue(profile_, section, key);
}

CAppMainApp* GetMainApp() { return g_mainApp; }
