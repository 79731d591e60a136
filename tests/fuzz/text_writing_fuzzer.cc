// Text-mode writing against the reference, for any sequence of write_char,
// write_chars and write_text with any buffer size, and a write that fails
// at any point: the disk holds every LF as CR LF, a failed stream reports it
// and writes nothing more, so the file keeps a clean prefix.
//
// Input: capacity byte, failing-write byte (255: none), then operations:
// an operation byte, and for a char its byte, for a piece its length byte
// and that many bytes.
#include <cstdint>
#include <cstdlib>

#include "common/text_stream.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/reference.h"
#include "tests/fuzz/scripted_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in{data, size};
  std::uint8_t capacity_byte = in.byte();
  const std::size_t capacity = capacity_byte == 0 ? file_buffer_bytes : capacity_byte;
  std::uint8_t fail_byte = in.byte();
  scripted::reset("", {}, fail_byte == 255 ? -1 : fail_byte % 32);

  TextStream stream;
  check(open_text_output("out", nullptr, &stream, capacity) == OutputOpening::opened);
  std::string written;
  while (in.left > 0) {
    std::uint8_t operation = in.byte();
    bool result;
    if (operation % 3 == 0) {
      char c = static_cast<char>(in.byte());
      written += c;
      result = write_char(stream, static_cast<unsigned char>(c));
    } else {
      std::string piece;
      for (std::uint8_t n = in.byte() % 64; n > 0 && in.left > 0; --n) {
        piece += static_cast<char>(in.byte());
      }
      if (operation % 3 == 1) {
        written += piece;
        result = write_chars(stream, piece.data(), piece.size());
      } else {
        written += piece.substr(0, piece.find('\0'));
        result = write_text(stream, piece.c_str());
      }
    }
    check(result == !scripted::output().failed);
  }
  const bool closed = close_stream(stream);
  const scripted::OutputFile& file = scripted::output();
  const std::string expected = reference::on_disk(written);
  check(closed == !file.failed);
  check(file.writes_after_failure == 0);
  if (file.failed) {
    check(file.disk.size() < expected.size());
    check(expected.compare(0, file.disk.size(), file.disk) == 0);
  } else {
    check(file.disk == expected);
  }
  return 0;
}
