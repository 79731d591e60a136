// Names that mean something only to the Windows build: the null device,
// names that differ in letter case or path form but denote one file,
// drive-letter paths, and a Windows write error's text. Run against the
// .exe files under wine.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/expected_texts.h"
#include "tests/program_run.h"

namespace {

struct Program {
  const char* name;
  std::string path;
  bool announces;
};

std::vector<Program> both_programs() {
  return {{"pavlen", pavlen_path(), true}, {"unpavlen", unpavlen_path(), false}};
}

// What a run of `program` shows for an input of `input_size` bytes cut into
// records of 3, whose output ends up with `output_size` bytes.
std::string shown(const Program& program, int input_size, int output_size) {
  const ShownBy tool = program.announces ? ShownBy::cutter : ShownBy::restorer;
  return (program.announces ? announcement(input_size, 3) : "") +
         completion_report(tool, RunMode::batch, output_size, program.path);
}

// The Windows form of a path in the scratch folder, as wine maps it.
std::string windows_path(const std::string& path) {
  std::string converted = "Z:" + path;
  for (char& c : converted) {
    if (c == '/') c = '\\';
  }
  return converted;
}

// A cut file of 10 bytes on disk, and what each program makes of it with
// records of 3: its 8 characters ABC LF DEF LF cut again, or joined.
const std::string cut_file = "ABC\r\nDEF\r\n";
const std::string cut_again = "ABC\r\n\r\nDE\r\nF\r\n\r\n";
const std::string restored = "ABCDEF";

TEST(WindowsProgram, TheNullDeviceHasTheSizeZero) {
  if (native_programs()) GTEST_SKIP() << "Windows device names only";
  const struct {
    const char* what;
    std::vector<std::string> arguments;
    int input_size, output_size;
  } cases[] = {
      {"NUL as the input reads as an empty file", {"NUL", "out", "3"}, 0, 0},
      {"in any letter case", {"nul", "out", "3"}, 0, 0},
      {"NUL as the output takes everything and stays empty", {"in", "NUL", "3"}, 10, 0},
      {"a device is never the input under another name", {"nul", "NUL", "3"}, 0, 0},
  };
  for (const Program& program : both_programs()) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(program.name) + ": " + c.what);
      ScratchDir dir;
      dir.write("in", cut_file);
      ProgramResult result = run(program.path, c.arguments, dir.path());
      EXPECT_EQ(result.out, shown(program, c.input_size, c.output_size));
      EXPECT_EQ(result.err, "");
      EXPECT_EQ(result.status, 0);
      EXPECT_EQ(dir.read("in"), cut_file);
      if (c.arguments[1] == "out") {
        EXPECT_EQ(dir.read("out"), "");
      }
    }
  }
}

// File names are not case sensitive and take either slash, so only the
// identity of the open files can tell that the output is the input.
TEST(WindowsProgram, RefusesTheInputUnderAWindowsSpelling) {
  if (native_programs()) GTEST_SKIP() << "Windows file names only";
  for (const Program& program : both_programs()) {
    for (const char* other_name : {"IN", "In", ".\\in", "sub\\..\\IN"}) {
      SCOPED_TRACE(std::string(program.name) + ": " + other_name);
      ScratchDir dir;
      dir.write("in", cut_file);
      ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0777), 0);
      ProgramResult result = run(program.path, {"in", other_name, "3"}, dir.path());
      EXPECT_EQ(result.out, console("出力ファイルが入力ファイルと同じはダメ\n"));
      EXPECT_EQ(result.err, "");
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(dir.read("in"), cut_file);
    }
  }
}

TEST(WindowsProgram, TakesDriveLetterAndBackslashPaths) {
  if (native_programs()) GTEST_SKIP() << "Windows file names only";
  for (const Program& program : both_programs()) {
    SCOPED_TRACE(program.name);
    ScratchDir dir;
    ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0777), 0);
    dir.write("sub/in", cut_file);
    ProgramResult result = run(
        program.path, {windows_path(dir.file("sub/in")), "sub\\out", "3"}, dir.path());
    const std::string& expected = program.announces ? cut_again : restored;
    EXPECT_EQ(result.out, shown(program, 10, static_cast<int>(expected.size())));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(dir.read("sub/out"), expected);
  }
}

// Wine shows the Linux root as drive Z:, so its full device stands in for a
// full disk: the Windows error must come out as the same text as on Linux.
TEST(WindowsProgram, AFullDiskIsReportedAfterTheRun) {
  if (native_programs()) GTEST_SKIP() << "Linux devices through wine's drive Z: only";
  for (const Program& program : both_programs()) {
    SCOPED_TRACE(program.name);
    ScratchDir dir;
    dir.write("in", cut_file);
    ProgramResult result = run(program.path, {"in", "Z:\\dev\\full", "3"}, dir.path());
    EXPECT_EQ(result.out, shown(program, 10, 0));
    EXPECT_EQ(result.err, "write: No space left on device\r\n");
    EXPECT_EQ(result.status, 2);
  }
}

}  // namespace
