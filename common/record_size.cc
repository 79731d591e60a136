/*
 * Reads a record size one character at a time, so the same rules serve a whole argument and a line
 * arriving from a stream. The stage moves only forward: blanks, an optional sign, digits, done.
 * For " -12x3" the value is -12, as the x ends the number.
 */
#include "common/record_size.h"

static bool is_white_space(char byte) {
  return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\v' || byte == '\f' ||
         byte == '\r';
}

static bool is_digit(char byte) { return byte >= '0' && byte <= '9'; }

void feed_record_size(RecordSizeReader& reader, char byte) {
  using Stage = RecordSizeReader::Stage;
  // 2147483648 is the magnitude of the lowest 32-bit number. Capping there after each digit keeps
  // the next multiplication by 10 well inside 64 bits.
  constexpr std::int64_t saturated = std::int64_t{1} << 31;
  switch (reader.stage) {
    case Stage::leading_space:
      if (is_white_space(byte)) return;
      if (byte == '+' || byte == '-') {
        reader.negative = byte == '-';
        reader.stage = Stage::after_sign;
        return;
      }
      [[fallthrough]];
    case Stage::after_sign:
    case Stage::digits:
      if (!is_digit(byte)) {
        reader.stage = Stage::done;
        return;
      }
      reader.stage = Stage::digits;
      reader.magnitude = reader.magnitude * 10 + (byte - '0');
      if (reader.magnitude > saturated) reader.magnitude = saturated;
      return;
    case Stage::done:
      return;
  }
}

std::int32_t record_size_value(const RecordSizeReader& reader) {
  if (reader.negative) return static_cast<std::int32_t>(-reader.magnitude);
  // The cap is one more than the highest positive value, so it needs this last step down to
  // 2147483647.
  return reader.magnitude > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(reader.magnitude);
}

std::int32_t parse_record_size(const char* text) {
  RecordSizeReader reader;
  for (; *text != '\0' && reader.stage != RecordSizeReader::Stage::done; ++text) {
    feed_record_size(reader, *text);
  }
  return record_size_value(reader);
}
