// parse_record_size against the reference for any text: exact within the
// signed 32-bit range, and never a valid record size outside it.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/record_size.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The value with no bound, or false when it lies outside 32 bits.
bool reference_value(const std::string& text, std::int64_t* value) {
  std::size_t i = 0;
  while (i < text.size() && is_space(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::int64_t magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > (std::int64_t{1} << 40)) return false;
  }
  *value = negative ? -magnitude : magnitude;
  return *value >= INT32_MIN && *value <= INT32_MAX;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.substr(0, text.find('\0'));
  const std::int32_t parsed = parse_record_size(text.c_str());
  std::int64_t value = 0;
  if (reference_value(text, &value)) {
    check(parsed == value);
  } else {
    check(parsed < 1 || parsed > 9999);
  }
  return 0;
}
