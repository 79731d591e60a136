// The restorer's work: the stop limit and the restoring run.
#pragma once

#include <cstdint>

#include "common/tool.h"

// The number of characters a cut file of `input_size` bytes yields when its
// data hold no LF: the size less one CR per line end.
std::int32_t stop_limit(std::int32_t input_size, std::int32_t record_size);

// Keeps the first `record_size` of every record_size + 1 characters, drops
// the next, and stops on reading the stop_limit-th character; closes both
// streams.
RunOutcome run_restore(TextStream& input, TextStream& output, std::int32_t record_size,
                       std::int32_t input_size);

// run_restore on a filled RunParameters, as the front end calls it.
RunOutcome run_restore_with(RunParameters& parameters);

// The restorer as the front end sees it.
extern const Tool restorer_tool;
