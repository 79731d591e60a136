// What the programs show, as the console receives it (code page 932 bytes,
// CR LF line ends), for end-to-end tests that compare whole outputs.
#pragma once

#include <string>

enum class ShownBy { cutter, restorer };
enum class RunMode { batch, dialogue };

// The size line and the done line after a run; `program` is the program
// file whose resolved path the done line shows.
std::string completion_report(ShownBy tool, RunMode mode, long long output_size,
                              const std::string& program);

// The cutter's announcement for an input of `input_size` bytes on disk.
std::string announcement(long long input_size, int record_size);
