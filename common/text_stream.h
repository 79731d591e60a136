// Text-mode streams: on reading every CR byte is dropped and the first
// Ctrl-Z ends the input for good; on writing every LF becomes CR LF.
// Reading applies its rules a whole fill at a time and writing as the
// characters enter the buffer, so that reading and writing a character
// touch only the buffer.
#pragma once

#include <cstddef>
#include <vector>

#include "common/platform.h"

constexpr std::size_t file_buffer_bytes = 64 * 1024;
constexpr std::size_t standard_buffer_bytes = 512;

// What read_char gives when no character follows; distinct from every byte.
constexpr int end_of_input = -1;

enum class StreamDirection { input, output };

struct TextStream {
  TextStream() = default;
  TextStream(TextStream&& other) noexcept;
  TextStream& operator=(TextStream&& other) noexcept;
  // An open file stream is written out and closed when it goes away.
  ~TextStream();

  platform::Handle handle = platform::no_handle;
  StreamDirection direction = StreamDirection::input;
  bool owns_handle = false;   // the standard streams are never closed
  bool unbuffered = false;    // output reaches the handle before each operation returns
  bool ended_for_good = false;  // input met a Ctrl-Z or a failed read
  int error = 0;              // the first failure's error number, 0 for none
  // Input: the characters of the last fill, CR bytes and Ctrl-Z already
  // applied, ready from `begin` to `end`. Output: `end` disk bytes pending,
  // every LF already written as CR LF; at least 4 bytes long, so that a
  // character and a line end, CR LF twice at most, fit into one write.
  std::vector<char> buffer;
  std::size_t begin = 0;
  std::size_t end = 0;
};

inline bool is_open(const TextStream& stream) { return stream.handle != platform::no_handle; }

// Opens an existing file or device for text-mode reading. Returns 0 or the
// error number; a directory is refused.
int open_text_input(const char* name, TextStream* stream,
                    std::size_t buffer_bytes = file_buffer_bytes);

enum class OutputOpening { opened, failed, same_file_as_input };

// Creates or empties a file for text-mode writing. When `input` is given and
// the name turns out to denote the same regular file, nothing is emptied and
// same_file_as_input is returned.
OutputOpening open_text_output(const char* name, const TextStream* input, TextStream* stream,
                               std::size_t buffer_bytes = file_buffer_bytes);

// Refills an input stream's buffer; false at end of input.
bool fill_input(TextStream& stream);

// The next character (0 to 255), or end_of_input.
inline int read_char(TextStream& stream) {
  if (stream.begin == stream.end && !fill_input(stream)) return end_of_input;
  return static_cast<unsigned char>(stream.buffer[stream.begin++]);
}

// The characters ready to be read, filling the buffer when it is empty; an
// empty span at end of input. take_chars consumes the first `count` of them.
struct CharSpan {
  const char* chars;
  std::size_t count;
};
inline CharSpan ready_chars(TextStream& stream) {
  if (stream.begin == stream.end && !fill_input(stream)) return {nullptr, 0};
  return {stream.buffer.data() + stream.begin, stream.end - stream.begin};
}
inline void take_chars(TextStream& stream, std::size_t count) { stream.begin += count; }

// Writes out the pending characters; false once the stream has failed.
bool flush_output(TextStream& stream);

// Writes one character; false once the stream has failed.
inline bool write_char(TextStream& stream, int character) {
  const bool line_end = character == '\n';
  if (stream.buffer.size() - stream.end < 1u + line_end) flush_output(stream);
  if (line_end) stream.buffer[stream.end++] = '\r';
  stream.buffer[stream.end++] = static_cast<char>(character);
  if (stream.unbuffered) return flush_output(stream);
  return stream.error == 0;
}

// Room in an output buffer for loops that write many characters without a
// check or a call each: make_room gives room for `chars` characters of any
// value (at least 2), put_char writes one there, keep_room hands it back.
struct OutputRoom {
  char* at;
  std::size_t chars;
};
OutputRoom make_room(TextStream& stream);
inline void put_char(OutputRoom& room, char character) {
  if (character == '\n') *room.at++ = '\r';
  *room.at++ = character;
}
// Counts what was put into the room as written; false once the stream has failed.
bool keep_room(TextStream& stream, OutputRoom room);

// Writes `count` characters; false once the stream has failed.
bool write_chars(TextStream& stream, const char* chars, std::size_t count);

// Writes a zero-terminated string without its zero byte.
bool write_text(TextStream& stream, const char* text);

// Writes out what is pending and closes the file; a failed close counts as a
// failed write. False if the stream has failed at any time.
bool close_stream(TextStream& stream);

// The three standard streams, set up on first use.
TextStream& standard_input();
TextStream& standard_output();
TextStream& standard_error();

// Writes out what the standard output holds back; called when the program ends.
void finish_standard_streams();
