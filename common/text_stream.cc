#include "common/text_stream.h"

#include <algorithm>
#include <cstring>
#include <utility>

TextStream::TextStream(TextStream&& other) noexcept { *this = std::move(other); }

TextStream& TextStream::operator=(TextStream&& other) noexcept {
  if (this != &other) {
    if (is_open(*this)) close_stream(*this);
    handle = std::exchange(other.handle, platform::no_handle);
    direction = other.direction;
    owns_handle = other.owns_handle;
    unbuffered = other.unbuffered;
    ended_for_good = other.ended_for_good;
    error = other.error;
    buffer = std::move(other.buffer);
    begin = std::exchange(other.begin, 0);
    end = std::exchange(other.end, 0);
  }
  return *this;
}

TextStream::~TextStream() {
  if (!is_open(*this)) return;
  if (owns_handle) {
    close_stream(*this);
  } else if (direction == StreamDirection::output) {
    flush_output(*this);
  }
}

static void set_up(TextStream* stream, platform::Handle handle, StreamDirection direction,
                   bool owns_handle, bool unbuffered, std::size_t buffer_bytes) {
  *stream = TextStream();
  stream->handle = handle;
  stream->direction = direction;
  stream->owns_handle = owns_handle;
  stream->unbuffered = unbuffered;
  const std::size_t least_bytes = direction == StreamDirection::output ? 4 : 1;
  stream->buffer.resize(std::max(buffer_bytes, least_bytes));
}

int open_text_input(const char* name, TextStream* stream, std::size_t buffer_bytes) {
  platform::Handle handle = platform::no_handle;
  if (int error = platform::open_for_reading(name, &handle)) return error;
  set_up(stream, handle, StreamDirection::input, true, false, buffer_bytes);
  return 0;
}

OutputOpening open_text_output(const char* name, const TextStream* input, TextStream* stream,
                               std::size_t buffer_bytes) {
  platform::Handle handle = platform::no_handle;
  if (platform::open_for_writing(name, &handle) != 0) return OutputOpening::failed;
  // The file is opened without emptying it, so that the input can still be
  // recognised under another name (a link, another spelling of the path).
  if (input != nullptr && is_open(*input)) {
    platform::FileIdentity output_file, input_file;
    // Without both identities the output could be the input, and emptying
    // it would lose the data: refuse rather than guess.
    if (platform::identify(handle, &output_file) != 0 ||
        platform::identify(input->handle, &input_file) != 0) {
      platform::close_handle(handle);
      return OutputOpening::failed;
    }
    if (output_file.is_regular_file && input_file.is_regular_file &&
        output_file.volume == input_file.volume && output_file.file == input_file.file) {
      platform::close_handle(handle);
      return OutputOpening::same_file_as_input;
    }
  }
  if (platform::empty_file(handle) != 0) {
    platform::close_handle(handle);
    return OutputOpening::failed;
  }
  set_up(stream, handle, StreamDirection::output, true, false, buffer_bytes);
  return OutputOpening::opened;
}

// Removes every CR byte from the first `count` bytes; returns how many remain.
static std::size_t drop_carriage_returns(char* bytes, std::size_t count) {
  char* const stop = bytes + count;
  char* kept = static_cast<char*>(std::memchr(bytes, '\r', count));
  if (kept == nullptr) return count;
  const char* next = kept + 1;
  while (next < stop) {
    const char* cr = static_cast<const char*>(std::memchr(next, '\r', stop - next));
    const char* run_end = cr != nullptr ? cr : stop;
    std::memmove(kept, next, run_end - next);
    kept += run_end - next;
    if (cr == nullptr) break;
    next = cr + 1;
  }
  return kept - bytes;
}

bool fill_input(TextStream& stream) {
  // Console output streams are unbuffered, so no prompt is pending when a
  // console line is awaited here.
  while (!stream.ended_for_good) {
    std::size_t count = 0;
    if (int error = platform::read_some(stream.handle, stream.buffer.data(),
                                        stream.buffer.size(), &count)) {
      if (stream.error == 0) stream.error = error;
      stream.ended_for_good = true;
      break;
    }
    // The end of the file is not final: a file that grows delivers more later.
    if (count == 0) break;
    char* bytes = stream.buffer.data();
    if (const void* ctrl_z = std::memchr(bytes, 0x1A, count)) {
      count = static_cast<const char*>(ctrl_z) - bytes;
      stream.ended_for_good = true;
    }
    stream.begin = 0;
    stream.end = drop_carriage_returns(bytes, count);
    if (stream.end > 0) return true;
  }
  stream.begin = stream.end = 0;
  return false;
}

