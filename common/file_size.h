// The size of a file as it lies on disk, asked by name.
#pragma once

#include <cstdint>

// Inputs of this many bytes or more are refused.
constexpr std::int32_t input_size_limit_bytes = 100000000;

struct FileSize {
  bool known = false;
  std::int32_t bytes = 0;  // 0 for a directory, a device or a pipe; saturated beyond 32 bits
  int error = 0;           // why the query failed
};

// The size from the name's directory entry; a name that is no entry but
// opens (a device) has the size 0.
FileSize query_file_size(const char* name);
