// Inputs a user does not usually give: a pipe that yields more than the
// output byte limit, inputs too large for a 32-bit size, and a file that
// grows while it is being cut.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "tests/expected_texts.h"
#include "tests/program_run.h"

namespace {

std::string announcement(int input_size, int record_size, const std::string& count) {
  return console("入力ファイル・サイズ=" + std::to_string(input_size) +
                 " バイトを　レコード・サイズ=" + std::to_string(record_size) +
                 " バイトで　\nカットしたらレコード件数は " + count + "になります。\n");
}

std::string cut_report(long long output_size) {
  return completion_report(ShownBy::cutter, RunMode::batch, output_size, pavlen_path());
}

// Data without CR, LF and Ctrl-Z, so that every byte is one character;
// it repeats every pattern_period characters.
constexpr std::size_t pattern_period = 89;
char pattern_byte(std::size_t i) { return static_cast<char>('!' + i % pattern_period); }

std::string pattern(std::size_t chars) {
  std::string bytes;
  bytes.reserve(chars);
  for (std::size_t i = 0; i < pattern_period && i < chars; ++i) bytes += pattern_byte(i);
  while (bytes.size() < chars) bytes.append(bytes, 0, std::min(bytes.size(), chars - bytes.size()));
  return bytes;
}

// The cut of the first `chars` characters of the pattern, character by
// character; with `final_line_end` a shorter last record gets its line end.
std::string plain_cut(std::size_t chars, std::size_t record_size, bool final_line_end) {
  std::string cut;
  for (std::size_t i = 0; i < chars; ++i) {
    cut += pattern_byte(i);
    if ((i + 1) % record_size == 0 || (final_line_end && i + 1 == chars)) cut += "\r\n";
  }
  return cut;
}

// True when `cut` is plain_cut(chars, record_size, final_line_end). The cut
// repeats whenever both the pattern and a record start again, so it is
// compared a repetition at a time.
::testing::AssertionResult is_cut_of_pattern(const std::string& cut, std::size_t chars,
                                             std::size_t record_size, bool final_line_end) {
  std::size_t repeat_chars = pattern_period;
  while (repeat_chars % record_size != 0) repeat_chars += pattern_period;
  const std::string repeated = plain_cut(repeat_chars, record_size, false);
  const std::size_t repeats = chars / repeat_chars;
  const std::string tail = plain_cut(chars % repeat_chars, record_size, final_line_end);
  if (cut.size() != repeats * repeated.size() + tail.size()) {
    return ::testing::AssertionFailure() << "the cut has " << cut.size() << " bytes, not "
                                         << repeats * repeated.size() + tail.size();
  }
  for (std::size_t r = 0; r < repeats; ++r) {
    if (cut.compare(r * repeated.size(), repeated.size(), repeated) != 0) {
      return ::testing::AssertionFailure() << "the cut differs after byte " << r * repeated.size();
    }
  }
  if (cut.compare(repeats * repeated.size(), tail.size(), tail) != 0) {
    return ::testing::AssertionFailure() << "the end of the cut differs";
  }
  return ::testing::AssertionSuccess();
}

TEST(OddInputProgram, APipeBeyondTheOutputLimitStopsAtExactlyTheLimit) {
  if (!native_programs()) GTEST_SKIP() << "a pipe under /dev/stdin is Linux only";
  constexpr std::size_t limit = 100000000;
  const std::string piped = pattern(limit + 1000);
  const struct {
    const char* what;
    int record_size;
    bool line_end_after_the_last;  // the limit's character completes a record
  } cases[] = {
      {"the limit stops inside a record, which gets no line end", 7, false},
      {"the limit's character completes a record, whose line end is written", 8, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    ProgramResult result =
        run(pavlen_path(), {"/dev/stdin", "out", std::to_string(c.record_size)}, dir.path(), piped);
    const std::string cut = dir.read("out");
    EXPECT_TRUE(is_cut_of_pattern(cut, limit, c.record_size, c.line_end_after_the_last));
    // A pipe's size is 0, so the announcement promises nothing.
    EXPECT_EQ(result.out, announcement(0, c.record_size, "0件") +
                              console("出力ファイルがmax100Mぐらい超えたので処理中止\n") +
                              cut_report(static_cast<long long>(cut.size())));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 2);
  }
}

TEST(OddInputProgram, ASizeBeyondThirtyTwoBitsIsRefusedAsTooLarge) {
  const struct {
    const char* what;
    std::int64_t size;
  } sizes[] = {
      {"2 GiB, one byte past the largest signed 32-bit size", std::int64_t{1} << 31},
      {"4 GiB less one, -1 when cut to 32 bits", (std::int64_t{1} << 32) - 1},
  };
  const struct {
    std::string path;
    const char* too_large;
  } programs[] = {
      {pavlen_path(), "入力ファイルがmax100Mバイトぐらいのサイズを超えてるので処理不可\n"},
      {unpavlen_path(), "入力ファイルがmax100Mぐらいのサイズを超えてるので処理不可\n"},
  };
  for (const auto& program : programs) {
    for (const auto& s : sizes) {
      SCOPED_TRACE(program.path + ": " + s.what);
      ScratchDir dir;
      // Sparse: nothing but its size is ever looked at.
      dir.write("huge", "ABC");
      ASSERT_EQ(truncate(dir.file("huge").c_str(), s.size), 0);
      ProgramResult result = run(program.path, {"huge", "out", "3"}, dir.path());
      EXPECT_EQ(result.out, console(program.too_large));
      EXPECT_EQ(result.err, "");
      EXPECT_EQ(result.status, 1);
      EXPECT_FALSE(dir.exists("out"));
    }
  }
}

// The output is a FIFO, drained by a helper process. Once the FIFO is full
// the cutter is blocked in its first writes, far from the end of its input;
// the helper then appends to the input, and the cut must hold the new bytes.
TEST(OddInputProgram, AnInputThatGrowsWhileItIsCutDeliversItsNewBytes) {
  if (!native_programs()) GTEST_SKIP() << "FIFOs are Linux only";
  constexpr std::size_t first_size = 1000000, grown_size = 1001000;
  const std::string all = pattern(grown_size);
  const std::string first = all.substr(0, first_size), grown = all.substr(first_size);
  ScratchDir dir;
  dir.write("in", first);
  ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);

