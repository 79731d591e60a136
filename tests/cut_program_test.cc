// pavlen in batch mode: the cut file, the announcement and the report,
// byte for byte, through the real program.
#include <gtest/gtest.h>

#include "tests/program_run.h"

namespace {

std::string announcement(int size, int record_size) {
  int records = size / record_size, leftover = size % record_size;
  std::string text = "入力ファイル・サイズ=" + std::to_string(size) + " バイトを　レコード・サイズ=" +
                     std::to_string(record_size) + " バイトで　\n";
  if (leftover > 0) {
    return text + "カットしたらレコード件数は " + std::to_string(records) +
           "件 と 最後１件のはぎれレコード(" + std::to_string(leftover) + "バイト) になります。\n";
  }
  return text + "カットしたらレコード件数は " + std::to_string(records) + "件になります。\n";
}

std::string batch_report(int output_size, const std::string& program) {
  return console("\n出力ファイル・サイズは " + std::to_string(output_size) +
                 " バイトになりました。\n") +
         cp932(reported_path(program)) + console(" バッチ型処理完了です。\n");
}

struct CutCase {
  const char* what;
  std::string input;
  const char* record_size;
  std::string cut_file;
};

TEST(CutProgram, WritesTheCutFileAnnouncesAndReports) {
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
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.write("in", c.input);
    ProgramResult result = run(pavlen_path(), {"in", "out", c.record_size}, dir.path());
    int record_size = std::stoi(c.record_size);
    EXPECT_EQ(dir.read("out"), c.cut_file);
    EXPECT_EQ(result.out, console(announcement(static_cast<int>(c.input.size()), record_size)) +
                              batch_report(static_cast<int>(c.cut_file.size()), pavlen_path()));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
  }
}

}  // namespace
