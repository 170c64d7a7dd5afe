// SPDX-License-Identifier: Apache-2.0
// The note a run leaves beside INTERNET.DAT before it appends a record:
// which message the record is of, and where in INTERNET.DAT it begins, how
// long it is and the checksum of its bytes.  A run that is killed after its
// record was written and before its message was deleted leaves the note,
// and the next run deletes the message instead of delivering it again.
//
// The file INTENT.PTK holds one note of 128 bytes for each netmail
// directory that delivers into this data directory, found by the
// directory's identity, so that runs tossing different netmail directories
// into one INTERNET.DAT never mix their notes up.  A run writes its note
// only while it holds INTERNET.DAT's lock; a note's place in the file,
// once taken, is its directory's for good.  Each note ends in a checksum
// of its own bytes: a torn note is no note.  The note is written with a
// plain write: what a killed process wrote survives it in the system's
// cache; only a machine that loses power may lose it (and the mail is then
// delivered twice, never lost).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "common/ptk_cfg.h"
#include "platform/dos_file.h"
#include "platform/file_identity.h"
#include "platform/status.h"
#include "ptk/blake2b.h"

namespace ptk {

inline constexpr char kNoteFile[] = "INTENT.PTK";

// A record on its way into INTERNET.DAT.
struct Intent {
  std::int16_t message = 0;  // its n.MSG; 0: nothing on its way
  dos::Identity file;        // n.MSG's identity when its record was made
  std::uint64_t offset = 0;  // where in INTERNET.DAT the record begins
  std::uint64_t length = 0;
  Digest digest = {};        // of the record's bytes

  bool operator==(const Intent&) const = default;
};

// One note as it stands in the file: whose it is and what it says.
struct Note {
  dos::Identity directory;  // of the netmail directory (its size and time do not count)
  Intent intent;
};

inline constexpr std::size_t kNoteSize = 128;

// The bytes of `n` in the file, and back; a note whose own checksum does
// not match its bytes (torn, or never written) reads as none.
std::string encode_note(const Note& n);
std::optional<Note> decode_note(const char* bytes);

// Whether `a` and `b` are the same directory.
inline bool same_directory(const dos::Identity& a, const dos::Identity& b) {
  return a.device == b.device && a.number == b.number;
}

// The note of netmail directory `directory` in the open note file `f`, if
// it has one, and where it stands (`slot`: its offset, or else where a new
// note of that directory goes: the first place no note holds).
dos::Result<std::optional<Note>> find_note(const dos::File& f, const dos::Identity& directory, std::uint64_t& slot);

// The note file of a run's data directory, for that run's netmail
// directory; opened at the first note the run writes or drops.
class IntentNote {
 public:
  IntentNote(const cfg::Config& c, const dos::Result<dos::Identity>& directory);

  // Notes `i`; the caller holds INTERNET.DAT's lock.
  dos::Status write(const Intent& i);

  // Notes that nothing is on its way, where a note was written or found.
  dos::Status drop();

  // Uses the note file `f` found at `slot` (by find_note) from now on.
  void adopt(dos::File f, std::uint64_t slot);

 private:
  dos::Status open();

  char path_[cfg::kValueSize];
  dos::Result<dos::Identity> directory_;
  std::optional<dos::File> file_;
  std::uint64_t slot_ = 0;
};

}  // namespace ptk
