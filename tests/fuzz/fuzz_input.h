// Takes a fuzzer's bytes apart: settings from the front, the rest as data.
// Missing settings read as 0, so every input is valid.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

struct FuzzInput {
  const std::uint8_t* at;
  std::size_t left;

  std::uint8_t byte() {
    if (left == 0) return 0;
    --left;
    return *at++;
  }
  std::string rest() {
    std::string bytes(reinterpret_cast<const char*>(at), left);
    at += left;
    left = 0;
    return bytes;
  }
};

// A finding: the fuzzer reports the input that made the check fail.
inline void check(bool condition) {
  if (!condition) std::abort();
}
