// Cutting with pavlen and restoring with unpavlen and the same record size
// gives the data back, for data without CR, LF and Ctrl-Z; up to the
// restorer's input size limit.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "tests/expected_texts.h"
#include "tests/program_run.h"

namespace {

// The generated data repeat this pattern: the 253 byte values other than
// CR, LF and Ctrl-Z, each once in every 253 bytes, in an order that changes
// from one group of 253 to the next.
const std::string& pattern() {
  static const std::string bytes = [] {
    std::string allowed;
    for (int value = 0; value < 256; ++value) {
      if (value != '\r' && value != '\n' && value != 0x1a) allowed += static_cast<char>(value);
    }
    const std::size_t count = allowed.size();
    std::string repeated(count * count, '\0');
    for (std::size_t i = 0; i < repeated.size(); ++i) {
      repeated[i] = allowed[(i * 37 + i / count) % count];
    }
    return repeated;
  }();
  return bytes;
}

std::string data(std::size_t size) {
  std::string bytes;
  while (bytes.size() < size) bytes.append(pattern(), 0, size - bytes.size());
  return bytes;
}

std::string restorer_report(long long output_size) {
  return completion_report(ShownBy::restorer, RunMode::batch, output_size, unpavlen_path());
}

long long size_of(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 ? status.st_size : -1;
}

TEST(RoundTrip, GivesTheDataBackForEveryShapeOfInput) {
  for (std::size_t n : {1, 2, 3, 7, 80, 9998, 9999}) {
    // Enough whole records that every byte value occurs.
    const std::size_t whole = n * ((253 + n - 1) / n);
    std::vector<std::size_t> sizes = {0, whole, whole + (n + 1) / 2};
    if (n > 1) sizes.push_back(n - 1);  // shorter than one record
    for (std::size_t size : sizes) {
      SCOPED_TRACE("N=" + std::to_string(n) + " data of " + std::to_string(size));
      ScratchDir dir;
      const std::string bytes = data(size);
      dir.write("data", bytes);
      const std::string record_size = std::to_string(n);
      ProgramResult cut = run(pavlen_path(), {"data", "cut", record_size}, dir.path());
      ASSERT_EQ(cut.status, 0);
      // Every record, the leftover too, gets CR LF.
      EXPECT_EQ(size_of(dir.file("cut")), static_cast<long long>(size + 2 * ((size + n - 1) / n)));
      ProgramResult back = run(unpavlen_path(), {"cut", "back", record_size}, dir.path());
      EXPECT_EQ(back.status, 0);
      EXPECT_EQ(back.err, "");
      EXPECT_TRUE(dir.read("back") == bytes) << "the restored data differ";
    }
  }
}

// True when the file holds exactly data(size), read a pattern at a time.
bool holds_data(const std::string& path, std::size_t size) {
  std::ifstream in(path, std::ios::binary);
  std::string piece(pattern().size(), '\0');
  std::size_t at = 0;
  while (in.read(piece.data(), static_cast<std::streamsize>(piece.size())) || in.gcount() > 0) {
    std::size_t got = static_cast<std::size_t>(in.gcount());
    if (at + got > size || pattern().compare(0, got, piece, 0, got) != 0) return false;
    at += got;
  }
  return at == size;
}

void write_data(const std::string& path, std::size_t size) {
  std::ofstream out(path, std::ios::binary);
  for (std::size_t at = 0; at < size; at += pattern().size()) {
    std::size_t piece = std::min(pattern().size(), size - at);
    out.write(pattern().data(), static_cast<std::streamsize>(piece));
  }
}

// 9999 records of 9999 characters make the largest cut file the restorer
// takes: 99,999,999 bytes. One byte more is refused with its own text.
TEST(RoundTrip, TheRestorerTakesCutFilesBelow100000000Bytes) {
  ScratchDir dir;
  constexpr std::size_t size = 9999 * 9999;
  write_data(dir.file("data"), size);
  ProgramResult cut = run(pavlen_path(), {"data", "cut", "9999"}, dir.path());
  ASSERT_EQ(cut.status, 0);
  ASSERT_EQ(size_of(dir.file("cut")), 99999999);

  ProgramResult back = run(unpavlen_path(), {"cut", "back", "9999"}, dir.path());
  EXPECT_EQ(back.out, restorer_report(size));
  EXPECT_EQ(back.err, "");
  EXPECT_EQ(back.status, 0);
  EXPECT_TRUE(holds_data(dir.file("back"), size)) << "the restored data differ";

  ASSERT_EQ(truncate(dir.file("cut").c_str(), 100000000), 0);
  ProgramResult refused = run(unpavlen_path(), {"cut", "refused", "9999"}, dir.path());
  EXPECT_EQ(refused.out, console("入力ファイルがmax100Mぐらいのサイズを超えてるので処理不可\n"));
  EXPECT_EQ(refused.err, "");
  EXPECT_EQ(refused.status, 1);
  EXPECT_FALSE(dir.exists("refused"));
}

}  // namespace
