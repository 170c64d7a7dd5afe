// SPDX-License-Identifier: Apache-2.0
// Paths formed as a directory prefix of PTK.CFG followed by a file name, in
// 80-byte buffers.
#pragma once

#include <cstddef>
#include <cstring>

namespace cfg {

// dest = prefix + name + suffix, when it fits in `size` bytes with its NUL.
// The run refuses directories too long for their paths, so a path that does
// not fit is never formed; false then, and `dest` is the empty text.
inline bool form_path(char* dest, std::size_t size, const char* prefix, const char* name,
                      const char* suffix = "") {
  const std::size_t a = std::strlen(prefix), b = std::strlen(name), c = std::strlen(suffix);
  if (a + b + c >= size) {
    dest[0] = '\0';
    return false;
  }
  std::memcpy(dest, prefix, a);
  std::memcpy(dest + a, name, b);
  std::memcpy(dest + a + b, suffix, c + 1);
  return true;
}

}  // namespace cfg
