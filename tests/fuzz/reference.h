// Plain references for the fuzz targets: the text-mode rules and both runs
// written the obvious way, one character at a time, with no buffers.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/fuzz/scripted_platform.h"

namespace reference {

constexpr int nothing = -1;  // a read that found no character

struct Reading {
  std::vector<int> events;      // each character, and `nothing` wherever a read finds none
  bool ended_for_good = false;  // a Ctrl-Z or a failed read: the file is not read again
  bool failed = false;          // the last event is a failed read
};

// What text-mode reading delivers from `bytes` read by the scripted
// platform in `fills` with a buffer of `capacity` bytes, up to the point
// where every further read finds nothing.
inline Reading read_text(const std::string& bytes, const std::vector<int>& fills,
                         std::size_t capacity) {
  Reading result;
  std::size_t position = 0;
  for (std::size_t read = 0;; ++read) {
    std::size_t wanted = capacity;
    if (read < fills.size()) {
      if (fills[read] == scripted::read_failure) {
        result.events.push_back(nothing);
        result.ended_for_good = result.failed = true;
        return result;
      }
      wanted = std::min(capacity, static_cast<std::size_t>(fills[read]));
    }
    std::size_t n = std::min(wanted, bytes.size() - position);
    if (n == 0) {
      result.events.push_back(nothing);
      if (read + 1 >= fills.size() && position == bytes.size()) return result;
      continue;
    }
    for (std::size_t i = position; i < position + n; ++i) {
      unsigned char byte = static_cast<unsigned char>(bytes[i]);
      if (byte == 0x1A) {
        result.events.push_back(nothing);
        result.ended_for_good = true;
        return result;
      }
      if (byte != '\r') result.events.push_back(byte);
    }
    position += n;
  }
}

// The characters up to the first read that finds nothing.
inline std::string chars_before_end(const Reading& reading) {
  std::string chars;
  for (int event : reading.events) {
    if (event == nothing) break;
    chars += static_cast<char>(event);
  }
  return chars;
}

// Text-mode writing: every LF reaches the disk as CR LF.
inline std::string on_disk(const std::string& chars) {
  std::string bytes;
  for (char c : chars) {
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  return bytes;
}

// The characters the cutting run writes: a line end after every record of
// `record_size` characters and after a shorter last one.
inline std::string cut(const std::string& chars, int record_size) {
  std::string written;
  int position = 0;
  for (char c : chars) {
    written += c;
    if (++position == record_size) {
      written += '\n';
      position = 0;
    }
  }
  if (position != 0) written += '\n';
  return written;
}

// The stop limit: the input size less one byte per line end of a cut file.
inline std::int64_t stop_limit(std::int64_t input_size, std::int64_t record_size) {
  std::int64_t line_ends = (input_size + record_size + 1) / (record_size + 2);
  return input_size - line_ends;
}

struct Restored {
  std::string written;
  bool reached_end = false;  // the run ended at end of input, not at the stop limit
};

// The restoring run over the characters a file yields: keep the first
// `record_size` of every group of record_size + 1, stop on reading the
// stop-limit-th character.
inline Restored restore(const std::string& chars, int record_size, int input_size) {
  Restored result;
  const std::int64_t limit = stop_limit(input_size, record_size);
  std::int64_t read_count = 0;
  int group_position = 0;
  for (char c : chars) {
    if (++read_count >= limit) return result;
    if (++group_position <= record_size) result.written += c;
    if (group_position == record_size + 1) group_position = 0;
  }
  result.reached_end = true;
  return result;
}

}  // namespace reference
