// The restoring run against the reference on any input (not only cut
// files), any record size, an input size that may disagree with the bytes
// (the file changed after its size query), and any pattern of fills.
//
// Input: two record-size bytes, a size byte (high bit: take the size from
// the next two bytes instead of the data), capacity byte, fill count byte
// and fill bytes as in the reading target, then the file's bytes.
#include <cstdint>
#include <cstdlib>

#include "restorer/restore.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/reference.h"
#include "tests/fuzz/scripted_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in{data, size};
  std::uint8_t low = in.byte(), high = in.byte();
  // Small record sizes most of the time: they put many groups in a short input.
  const int record_size = high < 128 ? 1 + low % 16 : 1 + (low | high << 8) % 9999;
  std::uint8_t size_byte = in.byte();
  int stated_size = -1;
  if (size_byte & 0x80) stated_size = in.byte() | in.byte() << 8;
  std::uint8_t capacity_byte = in.byte();
  const std::size_t capacity = capacity_byte == 0 ? file_buffer_bytes : capacity_byte;
  std::vector<int> fills(in.byte() % 8);
  for (int& fill : fills) {
    std::uint8_t b = in.byte();
    fill = b == 255 ? scripted::read_failure : b;
  }
  scripted::reset(in.rest(), fills);
  const std::string& bytes = scripted::input().bytes;
  const int input_size = stated_size >= 0 ? stated_size : static_cast<int>(bytes.size());

  const reference::Reading reading = reference::read_text(bytes, fills, capacity);
  const std::string chars = reference::chars_before_end(reading);
  const reference::Restored expected = reference::restore(chars, record_size, input_size);
  // The failure is met only when the run reads up to it.
  const bool expect_read_error =
      reading.failed && expected.reached_end && chars.size() + 1 == reading.events.size();

  check(stop_limit(input_size, record_size) == reference::stop_limit(input_size, record_size));
  TextStream input, output;
  check(open_text_input("in", &input, capacity) == 0);
  check(open_text_output("out", nullptr, &output) == OutputOpening::opened);
  RunOutcome outcome = run_restore(input, output, record_size, input_size);
  check(!is_open(input) && !is_open(output));
  check(scripted::output().disk == reference::on_disk(expected.written));
  check((outcome.read_error != 0) == expect_read_error);
  check(outcome.write_error == 0 && !outcome.stopped_at_output_limit);
  check(scripted::console().empty());
  return 0;
}
