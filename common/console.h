// Console services over the standard streams: messages, system-error
// reports, answer lines and the pause that waits for Enter.
#pragma once

#include <cstdarg>
#include <cstddef>

#include "common/text_stream.h"

// Writes `format` to the standard output with "%d" (a signed 32-bit number)
// and "%s" (a zero-terminated byte string) filled in from the arguments.
void show(const char* format, ...);

// The same formatting, onto any output stream.
void write_formatted(TextStream& stream, const char* format, std::va_list arguments);

// Writes "prefix: text of the error" and a line end to the standard error;
// an empty prefix leaves out the prefix and its ": ".
void report_system_error(const char* prefix, int error);

// What read_answer found on its line.
struct Answer {
  bool line_read = false;  // false: end of input came first, the field is unchanged
  std::size_t length = 0;  // bytes stored in the field, before its zero byte
  bool too_long = false;   // the line had more bytes than the field holds; they were skipped
};

// Reads one line into `field` (at most capacity - 1 bytes and a zero byte),
// dropping its line end; the rest of a longer line is read and dropped.
Answer read_answer(char* field, std::size_t capacity, TextStream& input = standard_input());

// Reads and drops one line, or returns at end of input.
void pause(TextStream& input = standard_input());
