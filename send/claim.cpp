// SPDX-License-Identifier: Apache-2.0
#include "send/claim.h"

#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/posix/in_place.h"
#include "send/whole_file.h"

namespace send {
namespace {

using State = Claimed::State;

// When the open file `f` was last written, in Unix seconds, or 0.
std::int64_t written(const dos::File& f) {
  const dos::Result<dos::Identity> id = f.identity();
  return id ? id->mtime_ns / 1000000000 : 0;
}

// Reads the file at `dos_path` whole while nobody writes it.
dos::Result<Claimed> read_leased(const char* dos_path) {
  dos::Result<dos::File> f = dos::open_regular(dos_path, dos::Mode::binary);
  if (!f) return f.status();
  Claimed c;
  c.host = f->host();
  dos::Result<dos::Lease> lease = f->lease();
  if (!lease && dos::being_written(lease.status())) {
    c.state = State::being_written;
    return c;
  }
  dos::Result<std::string> bytes = read_whole(*f);
  if (!bytes) return bytes.status();
  // A writer that opened it while it was read may not have written yet.
  if (lease && !lease->release()) {
    c.state = State::being_written;
    return c;
  }
  c.state = State::claimed;
  c.bytes = std::move(*bytes);
  c.written = written(*f);
  return c;
}

}  // namespace

std::string name_of(const std::string& dos_path) { return dos_path.substr(dos_path.find_last_of("\\/:") + 1); }

NodeFiles node_files(const std::string& net_dir, std::uint16_t node) {
  const std::string stem = net_dir + "S" + std::to_string(node);
  return {stem + ".NET", stem + ".SND", stem + ".BAD", stem + ".KEEP"};
}

dos::Result<Claimed> claim(const NodeFiles& f) {
  dos::Result<Claimed> work = read_leased(f.work.c_str());
  if (work || !dos::absent(work.status())) return work;

  dos::Result<dos::File> out = dos::open_regular(f.outbound.c_str(), dos::Mode::binary);
  if (!out) {
    if (dos::absent(out.status())) return Claimed{};
    return out.status();
  }
  dos::Result<dos::Lease> lease = out->lease();
  if (!lease && dos::being_written(lease.status())) return Claimed{State::being_written, out->host(), {}};
  const std::string host = out->host();
  const std::string work_host = dos::host_directory(host) + "/" + name_of(f.work);
  if (const dos::Status s = dos::rename_no_replace(host, work_host); !s) return s;
  // A writer that opened it before the rename writes into the work file:
  // the reading under a lease that follows waits for it to finish.
  if (lease) (void)lease->release();
  return read_leased(f.work.c_str());
}

dos::Result<bool> holds_outbound(const NodeFiles& f) {
  for (const std::string* name : {&f.work, &f.outbound}) {
    const dos::Result<dos::File> file = dos::open_regular(name->c_str(), dos::Mode::binary);
    if (file) return true;
    if (!dos::absent(file.status())) return file.status();
  }
  return false;
}

dos::Result<std::vector<Looked>> look(const NodeFiles& f) {
  std::vector<Looked> all;
  for (const std::string* name : {&f.work, &f.outbound}) {
    dos::Result<dos::File> file = dos::open_regular(name->c_str(), dos::Mode::binary);
    if (!file) {
      if (dos::absent(file.status())) continue;
      return file.status();
    }
    dos::Result<std::string> bytes = read_whole(*file);
    if (!bytes) return bytes.status();
    all.push_back({name_of(*name), std::move(*bytes), written(*file)});
  }
  return all;
}

}  // namespace send
