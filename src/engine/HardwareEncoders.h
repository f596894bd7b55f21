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

// Asks the tool at ffmpegPath and tries each candidate it names; the working ones, in
// candidate order. Writes one log line per candidate tried and one for the result.
std::vector<std::string> FindWorkingHardwareEncoders(const std::string& ffmpegPath);

// Thread body of the start-up detection: FindWorkingHardwareEncoders with the program's
// converter, remembered for the session.
void DetectHardwareEncoders();
// Whether the detection has finished, and what it found (empty until then).
bool HardwareEncodersDetected();
std::vector<std::string> WorkingHardwareEncoders();
