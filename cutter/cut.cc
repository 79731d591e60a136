#include "cutter/cut.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "common/console.h"
#include "cutter/cutter_texts.h"

void announce_cut(std::int32_t input_size, std::int32_t record_size) {
  show(cut_texts.announce_input_size, input_size);
  show(cut_texts.announce_record_size, record_size);
  std::int32_t records = input_size / record_size;
  std::int32_t leftover = input_size - records * record_size;
  if (leftover > 0) {
    show(cut_texts.announce_count_with_leftover, records, leftover);
  } else {
    show(cut_texts.announce_count, records);
  }
}

// Records shorter than this are put into the output buffer here, without a
// call per record, which would cost more than their characters.
constexpr std::int32_t short_record_chars = 12;

// The first LF from `chars` on, or `stop` when there is none.
static const char* find_lf(const char* chars, const char* stop) {
  const void* lf = std::memchr(chars, '\n', stop - chars);
  return lf != nullptr ? static_cast<const char*>(lf) : stop;
}

// Puts a record that holds no LF and its CR LF at `out`; returns the end.
static char* put_plain_record(char* out, const char* chars, std::int32_t record_size) {
  for (std::int32_t i = 0; i < record_size; ++i) out[i] = chars[i];
  out[record_size] = '\r';
  out[record_size + 1] = '\n';
  return out + record_size + 2;
}

// A character and its CR LF as the first three bytes of a word in memory.
static std::uint32_t single_line(char character) {
  const std::uint32_t byte = static_cast<unsigned char>(character);
  if constexpr (std::endian::native == std::endian::little) return byte | 0x0a0d00;
  return byte << 24 | 0x0d0a00;
}

// Puts each character from `chars` to `stop`, none of them an LF, with its
// CR LF at `out`; returns the end. Each goes in one four-byte store, whose
// last byte the next one overwrites, so the room must hold one byte more.
static char* put_plain_singles(char* out, const char* chars, const char* stop) {
  for (; chars < stop; ++chars) {
    const std::uint32_t line = single_line(*chars);
    std::memcpy(out, &line, sizeof line);
    out += 3;
  }
  return out;
}

// Writes `count` characters, each record completed among them followed by
// its line end; `record_position` carries the characters of an unfinished
// record from one call to the next.
static void cut_records(TextStream& output, const char* chars, std::size_t count,
                        std::int32_t record_size, std::int32_t* record_position) {
  const char* const stop = chars + count;
  if (record_size < short_record_chars) {
    std::int32_t position = *record_position;
    const char* lf = find_lf(chars, stop);
    while (chars < stop) {
      OutputRoom room = make_room(output);
      // A character may bring the line end of its record along: two characters.
      const char* const batch_stop = chars + std::min<std::size_t>(stop - chars, room.chars / 2);
      // Whole records before the next LF need no look at their characters.
      if (position == 0) {
        const char* const plain_stop = std::min(lf, batch_stop);
        if (record_size == 1) {
          room.at = put_plain_singles(room.at, chars, plain_stop);
          chars = plain_stop;
        } else {
          for (; plain_stop - chars >= record_size; chars += record_size) {
            room.at = put_plain_record(room.at, chars, record_size);
          }
        }
      }
      for (; chars < batch_stop; ++chars) {
        put_char(room, *chars);
        if (++position == record_size) {
          put_char(room, '\n');
          position = 0;
        }
      }
      keep_room(output, room);
      if (lf < chars) lf = find_lf(chars, stop);
    }
    *record_position = position;
    return;
  }
  while (chars < stop) {
    std::size_t run = std::min<std::size_t>(stop - chars, record_size - *record_position);
    write_chars(output, chars, run);
    chars += run;
    *record_position += static_cast<std::int32_t>(run);
    if (*record_position == record_size) {
      write_char(output, '\n');
      *record_position = 0;
    }
  }
}

// Characters move a fill at a time, as many as the limit still allows.
bool cut_chars(TextStream& input, TextStream& output, std::int32_t record_size,
               std::int32_t limit_chars) {
  std::int32_t written = 0;          // data characters, line ends not counted
  std::int32_t record_position = 0;  // characters of the current record so far
  for (;;) {
    CharSpan ready = ready_chars(input);
    if (ready.count == 0) {
      if (record_position != 0) write_text(output, "\n");  // the leftover record
      return false;
    }
    std::size_t count =
        std::min<std::size_t>(ready.count, static_cast<std::size_t>(limit_chars - written));
    cut_records(output, ready.chars, count, record_size, &record_position);
    take_chars(input, count);
    written += static_cast<std::int32_t>(count);
    if (written >= limit_chars) return true;
  }
}

RunOutcome run_cut(TextStream& input, TextStream& output, std::int32_t record_size) {
  RunOutcome outcome;
  outcome.stopped_at_output_limit = cut_chars(input, output, record_size, output_limit_chars);
  if (outcome.stopped_at_output_limit) show(cut_texts.output_limit_reached);
  close_stream(input);
  close_stream(output);
  outcome.read_error = input.error;
  outcome.write_error = output.error;
  return outcome;
}

RunOutcome run_cut_with(RunParameters& parameters) {
  return run_cut(parameters.input, parameters.output, parameters.record_size);
}

const Tool cutter_tool = {&cutter_texts, announce_cut, run_cut_with};
