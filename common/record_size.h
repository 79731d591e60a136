// Reading a record size from text: blanks, a sign, decimal digits.
#pragma once

#include <cstdint>

constexpr std::int32_t min_record_size = 1;
constexpr std::int32_t max_record_size = 9999;

// Reads a number one byte at a time, so that a line of any length is read
// whole with fixed memory. Values beyond the signed 32-bit range saturate.
struct RecordSizeReader {
  enum class Stage { leading_space, after_sign, digits, done };
  Stage stage = Stage::leading_space;
  bool negative = false;
  std::int64_t magnitude = 0;  // kept at most 2^31, enough to saturate either way
};
void feed_record_size(RecordSizeReader& reader, char byte);
std::int32_t record_size_value(const RecordSizeReader& reader);

// The value of a zero-terminated text; 0 when it has no leading digits.
std::int32_t parse_record_size(const char* text);
