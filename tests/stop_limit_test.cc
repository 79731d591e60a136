// The restorer's stop limit: the characters a cut file without LF data
// yields, from its size on disk and the record size.
#include <gtest/gtest.h>

#include <cstdint>

#include "restorer/restore.h"

namespace {

TEST(StopLimit, IsTheSizeLessOneByteForEachLineEnd) {
  const struct {
    const char* cut_file;
    std::int32_t record_size, size, limit;
  } cases[] = {
      {"ABC|DEF|", 3, 10, 8},
      {"ABC|DEF|G|", 3, 13, 10},
      {"AB|", 5, 4, 3},
      {"A|B|", 1, 6, 4},
      {"empty", 7, 0, 0},
      {"empty", 9999, 0, 0},
      {"one byte", 3, 1, 0},
      {"two bytes", 3, 2, 1},
      {"the largest input", 1, 99999999, 66666666},
      {"the largest input", 2, 99999999, 74999999},
      {"the largest input", 9999, 99999999, 99990000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(stop_limit(c.size, c.record_size), c.limit)
        << c.cut_file << " N=" << c.record_size << " S=" << c.size;
  }
}

// For k whole records and a leftover of r characters (no LF in the data) the
// limit is exactly what text-mode reading yields, so the last read is the LF
// after the last record.
TEST(StopLimit, EqualsTheCharactersOfEveryCutFileWithoutLfData) {
  for (std::int32_t n : {1, 2, 3, 7, 80, 9998, 9999}) {
    for (std::int32_t k : {0, 1, 2, 3, 9999}) {
      for (std::int32_t r : {0, 1, n / 2, n - 1}) {
        if (r >= n) continue;
        std::int32_t size = k * (n + 2) + (r > 0 ? r + 2 : 0);
        std::int32_t characters = k * (n + 1) + (r > 0 ? r + 1 : 0);
        EXPECT_EQ(stop_limit(size, n), characters) << "N=" << n << " k=" << k << " r=" << r;
      }
    }
  }
}

}  // namespace
