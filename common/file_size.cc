#include "common/file_size.h"

#include "common/platform.h"

FileSize query_file_size(const char* name) {
  FileSize result;
  platform::EntryKind kind;
  std::int64_t size = 0;
  const int lookup_error = platform::look_up_entry(name, &kind, &size);
  if (lookup_error == 0) {
    result.known = true;
    result.bytes = size > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(size);
    return result;
  }
  platform::Handle handle = platform::no_handle;
  if (int error = platform::open_for_reading(name, &handle)) {
    result.error = error;
    return result;
  }
  // A name that opens although its entry could not be read is a device or
  // a pipe, of size 0; a regular file there has a size nobody knows, and
  // calling it 0 would pass it off as empty.
  platform::FileIdentity identity;
  const bool regular = platform::identify(handle, &identity) != 0 || identity.is_regular_file;
  platform::close_handle(handle);
  if (regular) {
    result.error = lookup_error;
    return result;
  }
  result.known = true;
  return result;
}
