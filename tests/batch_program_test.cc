// Batch mode of both programs: the checks in their order and what each
// refusal leaves on disk, the same file under another name, devices, the
// program path in the done line and the input size limit.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/expected_texts.h"
#include "tests/program_run.h"

namespace {

// The two programs run the same cases; this holds only what differs between them, and the tests
// take the rest as equal.
struct Program {
  const char* name;
  std::string path;
  // The two texts are nearly alike: the cutter's has バイト after 100M and the restorer's does not,
  // so neither can stand in for the other.
  const char* input_too_large;
  // True for the cutter alone: the restorer's Tool has a null announce. It also selects whose
  // completion report is expected.
  bool announces;
};

// A local static is built on the first call, so the path is asked for only then, and its address
// stays valid for the pointers that both_programs hands out.
const Program& cutter() {
  static const Program program = {
      "pavlen", pavlen_path(), "入力ファイルがmax100Mバイトぐらいのサイズを超えてるので処理不可\n",
      true};
  return program;
}

const Program& restorer() {
  static const Program program = {
      "unpavlen", unpavlen_path(), "入力ファイルがmax100Mぐらいのサイズを超えてるので処理不可\n",
      false};
  return program;
}

std::vector<const Program*> both_programs() { return {&cutter(), &restorer()}; }

// The completion report of a run whose output has `output_size` bytes.
std::string report(const Program& program, int output_size) {
  return completion_report(program.announces ? ShownBy::cutter : ShownBy::restorer, RunMode::batch,
                           output_size, program.path);
}

// What a run shows: the cutter's announcement (its count sentence given),
// then the report.
std::string run_shown(const Program& program, int input_size, int record_size,
                      const std::string& count_sentence, int output_size) {
  std::string shown;
  // The sizes go into the announcement only; for the restorer input_size, record_size and
  // count_sentence are ignored.
  if (program.announces) {
    shown = console("入力ファイル・サイズ=" + std::to_string(input_size) +
                    " バイトを　レコード・サイズ=" + std::to_string(record_size) +
                    " バイトで　\nカットしたらレコード件数は " + count_sentence + "になります。\n");
  }
  return shown + report(program, output_size);
}

// truncate extends the file with zero bytes that need no disk blocks, so even the 4 GiB case is
// cheap. ASSERT_EQ requires a void function and leaves only this helper, so the calling test goes
// on after a failure.
void make_sparse(const std::string& path, const std::string& first_bytes, std::int64_t size) {
  write_file(path, first_bytes);
  ASSERT_EQ(truncate(path.c_str(), size), 0);
}

// A missing file gives -1, so it can't pass for an empty one where 0 is expected.
long long size_of(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 ? status.st_size : -1;
}

enum class Message {
  input_open_failed,
  input_too_large,
  output_same_as_input,
  output_open_failed,
  record_size_too_small,
  record_size_too_large,
};

// `value` appears only in the two record size messages; the other cases pass 0 for it.
std::string message(const Program& program, Message which, int value) {
  switch (which) {
    case Message::input_open_failed:
      return "入力ファイルがオープンできません\n";
    case Message::input_too_large:
      return program.input_too_large;
    case Message::output_same_as_input:
      return "出力ファイルが入力ファイルと同じはダメ\n";
    case Message::output_open_failed:
      return "出力ファイルがオープンできません\n";
    case Message::record_size_too_small:
      return "レコード・サイズ " + std::to_string(value) + "＜１ 指定はダメ\n";
    case Message::record_size_too_large:
      return "レコード・サイズ " + std::to_string(value) + "＞９９９９ 指定はダメ\n";
  }
  // Reached only by a value outside the enumeration; each listed message returns from the switch.
  return "";
}

// What a refusal leaves under the name "out".
enum class Out { absent, empty, not_checked };

// Ten bytes on disk, two records of three characters. Reading drops the CRs and leaves eight
// characters, of which the restorer at record size 3 keeps ABCDEF.
const std::string cut_file = "ABC\r\nDEF\r\n";

struct RefusalCase {
  const char* what;
  std::vector<std::string> arguments;
  Message message;
  int value;
  Out out;
  // Runs after "in" is written and before the program starts; null when the case needs no other
  // file.
  std::function<void(const ScratchDir&)> set_up = nullptr;
};

// Every case also starts with the file "in" holding a cut file, which must
// come through unchanged.
TEST(BatchProgram, RefusesAtTheFirstFailedCheckWithOneMessage) {
  // Exactly the first size refused; AnInputBelow100000000BytesPasses covers the byte below it.
  auto big = [](const ScratchDir& dir) { make_sparse(dir.file("big"), "", 100000000); };
  auto folder = [](const ScratchDir& dir) { ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0777), 0); };
  // Several cases break more than one rule, so that the message shows which check comes first:
  // "big big 0" fails on size, name and record size, and must report the size. The huge file has
  // 2^32 + 7 bytes, which would pass as 7 if its size were cut to 32 bits. A record size of
  // -99999999999 saturates at -2147483648, written as a subtraction because 2147483648 does not
  // fit an int.
  const RefusalCase cases[] = {
      {"missing input", {"missing", "out", "3"}, Message::input_open_failed, 0, Out::absent},
      {"input is a folder", {"sub", "out", "3"}, Message::input_open_failed, 0, Out::absent,
       folder},
      {"the input is opened before anything else is checked",
       {"missing", "missing", "0"}, Message::input_open_failed, 0, Out::absent},
      {"input of 100,000,000 bytes", {"big", "out", "3"}, Message::input_too_large, 0,
       Out::absent, big},
      {"input of 4 GiB and 7 bytes, not 7", {"huge", "out", "3"}, Message::input_too_large, 0,
       Out::absent,
       [](const ScratchDir& dir) { make_sparse(dir.file("huge"), "", 4294967303); }},
      {"the size comes before the same name", {"big", "big", "0"}, Message::input_too_large, 0,
       Out::not_checked, big},
      {"the same name", {"in", "in", "3"}, Message::output_same_as_input, 0, Out::absent},
      {"the same name comes before the record size", {"in", "in", "0"},
       Message::output_same_as_input, 0, Out::absent},
      {"output in a missing folder", {"in", "none/out", "3"}, Message::output_open_failed, 0,
       Out::not_checked},
      {"output is a folder", {"in", "sub", "3"}, Message::output_open_failed, 0,
       Out::not_checked, folder},
      {"the output comes before the record size", {"in", "none/out", "0"},
       Message::output_open_failed, 0, Out::not_checked},
      {"record size 0", {"in", "out", "0"}, Message::record_size_too_small, 0, Out::empty},
      {"record size of letters", {"in", "out", "abc"}, Message::record_size_too_small, 0,
       Out::empty},
      {"empty record size", {"in", "out", ""}, Message::record_size_too_small, 0, Out::empty},
      {"negative record size", {"in", "out", "-5"}, Message::record_size_too_small, -5,
       Out::empty},
      {"record size 10000", {"in", "out", "10000"}, Message::record_size_too_large, 10000,
       Out::empty},
      {"record size beyond 32 bits", {"in", "out", "99999999999"},
       Message::record_size_too_large, 2147483647, Out::empty},
      {"negative record size beyond 32 bits", {"in", "out", "-99999999999"},
       Message::record_size_too_small, -2147483647 - 1, Out::empty},
      {"an existing output is emptied before the record size is read", {"in", "out", "0"},
       Message::record_size_too_small, 0, Out::empty,
       [](const ScratchDir& dir) { dir.write("out", "old content"); }},
  };
  for (const Program* program : both_programs()) {
    for (const RefusalCase& c : cases) {
      SCOPED_TRACE(std::string(program->name) + ": " + c.what);
      // A new folder for each case keeps an "out" left by one run from deciding the next.
      ScratchDir dir;
      dir.write("in", cut_file);
      if (c.set_up) c.set_up(dir);
      ProgramResult result = run(program->path, c.arguments, dir.path());
      EXPECT_EQ(result.out, console(message(*program, c.message, c.value)));
      EXPECT_EQ(result.err, "");
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(dir.read("in"), cut_file);
      if (c.out == Out::absent) {
        EXPECT_FALSE(dir.exists("out"));
      }
      if (c.out == Out::empty) {
        EXPECT_EQ(size_of(dir.file("out")), 0);
      }
      // Covers the case that names "big" as output too: a refusal must come before the file is
      // emptied.
      if (dir.exists("big")) {
        EXPECT_EQ(size_of(dir.file("big")), 100000000);
      }
    }
  }
}

