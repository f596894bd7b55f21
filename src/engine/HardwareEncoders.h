// The graphics card encoders this machine can use. At start-up the converter is asked which
// hardware H.264/HEVC encoders it carries, and each is tried on a generated one-second clip;
// the ones that work are remembered for the session (a driver does not appear while the
// program runs). The converter's encoder list alone says nothing: it names every encoder the
// build has, whether or not the card and driver for it are there.
#pragma once
#include <string>
#include <vector>

// Every hardware encoder the program knows, in order of preference within each family.
const std::vector<std::string>& HardwareEncoderCandidates();

// The candidates named in the converter's "-encoders" report, in candidate order.
std::vector<std::string> ParseEncoderReport(const std::string& report);

// The first line of the converter's banner ("ffmpeg version 5.1.9 Copyright ..."), or empty.
std::string ConverterVersionLine(const std::string& report);

// Options the encoder needs beyond its name to be the graphics card's (" -hw_encoding 1" for
// Media Foundation), with a leading blank; empty for most.
std::string HardwareEncoderOwnOptions(const std::string& encoder);

// Whether the driver library the encoder needs is where the converter would load it from
// (beside it, or on the system's search path). Without it the encoder cannot work, and
// trying it would only cost a converter start.
bool HardwareEncoderRuntimePresent(const std::string& ffmpegPath, const std::string& encoder);
// Encodes a generated one-second clip with the encoder and throws the result away; true when
// the converter succeeded. words receives what it printed.
bool TryHardwareEncoder(const std::string& ffmpegPath, const std::string& encoder, std::string& words);

// Asks the tool at ffmpegPath which candidates it carries and tries each whose driver library
// is there; the working ones, in candidate order. Writes the converter's version line to the
// log, one line per candidate that does not work and one for the result.
std::vector<std::string> FindWorkingHardwareEncoders(const std::string& ffmpegPath);

// Thread body of the start-up detection: FindWorkingHardwareEncoders with the program's
// converter (its path taken on the window thread), remembered for the session.
void DetectHardwareEncoders(const std::string& ffmpegPath);
// The same with the live settings' converter: window thread only.
void DetectHardwareEncoders();
// Whether the detection has finished, and what it found (empty until then).
bool HardwareEncodersDetected();
std::vector<std::string> WorkingHardwareEncoders();
