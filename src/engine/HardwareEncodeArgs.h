// The script's encoder arguments for a graphics card encoder: the software H.264/HEVC encoder
// swapped for a hardware one of the same family, with its quality settings put in the words
// that encoder understands, so that a hardware encode looks like the software one would.
#pragma once
#include <string>
#include <vector>

// The arguments with libx264 (libx265) replaced by the first H.264 (HEVC) encoder of working;
// empty when the arguments name neither software encoder or no encoder of the family works.
// -crf becomes the encoder's constant quality, -preset its nearest speed (dropped for Media
// Foundation, which has none), x264/x265-only options are dropped, and a pixel format or
// profile name the encoder cannot take becomes one it can.
std::string HardwareEncodeArgs(const std::string& scriptArgs, const std::vector<std::string>& working);
