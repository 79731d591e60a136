// Win32 implementation of the platform layer. Names are byte strings in the
// system's ANSI code page, so they go to the ...A functions unchanged; the
// text-mode rules are ours, so every handle is read and written raw.
#include "common/platform.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <errno.h>
#include <string.h>

#include <algorithm>

namespace platform {

static HANDLE win32_handle(Handle handle) { return reinterpret_cast<HANDLE>(handle); }
static Handle our_handle(HANDLE handle) { return reinterpret_cast<Handle>(handle); }

// The error of the call that has just failed; never 0, which means success.
static int last_error() {
  DWORD error = ::GetLastError();
  return error != 0 ? static_cast<int>(error) : ERROR_GEN_FAILURE;
}

// A program started without a standard handle gets no_handle for it, on
// which every read and write fails, as on a closed descriptor.
static Handle standard_handle(DWORD which) {
  HANDLE handle = ::GetStdHandle(which);
  return handle == nullptr ? no_handle : our_handle(handle);
}

Handle standard_input_handle() { return standard_handle(STD_INPUT_HANDLE); }
Handle standard_output_handle() { return standard_handle(STD_OUTPUT_HANDLE); }
Handle standard_error_handle() { return standard_handle(STD_ERROR_HANDLE); }

int open_for_reading(const char* name, Handle* handle) {
  // Readers and writers are let in beside us, as a C runtime's open does, so
  // that the output may still be opened when it is the input under another
  // name, and the identity check can tell.
  HANDLE opened = ::CreateFileA(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return last_error();
  *handle = our_handle(opened);
  return 0;
}

int open_for_writing(const char* name, Handle* handle) {
  // Reading the attributes is what lets identify() tell whether this is
  // the input; writing alone does not grant it.
  HANDLE opened = ::CreateFileA(name, GENERIC_WRITE | FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return last_error();
  *handle = our_handle(opened);
  return 0;
}

int empty_file(Handle handle) {
  // The null device, a console or a pipe has no length to cut.
  if (::GetFileType(win32_handle(handle)) != FILE_TYPE_DISK) return 0;
  LARGE_INTEGER start = {};
  if (!::SetFilePointerEx(win32_handle(handle), start, nullptr, FILE_BEGIN) ||
      !::SetEndOfFile(win32_handle(handle))) {
    return last_error();
  }
  return 0;
}

int read_some(Handle handle, char* bytes, std::size_t capacity, std::size_t* count) {
  const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(capacity, 1u << 30));
  DWORD got = 0;
  if (!::ReadFile(win32_handle(handle), bytes, asked, &got, nullptr)) {
    DWORD error = ::GetLastError();
    // A pipe whose writer has gone is at its end, not broken.
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) {
      *count = 0;
      return 0;
    }
    return error != 0 ? static_cast<int>(error) : ERROR_GEN_FAILURE;
  }
  // A console answers a line that starts with Ctrl-Z with no bytes at all;
  // handing the Ctrl-Z on lets the text-mode rules end the input for good,
  // as they do for a Ctrl-Z anywhere else.
  if (got == 0 && capacity > 0 && is_console(handle)) {
    bytes[0] = 0x1A;
    got = 1;
  }
  *count = got;
  return 0;
}

int write_all(Handle handle, const char* bytes, std::size_t count) {
  while (count > 0) {
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30));
    DWORD put = 0;
    if (!::WriteFile(win32_handle(handle), bytes, piece, &put, nullptr)) return last_error();
    // A device that takes nothing would loop for ever.
    if (put == 0) return ERROR_WRITE_FAULT;
    bytes += put;
    count -= put;
  }
  return 0;
}

int close_handle(Handle handle) { return ::CloseHandle(win32_handle(handle)) ? 0 : last_error(); }

int identify(Handle handle, FileIdentity* identity) {
  *identity = FileIdentity();
  // Only files on a volume have an identity; a pipe or a device is no file
  // that the input could be.
  if (::GetFileType(win32_handle(handle)) != FILE_TYPE_DISK) return 0;
  BY_HANDLE_FILE_INFORMATION information;
  if (!::GetFileInformationByHandle(win32_handle(handle), &information)) return last_error();
  identity->is_regular_file = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  identity->volume = information.dwVolumeSerialNumber;
  identity->file = (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) |
                   information.nFileIndexLow;
  return 0;
}

int look_up_entry(const char* name, EntryKind* kind, std::int64_t* size) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExA(name, GetFileExInfoStandard, &data)) return last_error();
  if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    *kind = EntryKind::directory;
    *size = 0;
  } else {
    *kind = EntryKind::regular_file;
    *size = static_cast<std::int64_t>((static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) |
                                      data.nFileSizeLow);
  }
  return 0;
}

bool is_console(Handle handle) {
  DWORD mode;
  return ::GetConsoleMode(win32_handle(handle), &mode) != 0;
}

std::string running_program_path(const char* argument0) {
  // The name is cut short without a word when the buffer is too small, so
  // the buffer grows until the name fits with room to spare.
  std::string path(MAX_PATH, '\0');
  for (;;) {
    DWORD length = ::GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) break;
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    if (path.size() >= 32768) break;
    path.resize(path.size() * 2);
  }
  return argument0 != nullptr ? argument0 : "";
}

// The C library's error number nearest to a Windows error, 0 for none.
static int nearest_errno(int error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_NO_MORE_FILES:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
    case ERROR_INVALID_PARAMETER:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_CURRENT_DIRECTORY:
    case ERROR_NETWORK_ACCESS_DENIED:
    case ERROR_CANNOT_MAKE:
    case ERROR_FAIL_I24:
    case ERROR_DRIVE_LOCKED:
    case ERROR_SEEK_ON_DEVICE:
    case ERROR_NOT_LOCKED:
    case ERROR_LOCK_FAILED:
    case ERROR_WRITE_PROTECT:
      return EACCES;
    case ERROR_NOT_READY:
    case ERROR_BUSY:
    case ERROR_BUSY_DRIVE:
    case ERROR_PATH_BUSY:
      return EBUSY;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_INVALID_HANDLE:
    case ERROR_INVALID_TARGET_HANDLE:
    case ERROR_DIRECT_ACCESS_HANDLE:
      return EBADF;
    case ERROR_ARENA_TRASHED:
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_INVALID_BLOCK:
    case ERROR_NOT_ENOUGH_QUOTA:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
      return EPIPE;
    case ERROR_DIR_NOT_EMPTY:
      return ENOTEMPTY;
    case ERROR_WRITE_FAULT:
    case ERROR_READ_FAULT:
    case ERROR_CRC:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE:
      return EIO;
    case ERROR_FILE_TOO_LARGE:
      return EFBIG;
  }
  return 0;
}

const char* error_text(int error) {
  // The C library's own texts for these differ between runtimes, and for
  // these causes the programs promise one text on every system.
  switch (nearest_errno(error)) {
    case ENOENT:
      return "No such file or directory";
    case EACCES:
      return "Permission denied";
    case EBUSY:
      return "Resource busy";
    case 0:
      return "Unknown error";
  }
  const char* text = ::strerror(nearest_errno(error));
  return text != nullptr ? text : "Unknown error";
}

}  // namespace platform
