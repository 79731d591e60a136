// The runs move blocks of characters; these cases hold them to a plain
// version that reads and writes one character at a time, on generated
// inputs, with buffers small enough that every special byte lands on every
// fill and record boundary somewhere.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "common/text_stream.h"
#include "cutter/cut.h"
#include "restorer/restore.h"
#include "tests/program_run.h"

namespace {

// The cutting run one character at a time; true when the limit ended it.
bool cut_by_char(TextStream& input, TextStream& output, std::int32_t record_size,
                 std::int32_t limit_chars) {
  std::int32_t written = 0;
  std::int32_t record_position = 0;
  for (;;) {
    int character = read_char(input);
    if (character == end_of_input) break;
    write_char(output, character);
    if (++record_position == record_size) {
      write_text(output, "\n");
      record_position = 0;
    }
    if (++written >= limit_chars) return true;
  }
  if (record_position != 0) write_text(output, "\n");
  return false;
}

// The restoring run one character at a time.
void restore_by_char(TextStream& input, TextStream& output, std::int32_t record_size,
                     std::int32_t input_size) {
  const std::int32_t limit = stop_limit(input_size, record_size);
  std::int32_t read_count = 0;
  std::int32_t group_position = 0;
  for (;;) {
    int character = read_char(input);
    if (character == end_of_input) break;
    if (++read_count >= limit) break;
    ++group_position;
    if (group_position <= record_size) write_char(output, character);
    if (group_position == record_size + 1) group_position = 0;
  }
}

// Input and output buffer sizes: tiny ones put boundaries everywhere (an
// output buffer holds 4 bytes at least), the file size is what the
// programs use.
struct Buffers {
  std::size_t input;
  std::size_t output;
};
constexpr Buffers buffer_pairs[] = {
    {1, 7}, {2, 5}, {3, 4}, {7, 64}, {64, 3}, {file_buffer_bytes, file_buffer_bytes}};
constexpr Buffers few_buffer_pairs[] = {{3, 7}, {file_buffer_bytes, file_buffer_bytes}};

std::string buffers_trace(const Buffers& buffers) {
  return "buffers " + std::to_string(buffers.input) + ", " + std::to_string(buffers.output);
}

// Record sizes around the tiny buffers, around the size below which the
// cutter goes character by character, and the largest.
constexpr std::int32_t record_sizes[] = {1, 2, 3, 6, 7, 8, 11, 12, 13, 63, 64, 65, 9999};

// `count` bytes drawn from `alphabet`, the same on every run.
std::string generated(std::size_t count, const std::string& alphabet, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::string bytes;
  for (std::size_t i = 0; i < count; ++i) bytes += alphabet[pick(random)];
  return bytes;
}

std::string every_byte_but(const std::string& left_out) {
  std::string bytes;
  for (int value = 0; value < 256; ++value) {
    if (left_out.find(static_cast<char>(value)) == std::string::npos) {
      bytes += static_cast<char>(value);
    }
  }
  return bytes;
}

struct Input {
  const char* what;
  std::string bytes;
};

std::vector<Input> inputs() {
  const std::string plain = every_byte_but(std::string("\r\n\x1a", 3));
  return {
      {"empty", ""},
      {"every byte but CR, LF and Ctrl-Z", plain + plain.substr(0, 50)},
      {"LF, FF and NUL often", generated(300, std::string("a\n\n\xff\0b", 6), 1)},
      {"only LF", std::string(150, '\n')},
      {"CR LF line ends", generated(300, std::string("ab\r\n", 4), 2)},
      {"runs of CR longer than a fill", std::string(70, '\r') + "x" + std::string(9, '\r') + "y\r"},
      {"Ctrl-Z after a CR", generated(200, "abc\n", 3) + "\r\x1a" "tail"},
      {"Ctrl-Z first", "\x1a" "abc"},
      {"cut file of 15 characters with N = 7", "abcdefg\r\nhijklmn\r\no\r\n"},
      {"cut file with LF in the data", "a\r\nb\r\n\r\ncd\r\n"},
  };
}

std::string cut_file_of(const std::string& data, std::int32_t record_size) {
  std::string cut;
  for (std::size_t at = 0; at < data.size(); at += record_size) {
    cut += data.substr(at, record_size) + "\r\n";
  }
  return cut;
}

class RunEquivalence : public ::testing::Test {
 protected:
  ScratchDir dir;

  struct Streams {
    TextStream input;
    TextStream output;
  };
  // Each run reads the file "in", written once per input.
  void given(const std::string& bytes) { dir.write("in", bytes); }
  // The output is created afresh: emptying a file that was just written can
  // make the file system write it out at close, which is slow.
  Streams open(const Buffers& buffers) {
    std::remove(dir.file("out").c_str());
    Streams streams;
    EXPECT_EQ(open_text_input(dir.file("in").c_str(), &streams.input, buffers.input), 0);
    EXPECT_EQ(open_text_output(dir.file("out").c_str(), nullptr, &streams.output, buffers.output),
              OutputOpening::opened);
    return streams;
  }
  std::string close(Streams& streams) {
    EXPECT_TRUE(close_stream(streams.input));
    EXPECT_TRUE(close_stream(streams.output));
    return dir.read("out");
  }

