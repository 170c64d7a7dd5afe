// SPDX-License-Identifier: Apache-2.0
#include "common/user_list_shape.h"

#include <algorithm>
#include <vector>

#include "common/path_text.h"
#include "common/user_list.h"
#include "platform/dos_file.h"
#include "platform/regular_file.h"

namespace users {
namespace {

constexpr std::uint64_t kSampleBytes = 64 * 1024;
constexpr unsigned kSampleRecords = 17;  // record 0 and sixteen users at least, for a long record
constexpr unsigned kMostStarts = 32;     // record starts weighed for one length
constexpr unsigned kFewestHeld = 8;      // starts that hold something, below which a length shows nothing
constexpr unsigned kFewestBetween = 4;   // users, or starts that hold something, that tell two lengths apart
constexpr unsigned kSomeBetween = 2;     // starts that show a shorter length is not the list's
constexpr std::int16_t kLongest = 32767;
constexpr std::size_t kAliasMost = kNameLen - 1;
constexpr std::size_t kRealNameMost = kRealNameLen - 1;

// The texts a board keeps after the alias and the real name at the start
// of every user record (WWIV's userrec), each ended by a NUL within its
// field; the record's numbers follow them.
struct TextField {
  std::size_t offset, width;
};
constexpr TextField kMoreTexts[] = {
    {52, 7},    // callsign
    {59, 13},   // phone
    {72, 13},   // dataphone
    {85, 31},   // street
    {116, 31},  // city
    {147, 3},   // state
    {150, 4},   // country
    {154, 11},  // zipcode
    {165, 9},   // pw
    {174, 9},   // laston
    {183, 9},   // firston
    {192, 61},  // note
};
constexpr std::size_t kTexts = 253;  // the bytes they take from the record's start
static_assert(kMoreTexts[0].offset == kUserRecSize && kMoreTexts[11].offset + kMoreTexts[11].width == kTexts,
              "the texts follow the userrec's alias and real name without a gap");

bool printable(std::uint8_t b) { return b >= 0x20 && b != 0x7F; }

// What may stand at an offset: no alias, something that is no user
// record's start, a user record's start with an empty real name, one with
// a real name (the board asks every user for one).
enum Start : std::uint8_t { kEmpty, kNone, kAlias, kNamed };

// For every offset of the sample where a userrec fits: what stands there.
std::vector<Start> record_starts(const std::vector<std::uint8_t>& bytes) {
  // run[i]: how many printable bytes follow from i on.
  std::vector<std::uint32_t> run(bytes.size() + 1, 0);
  for (std::size_t i = bytes.size(); i-- > 0;) run[i] = printable(bytes[i]) ? run[i + 1] + 1 : 0;
  const auto text_then_nul = [&](std::size_t at, std::size_t least, std::size_t most) {
    const std::size_t n = run[at];
    return n >= least && n <= most && at + n < bytes.size() && bytes[at + n] == 0;
  };
  const auto texts_after = [&](std::size_t at) {
    for (const TextField& f : kMoreTexts)
      if (!text_then_nul(at + f.offset, 0, f.width - 1)) return false;
    return true;
  };
  std::vector<Start> starts(bytes.size() >= kTexts ? bytes.size() - kTexts + 1 : 0, kNone);
  for (std::size_t at = 0; at < starts.size(); ++at) {
    if (bytes[at + kNameOffset] == 0)
      starts[at] = kEmpty;
    else if (text_then_nul(at + kNameOffset, 1, kAliasMost) &&
             text_then_nul(at + kRealNameOffset, 0, kRealNameMost) && texts_after(at))
      starts[at] = run[at + kRealNameOffset] > 0 ? kNamed : kAlias;
  }
  return starts;
}

// The record starts of length `reclen` in the sample, from user 1 up.
class Weighed {
 public:
  Weighed(const std::vector<Start>& starts, std::uint64_t reclen) {
    for (std::uint64_t at = reclen; at < starts.size() && at_.size() < kMostStarts; at += reclen)
      at_.push_back(starts[static_cast<std::size_t>(at)]);
  }
  // Those of users k with k % every != 0 (all of them for every = 1).
  Starts count(std::uint64_t every = 1) const {
    Starts s;
    for (std::size_t i = 0; i < at_.size(); ++i) {
      if ((i + 1) % every == 0 && every != 1) continue;
      ++s.sampled;
      s.empty += at_[i] == kEmpty ? 1 : 0;
      s.aliases += at_[i] == kAlias || at_[i] == kNamed ? 1 : 0;
      s.named += at_[i] == kNamed ? 1 : 0;
    }
    return s;
  }

