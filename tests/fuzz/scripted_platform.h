// An in-memory stand-in for the platform layer, so that fuzz targets can
// drive the real streams and runs through any pattern of fills and failures.
// One input file and one output file exist; both standard output streams
// collect into one console string.
#pragma once

#include <string>
#include <vector>

#include "common/platform.h"

namespace scripted {

constexpr platform::Handle input_file = 3;
constexpr platform::Handle output_file = 4;

// A scripted fill size: the read fails instead of delivering bytes.
constexpr int read_failure = -1;

struct InputFile {
  std::string bytes;
  // The sizes of the first reads, in order: 0 is an end of file for the
  // moment (the file grows later), read_failure fails that read. Later reads
  // deliver as much as they ask for.
  std::vector<int> fills;
  std::size_t delivered = 0;
  std::size_t reads = 0;
};

struct OutputFile {
  std::string disk;
  int fail_at_write = -1;  // the index of the write that fails, -1 for none
  int writes = 0;
  bool failed = false;
  int writes_after_failure = 0;
};

InputFile& input();
OutputFile& output();
std::string& console();

// Starts a fresh case: the input file holds `bytes`, nothing is written yet.
void reset(std::string bytes, std::vector<int> fills = {}, int fail_at_write = -1);

}  // namespace scripted