  pid_t helper = fork();
  ASSERT_GE(helper, 0);
  if (helper == 0) {
    int fifo = open(dir.file("fifo").c_str(), O_RDONLY | O_NONBLOCK);
    if (fifo < 0) _exit(10);
    const int capacity = fcntl(fifo, F_GETPIPE_SZ);
    int pending = 0;
    for (int waited_ms = 0; pending < capacity; ++waited_ms) {
      if (waited_ms > 20000 || ioctl(fifo, FIONREAD, &pending) != 0) _exit(11);
      usleep(1000);
    }
    int in = open(dir.file("in").c_str(), O_WRONLY | O_APPEND);
    if (in < 0 || write(in, grown.data(), grown.size()) != static_cast<ssize_t>(grown.size())) {
      _exit(12);
    }
    close(in);
    fcntl(fifo, F_SETFL, 0);
    std::string drained;
    char bytes[65536];
    for (ssize_t got; (got = read(fifo, bytes, sizeof bytes)) != 0;) {
      if (got < 0) _exit(13);
      drained.append(bytes, static_cast<std::size_t>(got));
    }
    write_file(dir.file("drained"), drained);
    _exit(0);
  }
  ProgramResult result = run(pavlen_path(), {"in", "fifo", "100"}, dir.path());
  int helper_status = -1;
  ASSERT_EQ(waitpid(helper, &helper_status, 0), helper);
  ASSERT_TRUE(WIFEXITED(helper_status) && WEXITSTATUS(helper_status) == 0) << helper_status;

  EXPECT_TRUE(is_cut_of_pattern(dir.read("drained"), grown_size, 100, true));
  // The announcement counts the size of the size query, the report the
  // size of a FIFO.
  EXPECT_EQ(result.out, announcement(first_size, 100, "10000件") + cut_report(0));
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
}

}  // namespace
