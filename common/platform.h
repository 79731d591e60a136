// The thin layer over the operating system: every system call of the
// programs goes through these functions. Each returns 0 on success or the
// platform's error number, which error_text turns into a message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

using Handle = std::intptr_t;
constexpr Handle no_handle = -1;

Handle standard_input_handle();
Handle standard_output_handle();
Handle standard_error_handle();

// Opens an existing file or device for reading only; a directory is refused.
int open_for_reading(const char* name, Handle* handle);

// Opens a file for writing, creating it when missing, without emptying it;
// call empty_file once it is known to be the right file.
int open_for_writing(const char* name, Handle* handle);

// Cuts a regular file to 0 bytes; terminals, pipes and devices are left alone.
int empty_file(Handle handle);

// Reads up to `capacity` bytes; *count is 0 at the end of the file.
// Interrupted reads are retried.
int read_some(Handle handle, char* bytes, std::size_t capacity, std::size_t* count);

// Writes all `count` bytes, completing partial writes and retrying
// interrupted ones.
int write_all(Handle handle, const char* bytes, std::size_t count);

int close_handle(Handle handle);

// Which file an open handle denotes, so that two names of one file can be told.
struct FileIdentity {
  bool is_regular_file = false;
  std::uint64_t volume = 0;
  std::uint64_t file = 0;
};
int identify(Handle handle, FileIdentity* identity);

// What a name's directory entry says about its size.
enum class EntryKind { regular_file, directory, other };
int look_up_entry(const char* name, EntryKind* kind, std::int64_t* size);

bool is_console(Handle handle);

// The full file name of the running program; argument 0 when the system
// cannot tell.
std::string running_program_path(const char* argument0);

// The text for an error number, "Unknown error" for a number without one.
const char* error_text(int error);

}  // namespace platform
