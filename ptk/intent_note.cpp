// SPDX-License-Identifier: Apache-2.0
#include "ptk/intent_note.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "common/path_text.h"

namespace ptk {
namespace {

// A note, field by field: offsets and sizes in bytes, numbers little-endian.
constexpr char kMagic[8] = {'P', 'T', 'K', 'N', 'O', 'T', 'E', '1'};
// Eight-byte fields fill bytes 8 to 79 without gaps, the 32-byte digest takes 80 to 111 and the
// check 112 to 127. Notes already on disk are read by these offsets, so moving one makes them
// unreadable.
constexpr std::size_t kMagicAt = 0;
constexpr std::size_t kDirDeviceAt = 8;
constexpr std::size_t kDirNumberAt = 16;
constexpr std::size_t kMessageAt = 24;
constexpr std::size_t kFileDeviceAt = 32;
constexpr std::size_t kFileNumberAt = 40;
constexpr std::size_t kFileSizeAt = 48;
constexpr std::size_t kFileTimeAt = 56;
constexpr std::size_t kOffsetAt = 64;
constexpr std::size_t kLengthAt = 72;
constexpr std::size_t kDigestAt = 80;
constexpr std::size_t kCheckAt = kDigestAt + sizeof(Digest);
constexpr std::size_t kCheckLen = 16;  // the first bytes of the digest of all before it
static_assert(kCheckAt == 112 && kCheckAt + kCheckLen == kNoteSize);

// Notes past this many are not looked at: a data directory has a few
// netmail directories, not thousands.
constexpr std::uint64_t kMostNotes = 4096;

// Stores the low byte first whatever the host's byte order: 0x0102 becomes 02 01 and six zero
// bytes. The string must already reach eight bytes past `at`.
void put64(std::string& s, std::size_t at, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) s[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
}

// Starts at the highest byte, so 02 01 and six zeros give 0x0102 again. The cast to unsigned char
// keeps a byte of 0x80 or more from spreading its sign over the upper bits.
std::uint64_t get64(const char* p) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
  return v;
}

// Leaves the check field itself out, so writer and reader hash the same 112 bytes although both
// pass the whole note.
Digest check_of(std::string_view first) { return blake2b(first.substr(0, kCheckAt)); }

}  // namespace

std::string encode_note(const Note& n) {
  std::string s(kNoteSize, '\0');
  std::memcpy(s.data() + kMagicAt, kMagic, sizeof kMagic);
  put64(s, kDirDeviceAt, n.directory.device);
  put64(s, kDirNumberAt, n.directory.number);
  put64(s, kMessageAt, static_cast<std::uint64_t>(static_cast<std::int64_t>(n.intent.message)));
  put64(s, kFileDeviceAt, n.intent.file.device);
  put64(s, kFileNumberAt, n.intent.file.number);
  put64(s, kFileSizeAt, n.intent.file.size);
  put64(s, kFileTimeAt, static_cast<std::uint64_t>(n.intent.file.mtime_ns));
  put64(s, kOffsetAt, n.intent.offset);
  put64(s, kLengthAt, n.intent.length);
  std::memcpy(s.data() + kDigestAt, n.intent.digest.data(), sizeof(Digest));
  // The check covers every field above, so it must be computed after the last of them is in place.
  const Digest check = check_of(s);
  std::memcpy(s.data() + kCheckAt, check.data(), kCheckLen);
  return s;
}

