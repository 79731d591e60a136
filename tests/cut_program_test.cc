// pavlen in batch mode: the cut file, the announcement and the report,
// byte for byte, through the real program.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "tests/expected_texts.h"
#include "tests/program_run.h"

namespace {

// The size is that of the finished file with its line ends: "ABC\r\nDEF\r\nG\r\n" counts as 13
// bytes, not 7.
std::string batch_report(long long output_size) {
  return completion_report(ShownBy::cutter, RunMode::batch, output_size, pavlen_path());
}

// Gives 254 bytes. CR and Ctrl-Z are left out because they are not simply copied: a CR before an
// LF is dropped and a Ctrl-Z ends the input. Both lie above 0x0a, so the LF still sits at index
// 0x0a, which the expected cut file relies on.
std::string every_byte_but_cr_and_ctrl_z() {
  std::string bytes;
  for (int value = 0; value < 256; ++value) {
    if (value != 0x0d && value != 0x1a) bytes += static_cast<char>(value);
  }
  return bytes;
}

// The record size is kept as text because it is passed on as a command-line argument.
struct CutCase {
  const char* what;
  std::string input;
  const char* record_size;
  std::string cut_file;
};

TEST(CutProgram, WritesTheCutFileAnnouncesAndReports) {
  // A line end in the input counts as one LF character and is written as CR LF. "AB\r\nCD" cut at
  // 2 thus gives the records "AB", LF with "C", and "D". In the last case the 254 bytes form one
  // full record, whose LF grows to two bytes before the closing line end is added.
  const CutCase cases[] = {
      {"two records and a leftover", "ABCDEFG", "3", "ABC\r\nDEF\r\nG\r\n"},
      {"whole records only, no empty line after", "ABCDEF", "3", "ABC\r\nDEF\r\n"},
      {"CR LF inside: the LF is a character", "AB\r\nCD", "2", "AB\r\n\r\nC\r\nD\r\n"},
      {"a Ctrl-Z ends the input", std::string("ABC\x1a" "DEF"), "2", "AB\r\nC\r\n"},
      {"empty input", "", "5", ""},
      {"one character per line", "AB", "1", "A\r\nB\r\n"},
      {"FF is data", "A\xff" "B", "2", "A\xff\r\nB\r\n"},
      {"record larger than the input", "AB", "5", "AB\r\n"},
      {"a split Shift-JIS character", "AB\x82\xa0", "3", "AB\x82\r\n\xa0\r\n"},
      {"every byte but CR and Ctrl-Z is copied", every_byte_but_cr_and_ctrl_z(), "254",
       every_byte_but_cr_and_ctrl_z().replace(0x0a, 1, "\r\n") + "\r\n"},
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.write("in", c.input);
    // The program runs inside the scratch folder, so the plain names "in" and "out" refer to files
    // there.
    ProgramResult result = run(pavlen_path(), {"in", "out", c.record_size}, dir.path());
    int record_size = std::stoi(c.record_size);
    EXPECT_EQ(dir.read("out"), c.cut_file);
    // The two sizes have different sources: the announcement takes the raw input length, the
    // report the length of the cut file.
    EXPECT_EQ(result.out, announcement(static_cast<long long>(c.input.size()), record_size) +
                              batch_report(static_cast<long long>(c.cut_file.size())));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
  }
}

// The announcement counts the file as it lies on disk, CR bytes and what
// follows a Ctrl-Z included, whatever the cut then holds.
TEST(CutProgram, AnnouncesTheRecordCountOfTheSizeOnDisk) {
  // The expected texts are spelled out here instead of being built by announcement(). The count is
  // size divided by record size and the leftover is the remainder: 7 and 3 give 2 records and 1
  // byte, 10000 and 9999 give 1 record and 1 byte. Without a remainder the leftover clause
  // disappears.
  const struct {
    const char* what;
    std::string input;
    const char* record_size;
    const char* announced;
  } cases[] = {
      {"two records and a leftover", "ABCDEFG", "3",
       "入力ファイル・サイズ=7 バイトを　レコード・サイズ=3 バイトで　\n"
       "カットしたらレコード件数は 2件 と 最後１件のはぎれレコード(1バイト) になります。\n"},
      {"whole records", "ABCDEF", "3",
       "入力ファイル・サイズ=6 バイトを　レコード・サイズ=3 バイトで　\n"
       "カットしたらレコード件数は 2件になります。\n"},
      {"only a leftover", "AB", "5",
       "入力ファイル・サイズ=2 バイトを　レコード・サイズ=5 バイトで　\n"
       "カットしたらレコード件数は 0件 と 最後１件のはぎれレコード(2バイト) になります。\n"},
      {"empty", "", "7",
       "入力ファイル・サイズ=0 バイトを　レコード・サイズ=7 バイトで　\n"
       "カットしたらレコード件数は 0件になります。\n"},
      {"the CR of a CR LF is counted", "AB\r\nCD", "2",
       "入力ファイル・サイズ=6 バイトを　レコード・サイズ=2 バイトで　\n"
       "カットしたらレコード件数は 3件になります。\n"},
      {"what follows a Ctrl-Z is counted", std::string("ABC\x1a" "DEF"), "2",
       "入力ファイル・サイズ=7 バイトを　レコード・サイズ=2 バイトで　\n"
       "カットしたらレコード件数は 3件 と 最後１件のはぎれレコード(1バイト) になります。\n"},
      {"the largest record size", std::string(10000, 'x'), "9999",
       "入力ファイル・サイズ=10000 バイトを　レコード・サイズ=9999 バイトで　\n"
       "カットしたらレコード件数は 1件 と 最後１件のはぎれレコード(1バイト) になります。\n"},
      {"a record size with blanks and a sign", "ABCDEFG", " +3",
       "入力ファイル・サイズ=7 バイトを　レコード・サイズ=3 バイトで　\n"
       "カットしたらレコード件数は 2件 と 最後１件のはぎれレコード(1バイト) になります。\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.write("in", c.input);
    ProgramResult result = run(pavlen_path(), {"in", "out", c.record_size}, dir.path());
    // The report is built from the size the output really has, so this test judges the
    // announcement alone; the contents of the cut file are checked in the test above.
    EXPECT_EQ(result.out, console(c.announced) +
                              batch_report(static_cast<long long>(dir.read("out").size())));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
  }
}

// The last bytes of a file and its length, without reading it all.
std::string file_tail(const std::string& path, std::size_t count, long long* size) {
  // A failed stat gives a size of -1, which no expected size equals.
  struct stat status;
  *size = stat(path.c_str(), &status) == 0 ? status.st_size : -1;
  std::ifstream in(path, std::ios::binary);
  // Seeks backwards from the end. If the file is shorter than `count` the seek fails, nothing is
  // read, and the returned tail keeps its zero bytes.
  in.seekg(-static_cast<std::streamoff>(count), std::ios::end);
  std::string tail(count, '\0');
  in.read(tail.data(), static_cast<std::streamsize>(count));
  return tail;
}

// An endless input (a device, whose size on disk is 0) stops at 100,000,000
// data characters: a record that the last character completes keeps its
// line end, a partial record gets none.
TEST(CutProgram, StopsAtTheOutputByteLimit) {
  // The endless input is /dev/zero, so the test is skipped where the programs do not run natively.
  if (!native_programs()) GTEST_SKIP() << "Linux devices only";
  // The limit counts data characters, and the line ends come on top. At 1000 per record, 100,000
  // full records add 200,000 bytes. At 9999, 10,001 full records hold 99,999,999 characters, and
  // one more zero byte follows without a line end, hence the tail "\0\r\n\0". The explicit length
  // 4 keeps the zero bytes in the string.
  const struct {
    const char* what;
    const char* record_size;
    long long size;
    std::string tail;
  } cases[] = {
      {"the limit completes a record", "1000", 100000000 + 2 * 100000, std::string("\0\0\r\n", 4)},
      {"the limit falls inside a record", "9999", 100000000 + 2 * 10001,
       std::string("\0\r\n\0", 4)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    ProgramResult result = run(pavlen_path(), {"/dev/zero", "out", c.record_size}, dir.path());
    long long size = 0;
    EXPECT_EQ(file_tail(dir.file("out"), 4, &size), c.tail);
    EXPECT_EQ(size, c.size);
    // The device reports size 0, so 0 records are announced although the run then writes
    // 100,000,000 characters. The message about the limit comes between the announcement and the
    // report.
    EXPECT_EQ(result.out,
              console(std::string("入力ファイル・サイズ=0 バイトを　レコード・サイズ=") +
                      c.record_size + " バイトで　\nカットしたらレコード件数は 0件になります。\n" +
                      "出力ファイルがmax100Mぐらい超えたので処理中止\n") +
                  batch_report(c.size));
    EXPECT_EQ(result.err, "");
    // Status 2 marks output that was cut short, even though the report is still printed.
    EXPECT_EQ(result.status, 2);
  }
}

}  // namespace
