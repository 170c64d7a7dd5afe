// Files opened the way the board's DOS programs open them.
//
// Text mode reading drops every CR and ends the file at a Ctrl-Z; binary mode
// passes bytes unchanged.  Appending creates a missing file and puts every
// write at the end.  Every open goes through DOS path text (dos_path.h), and
// an existing file is always used under the name it has on disk.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace dos {

enum class Mode { text, binary };

struct File {
  File() = default;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File();  // closes a file still open, as DOS does when a program ends

  int fd = -1;
  Mode mode = Mode::binary;
  std::string host;  // the host path actually opened
  bool eof = false;
  bool error = false;  // a read or write failed; errno kept in `err`
  int err = 0;
  std::size_t pos = 0, len = 0;
  unsigned char buf[65536];
};

using FilePtr = std::unique_ptr<File>;

// Opens an existing file for reading.  Null with errno set on failure.
FilePtr open_read(const char* dos_path, Mode mode);

// Opens for appending, creating the file (named as written) when it is
// missing; for reading as well where the file's permissions allow.  Null
// with errno set on failure.
FilePtr open_append(const char* dos_path);

int get_byte_slow(File& f);

// One byte, 0 to 255, or -1 at the end of the file or after a read error
// (which sets `error`).  Once -1, always -1.  A binary file's bytes come
// straight from the buffer; the rest goes by get_byte_slow().
inline int get_byte(File& f) {
  if (f.mode == Mode::binary && f.pos < f.len) return f.buf[f.pos++];
  return get_byte_slow(f);
}

// The bytes that follow in a binary file, as many as its buffer holds at
// once (refilled when it is empty): their count, and in `data` where they
// are, valid until the next read.  0 at the end of the file or after a read
// error, as get_byte() gives -1.  They count as read.
std::size_t get_bytes(File& f, const unsigned char*& data);

// One line the way the board reads its text files: the bytes up to and
// including the next LF, never more than size - 1, then a NUL.  A read that
// begins at the end stores nothing, leaves `line` as it was and returns false.
bool get_line(char* line, std::size_t size, File& f);

// Writes all of `data` at the file's end.  False with errno set on failure.
bool write_all(File& f, const void* data, std::size_t size);

// Closes the file; false with errno set when the system reports a failure.
bool close(FilePtr& f);

// Deletes the very file that `host` names (as kept in File::host).
bool remove_host(const std::string& host);

}  // namespace dos