  struct Cut {
    std::string disk;
    bool stopped;
  };
  Cut plain_cut(std::int32_t record_size, std::int32_t limit) {
    Streams streams = open({file_buffer_bytes, file_buffer_bytes});
    bool stopped = cut_by_char(streams.input, streams.output, record_size, limit);
    return {close(streams), stopped};
  }
  Cut block_cut(std::int32_t record_size, std::int32_t limit, const Buffers& buffers) {
    Streams streams = open(buffers);
    bool stopped = cut_chars(streams.input, streams.output, record_size, limit);
    return {close(streams), stopped};
  }

  std::string plain_restore(std::int32_t record_size, std::int32_t input_size) {
    Streams streams = open({file_buffer_bytes, file_buffer_bytes});
    restore_by_char(streams.input, streams.output, record_size, input_size);
    return close(streams);
  }
  std::string block_restore(std::int32_t record_size, std::int32_t input_size,
                            const Buffers& buffers) {
    Streams streams = open(buffers);
    RunOutcome outcome = run_restore(streams.input, streams.output, record_size, input_size);
    EXPECT_EQ(outcome.read_error, 0);
    EXPECT_EQ(outcome.write_error, 0);
    return dir.read("out");
  }
};

TEST_F(RunEquivalence, CuttingMatchesThePlainRunInEveryBuffer) {
  for (const Input& input : inputs()) {
    SCOPED_TRACE(input.what);
    given(input.bytes);
    for (std::int32_t record_size : record_sizes) {
      SCOPED_TRACE("record size " + std::to_string(record_size));
      const Cut expected = plain_cut(record_size, output_limit_chars);
      EXPECT_FALSE(expected.stopped);
      for (const Buffers& buffers : buffer_pairs) {
        SCOPED_TRACE(buffers_trace(buffers));
        Cut cut = block_cut(record_size, output_limit_chars, buffers);
        EXPECT_EQ(cut.disk, expected.disk);
        EXPECT_FALSE(cut.stopped);
      }
    }
  }
}

// The full run on top: its closing and its outcome.
TEST_F(RunEquivalence, TheCuttingRunClosesBothStreamsAfterTheCopying) {
  given(generated(100, std::string("ab\n\r\xff", 5), 4));
  const std::string expected = plain_cut(8, output_limit_chars).disk;
  Streams streams = open({7, 5});
  RunOutcome outcome = run_cut(streams.input, streams.output, 8);
  EXPECT_FALSE(is_open(streams.input));
  EXPECT_FALSE(is_open(streams.output));
  EXPECT_EQ(outcome.read_error, 0);
  EXPECT_EQ(outcome.write_error, 0);
  EXPECT_FALSE(outcome.stopped_at_output_limit);
  EXPECT_EQ(dir.read("out"), expected);
}

// Every limit from the first character to past the last, so that the limit
// falls inside records, on their ends, on fill ends and after the input.
TEST_F(RunEquivalence, CuttingStopsAtTheLimitLikeThePlainRun) {
  given(generated(90, std::string("abc\n\r", 5), 5));
  for (std::int32_t record_size : {1, 4, 13, 40}) {
    for (std::int32_t limit = 1; limit <= 80; ++limit) {
      SCOPED_TRACE("record size " + std::to_string(record_size) + ", limit " +
                   std::to_string(limit));
      const Cut expected = plain_cut(record_size, limit);
      for (const Buffers& buffers : few_buffer_pairs) {
        SCOPED_TRACE(buffers_trace(buffers));
        Cut cut = block_cut(record_size, limit, buffers);
        EXPECT_EQ(cut.disk, expected.disk);
        EXPECT_EQ(cut.stopped, expected.stopped);
      }
    }
  }
}

TEST_F(RunEquivalence, RestoringMatchesThePlainRunInEveryBuffer) {
  std::vector<Input> restored = inputs();
  const std::string data = every_byte_but(std::string("\r\n\x1a", 3)).substr(0, 150);
  for (std::int32_t record_size : {1, 7, 64}) {
    restored.push_back({"a cut file", cut_file_of(data, record_size)});
  }
  for (const Input& input : restored) {
    SCOPED_TRACE(input.what);
    given(input.bytes);
    const auto size = static_cast<std::int32_t>(input.bytes.size());
    for (std::int32_t record_size : record_sizes) {
      SCOPED_TRACE("record size " + std::to_string(record_size));
      const std::string expected = plain_restore(record_size, size);
      for (const Buffers& buffers : buffer_pairs) {
        SCOPED_TRACE(buffers_trace(buffers));
        EXPECT_EQ(block_restore(record_size, size, buffers), expected);
      }
    }
  }
}

// The size given to the run, not the file's, sets the stop limit: every
// size from 0 to past the file's puts the limit on every character.
TEST_F(RunEquivalence, RestoringStopsAtEveryLimitLikeThePlainRun) {
  const std::string cut = cut_file_of(generated(60, std::string("xy\n\xff", 4), 6), 5);
  given(cut);
  for (std::int32_t record_size : {1, 4, 5, 6, 30}) {
    for (std::int32_t size = 0; size <= static_cast<std::int32_t>(cut.size()) + 3; ++size) {
      SCOPED_TRACE("record size " + std::to_string(record_size) + ", size " +
                   std::to_string(size));
      const std::string expected = plain_restore(record_size, size);
      for (const Buffers& buffers : few_buffer_pairs) {
        SCOPED_TRACE(buffers_trace(buffers));
        EXPECT_EQ(block_restore(record_size, size, buffers), expected);
      }
    }
  }
}

}  // namespace
