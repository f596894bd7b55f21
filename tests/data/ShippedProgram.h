// The program folder that the build lays out beside the data tests (data\, lang\, the
// skin's files in skin\ and ffmpeg.exe), with the settings pointed at it while a test runs,
// and the shipped catalogue read through the program's own readers.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "Utf8.h"
#include "Catalog.h"

// With a trailing backslash.
std::string ShippedFolder();

// "1280x720" gives true and the two numbers; anything else false.
bool ParseFrameSize(const std::string& text, int& width, int& height);
// "192kbps" gives true and 192; anything else false.
bool ParseBitRate(const std::string& text, int& kbps);

class ShippedProgramTest : public testing::Test {
protected:
    // Points programFolder at the shipped folder, loads data\param.lua and reads the catalogue.
    void SetUp() override;
    void TearDown() override;

    // The category a preset belongs to, or null.
    const DisplayCategory* CategoryOf(const EncParamInfo& preset) const;
    // The preset as the chooser hands it over: tab and category title filled in.
    EncParamInfo Chosen(const EncParamInfo& preset) const;
    // getparam's answer; fails the test when the call fails.
    std::string GetParam(const std::string& srcType, const std::string& format, const std::string& resolution);

    CategoryList categories_;
    PresetList presets_;

private:
    std::string savedProgramFolder_;
};
