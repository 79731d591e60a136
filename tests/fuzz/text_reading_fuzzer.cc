// Text-mode reading against the reference, for any file content read in any
// pattern of fills (short, empty, failing) through read_char and through
// ready_chars/take_chars in pieces of any size.
//
// Input: capacity byte, fill count byte, that many fill bytes (0: the file
// ends for the moment, 255: the read fails, else the size), a pattern byte,
// then the file's bytes.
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
  std::vector<int> fills(in.byte() % 16);
  for (int& fill : fills) {
    std::uint8_t b = in.byte();
    fill = b == 255 ? scripted::read_failure : b;
  }
  std::uint32_t pattern = in.byte() * 2654435761u + 1;
  scripted::reset(in.rest(), fills);
  const reference::Reading expected =
      reference::read_text(scripted::input().bytes, fills, capacity);

  TextStream stream;
  check(open_text_input("in", &stream, capacity) == 0);
  std::size_t at = 0;
  while (at < expected.events.size()) {
    pattern = pattern * 1103515245u + 12345u;
    if (pattern & 0x10000) {
      check(read_char(stream) == expected.events[at++]);
      continue;
    }
    CharSpan ready = ready_chars(stream);
    if (ready.count == 0) {
      check(expected.events[at++] == reference::nothing);
      continue;
    }
    // A span lies inside one fill, so it holds no end of input.
    check(at + ready.count <= expected.events.size());
    for (std::size_t i = 0; i < ready.count; ++i) {
      check(static_cast<unsigned char>(ready.chars[i]) == expected.events[at + i]);
    }
    std::size_t taken = 1 + (pattern >> 20) % ready.count;
    take_chars(stream, taken);
    at += taken;
  }
  // After the end nothing more comes, and after a Ctrl-Z or a failure the
  // file is not even read again.
  const std::size_t reads = scripted::input().reads;
  for (int i = 0; i < 3; ++i) check(read_char(stream) == end_of_input);
  if (expected.ended_for_good) check(scripted::input().reads == reads);
  check(close_stream(stream) == !expected.failed);
  return 0;
}
