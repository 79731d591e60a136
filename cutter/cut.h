// The cutter's work: the announcement and the cutting run.
#pragma once

#include <cstdint>

#include "common/tool.h"

// The run stops after writing this many data characters.
constexpr std::int32_t output_limit_chars = 100000000;

// Shows the input size, the record size and the record count that the
// input size gives.
void announce_cut(std::int32_t input_size, std::int32_t record_size);

// The copying of run_cut, ending after `limit_chars` data characters (the
// line end of a record they complete included); true when it ended there.
// Leaves both streams open.
bool cut_chars(TextStream& input, TextStream& output, std::int32_t record_size,
               std::int32_t limit_chars);

// Copies the input to the output with a line end after every `record_size`
// characters and after a shorter last record; closes both streams.
RunOutcome run_cut(TextStream& input, TextStream& output, std::int32_t record_size);

// run_cut on a filled RunParameters, as the front end calls it.
RunOutcome run_cut_with(RunParameters& parameters);

// The cutter as the front end sees it.
extern const Tool cutter_tool;
