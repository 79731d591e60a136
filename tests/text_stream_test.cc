// Text-mode streams: the same bytes give the same characters, and the same
// characters the same disk bytes, however they are divided into fills.
#include "common/text_stream.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "common/file_size.h"
#include "common/platform.h"
#include "tests/program_run.h"

namespace {

// 512 is the standard streams' buffer; the neighbours and the tiny sizes put
// every interesting byte at a fill boundary somewhere.
constexpr std::size_t fills[] = {1, 2, 3, 511, 512, 513};

std::string repeated(std::size_t count, char byte) { return std::string(count, byte); }

// Every byte value in order, leaving out those named.
std::string every_byte_but(std::initializer_list<int> left_out) {
  std::string bytes;
  // The counter is an int because an eight-bit one could never reach 256 and the loop would not
  // end. Leaving out 0x0d and 0x1a gives 254 bytes, the zero byte among them.
  for (int value = 0; value < 256; ++value) {
    bool skip = false;
    for (int out : left_out) skip = skip || out == value;
    if (!skip) bytes += static_cast<char>(value);
  }
  return bytes;
}

// All characters through read_char; two more reads must stay at end of input.
std::string read_by_char(const std::string& path, std::size_t fill) {
  TextStream stream;
  // EXPECT rather than ASSERT: the ASSERT macros return without a value, which does not compile in
  // a function that returns a string.
  EXPECT_EQ(open_text_input(path.c_str(), &stream, fill), 0);
  std::string chars;
  // The int is compared before it is narrowed to char, so the end marker stays distinct from data
  // bytes such as 0xff.
  for (int c; (c = read_char(stream)) != end_of_input;) chars += static_cast<char>(c);
  EXPECT_EQ(read_char(stream), end_of_input);
  EXPECT_EQ(read_char(stream), end_of_input);
  EXPECT_TRUE(close_stream(stream));
  return chars;
}

// All characters through the span interface that the runs use.
std::string read_by_span(const std::string& path, std::size_t fill) {
  TextStream stream;
  EXPECT_EQ(open_text_input(path.c_str(), &stream, fill), 0);
  std::string chars;
  // A count of 0 is the only end signal here, so ready_chars must read on past a fill that yields
  // no characters, as with 1000 CRs read one byte at a time. Each span is taken in full before the
  // next is asked for.
  for (CharSpan span; (span = ready_chars(stream)).count > 0;) {
    chars.append(span.chars, span.count);
    take_chars(stream, span.count);
  }
  EXPECT_TRUE(close_stream(stream));
  return chars;
}

struct ReadCase {
  const char* what;
  // A std::string keeps its length, so a content may hold the zero byte that the every-byte case
  // contains.
  std::string disk;
  std::string chars;
};

TEST(TextStream, ReadingDropsCarriageReturnsAndStopsAtCtrlZInEveryFill) {
  // With a fill of 512 the CR after these 511 bytes is the last byte of the first fill and its LF
  // opens the second; 511 moves the CR into the second fill, and 513 keeps the pair together.
  const std::string a511 = repeated(511, 'a');
  // Some literals are split after \x1a or \xff because a hex escape takes in every hex digit that
  // follows: the C and D of "CD" would become part of the number.
  const ReadCase cases[] = {
      {"CR LF reads as LF", "A\r\nB", "A\nB"},
      {"a lone CR is dropped", "A\rB", "AB"},
      {"CR CR LF reads as one LF", "\r\r\n", "\n"},
      {"a CR as the last byte is not delivered", "AB\r", "AB"},
      {"a run of CR longer than a fill", repeated(1000, '\r') + "X", "X"},
      {"CR as byte 512, LF as byte 513", a511 + "\r\nb", a511 + "\nb"},
      {"Ctrl-Z ends the input", std::string("AB\x1a" "CD"), "AB"},
      {"a leading Ctrl-Z reads as empty", std::string("\x1a" "AB"), ""},
      {"CR right before Ctrl-Z", std::string("A\r\x1a" "B"), "A"},
      {"CR ends a fill of 512, Ctrl-Z starts the next", a511 + "\r\x1a" "zz", a511},
      {"Ctrl-Z after a long run of CR", repeated(700, '\r') + "\x1a" "Q", ""},
      {"FF is data", "A\xff" "B", "A\xff" "B"},
      {"every byte but CR and Ctrl-Z, unchanged", every_byte_but({0x0d, 0x1a}),
       every_byte_but({0x0d, 0x1a})},
      {"empty file", "", ""},
  };
  ScratchDir dir;
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    dir.write("in", c.disk);
    for (std::size_t fill : fills) {
      SCOPED_TRACE("fill " + std::to_string(fill));
      EXPECT_EQ(read_by_char(dir.file("in"), fill), c.chars);
      EXPECT_EQ(read_by_span(dir.file("in"), fill), c.chars);
    }
    // The whole file fits one fill exactly. For the empty file this passes a fill of 0, which must
    // open and read as empty too.
    EXPECT_EQ(read_by_char(dir.file("in"), c.disk.size()), c.chars) << "the real size";
  }
}