bool flush_output(TextStream& stream) {
  // After a failure nothing more is written, so the file keeps a clean
  // prefix of the output rather than one with a gap in it.
  if (stream.error == 0 && stream.end > 0) {
    if (int error = platform::write_all(stream.handle, stream.buffer.data(), stream.end)) {
      stream.error = error;
    }
  }
  stream.end = 0;
  return stream.error == 0;
}

// Copies characters that hold no LF into the buffer, writing it out when full.
static void put_plain(TextStream& stream, const char* chars, std::size_t count) {
  const std::size_t capacity = stream.buffer.size();
  while (count > 0) {
    if (stream.end == capacity) flush_output(stream);
    std::size_t piece = std::min(count, capacity - stream.end);
    std::memcpy(stream.buffer.data() + stream.end, chars, piece);
    stream.end += piece;
    chars += piece;
    count -= piece;
  }
}

// Past an LF, this many characters are expanded one by one before the next
// search, so that LFs close together cost one search per stretch, not each.
constexpr std::size_t close_stretch_chars = 32;

OutputRoom make_room(TextStream& stream) {
  if (stream.buffer.size() - stream.end < 4) flush_output(stream);
  return {stream.buffer.data() + stream.end, (stream.buffer.size() - stream.end) / 2};
}

bool keep_room(TextStream& stream, OutputRoom room) {
  stream.end = room.at - stream.buffer.data();
  if (stream.unbuffered) flush_output(stream);
  return stream.error == 0;
}

// Puts the characters from an LF on into the buffer one by one, up to a
// stretch; returns the first character not put. An unbuffered stream is
// written out by the caller, once for the whole write.
static const char* put_close_stretch(TextStream& stream, const char* lf, const char* stop) {
  OutputRoom room = make_room(stream);
  const char* const stretch_stop =
      lf + std::min({static_cast<std::size_t>(stop - lf), close_stretch_chars, room.chars});
  const char* chars = lf;
  for (; chars < stretch_stop; ++chars) put_char(room, *chars);
  stream.end = room.at - stream.buffer.data();
  return chars;
}

bool write_chars(TextStream& stream, const char* chars, std::size_t count) {
  const char* const stop = chars + count;
  while (chars < stop) {
    const char* lf = static_cast<const char*>(std::memchr(chars, '\n', stop - chars));
    if (lf == nullptr) {
      put_plain(stream, chars, stop - chars);
      break;
    }
    put_plain(stream, chars, lf - chars);
    chars = put_close_stretch(stream, lf, stop);
  }
  if (stream.unbuffered && stream.end > 0) flush_output(stream);
  return stream.error == 0;
}

bool write_text(TextStream& stream, const char* text) {
  return write_chars(stream, text, std::strlen(text));
}

bool close_stream(TextStream& stream) {
  if (stream.direction == StreamDirection::output) flush_output(stream);
  if (stream.owns_handle) {
    if (int error = platform::close_handle(stream.handle)) {
      if (stream.error == 0) stream.error = error;
    }
  }
  stream.handle = platform::no_handle;
  return stream.error == 0;
}

static TextStream standard_stream(platform::Handle handle, StreamDirection direction,
                                  bool unbuffered) {
  TextStream stream;
  set_up(&stream, handle, direction, false, unbuffered, standard_buffer_bytes);
  return stream;
}

TextStream& standard_input() {
  static TextStream stream = standard_stream(platform::standard_input_handle(),
                                             StreamDirection::input, false);
  return stream;
}

TextStream& standard_output() {
  static TextStream stream =
      standard_stream(platform::standard_output_handle(), StreamDirection::output,
                      platform::is_console(platform::standard_output_handle()));
  return stream;
}

TextStream& standard_error() {
  static TextStream stream = standard_stream(platform::standard_error_handle(),
                                             StreamDirection::output, true);
  return stream;
}

void finish_standard_streams() {
  flush_output(standard_output());
  flush_output(standard_error());
}
