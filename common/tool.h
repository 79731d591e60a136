// What each program hands to the shared front end: its texts and its run.
#pragma once

#include <cstdint>

#include "common/text_stream.h"

// One program's console texts, in code page 932 bytes. Entries a program
// does not have are null.
struct ToolTexts {
  // Refusals, in batch mode and in the dialogue.
  const char* input_open_failed;
  const char* input_too_large;
  const char* output_same_as_input;
  const char* output_open_failed;
  const char* record_size_too_small;  // %d: the record size
  const char* record_size_too_large;  // %d: the record size
  // The batch completion report.
  const char* batch_size_line;  // %d: the output size in bytes
  const char* batch_done_line;  // %s: the program path
  // The dialogue.
  const char* interactive_start;
  const char* input_name_prompt;
  const char* output_name_prompt;
  const char* record_size_prompt;
  const char* confirm_prompt;
  const char* confirm_accepted;
  const char* confirm_declined;
  const char* interactive_size_line;  // %d: the output size in bytes
  const char* interactive_done_line;  // %s: the program path
};

// Everything a run needs, filled by the batch checks or the dialogue.
struct RunParameters {
  const char* input_name = nullptr;
  const char* output_name = nullptr;
  std::int32_t input_size = 0;   // bytes on disk, below the input size limit
  std::int32_t record_size = 0;  // 1 to 9999
  TextStream input;
  TextStream output;
};

// What a run leaves for its caller to report; the run has closed both streams.
struct RunOutcome {
  int read_error = 0;   // the input's first failure, 0 for none
  int write_error = 0;  // the output's first failure (writing or closing), 0 for none
  bool stopped_at_output_limit = false;
};

struct Tool {
  const ToolTexts* texts;
  // Shown before the run; a program with an announcement asks in the
  // dialogue for a confirmation after it. Null for none.
  void (*announce)(std::int32_t input_size, std::int32_t record_size);
  RunOutcome (*run)(RunParameters& parameters);
};