TEST(TextStream, EndOfFileIsRetriedButCtrlZEndsTheStreamForGood) {
  ScratchDir dir;
  dir.write("grows", "AB");
  dir.write("stopped", "AB\x1a");
  TextStream grows, stopped;
  ASSERT_EQ(open_text_input(dir.file("grows").c_str(), &grows, 512), 0);
  ASSERT_EQ(open_text_input(dir.file("stopped").c_str(), &stopped, 512), 0);
  for (TextStream* stream : {&grows, &stopped}) {
    EXPECT_EQ(read_char(*stream), 'A');
    EXPECT_EQ(read_char(*stream), 'B');
    EXPECT_EQ(read_char(*stream), end_of_input);
  }
  // Two bytes of this file are already consumed, so the next read finds just the C. The rewrite
  // has to reach the file the stream holds open; a new file under the same name would stay
  // invisible to it.
  dir.write("grows", "ABC");
  dir.write("stopped", "AB\x1a" "C");
  EXPECT_EQ(read_char(grows), 'C');
  // The C now lies behind the Ctrl-Z, and the stream must still report the end although the file
  // has grown.
  EXPECT_EQ(read_char(stopped), end_of_input);
}

struct WriteCase {
  const char* what;
  std::string chars;
  std::string disk;
};

// The position counts from 0 and must be below 600, so position 511 is byte 512.
std::string with_lf_at(std::size_t position) {
  std::string chars = repeated(600, 'x');
  chars[position] = '\n';
  return chars;
}

std::string with_cr_lf_at(std::size_t position) {
  // One byte longer than the characters, as the LF becomes two bytes. For position 511 the CR is
  // byte 512 and the LF byte 513, so a buffer of 512 has to split the pair.
  std::string disk = repeated(601, 'x');
  disk[position] = '\r';
  disk[position + 1] = '\n';
  return disk;
}

enum class Writer { by_char, by_chars, by_text };

// Runs one full cycle of open, write and close, and reads the file only after the close, since
// characters may wait in the buffer until then. Every call reuses the name "out", so a longer
// earlier result would show through if opening did not empty the file.
std::string written(const ScratchDir& dir, const std::string& chars, std::size_t buffer,
                    Writer writer) {
  TextStream stream;
  EXPECT_EQ(open_text_output(dir.file("out").c_str(), nullptr, &stream, buffer),
            OutputOpening::opened);
  switch (writer) {
    case Writer::by_char:
      // Without the cast, bytes from 0x80 up would turn into negative ints where char is signed.
      for (char c : chars) EXPECT_TRUE(write_char(stream, static_cast<unsigned char>(c)));
      break;
    case Writer::by_chars:
      EXPECT_TRUE(write_chars(stream, chars.data(), chars.size()));
      break;
    case Writer::by_text:
      EXPECT_TRUE(write_text(stream, chars.c_str()));
      break;
  }
  EXPECT_TRUE(close_stream(stream));
  return dir.read("out");
}

TEST(TextStream, WritingTurnsEveryLfIntoCrLfInEveryBuffer) {
  const WriteCase cases[] = {
      {"LF inside", "A\nB", "A\r\nB"},
      {"CR LF gets a second CR", "\r\n", "\r\r\n"},
      {"Ctrl-Z is written as it is", "\x1a", "\x1a"},
      {"LF only", "\n\n\n", "\r\n\r\n\r\n"},
      {"600 bytes, LF first", with_lf_at(0), with_cr_lf_at(0)},
      {"600 bytes, LF as byte 511", with_lf_at(510), with_cr_lf_at(510)},
      {"600 bytes, LF as byte 512", with_lf_at(511), with_cr_lf_at(511)},
      {"600 bytes, LF as byte 513", with_lf_at(512), with_cr_lf_at(512)},
      {"600 bytes, LF last", with_lf_at(599), with_cr_lf_at(599)},
      {"expansion twice the buffer", repeated(1100, '\n'), [] {
         std::string disk;
         for (int i = 0; i < 1100; ++i) disk += "\r\n";
         return disk;
       }()},
      {"every byte value", every_byte_but({}), [] {
         std::string disk = every_byte_but({});
         // No byte is left out, so each byte's index equals its value and the LF sits at index
         // 0x0a. The result has 257 bytes.
         return disk.replace(0x0a, 1, "\r\n");
       }()},
  };
  ScratchDir dir;
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.what);
    for (std::size_t buffer : fills) {
      SCOPED_TRACE("buffer " + std::to_string(buffer));
      EXPECT_EQ(written(dir, c.chars, buffer, Writer::by_char), c.disk);
      EXPECT_EQ(written(dir, c.chars, buffer, Writer::by_chars), c.disk);
    }
    // The buffer holds exactly the characters, so each LF makes the disk bytes outgrow it by one.
    EXPECT_EQ(written(dir, c.chars, c.chars.size(), Writer::by_chars), c.disk) << "the real size";
    // write_text is given no length and can only stop at the terminating zero, so the case with
    // every byte value is left to the other two writers.
    if (c.chars.find('\0') == std::string::npos) {
      EXPECT_EQ(written(dir, c.chars, 512, Writer::by_text), c.disk);
    }
  }
}