// `bytes` must point at kNoteSize readable bytes. The magic is compared first, which spares
// hashing a place that never held a note.
std::optional<Note> decode_note(const char* bytes) {
  if (std::memcmp(bytes + kMagicAt, kMagic, sizeof kMagic) != 0) return std::nullopt;
  const Digest check = check_of(std::string_view(bytes, kNoteSize));
  if (std::memcmp(bytes + kCheckAt, check.data(), kCheckLen) != 0) return std::nullopt;
  Note n;
  n.directory.device = get64(bytes + kDirDeviceAt);
  n.directory.number = get64(bytes + kDirNumberAt);
  const auto message = static_cast<std::int64_t>(get64(bytes + kMessageAt));
  // Tested before narrowing: 65537 would otherwise turn into message 1. Zero passes, as it is the
  // note that nothing is on its way.
  if (message < 0 || message > INT16_MAX) return std::nullopt;
  n.intent.message = static_cast<std::int16_t>(message);
  n.intent.file.device = get64(bytes + kFileDeviceAt);
  n.intent.file.number = get64(bytes + kFileNumberAt);
  n.intent.file.size = get64(bytes + kFileSizeAt);
  n.intent.file.mtime_ns = static_cast<std::int64_t>(get64(bytes + kFileTimeAt));
  n.intent.offset = get64(bytes + kOffsetAt);
  n.intent.length = get64(bytes + kLengthAt);
  std::memcpy(n.intent.digest.data(), bytes + kDigestAt, sizeof(Digest));
  return n;
}

// Reads the notes in one go and looks through them in order. On failure `slot` keeps its old
// value; an empty optional in a successful result means that the directory has no note yet.
dos::Result<std::optional<Note>> find_note(const dos::File& f, const dos::Identity& directory, std::uint64_t& slot) {
  const dos::Result<std::uint64_t> size = f.size();
  if (!size) return size.status();
  // The division leaves out an incomplete note at the end: 300 bytes count as two notes, and a new
  // one may then go at 256, over the remainder.
  const std::uint64_t notes = std::min(*size / kNoteSize, kMostNotes);
  std::string all(static_cast<std::size_t>(notes * kNoteSize), '\0');
  if (dos::Status s = f.read_at(0, all.data(), all.size()); !s) return s;
  std::optional<std::uint64_t> free;
  for (std::uint64_t i = 0; i < notes; ++i) {
    const std::optional<Note> n = decode_note(all.data() + i * kNoteSize);
    if (n && same_directory(n->directory, directory)) {
      slot = i * kNoteSize;
      return n;
    }
    // The search goes on past the first free place, because the directory's own note may stand
    // further on.
    if (!n && !free) free = i * kNoteSize;
  }
  slot = free ? *free : notes * kNoteSize;
  return std::optional<Note>();
}

// Opens nothing. A failed `directory` is kept as it is and comes out of open() at the first write.
IntentNote::IntentNote(const cfg::Config& c, const dos::Result<dos::Identity>& directory) : directory_(directory) {
  cfg::form_path(path_, sizeof path_, c.data_dir, kNoteFile);
}

// Once a file is held, open() returns at once, so later writes go to this slot without another
// search.
void IntentNote::adopt(dos::File f, std::uint64_t slot) {
  file_.reset();
  file_.emplace(std::move(f));
  slot_ = slot;
}

dos::Status IntentNote::open() {
  if (file_) return {};
  if (!directory_) return directory_.status();
  dos::Result<dos::File> f = dos::open_update(path_);
  if (!f) return f.status();
  const dos::Result<std::optional<Note>> found = find_note(*f, *directory_, slot_);
  if (!found) return found.status();
  // The file is kept only after the search succeeded; after a failure the next write starts over.
  file_.emplace(std::move(*f));
  return {};
}

dos::Status IntentNote::write(const Intent& i) {
  if (dos::Status s = open(); !s) return s;
  return file_->write_at(slot_, encode_note(Note{*directory_, i}));
}

// Without an open file no note was written or adopted, so there is nothing to clear. Otherwise the
// note is replaced by one with message 0 that still names the directory and has a valid check,
// which keeps its place from looking free to another directory.
dos::Status IntentNote::drop() {
  if (!file_ || !directory_) return {};
  return file_->write_at(slot_, encode_note(Note{*directory_, Intent{}}));
}

}  // namespace ptk
