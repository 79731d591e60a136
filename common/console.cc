/*
 * Formats messages and reads answer lines on top of TextStream. Output is collected by switching
 * the stream's unbuffered flag off, writing the pieces and flushing once, so the flag must be set
 * again before the function returns. Input is taken one character at a time up to the line end,
 * which leaves the stream at the start of the next line for whichever reader comes next.
 */
#include "common/console.h"

#include <cstdint>
#include <cstring>

#include "common/platform.h"

static void write_decimal(TextStream& stream, std::int32_t value) {
  // Room for the longest result, "-2147483648" with its 11 characters; the digits are filled in
  // from the back, lowest first.
  char digits[12];
  char* first = digits + sizeof digits;
  // Widened before the sign is changed, because 2147483648 does not fit in 32 bits.
  std::int64_t magnitude = value < 0 ? -static_cast<std::int64_t>(value) : value;
  do {
    *--first = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude > 0);
  if (value < 0) *--first = '-';
  write_chars(stream, first, digits + sizeof digits - first);
}

void write_formatted(TextStream& stream, const char* format, std::va_list arguments) {
  // Collected on a console too, so that one message is one write.
  const bool unbuffered = stream.unbuffered;
  stream.unbuffered = false;
  const char* literal = format;
  for (const char* at = format; *at != '\0'; ++at) {
    // Any other percent sign stays part of the literal text, and one at the very end is compared
    // with the zero byte, not read past it.
    if (at[0] != '%' || (at[1] != 'd' && at[1] != 's')) continue;
    write_chars(stream, literal, at - literal);
    if (at[1] == 'd') {
      write_decimal(stream, va_arg(arguments, std::int32_t));
    } else {
      write_text(stream, va_arg(arguments, const char*));
    }
    ++at;
    literal = at + 1;
  }
  write_text(stream, literal);
  stream.unbuffered = unbuffered;
  if (unbuffered) flush_output(stream);
}

void show(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  write_formatted(standard_output(), format, arguments);
  va_end(arguments);
}

void report_system_error(const char* prefix, int error) {
  TextStream& stream = standard_error();
  stream.unbuffered = false;
  if (prefix[0] != '\0') {
    write_text(stream, prefix);
    write_text(stream, ": ");
  }
  write_text(stream, platform::error_text(error));
  write_text(stream, "\n");
  stream.unbuffered = true;
  flush_output(stream);
}

Answer read_answer(char* field, std::size_t capacity, TextStream& input) {
  Answer answer;
  int character = read_char(input);
  // Only an end of input before the first character counts as no line; an empty line is read with
  // length 0.
  if (character == end_of_input) return answer;
  answer.line_read = true;
  for (; character != end_of_input && character != '\n'; character = read_char(input)) {
    // One byte is kept back for the zero byte, so capacity must be at least 1.
    if (answer.length + 1 < capacity) {
      field[answer.length++] = static_cast<char>(character);
    } else {
      answer.too_long = true;
    }
  }
  field[answer.length] = '\0';
  return answer;
}

void pause(TextStream& input) {
  int character;
  do {
    character = read_char(input);
  } while (character != end_of_input && character != '\n');
}