// Two names of one regular file are refused before the file is emptied.
TEST(BatchProgram, RefusesTheInputUnderAnotherName) {
  const struct {
    const char* what;
    // Creates the link or folder the case needs and returns the name to pass as output.
    std::function<std::string(const ScratchDir&)> output_name;
    bool native_only;
  } cases[] = {
      {"./in", [](const ScratchDir&) { return std::string("./in"); }, false},
      {"a path through a folder", [](const ScratchDir& dir) {
         // The folder must exist, since the path is resolved through it. EXPECT is used because
         // ASSERT can't return from a function that gives back a string.
         EXPECT_EQ(mkdir(dir.file("sub").c_str(), 0777), 0);
         return std::string("sub/../in");
       }, false},
      {"the full path", [](const ScratchDir& dir) { return dir.file("in"); }, true},
      {"a symbolic link", [](const ScratchDir& dir) {
         // The target is relative to the folder that holds the link, so it means the "in" beside
         // it.
         EXPECT_EQ(symlink("in", dir.file("link").c_str()), 0);
         return std::string("link");
       }, true},
      {"a hard link", [](const ScratchDir& dir) {
         EXPECT_EQ(link(dir.file("in").c_str(), dir.file("hard").c_str()), 0);
         return std::string("hard");
       }, true},
  };
  for (const Program* program : both_programs()) {
    for (const auto& c : cases) {
      if (c.native_only && !native_programs()) continue;
      SCOPED_TRACE(std::string(program->name) + ": " + c.what);
      ScratchDir dir;
      dir.write("in", cut_file);
      // output_name runs while the arguments are built, after "in" exists, which the hard link
      // requires, and before the program starts.
      ProgramResult result = run(program->path, {"in", c.output_name(dir), "3"}, dir.path());
      EXPECT_EQ(result.out, console("出力ファイルが入力ファイルと同じはダメ\n"));
      EXPECT_EQ(result.err, "");
      EXPECT_EQ(result.status, 1);
      // open_text_output compares volume and file number before empty_file; in the other order the
      // message could still be right and the data gone.
      EXPECT_EQ(dir.read("in"), cut_file);
    }
  }
}

