// SPDX-License-Identifier: Apache-2.0
#include "ptk/stopped_run.h"

#include <algorithm>
#include <string>

#include "common/path_text.h"
#include "ptk/scan.h"

namespace ptk {
namespace {

constexpr std::uint64_t kChunk = 64 * 1024;

// Whether `dat` holds bytes at `offset` whose length and digest are `i`'s.
bool holds_record(const dos::File& dat, const Intent& i) {
  const dos::Result<std::uint64_t> size = dat.size();
  if (!size || i.length == 0 || i.offset > *size || *size - i.offset < i.length) return false;
  Blake2b hash;
  std::string chunk;
  for (std::uint64_t done = 0; done < i.length;) {
    chunk.resize(static_cast<std::size_t>(std::min(kChunk, i.length - done)));
    if (!dat.read_at(i.offset + done, chunk.data(), chunk.size())) return false;
    hash.update(chunk);
    done += chunk.size();
  }
  return hash.final() == i.digest;
}

}  // namespace

bool came_true(const cfg::Config& c, const Intent& i, const dos::File& dat) {
  if (i.message < 1 || i.message >= c.MAX_SEARCH) return false;
  char fn[cfg::kValueSize];
  message_path(c, i.message, fn);
  dos::Result<dos::File> msg = dos::open_regular(fn, dos::Mode::binary);
  if (!msg) return false;
  const dos::Result<dos::Identity> now = msg->identity();
  return now && *now == i.file && holds_record(dat, i);
}

std::optional<Pending> pending_note(const cfg::Config& c, const dos::Identity& directory) {
  char path[cfg::kValueSize];
  cfg::form_path(path, sizeof path, c.data_dir, kNoteFile);
  dos::Result<dos::File> f = dos::open_read(path, dos::Mode::binary);
  if (!f) return std::nullopt;
  std::uint64_t slot = 0;
  const dos::Result<std::optional<Note>> found = find_note(*f, directory, slot);
  if (!found || !*found || (*found)->intent.message == 0) return std::nullopt;
  return Pending{std::move(*f), slot, (*found)->intent};
}

Completed complete_stopped_run(const cfg::Config& c, const dos::Result<dos::Identity>& directory, IntentNote& note) {
  if (!directory) return {};
  std::optional<Pending> p = pending_note(c, *directory);
  if (!p) return {};
  char path[cfg::kValueSize];
  cfg::form_path(path, sizeof path, c.data_dir, kNoteFile);
  dos::Result<dos::File> notes = dos::open_update(path);
  if (!notes) return {};  // the run's first note tells that it cannot be written
  note.adopt(std::move(*notes), p->slot);

  // INTERNET.DAT's turn, as a delivery takes it, so that no other run's
  // record comes between the look and the deletion.
  char temp[cfg::kValueSize];
  cfg::form_path(temp, sizeof temp, c.data_dir, "INTERNET.DAT");
  dos::Result<dos::File> dat = dos::open_read(temp, dos::Mode::binary);
  std::optional<dos::Result<dos::Lock>> turn;
  if (dat) turn.emplace(dat->lock());
  Completed done;
  if (dat && came_true(c, p->intent, *dat)) {
    char fn[cfg::kValueSize];
    message_path(c, p->intent.message, fn);
    dos::Result<dos::File> msg = dos::open_regular(fn, dos::Mode::binary);
    const std::string host = msg ? msg->host() : std::string();
    if (msg) (void)msg->close();
    const dos::Status gone = msg ? dos::remove_host(host) : msg.status();
    // Its record is in INTERNET.DAT, perhaps with others' after it: the
    // message waits for the sysop, and its note keeps it from being
    // delivered again.
    if (!gone) {
      done.stuck = p->intent.message;
      done.why = gone;
      return done;
    }
    done.deleted = p->intent.message;
  }
  (void)note.drop();  // a note that cannot be dropped fails the run's first delivery
  return done;
}

}  // namespace ptk
