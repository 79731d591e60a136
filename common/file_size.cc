#include "common/file_size.h"

#include "common/platform.h"

FileSize query_file_size(const char* name) {
  FileSize result;
  platform::EntryKind kind;
  std::int64_t size = 0;
  if (platform::look_up_entry(name, &kind, &size) == 0) {
    result.known = true;
    result.bytes = size > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(size);
    return result;
  }
  platform::Handle handle = platform::no_handle;
  if (int error = platform::open_for_reading(name, &handle)) {
    result.error = error;
    return result;
  }
  platform::close_handle(handle);
  result.known = true;
  return result;
}
