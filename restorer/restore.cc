#include "restorer/restore.h"

#include <algorithm>

#include "restorer/restorer_texts.h"

std::int32_t stop_limit(std::int32_t input_size, std::int32_t record_size) {
  const std::int32_t record_on_disk = record_size + 2;  // the record and its CR LF
  std::int32_t line_ends = input_size / record_on_disk;
  if (line_ends * record_on_disk < input_size) ++line_ends;
  return input_size - line_ends;
}

// Characters move a run at a time: as many as the fill holds, the group
// still keeps and the stop limit still allows.
RunOutcome run_restore(TextStream& input, TextStream& output, std::int32_t record_size,
                       std::int32_t input_size) {
  const std::int32_t limit = stop_limit(input_size, record_size);
  std::int32_t read_count = 0;      // characters delivered so far
  std::int32_t group_position = 0;  // 0 to record_size between two characters
  for (;;) {
    CharSpan ready = ready_chars(input);
    if (ready.count == 0) break;
    // Reading the limit-th character ends the run without writing it.
    if (read_count + 1 >= limit) {
      take_chars(input, 1);
      break;
    }
    std::size_t usable = std::min<std::size_t>(ready.count, limit - 1 - read_count);
    if (group_position == record_size) {
      take_chars(input, 1);  // the character after each record, its line end
      ++read_count;
      group_position = 0;
      continue;
    }
    std::size_t run = std::min<std::size_t>(usable, record_size - group_position);
    write_chars(output, ready.chars, run);
    take_chars(input, run);
    read_count += static_cast<std::int32_t>(run);
    group_position += static_cast<std::int32_t>(run);
  }
  close_stream(input);
  close_stream(output);
  RunOutcome outcome;
  outcome.read_error = input.error;
  outcome.write_error = output.error;
  return outcome;
}

RunOutcome run_restore_with(RunParameters& parameters) {
  return run_restore(parameters.input, parameters.output, parameters.record_size,
                     parameters.input_size);
}

const Tool restorer_tool = {&restorer_texts, nullptr, run_restore_with};
