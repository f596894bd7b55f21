// The ad feed: after each successful update check a thread fetches the feed document named
// by the update information, replaces AppInfo's ad list with its ads under the ad lock and
// hands the first ad to the main window. The window rotates the ads every 3 seconds.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "AppInfo.h"

// How often the window shows the next ad (its timer 2) while the list holds two or more.
inline constexpr unsigned kAdRotationTimerId = 2;
inline constexpr unsigned kAdRotationMs = 3000;

// Blocks of "<ad><name>caption</name><url>link</url></ad>" in order; the reading stops at the
// first block that lacks a part or whose parts lie past its end.
std::vector<AdItem> ParseAdFeed(const std::string& text);

// One run of the feed: without a main window, with the switch off or with an empty address
// it does nothing. Otherwise the list is replaced (an unreadable feed empties it) and the
// first ad goes to the window with UM_SET_AD. Returns the number of ads read.
size_t RunAdFeed(AppInfo& info, bool feedEnabled, const std::string& feedUrl);
// The thread body: the settings' switch as the window thread read it when the check was
// started, and the address of the current update information.
void AdFeedThread(bool feedEnabled);

// For the window when it handles UM_SET_AD: whether the rotation timer should run, which
// it must set itself because a timer belongs to the window's own thread.
bool AdRotationWanted(AppInfo& info);
// For the window's timer 2: advances the rotation under the ad lock and returns the ad to
// show, or nothing while the list is empty.
std::optional<AdItem> AdvanceAdRotation(AppInfo& info);
