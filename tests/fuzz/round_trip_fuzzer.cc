// The cutting run against the reference on any input, and cut then restore
// with the same record size on data without CR, LF and Ctrl-Z, which must
// come back byte for byte.
//
// Input: two record-size bytes, capacity byte, then the data.
#include <cstdint>
#include <cstdlib>

#include "cutter/cut.h"
#include "restorer/restore.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/reference.h"
#include "tests/fuzz/scripted_platform.h"

namespace {

// Runs the cutter on `bytes`; returns the cut file.
std::string cut_file(const std::string& bytes, int record_size, std::size_t capacity) {
  scripted::reset(bytes);
  TextStream input, output;
  check(open_text_input("in", &input, capacity) == 0);
  check(open_text_output("out", nullptr, &output, capacity) == OutputOpening::opened);
  RunOutcome outcome = run_cut(input, output, record_size);
  check(!is_open(input) && !is_open(output));
  check(outcome.read_error == 0 && outcome.write_error == 0 && !outcome.stopped_at_output_limit);
  check(scripted::console().empty());
  return scripted::output().disk;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in{data, size};
  std::uint8_t low = in.byte(), high = in.byte();
  const int record_size = high < 128 ? 1 + low % 16 : 1 + (low | high << 8) % 9999;
  std::uint8_t capacity_byte = in.byte();
  const std::size_t capacity = capacity_byte == 0 ? file_buffer_bytes : capacity_byte;
  const std::string raw = in.rest();

  const std::string chars = reference::chars_before_end(reference::read_text(raw, {}, capacity));
  check(cut_file(raw, record_size, capacity) ==
        reference::on_disk(reference::cut(chars, record_size)));

  // The same data with CR, LF and Ctrl-Z moved to other values.
  std::string plain = raw;
  for (char& c : plain) {
    if (c == '\r' || c == '\n' || c == 0x1A) c ^= 0x20;
  }
  const std::string cut = cut_file(plain, record_size, capacity);
  scripted::reset(cut);
  TextStream input, output;
  check(open_text_input("cut", &input, capacity) == 0);
  check(open_text_output("back", nullptr, &output, capacity) == OutputOpening::opened);
  run_restore(input, output, record_size, static_cast<int>(cut.size()));
  check(scripted::output().disk == plain);
  return 0;
}
