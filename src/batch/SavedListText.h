// The saved list's file format: UTF-8 text, one record a line, fields split by tabs.
//
//   Tarnwick list 1
//   preset <tab> tabIndex <tab> categoryId <tab> presetId <tab> categoryTitle <tab> presetName
//          <tab> resolution <tab> defSampleRate <tab> icon
//   row <tab> state <tab> sourceSize <tab> outputIdentity <tab> source <tab> output <tab> failure
//   ... (one row line per row, in list order)
//   end <tab> number of rows <tab> CRC-32 of every byte before this line, 8 hex digits
//
// state is one of waiting, converting, converted, failed, stopped, skipped; outputIdentity is "-" or
// volume:indexHigh:indexLow in hex. In texts, '%' and every byte below 0x20 are written as '%'
// and two hex digits; everything else, backslashes and "\\?\" forms included, is kept byte
// for byte. A file cut anywhere lacks its end line or fails its count or CRC, so no part of a
// list is ever taken for the whole.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "SavedList.h"

// Builds a list's text row by row, straight from wherever the rows are kept, so that saving
// the live list copies nothing first.
class SavedListEncoder {
public:
    // bytesHint: about how long the text will be (it grows past it as needed). buffer: the text
    // of an earlier save to write over: fresh memory costs a page fault per page touched, which
    // under Wine is as dear as making the text.
    SavedListEncoder(const EncParamInfo& preset, size_t bytesHint, std::string buffer = {});
    // outputIdentity: null when the output's identity is not known.
    void AddRow(SavedRowState state, uint64_t sourceSize, const FileIdentity* outputIdentity, std::string_view source,
                std::string_view output, std::string_view failure);
    // A row's line as AppendSavedRowLine made it, newline included.
    void AddRowLine(std::string_view line);
    size_t Rows() const { return rows_; }
    // The whole text with its end line; the encoder is spent.
    std::string Finish();

private:
    std::string out_;
    size_t rows_ = 0;
};

// Appends one row's line, newline included: what AddRow adds, for a saver that keeps each row's
// line to add again while the row is unchanged.
void AppendSavedRowLine(std::string& out, SavedRowState state, uint64_t sourceSize, const FileIdentity* outputIdentity,
                        std::string_view source, std::string_view output, std::string_view failure);

std::string EncodeSavedList(const SavedList& list);

// Decodes text made by EncodeSavedList. On any fault (not a list, another version, a cut or
// damaged file, a malformed line, limits passed) returns false with a sentence in error and
// leaves list empty.
bool DecodeSavedList(const std::string& text, SavedList& list, std::string& error);

// What a list may hold: a file or a field beyond these is refused rather than read.
inline constexpr size_t kMaxSavedListBytes = 512u * 1024 * 1024;
inline constexpr size_t kMaxSavedRows = 4u * 1000 * 1000;
inline constexpr size_t kMaxSavedFieldBytes = 128u * 1024;  // a 32,767-unit path is at most 96 KiB in UTF-8