// Names are compared before anything is opened, so a device named twice is
// refused too, although devices are never taken for the same file.
TEST(BatchProgram, TheSameNameIsRefusedForADeviceToo) {
  if (!native_programs()) GTEST_SKIP() << "Linux devices only";
  for (const Program* program : both_programs()) {
    SCOPED_TRACE(program->name);
    ScratchDir dir;
    ProgramResult result = run(program->path, {"/dev/null", "/dev/null", "3"}, dir.path());
    EXPECT_EQ(result.out, console("出力ファイルが入力ファイルと同じはダメ\n"));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 1);
  }
}

TEST(BatchProgram, AFourthArgumentChangesNothing) {
  for (const Program* program : both_programs()) {
    SCOPED_TRACE(program->name);
    ScratchDir three, five;
    three.write("in", cut_file);
    five.write("in", cut_file);
    ProgramResult expected = run(program->path, {"in", "out", "3"}, three.path());
    // The extra "0" and "in" would each be refused as a record size or an output name, so a
    // program that took its arguments from the end would show it.
    ProgramResult result = run(program->path, {"in", "out", "3", "0", "in"}, five.path());
    EXPECT_EQ(result.out, expected.out);
    EXPECT_EQ(result.err, expected.err);
    EXPECT_EQ(result.status, expected.status);
    EXPECT_EQ(five.read("out"), three.read("out"));
    // Without this, two identical refusals would also count as agreement.
    EXPECT_EQ(expected.status, 0);
  }
}

// Sizes on disk: sparse files whose first byte is a Ctrl-Z, so that a run
// that passes the check reads nothing more.
TEST(BatchProgram, AnInputBelow100000000BytesPasses) {
  for (const Program* program : both_programs()) {
    SCOPED_TRACE(program->name);
    ScratchDir dir;
    make_sparse(dir.file("in"), "\x1a", 99999999);
    ProgramResult result = run(program->path, {"in", "out", "9999"}, dir.path());
    // The announcement goes by the size on disk, not by what is read: 99999999 / 9999 is 10001
    // with nothing left over. The output is still empty, because no character comes before the
    // Ctrl-Z and so there is no leftover record to end.
    EXPECT_EQ(result.out, run_shown(*program, 99999999, 9999, "10001件", 0));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(dir.read("out"), "");
  }
}

