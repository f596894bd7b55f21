// The file a person exports their own presets to and imports them from: small UTF-8 XML.
//
//   <?xml version="1.0" encoding="UTF-8"?>
//   <tarnwickpresets version="1">
//     <preset name="手机 小文件" format="MP4" tab="0" resolution="1280x720">
//       <video quality="crf" crf="28"/>          quality: preset | crf (crf 0-51)
//                                                 | bitrate (kbps 16-200000) | size (megabytes 1-102400)
//       <frame mode="atmost" size="640x360" rate="25"/>
//                                                 mode: preset | keep | fixed | atmost (size needed
//                                                 for fixed and atmost, sides 16-8192); rate: 1-240 or
//                                                 24000/1001, 30000/1001, 60000/1001; absent: the preset's
//       <audio kbps="96" channels="2" samplerate="44100"/>
//                                                 each optional: kbps 8-640, channels 1-8, samplerate one
//                                                 of 8000 11025 16000 22050 24000 32000 44100 48000 88200 96000
//     </preset>
//   </tarnwickpresets>
//
// name: 1-64 characters, no control characters. format: the category title, 1-8 ASCII letters
// and digits. tab: 0-2. resolution: empty, a frame size or an audio quality such as "192kbps".
// Each of video, frame and audio appears at most once and may be left out (the preset's values).
// Numbers are plain decimal digits. Anything else (another element or attribute, a number out of
// range or with other characters, more than 200 presets, a file over 256 KB, nesting deeper than
// the format's) refuses the whole file with a message, and nothing is taken from it.
#pragma once
#include <string>
#include <vector>

#include "CustomPreset.h"

constexpr size_t kMaxPresetFileBytes = 256 * 1024;
constexpr size_t kMaxPresetsInFile = 200;

// The file's text for these presets (the export). Every preset must be valid.
std::string FormatCustomPresets(const std::vector<CustomPreset>& presets);
// Reads presets from a file's text. On success presets holds them (replacing what it held);
// on failure presets is unchanged and error says what is wrong, in words for the person.
bool ParseCustomPresets(const std::string& text, std::vector<CustomPreset>& presets, std::string& error);
// The same from a file (a file over kMaxPresetFileBytes is refused before it is read).
bool ReadCustomPresetFile(const std::string& path, std::vector<CustomPreset>& presets, std::string& error);
// Writes the export; false with error when the file cannot be written.
bool WriteCustomPresetFile(const std::string& path, const std::vector<CustomPreset>& presets, std::string& error);
// Whether one preset holds only values the file format accepts; error names the first that is not.
bool IsValidCustomPreset(const CustomPreset& preset, std::string& error);
