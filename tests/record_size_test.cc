// Reading a record size from the command line or a typed answer.
#include "common/record_size.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// The streaming reader that the dialogue feeds one byte at a time.
std::int32_t fed(const std::string& text) {
  RecordSizeReader reader;
  for (char byte : text) feed_record_size(reader, byte);
  return record_size_value(reader);
}

TEST(RecordSize, ReadsBlanksASignAndDecimalDigits) {
  const struct {
    std::string text;
    std::int32_t value;
  } cases[] = {
      {"42", 42},
      {"  42", 42},
      {"\t\n\v\f\r 42", 42},  // every white-space byte
      {"+7", 7},
      {"-5", -5},
      {"12abc", 12},
      {"12 34", 12},
      {"0009", 9},
      {"abc", 0},
      {"", 0},
      {"- 5", 0},
      {"+-5", 0},
      {"--5", 0},
      {"0x10", 0},
      {"\x82P\x82Q", 0},   // fullwidth one and two
      {"\x81@5", 0},       // an ideographic space is no white space
      {"\xa0" "5", 0},     // nor is any byte from 80 up
      {"9999", 9999},
      {"10000", 10000},
      {std::string(100000, '0') + "42", 42},  // leading zeros never saturate
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_record_size(c.text.c_str()), c.value) << c.text.substr(0, 20);
    EXPECT_EQ(fed(c.text), c.value) << c.text.substr(0, 20);
  }
}

TEST(RecordSize, ValuesBeyond32BitsSaturateSoTheyAreRefused) {
  const struct {
    std::string text;
    std::int32_t value;
  } cases[] = {
      {"2147483647", INT32_MAX},
      {"2147483648", INT32_MAX},
      {"4294967297", INT32_MAX},  // would wrap to 1
      {"1" + std::string(50, '0'), INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"-2147483649", INT32_MIN},
      {"-4294967295", INT32_MIN},  // would wrap to 1
      {"-" + std::string(50, '9'), INT32_MIN},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_record_size(c.text.c_str()), c.value) << c.text;
    EXPECT_EQ(fed(c.text), c.value) << c.text;
  }
}

}  // namespace