// Devices, pipes and unreadable inputs. A device's size on disk is 0, and
// only regular files are ever taken for the input under another name.
TEST(BatchProgram, DevicesAndFailures) {
  if (!native_programs()) GTEST_SKIP() << "Linux devices only";
  const struct {
    const char* what;
    std::string typed;
    std::vector<std::string> arguments;
    int input_size, record_size;
    const char* count_sentence;
    // What the run leaves: in "out" when it is the output, else on the
    // standard output, ahead of the texts held back in its buffer.
    const char* cut_out;
    // Empty throughout: a device's size of 0 gives a stop limit of 0, so the restorer ends at the
    // first character it could read. It still fills its buffer before looking at the limit, which
    // is why the unreadable input fails for it as well.
    const char* restored_out;
    const char* err;
    int status;
  } cases[] = {
      {"standard input to standard output", "ABC", {"/dev/stdin", "/dev/stdout", "80"}, 0, 80,
       "0件", "ABC\r\n", "", "", 0},
      {"the null device as input", "", {"/dev/null", "out", "4"}, 0, 4, "0件", "", "", "", 0},
      {"one device under two names", "", {"/dev/null", "null", "4"}, 0, 4, "0件", "", "", "",
       0},
      {"a full device as output", "", {"in", "/dev/full", "3"}, 10, 3,
       "3件 と 最後１件のはぎれレコード(1バイト) ", "", "", "write: No space left on device\r\n",
       2},
      {"an input that cannot be read", "", {"/proc/self/mem", "out", "5"}, 0, 5, "0件", "", "",
       "read: Input/output error\r\n", 2},
  };
  for (const Program* program : both_programs()) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(program->name) + ": " + c.what);
      ScratchDir dir;
      dir.write("in", cut_file);
      // A second name for the null device. The names differ and the file is not a regular one, so
      // this run is allowed, unlike /dev/null given twice.
      ASSERT_EQ(symlink("/dev/null", dir.file("null").c_str()), 0);
      ProgramResult result = run(program->path, c.arguments, dir.path(), c.typed);
      std::string left = program->announces ? c.cut_out : c.restored_out;
      bool to_file = c.arguments[1] == "out";
      // The run writes and closes its own output before the buffered texts leave the program, so
      // its characters come first. The size is 0 in each case, even with ABC written, as a device
      // or pipe has none.
      EXPECT_EQ(result.out, (to_file ? "" : left) + run_shown(*program, c.input_size,
                                                              c.record_size, c.count_sentence, 0));
      if (to_file) {
        EXPECT_EQ(dir.read("out"), left);
      }
      EXPECT_EQ(result.err, c.err);
      EXPECT_EQ(result.status, c.status);
      EXPECT_EQ(dir.read("in"), cut_file);
    }
  }
}

// The done line names the program file itself, not what was typed.
TEST(BatchProgram, TheDoneLineShowsTheResolvedProgramPath) {
  if (!native_programs()) GTEST_SKIP() << "symbolic links and /proc only";
  for (const Program* program : both_programs()) {
    ScratchDir dir;
    dir.write("in", "");
    ASSERT_EQ(symlink(program->path.c_str(), dir.file("linked").c_str()), 0);
    std::string relative;  // from the scratch folder up to the root and down again
    // One step up for each slash: from /tmp/x, "../../" reaches the root. A step too many would do
    // no harm, since the root is its own parent.
    for (char c : dir.path()) {
      if (c == '/') relative += "../";
    }
    // The leading slash is cut off because the steps already end in one: /opt/pavlen becomes
    // ../../opt/pavlen.
    relative += program->path.substr(program->path.find_first_not_of('/'));
    for (const std::string& started_as : {std::string("./linked"), relative}) {
      SCOPED_TRACE(std::string(program->name) + " started as " + started_as);
      ProgramResult result = run(started_as, {"in", "out", "3"}, dir.path());
      // Both ways of starting must show program->path, which report puts into the done line.
      EXPECT_EQ(result.out, run_shown(*program, 0, 3, "0件", 0));
      EXPECT_EQ(result.status, 0);
    }
  }
}

// A new output file is ordinary and writable: mode 0666 less the umask.
TEST(BatchProgram, ANewOutputFileFollowsTheUmask) {
  if (!native_programs()) GTEST_SKIP() << "POSIX file modes only";
  for (const Program* program : both_programs()) {
    // The expected modes are 0644, 0640 and 0666. The trace prints the mask in decimal, so 022
    // appears as 18.
    for (mode_t mask : {mode_t{022}, mode_t{027}, mode_t{0}}) {
      SCOPED_TRACE(program->name + std::string(" umask ") + std::to_string(mask));
      ScratchDir dir;
      dir.write("in", cut_file);
      // The mask belongs to the whole test process and is inherited by the program it starts. It
      // is put back right after the run, before an ASSERT could leave the test with it still
      // changed.
      mode_t saved = umask(mask);
      ProgramResult result = run(program->path, {"in", "out", "3"}, dir.path());
      umask(saved);
      struct stat status;
      ASSERT_EQ(stat(dir.file("out").c_str(), &status), 0);
      // The mask 0777 removes the file type bits that st_mode also holds.
      EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask);
      EXPECT_EQ(result.status, 0);
    }
  }
}

}  // namespace
