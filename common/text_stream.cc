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
    disk_bytes = std::move(other.disk_bytes);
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
  stream->buffer.resize(std::max<std::size_t>(buffer_bytes, 1));
  // A line end must fit into one write: CR LF is two bytes.
  if (direction == StreamDirection::output) {
    stream->disk_bytes.resize(std::max<std::size_t>(buffer_bytes, 2));
  }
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
    if (platform::identify(handle, &output_file) == 0 &&
        platform::identify(input->handle, &input_file) == 0 && output_file.is_regular_file &&
        input_file.is_regular_file && output_file.volume == input_file.volume &&
        output_file.file == input_file.file) {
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

// Writes `count` bytes of disk_bytes, keeping the first failure.
static void write_disk_bytes(TextStream& stream, std::size_t count) {
  if (int error = platform::write_all(stream.handle, stream.disk_bytes.data(), count)) {
    if (stream.error == 0) stream.error = error;
  }
}

bool flush_output(TextStream& stream) {
  const char* pending = stream.buffer.data();
  const std::size_t count = stream.end;
  stream.end = 0;
  // After a failure nothing more is written, so the file keeps a clean
  // prefix of the output rather than one with a gap in it.
  if (stream.error != 0 || count == 0) return stream.error == 0;
  const char* const stop = pending + count;
  const std::size_t capacity = stream.disk_bytes.size();
  char* const out = stream.disk_bytes.data();
  std::size_t used = 0;
  while (pending < stop && stream.error == 0) {
    const char* lf = static_cast<const char*>(std::memchr(pending, '\n', stop - pending));
    const char* run_end = lf != nullptr ? lf : stop;
    while (pending < run_end) {
      std::size_t piece = std::min<std::size_t>(run_end - pending, capacity - used);
      std::memcpy(out + used, pending, piece);
      used += piece;
      pending += piece;
      if (used == capacity) {
        write_disk_bytes(stream, used);
        used = 0;
      }
    }
    if (lf != nullptr) {
      if (capacity - used < 2) {
        write_disk_bytes(stream, used);
        used = 0;
      }
      out[used++] = '\r';
      out[used++] = '\n';
      ++pending;
    }
  }
  if (used > 0 && stream.error == 0) write_disk_bytes(stream, used);
  return stream.error == 0;
}

bool write_chars(TextStream& stream, const char* chars, std::size_t count) {
  const std::size_t capacity = stream.buffer.size();
  while (count > 0) {
    std::size_t piece = std::min(count, capacity - stream.end);
    std::memcpy(stream.buffer.data() + stream.end, chars, piece);
    stream.end += piece;
    chars += piece;
    count -= piece;
    if (stream.end == capacity) flush_output(stream);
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