 private:
  std::vector<Start> at_;
};

unsigned held(const Starts& s) { return s.sampled - s.empty; }

// Whether the record starts of a length look like a list of users.
bool shows_users(const Starts& s) {
  return held(s) >= kFewestHeld && s.aliases == held(s) && 4 * s.named >= 3 * held(s);
}

// Whether users seen at `w`'s length stand where the records of `m` times
// that length have none: at least four with real names, half of what
// stands there or more.
bool users_between(const Weighed& w, std::uint64_t m) {
  const Starts between = w.count(m);
  return between.named >= kFewestBetween && 2 * between.named >= held(between);
}

// Whether the record starts of `w`'s length that are not those of `m`
// times it show that they are no users' (then the longer length is no
// multiple of the list's): two of them at least hold something, and less
// than half of what they hold is users with real names.  Starts that hold
// no alias leave it open.
bool no_users_between(const Weighed& w, std::uint64_t m) {
  const Starts between = w.count(m);
  return held(between) >= kSomeBetween && 2 * between.named < held(between);
}

}  // namespace

Shape look_at_list(const cfg::Config& c) {
  Shape shape;
  shape.configured = c.USER_REC_LEN;
  if (c.USER_REC_LEN < static_cast<std::int16_t>(kUserRecSize)) return shape;  // records overlap: nothing to weigh
  char path[cfg::kValueSize];
  cfg::form_path(path, sizeof path, c.data_dir, "USER.LST");
  if (!dos::is_regular_file(path)) return shape;  // a pipe is the lookup's alone to read
  dos::Result<dos::File> list = dos::open_read(path, dos::Mode::binary);
  if (!list) return shape;
  const dos::Result<std::uint64_t> size = list->size();
  if (!size) return shape;
  const auto reclen = static_cast<std::uint64_t>(c.USER_REC_LEN);
  std::vector<std::uint8_t> bytes(
      static_cast<std::size_t>(std::min(*size, std::max(kSampleBytes, kSampleRecords * reclen + kTexts))));
  if (!list->read_at(0, bytes.data(), bytes.size())) return shape;
  shape.read = true;
  shape.size = *size;
  shape.record0_empty =
      bytes.size() >= kUserRecSize && std::all_of(bytes.begin(), bytes.begin() + kUserRecSize, [](auto b) { return b == 0; });

  const std::vector<Start> starts = record_starts(bytes);
  const Weighed configured(starts, reclen);
  shape.at_configured = configured.count();
  // The list's length: the shortest that shows users beyond doubt.  No
  // multiple of it may do as well, and no length it is a multiple of.
  const std::uint64_t longest = std::min<std::uint64_t>(kLongest, *size);
  const auto beyond_doubt = [&](std::uint64_t len, const Weighed& w) {
    for (std::uint64_t m = 2; m <= kMostStarts && m * len <= longest; ++m)
      if (*size % (m * len) == 0 && !users_between(w, m)) return false;
    for (std::uint64_t part = kUserRecSize; 2 * part <= len; ++part)
      if (len % part == 0 && !no_users_between(Weighed(starts, part), len / part)) return false;
    return true;
  };
  for (std::uint64_t len = kUserRecSize; len <= longest && shape.likely == 0; ++len) {
    if (*size % len != 0) continue;
    const Weighed w(starts, len);
    if (!shows_users(w.count()) || !beyond_doubt(len, w)) continue;
    shape.likely = static_cast<std::int16_t>(len);
    shape.at_likely = w.count();
  }
  if (shape.likely == 0 || shape.likely == c.USER_REC_LEN) return shape;
  const auto likely = static_cast<std::uint64_t>(shape.likely);
  if (reclen % likely == 0) {
    // Longer: its records step over users the list has between them.
    shape.misfit = users_between(Weighed(starts, likely), reclen / likely);
  } else if (likely % reclen == 0) {
    // Shorter: where the list's records have none, its record starts must
    // hold something, and not users.
    const Starts between = configured.count(likely / reclen);
    shape.misfit = held(between) >= kFewestBetween && 4 * between.named <= held(between);
  } else {
    // Neither: the list's users stand where its records do not start.
    shape.misfit = true;
  }
  return shape;
}

std::string misfit_reason(const Shape& s) {
  return "USER.LST does not look like records of " + std::to_string(s.configured) +
         " bytes (it looks like records of " + std::to_string(s.likely) + ")";
}

std::string misfit_text(const Shape& s) {
  return misfit_reason(s) + ": nothing is delivered by name until USER_REC_LEN in PTK.CFG is right.";
}

}  // namespace users