TEST(TextStream, OpeningForOutputEmptiesTheFile) {
  ScratchDir dir;
  // At 11 bytes this is longer than the 3 written next, so any remainder would show in both the
  // content and the size.
  dir.write("out", "old content");
  EXPECT_EQ(written(dir, "A\n", 512, Writer::by_chars), "A\r\n");
  FileSize size = query_file_size(dir.file("out").c_str());
  EXPECT_TRUE(size.known);
  EXPECT_EQ(size.bytes, 3);
}

// After a failed write the stream writes nothing more, so the file keeps an
// unbroken beginning of the output. The failure comes from a file size limit
// that is lifted again before the later writes.
TEST(TextStream, AfterAFailedWriteNothingMoreReachesTheFile) {
  ScratchDir dir;
  TextStream stream;
  ASSERT_EQ(open_text_output(dir.file("out").c_str(), nullptr, &stream, 512),
            OutputOpening::opened);
  rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default SIGXFSZ ends the process; when it is ignored, the write over the limit fails with
  // EFBIG instead.
  auto old_handler = signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Only the soft limit is lowered, so it may be raised again without privileges. 600 is no
  // multiple of 512: if full buffers go out, the first fits and the second is cut after 88 bytes.
  small.rlim_cur = 600;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // Far more than the limit, so a write fails whenever the buffer goes out.
  const std::string chars = repeated(4096, 'x');
  // The result is kept and checked later, so that the limit and the signal handler are restored
  // before any expectation can report.
  bool first = write_chars(stream, chars.data(), chars.size());
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, old_handler);

  EXPECT_FALSE(first);
  // The limit is gone and the disk would take these bytes, so the refusal must come from the
  // failure the stream remembers.
  EXPECT_FALSE(write_chars(stream, chars.data(), chars.size()));
  EXPECT_FALSE(close_stream(stream));
  // The error is still that of the first failure, after another write and the close.
  EXPECT_EQ(stream.error, EFBIG);
  EXPECT_EQ(dir.read("out"), repeated(600, 'x'));
}

// Sets a file's length without writing its bytes.
void make_sparse(const std::string& path, std::int64_t bytes) {
  write_file(path, "");
  // Extending by truncate leaves a hole, so on a file system with sparse files even 5 GB takes
  // almost no space. A failed ASSERT leaves only this helper, and the calling test runs on.
  ASSERT_EQ(truncate(path.c_str(), bytes), 0);
}

TEST(FileSize, CountsTheBytesOnDiskAndSaturatesBeyond32Bits) {
  ScratchDir dir;
  dir.write("empty", "");
  dir.write("crlf", "A\r\n\x1a" "tail");
  mkdir(dir.file("folder").c_str(), 0777);
  ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0666), 0);  // no writer: it must not be opened
  // 2147483647 is the largest size that fits and is exact; 2147483648 is the first to be capped.
  // Merely cut to 32 bits, 5000000000 would come out as 705032704.
  make_sparse(dir.file("largest"), INT32_MAX);
  make_sparse(dir.file("2 GiB"), std::int64_t{1} << 31);
  make_sparse(dir.file("5 GB"), 5000000000);
  const struct {
    std::string name;
    std::int32_t bytes;
  } cases[] = {
      {dir.file("empty"), 0},
      {dir.file("crlf"), 8},  // CR, Ctrl-Z and what follows count
      {dir.file("folder"), 0},
      {dir.file("fifo"), 0},
      {"/dev/null", 0},
      {dir.file("largest"), INT32_MAX},
      {dir.file("2 GiB"), INT32_MAX},
      {dir.file("5 GB"), INT32_MAX},
  };
  for (const auto& c : cases) {
    FileSize size = query_file_size(c.name.c_str());
    // A folder, a fifo and a device give 0 as a failed query does; only the known flag tells the
    // two apart.
    EXPECT_TRUE(size.known) << c.name;
    EXPECT_EQ(size.bytes, c.bytes) << c.name;
  }
}

TEST(FileSize, AFailedQueryGivesZeroAndTheReason) {
  ScratchDir dir;
  dir.write("file", "x");
  const struct {
    std::string name;
    int error;
  } cases[] = {
      {dir.file("missing"), ENOENT},
      {dir.file("missing/below"), ENOENT},
      {dir.file("file/below"), ENOTDIR},
      {dir.file(repeated(300, 'n')), ENAMETOOLONG},
  };
  for (const auto& c : cases) {
    FileSize size = query_file_size(c.name.c_str());
    EXPECT_FALSE(size.known) << c.name;
    EXPECT_EQ(size.bytes, 0) << c.name;
    EXPECT_EQ(size.error, c.error) << c.name;
    // All three error codes share this one text, so only the check of size.error shows that the
    // real reason is kept.
    EXPECT_STREQ(platform::error_text(size.error), "No such file or directory") << c.name;
  }
}

}  // namespace
