// Console services: messages with %d and %s, system-error reports, answer
// lines and the pause, on the real standard streams or on files.
#include "common/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "tests/program_run.h"

namespace {

// The bytes that `action` writes to the descriptor `fd` (1 or 2), which is
// pointed at a scratch file meanwhile.
std::string captured(int fd, const std::function<void()>& action) {
  // Works by swapping what sits behind the descriptor number, so the code under test needs no
  // hook. The captures can nest when each uses a different descriptor, as the system-error test
  // does.
  ScratchDir dir;
  // Empties every stdio output buffer first; text still pending from earlier would otherwise be
  // written into the scratch file and counted as output of `action`.
  std::fflush(nullptr);
  int file = open(dir.file("captured").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Keeps a second handle on the real stream, because dup2 on the next line closes what `fd`
  // referred to.
  int saved = dup(fd);
  dup2(file, fd);
  close(file);
  action();
  // Must come before the descriptor is restored: bytes still buffered at that point would go to
  // the real output and be absent from the result.
  flush_output(standard_output());
  dup2(saved, fd);
  close(saved);
  return dir.read("captured");
}

// One call and the exact bytes it must leave on standard output, with each line end in its CR LF
// form.
struct ShowCase {
  const char* what;
  std::function<void()> call;
  std::string written;
};

TEST(Console, ShowFillsInNumbersAndTextsOnTheStandardOutput) {
  // A hex escape takes in every hex digit that follows, so "\x83" and "C" are separate literals;
  // joined, they would be read as one escape, \x83C. No split is needed before "o" or "g", which
  // are not hex digits.
  const ShowCase cases[] = {
      {"negative", [] { show("%d", -5); }, "-5"},
      {"zero", [] { show("%d", 0); }, "0"},
      {"smallest", [] { show("%d", INT32_MIN); }, "-2147483648"},
      {"largest", [] { show("%d", INT32_MAX); }, "2147483647"},
      {"no separators or padding", [] { show("[%d]", 100000000); }, "[100000000]"},
      {"text bytes unchanged", [] { show("%s", "\x83o\x83" "C\xff"); }, "\x83o\x83" "C\xff"},
      {"empty text", [] { show("<%s>", ""); }, "<>"},
      {"arguments in order",
       [] { show("%d\x8c\x8f (%d\x83o\x83" "C\x83g)", 2, 1); },
       "2\x8c\x8f (1\x83o\x83" "C\x83g)"},
      {"mixed, with a line end", [] { show("a%db%sc\n", 12, "xyz"); }, "a12bxyzc\r\n"},
      {"other percent signs stay", [] { show("100% %x %"); }, "100% %x %"},
      {"a text's own LF becomes CR LF", [] { show("%s", "\n"); }, "\r\n"},
  };
  for (const ShowCase& c : cases) {
    EXPECT_EQ(captured(1, c.call), c.written) << c.what;
  }
}

// Shows that the formatting does not depend on standard output, and that "%%" is not an escape
// here: both percent signs reach the file.
TEST(Console, WriteFormattedWritesOntoAnyStream) {
  ScratchDir dir;
  TextStream stream;
  ASSERT_EQ(open_text_output(dir.file("out").c_str(), nullptr, &stream, 3),
            OutputOpening::opened);
  // write_formatted takes a va_list, so this C-style variadic lambda builds one from its own
  // arguments and ends it after the call.
  auto write = [&stream](const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    write_formatted(stream, format, arguments);
    va_end(arguments);
  };
  write("%s=%d%%\n", "size", -123456);
  write("%s", "\n");
  // The file is read back only after the stream is closed, so that no output is still waiting in
  // the stream.
  close_stream(stream);
  EXPECT_EQ(dir.read("out"), "size=-123456%%\r\n\r\n");
}

TEST(Console, ReportSystemErrorWritesPrefixAndTextToTheStandardError) {
  // Several error numbers share one text: ENOENT, ENOTDIR, ENAMETOOLONG and EINVAL all read as a
  // missing file. An unlisted number such as 99999 gets "Unknown error", and an empty prefix drops
  // the ": " as well.
  const struct {
    const char* prefix;
    int error;
    const char* written;
  } cases[] = {
      {"stat", ENOENT, "stat: No such file or directory\r\n"},
      {"stat", ENOTDIR, "stat: No such file or directory\r\n"},
      {"stat", ENAMETOOLONG, "stat: No such file or directory\r\n"},
      {"stat", EINVAL, "stat: No such file or directory\r\n"},
      {"stat", EACCES, "stat: Permission denied\r\n"},
      {"stat", EPERM, "stat: Permission denied\r\n"},
      {"stat", EBUSY, "stat: Resource busy\r\n"},
      {"write", ENOSPC, "write: No space left on device\r\n"},
      {"read", EIO, "read: Input/output error\r\n"},
      {"stat", 99999, "stat: Unknown error\r\n"},
      {"", ENOENT, "No such file or directory\r\n"},
  };
  for (const auto& c : cases) {
    std::string out;
    // The inner capture watches standard output while the outer one collects standard error, so a
    // report sent to the wrong stream fails one of the two checks below. The inner one restores
    // its descriptor first.
    std::string err = captured(2, [&] {
      out = captured(1, [&] { report_system_error(c.prefix, c.error); });
    });
    EXPECT_EQ(err, c.written) << c.error;
    EXPECT_EQ(out, "") << c.error;
  }
}

// An input stream over a scratch file, as a redirected standard input.
struct TypedInput {
  // A failed open is recorded with EXPECT, since googletest's ASSERT macros cannot be used in a
  // constructor; the test then goes on.
  explicit TypedInput(const std::string& bytes) {
    dir.write("typed", bytes);
    EXPECT_EQ(open_text_input(dir.file("typed").c_str(), &stream, 3), 0);
  }
  // Members are destroyed in reverse order, so the stream goes before the folder that holds its
  // file.
  ScratchDir dir;
  TextStream stream;
};

// read_answer into a field of `capacity` bytes that starts as "KEEP".
struct Read {
  bool line_read;
  std::string field;
  bool too_long = false;
};
// `capacity` may be at most 64, the real size of the buffer; a smaller value makes read_answer
// believe that the field is shorter.
Read read_line(TextStream& input, std::size_t capacity = 64) {
  char field[64] = "KEEP";
  Answer answer = read_answer(field, capacity, input);
  if (answer.line_read) {
    // The length leaves out the terminating zero, so it must stay below the capacity: at most 4
    // for a capacity of 5.
    EXPECT_LT(answer.length, capacity);
    EXPECT_EQ(field[answer.length], '\0');
  }
  // The length, not the first zero byte, ends the text, so "a\0b" comes back as three bytes. At
  // end of input the first four bytes are returned, and "KEEP" then shows that they were left
  // alone.
  return {answer.line_read, std::string(field, answer.line_read ? answer.length : 4),
          answer.too_long};
}

TEST(Console, ReadAnswerTakesOneLineWithoutItsLineEnd) {
  const struct {
    const char* what;
    std::string typed;
    std::string first, second;  // the next two answers; "KEEP": end of input
  } cases[] = {
      {"two lines", "abc\ndef\n", "abc", "def"},
      {"the console's CR LF", "abc\r\ndef\r\n", "abc", "def"},
      {"Enter alone", "\n\n", "", ""},
      {"blanks stay", "  a b  \n", "  a b  ", "KEEP"},
      {"last line without a line end", "abc\nlast", "abc", "last"},
      {"Ctrl-Z inside a line ends the input", std::string("ab\x1a" "cd\nef\n"), "ab", "KEEP"},
      {"a zero byte is stored like any other", std::string("a\0b\n", 4), std::string("a\0b", 3),
       "KEEP"},
      {"nothing typed", "", "KEEP", "KEEP"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TypedInput input(c.typed);
    Read first = read_line(input.stream);
    Read second = read_line(input.stream);
    // No case holds more than two answers, so the third read must meet the end of input, also when
    // the second read already did.
    Read third = read_line(input.stream);
    EXPECT_EQ(first.field, c.first);
    EXPECT_EQ(first.line_read, c.first != "KEEP");
    EXPECT_EQ(second.field, c.second);
    EXPECT_EQ(second.line_read, c.second != "KEEP");
    EXPECT_FALSE(third.line_read);
    EXPECT_EQ(third.field, "KEEP");
  }
}

TEST(Console, ReadAnswerNeverStoresPastItsField) {
  // With 5 bytes, "abcd" and its terminator just fit. "abcde" stores the same four characters but
  // sets too_long, and its "e" must not turn up as the next answer.
  TypedInput input("abcd\nabcde\nnext\n");
  Read fits = read_line(input.stream, 5);
  EXPECT_EQ(fits.field, "abcd");
  EXPECT_FALSE(fits.too_long);
  Read longer = read_line(input.stream, 5);
  EXPECT_EQ(longer.field, "abcd");
  EXPECT_TRUE(longer.too_long);
  EXPECT_EQ(read_line(input.stream, 5).field, "next") << "the rest of the long line is dropped";
}

TEST(Console, PauseConsumesExactlyOneLine) {
  // The first pause takes "anything typed", the second the empty line. The third takes "last",
  // which leaves nothing for the fourth.
  TypedInput input("anything typed\n\nnext\nlast");
  pause(input.stream);
  pause(input.stream);
  EXPECT_EQ(read_line(input.stream).field, "next");
  pause(input.stream);  // a last line without a line end
  pause(input.stream);  // end of input: returns at once
  EXPECT_FALSE(read_line(input.stream).line_read);

  // The pause stops at the Ctrl-Z, yet neither "b" nor the complete line "c" behind it may be read
  // afterwards.
  TypedInput stopped(std::string("a\x1a" "b\nc\n"));
  pause(stopped.stream);
  EXPECT_FALSE(read_line(stopped.stream).line_read) << "Ctrl-Z ended the input for good";
}

}  // namespace
