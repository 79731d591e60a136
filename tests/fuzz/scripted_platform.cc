// The platform layer over the scripted files of scripted_platform.h.
#include "tests/fuzz/scripted_platform.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace scripted {

// The file is a function-local static, so it outlives a case: without reset(), the delivered and
// reads counts would carry over into the next one.
InputFile& input() {
  static InputFile file;
  return file;
}

OutputFile& output() {
  static OutputFile file;
  return file;
}

std::string& console() {
  static std::string bytes;
  return bytes;
}

// Assigning fresh objects zeroes every counter and drops the old disk, so a caller that feeds one
// run's output to the next must copy it first.
void reset(std::string bytes, std::vector<int> fills, int fail_at_write) {
  input() = InputFile();
  input().bytes = std::move(bytes);
  input().fills = std::move(fills);
  output() = OutputFile();
  output().fail_at_write = fail_at_write;
  console().clear();
}

}  // namespace scripted

namespace platform {

Handle standard_input_handle() { return 0; }
Handle standard_output_handle() { return 1; }
Handle standard_error_handle() { return 2; }

int open_for_reading(const char*, Handle* handle) {
  *handle = scripted::input_file;
  return 0;
}

int open_for_writing(const char*, Handle* handle) {
  *handle = scripted::output_file;
  return 0;
}

int empty_file(Handle handle) {
  if (handle == scripted::output_file) scripted::output().disk.clear();
  return 0;
}

int read_some(Handle handle, char* bytes, std::size_t capacity, std::size_t* count) {
  *count = 0;
  // Any other handle reads as an empty file: success with a count of 0.
  if (handle != scripted::input_file) return 0;
  scripted::InputFile& file = scripted::input();
  std::size_t wanted = capacity;
  // Each call uses up one fill, a failing one too, so a retry after EIO moves on to the next
  // entry.
  if (file.reads < file.fills.size()) {
    int fill = file.fills[file.reads];
    if (fill == scripted::read_failure) {
      ++file.reads;
      return EIO;
    }
    // With capacity 4 a fill of 10 delivers at most 4 bytes, and the other 6 are not carried over.
    wanted = std::min(capacity, static_cast<std::size_t>(fill));
  }
  ++file.reads;
  // delivered grows only by n, which is capped here, so the subtraction cannot wrap; at the end n
  // is 0, which means end of file.
  std::size_t n = std::min(wanted, file.bytes.size() - file.delivered);
  std::memcpy(bytes, file.bytes.data() + file.delivered, n);
  file.delivered += n;
  *count = n;
  return 0;
}

int write_all(Handle handle, const char* bytes, std::size_t count) {
  if (handle != scripted::output_file) {
    scripted::console().append(bytes, count);
    return 0;
  }
  scripted::OutputFile& file = scripted::output();
  // Tested before failed is set below, so the failing write itself is not counted.
  if (file.failed) ++file.writes_after_failure;
  // The index counts from 0, so -1 never matches. Only that one write fails, leaving the disk as
  // it was; a later write would be appended.
  if (file.writes++ == file.fail_at_write) {
    file.failed = true;
    return ENOSPC;
  }
  file.disk.append(bytes, count);
  return 0;
}

int close_handle(Handle) { return 0; }

int identify(Handle handle, FileIdentity* identity) {
  // The handle serves as file number, so input (3) and output (4) count as different files on one
  // volume.
  identity->is_regular_file = true;
  identity->volume = 1;
  identity->file = static_cast<std::uint64_t>(handle);
  return 0;
}

int look_up_entry(const char*, EntryKind* kind, std::int64_t* size) {
  *kind = EntryKind::regular_file;
  *size = static_cast<std::int64_t>(scripted::input().bytes.size());
  return 0;
}

bool is_console(Handle) { return false; }

std::string running_program_path(const char* argument0) {
  return argument0 != nullptr ? argument0 : "";
}

const char* error_text(int) { return "scripted failure"; }

}  // namespace platform
