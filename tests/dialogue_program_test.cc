// Both programs in interactive mode, their answers on a redirected standard
// input: the whole transcript, the files left behind and the exit status.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <set>

#include "tests/expected_texts.h"
#include "tests/program_run.h"

namespace {

// Selects the executable, the variants of the prompts and the wording of the report for a case.
enum class Program { pavlen, unpavlen };

// The scratch folder every case starts from: an input for the cutter, the
// cut file of that input for the restorer, two inputs at the size limit
// and a folder.
const std::string in_bytes = "ABCDEFG";
// This is in_bytes cut at 3, so each program run with record size 3 must turn its own input into
// the other's: the cutter writes these 13 bytes, the restorer the 7 bytes of in_bytes.
const std::string cut_bytes = "ABC\r\nDEF\r\nG\r\n";

// "big" has exactly the refused size and "edge" is one byte below it, so together they pin down
// the boundary. A failure here aborts the whole test program, since no case would mean anything
// without these entries.
void set_up_folder(const ScratchDir& dir) {
  dir.write("in", in_bytes);
  dir.write("cut", cut_bytes);
  dir.write("big", "");
  dir.write("edge", "");
  // Sparse, so that they cost nothing; only their size is ever looked at.
  if (truncate(dir.file("big").c_str(), 100000000) != 0 ||
      truncate(dir.file("edge").c_str(), 99999999) != 0 ||
      mkdir(dir.file("folder").c_str(), 0755) != 0) {
    abort();
  }
}

// Returns a set because readdir promises no order; two listings can then be compared directly.
std::set<std::string> folder_entries(const ScratchDir& dir) {
  std::set<std::string> names;
  DIR* folder = opendir(dir.path().c_str());
  if (folder == nullptr) return names;
  while (dirent* entry = readdir(folder)) {
    std::string name = entry->d_name;
    // "." and ".." are in every folder and say nothing about what a program created.
    if (name != "." && name != "..") names.insert(name);
  }
  closedir(folder);
  return names;
}

// What the programs show, as console bytes.
bool is_cutter(Program p) { return p == Program::pavlen; }
// This and the helpers below hold the texts that the expected transcripts are joined from. A
// prompt ends without a line end, while the refusals and notices end with one.
std::string start() { return console("対話型実行スタート\n"); }
// The two programs word this prompt differently, and the comparison is byte for byte, so the
// variants must not be merged.
std::string ask_input(Program p) {
  return console(is_cutter(p)
                     ? "入力ファイル名(max100Mバイトぐらいのサイズのファイルまで処理可能) = "
                     : "入力ファイル名(max100Mぐらいのサイズのファイルまで処理可能) = ");
}
std::string ask_output() { return console("出力ファイル名(max100Mぐらいまで出力可) = "); }
std::string ask_size(Program p) {
  // The range sign is U+FF5E, written as an escape because it is easily mistaken for the similar
  // wave dash U+301C, which is a different character.
  return console(is_cutter(p) ? "カットしたいレコード・サイズ  (1\uFF5E9999まで指定可) = "
                              : "つなげて戻すにはカットしたときのレコード・サイズが必要です  "
                                "(1\uFF5E9999まで指定可) = ");
}
std::string ask_confirm() { return console("カット処理しますか？\u3000yes ＯＲ no = "); }
std::string accepted() { return console("カット処理中\n"); }
std::string declined() { return console("処理しない\n"); }
std::string cannot_open_input() { return console("入力ファイルがオープンできません\n"); }
std::string input_too_large(Program p) {
  return console(is_cutter(p) ? "入力ファイルがmax100Mバイトぐらいのサイズを超えてるので処理不可\n"
                              : "入力ファイルがmax100Mぐらいのサイズを超えてるので処理不可\n");
}
std::string same_as_input() { return console("出力ファイルが入力ファイルと同じはダメ\n"); }
std::string cannot_open_output() { return console("出力ファイルがオープンできません\n"); }
// Shows the parsed number, not the typed text, so the answer "abc" appears as 0.
std::string size_too_small(long value) {
  return console("レコード・サイズ " + std::to_string(value) + "＜１ 指定はダメ\n");
}
std::string size_too_large(long value) {
  return console("レコード・サイズ " + std::to_string(value) + "＞９９９９ 指定はダメ\n");
}

std::string program_path(Program p) { return is_cutter(p) ? pavlen_path() : unpavlen_path(); }

// The dialogue counterpart of the batch report; `output_size` is the byte count of the finished
// output file.
std::string report(Program p, int output_size) {
  return completion_report(is_cutter(p) ? ShownBy::cutter : ShownBy::restorer, RunMode::dialogue,
                           output_size, program_path(p));
}

// The three questions up to the record-size prompt.
std::string ask_all(Program p) { return ask_input(p) + ask_output() + ask_size(p); }

// The cutter's announcement for "in" cut at 3 and its question.
std::string confirm_in_at_3() { return announcement(7, 3) + ask_confirm(); }

const Program P = Program::pavlen;
const Program U = Program::unpavlen;

// One full run of a program. The last two members have defaults, so most cases stop at out_file.
struct DialogueCase {
  const char* what;
  Program program;
  std::string answers;  // the whole standard input
  std::string out;      // the whole standard output
  // In these cases 0 means that the run was completed, 1 that the input ended while a question was
  // open, and 2 that the output is incomplete.
  int status;
  // nullopt and "" differ: the output file is created as soon as its name is accepted, so an
  // attempt that ends at the record size or the confirmation leaves an empty file behind.
  std::optional<std::string> out_file;  // "out" afterwards; nullopt: never created
  std::vector<std::string> arguments = {};
  std::string err = "";
};

// Runs one case in a fresh folder and compares both streams, the status and the folder. Each case
// starts from the same files, so the order of the cases does not matter.
void check(const DialogueCase& c) {
  SCOPED_TRACE(c.what);
  ScratchDir dir;
  set_up_folder(dir);
  // Has to be taken before the run, as the base to which only "out" may be added.
  const std::set<std::string> before = folder_entries(dir);
  ProgramResult result = run(program_path(c.program), c.arguments, dir.path(), c.answers);
  EXPECT_EQ(result.out, c.out);
  EXPECT_EQ(result.err, c.err);
  EXPECT_EQ(result.status, c.status);
  // Both inputs must survive every dialogue, including those that name an input as the output.
  EXPECT_EQ(dir.read("in"), in_bytes);
  EXPECT_EQ(dir.read("cut"), cut_bytes);
  std::set<std::string> expected = before;
  if (c.out_file) {
    expected.insert("out");
    EXPECT_EQ(dir.read("out"), *c.out_file);
  }
  // Comparing the complete listing also catches stray files and a missing or unexpected "out".
  EXPECT_EQ(folder_entries(dir), expected) << "no file but the output is created";
}

// A line of `length` bytes naming `name` in the current folder: "./" pairs
// and one doubled slash in front of it.
std::string long_name(const std::string& name, std::size_t length) {
  // Each "./" pair adds two bytes without changing what the path refers to. "cut" reaches 4,095
  // with pairs alone; "in" stops at 4,094 and needs one more byte.
  std::string path = name;
  while (path.size() + 2 <= length) path = "./" + path;
  // Doubles the first slash, so "./" becomes ".//", which still means the same folder. This needs
  // at least one pair in front, so `length` should exceed the name by two or more.
  if (path.size() < length) path = path.substr(0, 1) + "/" + path.substr(1);
  // Reached when the name is already longer than the requested length.
  if (path.size() != length) abort();
  return path;
}

TEST(DialogueProgram, CompleteDialogues) {
  // A finished run needs one more line than it has questions, for the final pause; hence the extra
  // empty line in most answers. In the long case the empty lines after "missing", the second "in"
  // and "0" feed the pauses of those refusals, while "no" is followed directly by the next input
  // name.
  const DialogueCase cases[] = {
      {"cutter: the questions, the announcement, yes, the report, the final pause", P,
       "in\nout\n3\nyes\n\n", start() + ask_all(P) + confirm_in_at_3() + accepted() + report(P, 13),
       0, cut_bytes},
      {"restorer: no announcement and no question between the record size and the run", U,
       "cut\nout\n3\n\n", start() + ask_all(U) + report(U, 7), 0, in_bytes},
      {"answers with CR LF line ends", P, "in\r\nout\r\n3\r\nyes\r\n\r\n",
       start() + ask_all(P) + confirm_in_at_3() + accepted() + report(P, 13), 0, cut_bytes},
      {"answers with CR LF line ends, restorer", U, "cut\r\nout\r\n3\r\n\r\n",
       start() + ask_all(U) + report(U, 7), 0, in_bytes},
      {"input ends at the final pause: the program ends as after Enter", P, "in\nout\n3\nyes",
       start() + ask_all(P) + confirm_in_at_3() + accepted() + report(P, 13), 0, cut_bytes},
      {"a Ctrl-Z ends the answer and the input: the final pause returns at once", P,
       "in\nout\n3\nyes\x1a\n\n",
       start() + ask_all(P) + confirm_in_at_3() + accepted() + report(P, 13), 0, cut_bytes},
      {"one argument is ignored",
       P,
       "in\nout\n3\nyes\n\n",
       start() + ask_all(P) + confirm_in_at_3() + accepted() + report(P, 13),
       0,
       cut_bytes,
       {"other"}},
      {"two arguments are ignored",
       U,
       "cut\nout\n3\n\n",
       start() + ask_all(U) + report(U, 7),
       0,
       in_bytes,
       {"in", "other"}},
      {"the start line once, through refusals with and without a pause; the same names open "
       "again after a refused attempt",
       P, "missing\n\nin\nin\n\nin\nout\n0\n\nin\nout\n3\nno\nin\nout\n3\nyes\n\n",
       start() + ask_input(P) + cannot_open_input() + ask_input(P) + ask_output() +
           same_as_input() + ask_all(P) + size_too_small(0) + ask_all(P) + confirm_in_at_3() +
           declined() + ask_all(P) + confirm_in_at_3() + accepted() + report(P, 13),
       0, cut_bytes},
      {"restorer: a refused record size, then the same names again", U,
       "cut\nout\n10000\n\ncut\nout\n3\n\n",
       start() + ask_all(U) + size_too_large(10000) + ask_all(U) + report(U, 7), 0, in_bytes},
  };
  for (const DialogueCase& c : cases) check(c);
}

// Each refusal with a pause is followed by the line "in": the pause must
// swallow it, so the input-name prompt comes next and then the input ends.
// A refusal without a pause is followed by "missing", which must be taken
// as the next input name.
TEST(DialogueProgram, Refusals) {
  // Linux limits a path to 4,096 bytes with its terminating zero, so 4,095 is the longest usable
  // name and 5,000 is clearly beyond it.
  const std::string over_long = std::string(5000, 'a');
  // All these dialogues end with status 1, because the input runs out at a later input-name
  // prompt. If a pause failed to swallow "in", that name would be accepted and an output prompt
  // would appear in the transcript. For "edge", reaching the output question already shows that
  // the size was accepted. Strings with a zero byte carry an explicit length, such as 8 for
  // "in\0x\nin\n", as they would otherwise end at that byte.
  const DialogueCase cases[] = {
      {"an empty input name", P, "\nin\n",
       start() + ask_input(P) + cannot_open_input() + ask_input(P), 1, std::nullopt},
      {"a missing input", U, "missing\nin\n",
       start() + ask_input(U) + cannot_open_input() + ask_input(U), 1, std::nullopt},
      {"a folder as input", P, "folder\nin\n",
       start() + ask_input(P) + cannot_open_input() + ask_input(P), 1, std::nullopt},
      {"an input of 100,000,000 bytes", P, "big\nin\n",
       start() + ask_input(P) + input_too_large(P) + ask_input(P), 1, std::nullopt},
      {"an input of 100,000,000 bytes, restorer", U, "big\nin\n",
       start() + ask_input(U) + input_too_large(U) + ask_input(U), 1, std::nullopt},
      {"an input of 99,999,999 bytes passes", P, "edge\nout\n3\nno\nmissing\n",
       start() + ask_all(P) + announcement(99999999, 3) + ask_confirm() + declined() + ask_input(P) +
           cannot_open_input() + ask_input(P),
       1, ""},
      {"an input of 99,999,999 bytes passes, restorer", U, "edge\nedge\nin\n",
       start() + ask_input(U) + ask_output() + same_as_input() + ask_input(U), 1, std::nullopt},
      {"the output named as the input", P, "in\nin\nin\n",
       start() + ask_input(P) + ask_output() + same_as_input() + ask_input(P), 1, std::nullopt},
      {"the input under another name", P, "in\n./in\nin\n",
       start() + ask_input(P) + ask_output() + same_as_input() + ask_input(P), 1, std::nullopt},
      {"the input under another name, restorer", U, "cut\n./cut\nin\n",
       start() + ask_input(U) + ask_output() + same_as_input() + ask_input(U), 1, std::nullopt},
      {"a folder as output", P, "in\nfolder\nin\n",
       start() + ask_input(P) + ask_output() + cannot_open_output() + ask_input(P), 1,
       std::nullopt},
      {"an output in a missing folder", U, "cut\nmissing/out\nin\n",
       start() + ask_input(U) + ask_output() + cannot_open_output() + ask_input(U), 1,
       std::nullopt},
      {"record size 0: the output stays, empty", P, "in\nout\n0\nin\n",
       start() + ask_all(P) + size_too_small(0) + ask_input(P), 1, ""},
      {"record size 10000", U, "cut\nout\n10000\nin\n",
       start() + ask_all(U) + size_too_large(10000) + ask_input(U), 1, ""},
      {"declined: no pause", P, "in\nout\n3\nno\nmissing\n",
       start() + ask_all(P) + confirm_in_at_3() + declined() + ask_input(P) + cannot_open_input() +
           ask_input(P),
       1, ""},
      // Lines that cannot be a name are refused whole; the rest of the line
      // must not be taken for the pause or the next answer.
      {"an input name longer than any path", P, over_long + "\nin\n",
       start() + ask_input(P) + cannot_open_input() + ask_input(P), 1, std::nullopt},
      {"an input name line that would name the input if cut to 4,095 bytes", U,
       long_name("cut", 4095) + "x\nin\n",
       start() + ask_input(U) + cannot_open_input() + ask_input(U), 1, std::nullopt},
      {"an input name with a zero byte after a valid name", P, std::string("in\0x\nin\n", 8),
       start() + ask_input(P) + cannot_open_input() + ask_input(P), 1, std::nullopt},
      {"an output name longer than any path", U, "cut\n" + over_long + "\nin\n",
       start() + ask_input(U) + ask_output() + cannot_open_output() + ask_input(U), 1,
       std::nullopt},
      {"an output name line that would name out if cut to 4,095 bytes", P,
       "in\n" + long_name("out", 4095) + "x\nin\n",
       start() + ask_input(P) + ask_output() + cannot_open_output() + ask_input(P), 1,
       std::nullopt},
      {"an output name with a zero byte after a valid name", P, std::string("in\nout\0x\nin\n", 12),
       start() + ask_input(P) + ask_output() + cannot_open_output() + ask_input(P), 1,
       std::nullopt},
  };
  for (const DialogueCase& c : cases) check(c);
}

// End of input while an answer is awaited ends the program at once.
TEST(DialogueProgram, InputEndingAtEachQuestion) {
  // The last text in each transcript is the prompt left unanswered, with no message after it. A
  // pause at the end of input does not end the program itself: after "missing" the input name is
  // asked once more. With a Ctrl-Z the text before it still counts as an answer, so "in" is opened
  // and "out" on the next line is never read.
  const DialogueCase cases[] = {
      {"at the input name", P, "", start() + ask_input(P), 1, std::nullopt},
      {"at the input name, restorer", U, "", start() + ask_input(U), 1, std::nullopt},
      {"at the output name", P, "in\n", start() + ask_input(P) + ask_output(), 1, std::nullopt},
      {"at the record size", U, "cut\nout\n", start() + ask_all(U), 1, ""},
      {"at the confirmation", P, "in\nout\n3\n", start() + ask_all(P) + confirm_in_at_3(), 1, ""},
      {"at a pause, then at the input name", P, "missing\n",
       start() + ask_input(P) + cannot_open_input() + ask_input(P), 1, std::nullopt},
      {"a Ctrl-Z inside the input name: its first part is the name", P,
       "in\x1a"
       "ignored\nout\n",
       start() + ask_input(P) + ask_output(), 1, std::nullopt},
      {"a Ctrl-Z inside the confirmation: \"ye\" is declined", P, "in\nout\n3\nye\x1as\n",
       start() + ask_all(P) + confirm_in_at_3() + declined() + ask_input(P), 1, ""},
  };
  for (const DialogueCase& c : cases) check(c);
}

// Only the complete lines "YES" and "yes" start the run. Mixed case, a shortened form or a blank
// on either side declines, and so does an answer that merely begins with "yes".
TEST(DialogueProgram, ConfirmationAnswers) {
  struct Answer {
    std::string typed;
    bool accepted;
  };
  // The entry with a zero byte is four bytes long; it is declined only if the length of the answer
  // is compared too. The 203-byte entry must not be accepted for the part of it that fits the
  // field.
  const Answer answers[] = {
      {"YES", true},
      {"yes", true},
      {"Yes", false},
      {"y", false},
      {"no", false},
      {"yes ", false},
      {" yes", false},
      {"", false},
      {std::string("yes\0", 4), false},        // equal to "yes" as a C string
      {"yes" + std::string(200, 's'), false},  // longer than the answer field
  };
  for (const Answer& a : answers) {
    SCOPED_TRACE("confirmation \"" + a.typed + "\"");
    std::string prefix = start() + ask_all(P) + confirm_in_at_3();
    if (a.accepted) {
      // The second line end answers the final pause. A declined run has no pause, so the branch
      // below sends none and expects the input-name prompt straight away.
      check({"accepted", P, "in\nout\n3\n" + a.typed + "\n\n", prefix + accepted() + report(P, 13),
             0, cut_bytes});
    } else {
      check({"declined", P, "in\nout\n3\n" + a.typed + "\n", prefix + declined() + ask_input(P), 1,
             ""});
    }
  }
}

// The record-size line is read whole: its value shows in the refusal, or
// in the announcement when it passes (then "no" ends the attempt).
TEST(DialogueProgram, RecordSizeAnswers) {
  // `shown` is the text expected right after the size prompt: the refusal when `passes` is false,
  // otherwise the announcement.
  struct SizeCase {
    std::string typed;
    bool passes;
    std::string shown;
  };
  // Leading blanks are skipped and reading stops at the first character that is not a digit, so "
  // 5x" is 5, while "abc" and an empty line are 0. Numbers outside the 32-bit range stop at its
  // ends: a 1 with 5,000 zeros shows as 2147483647, -99999999999 as -2147483648. 1 and 9999 are
  // the smallest and largest sizes that pass.
  const SizeCase cases[] = {
      {"0", false, size_too_small(0)},
      {"-5", false, size_too_small(-5)},
      {"abc", false, size_too_small(0)},
      {"", false, size_too_small(0)},
      {"10000", false, size_too_large(10000)},
      {"99999", false, size_too_large(99999)},  // not its first four digits
      {"1" + std::string(5000, '0'), false, size_too_large(2147483647)},  // saturated
      {"-99999999999", false, size_too_small(-2147483648L)},
      {"1", true, announcement(7, 1)},
      {"9999", true, announcement(7, 9999)},
      {" 5x", true, announcement(7, 5)},
      {std::string(5000, ' ') + "5", true, announcement(7, 5)},  // beyond any small buffer
  };
  for (const SizeCase& c : cases) {
    // Shortened to 20 characters, since some answers are over 5,000 bytes long.
    SCOPED_TRACE("record size \"" + c.typed.substr(0, 20) + "\"");
    if (!c.passes) {
      // The pause after the refusal takes "in", so the next prompt finds the input at its end.
      check({"refused", P, "in\nout\n" + c.typed + "\nin\n",
             start() + ask_all(P) + c.shown + ask_input(P), 1, ""});
    } else {
      // "no" keeps the accepted size from starting a run, so "out" stays empty here as well.
      check({"passes", P, "in\nout\n" + c.typed + "\nno\n",
             start() + ask_all(P) + c.shown + ask_confirm() + declined() + ask_input(P), 1, ""});
    }
  }
}

TEST(DialogueProgram, LinuxPathsAndDevices) {
  if (!native_programs()) GTEST_SKIP() << "Linux paths and devices only";
  // /dev/full accepts an open but fails each write with "No space left on device". The run
  // therefore reports 0 bytes and status 2, and "out" never appears in the folder. The empty
  // braces stand for no arguments, so that the expected standard error can follow by position.
  const DialogueCase cases[] = {
      {"names of 4,095 bytes are whole names", P,
       long_name("in", 4095) + "\n" + long_name("out", 4095) + "\n3\nyes\n\n",
       start() + ask_all(P) + confirm_in_at_3() + accepted() + report(P, 13), 0, cut_bytes},
      {"a failed write is reported before the size line; the status says incomplete",
       P,
       "in\n/dev/full\n3\nyes\n\n",
       start() + ask_all(P) + confirm_in_at_3() + accepted() + report(P, 0),
       2,
       std::nullopt,
       {},
       "write: No space left on device\r\n"},
  };
  for (const DialogueCase& c : cases) check(c);
}

}  // namespace
