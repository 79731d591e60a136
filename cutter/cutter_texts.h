// The cutter's console texts.
#pragma once

#include "common/tool.h"

extern const ToolTexts cutter_texts;

// The announcement of the expected record count and the run's own message.
struct CutTexts {
  const char* announce_input_size;           // %d: the input size in bytes
  const char* announce_record_size;          // %d: the record size
  const char* announce_count_with_leftover;  // %d: whole records, %d: leftover bytes
  const char* announce_count;                // %d: whole records
  const char* output_limit_reached;
};
extern const CutTexts cut_texts;
