// unpavlen in batch mode: the restored file and the report, byte for byte,
// through the real program.
#include <gtest/gtest.h>

#include "tests/expected_texts.h"
#include "tests/program_run.h"

namespace {

std::string batch_report(long long output_size) {
  return completion_report(ShownBy::restorer, RunMode::batch, output_size, unpavlen_path());
}

// One run of the restorer: the bytes of its input, the record size as typed on the command line,
// and the bytes expected on disk.
struct RestoreCase {
  const char* what;
  std::string cut_file;
  const char* record_size;
  std::string restored;
};

TEST(RestoreProgram, JoinsTheRecordsAndStopsAtTheStopLimit) {
  // Reading turns CR LF into one LF, and the run drops every character that follows a full record.
  // Restored with 3, these 12 bytes have a stop limit of 9: ABC is kept, D dropped, LF E F kept, G
  // dropped, and H, the ninth character, ends the run unwritten.
  const std::string a_to_h = "ABCD\r\nEFGH\r\n";  // cut with 4
  const RestoreCase cases[] = {
      {"whole records and a leftover", "ABC\r\nDEF\r\nG\r\n", "3", "ABCDEFG"},
      {"whole records only", "ABC\r\nDEF\r\n", "3", "ABCDEF"},
      {"a single leftover record", "AB\r\n", "5", "AB"},
      {"a single whole record", "ABC\r\n", "3", "ABC"},
      {"one character per record", "A\r\nB\r\n", "1", "AB"},
      {"empty", "", "4", ""},
      {"one byte: the stop limit is 0", "A", "3", ""},
      {"two bytes: the first character stops the run", "AB", "3", ""},
      {"LF data, last record whole, ends at the stop limit", "A\r\n\r\nBC\r\n", "2", "A\r\nBC"},
      {"LF data, last record whole, ends at end of input", "A\r\nB\r\n\r\nCD\r\n", "3",
       "A\r\nB\r\nCD"},
      {"LF data ending in a leftover keeps one line end more", "AB\r\n\r\nC\r\nD\r\n", "2",
       "AB\r\nCD\r\n"},
      {"A to H restored with 3", a_to_h, "3", "ABC\r\nEF"},
      {"A to H restored with 4", a_to_h, "4", "ABCDEFGH"},
      {"A to H restored with 5", a_to_h, "5", "ABCD\r\nFGH"},
      {"A to H restored with 10: the cut file unchanged", a_to_h, "10", a_to_h},
      {"no cut file: every fourth character dropped", "0123456789", "3", "012456"},
      {"line ends that lost their CR stop the run early", "ABC\nDEF\n", "3", "ABCD"},
      {"a Ctrl-Z after the last line end", std::string("ABC\r\n\x1a"), "3", "ABC"},
      {"a Ctrl-Z inside ends the input", std::string("ABC\r\nD\x1a" "EF\r\n"), "3", "ABCD"},
      {"FF is data", "A\xff" "B\r\nC\r\n", "3", "A\xff" "BC"},
      {"FF in the place of a line end is dropped", "ABC\xff" "DEF\r\n", "3", "ABCDE"},
      {"a split Shift-JIS character is joined", "AB\x82\r\n\xa0\r\n", "3", "AB\x82\xa0"},
  };
  for (const RestoreCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder for each case, so that "out" can only come from this run.
    ScratchDir dir;
    dir.write("cut", c.cut_file);
    ProgramResult result = run(unpavlen_path(), {"cut", "out", c.record_size}, dir.path());
    EXPECT_EQ(dir.read("out"), c.restored);
    // The report counts bytes on disk, where a line end takes two: "A\r\nBC" is reported as 5.
    EXPECT_EQ(result.out, batch_report(static_cast<int>(c.restored.size())));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
  }
}

}  // namespace
