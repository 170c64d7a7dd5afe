// SPDX-License-Identifier: Apache-2.0
#include "send/whole_file.h"

namespace send {

dos::Result<std::string> read_whole(dos::File& f) {
  std::string bytes;
  const unsigned char* data = nullptr;
  for (std::size_t n; (n = f.get_bytes(data)) != 0;) bytes.append(reinterpret_cast<const char*>(data), n);
  // get_bytes gives 0 at the end and on failure alike; the status tells them apart, and a partial
  // read is not returned.
  if (!f.status()) return f.status();
  return bytes;
}

}  // namespace send

namespace send {

dos::Status append_whole(const std::string& dos_path, std::string_view bytes) {
  dos::Result<dos::File> f = dos::open_append(dos_path.c_str());
  if (!f) return f.status();
  dos::Status s = f->write_all(bytes);
  if (s) s = f->flush_to_disk();
  // Closed even after a failed write, but the earlier failure is the one returned.
  const dos::Status closed = f->close();
  return s ? closed : s;
}

}  // namespace send
