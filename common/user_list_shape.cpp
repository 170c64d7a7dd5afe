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
constexpr unsigned kSampleRecords = 9;  // record 0 and eight users at least, for a long record
constexpr unsigned kMostStarts = 32;    // record starts weighed for one length
constexpr unsigned kFewestStarts = 2;   // below this a length shows nothing
constexpr std::int16_t kLongest = 32767;
// Three record starts in four holding aliases is a list of users; shares
// within a fifth of each other are as good as the same.
constexpr long kClearShare = 75;
constexpr long kCloseShare = 20;
constexpr std::size_t kAliasMost = kNameLen - 1;
constexpr std::size_t kRealNameMost = kRealNameLen - 1;

bool printable(std::uint8_t b) { return b >= 0x20 && b != 0x7F; }

// What may stand at an offset: nothing like a userrec, an alias with an
// empty real name, an alias with a real name (the board asks every user
// for one).
enum Start : std::uint8_t { kNone, kAlias, kNamed };

// For every offset of the sample where a userrec fits: whether an alias
// and a real name stand there as the board writes them.
std::vector<Start> record_starts(const std::vector<std::uint8_t>& bytes) {
  // run[i]: how many printable bytes follow from i on.
  std::vector<std::uint32_t> run(bytes.size() + 1, 0);
  for (std::size_t i = bytes.size(); i-- > 0;) run[i] = printable(bytes[i]) ? run[i + 1] + 1 : 0;
  const auto text_then_nul = [&](std::size_t at, std::size_t least, std::size_t most) {
    const std::size_t n = run[at];
    return n >= least && n <= most && at + n < bytes.size() && bytes[at + n] == 0;
  };
  std::vector<Start> starts(bytes.size() >= kUserRecSize ? bytes.size() - kUserRecSize + 1 : 0, kNone);
  for (std::size_t at = 0; at < starts.size(); ++at) {
    if (!text_then_nul(at + kNameOffset, 1, kAliasMost) || !text_then_nul(at + kRealNameOffset, 0, kRealNameMost))
      continue;
    starts[at] = run[at + kRealNameOffset] > 0 ? kNamed : kAlias;
  }
  return starts;
}

Starts weigh(const std::vector<Start>& starts, std::uint64_t reclen) {
  Starts s;
  for (std::uint64_t at = reclen; at < starts.size() && s.sampled < kMostStarts; at += reclen) {
    ++s.sampled;
    const Start here = starts[static_cast<std::size_t>(at)];
    s.aliases += here != kNone ? 1 : 0;
    s.named += here == kNamed ? 1 : 0;
  }
  return s;
}

// The share of record starts that hold aliases, in whole percent.
long percent(const Starts& s) { return s.sampled == 0 ? 0 : static_cast<long>(s.aliases * 100 / s.sampled); }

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
      static_cast<std::size_t>(std::min(*size, std::max(kSampleBytes, kSampleRecords * reclen + kUserRecSize))));
  if (!list->read_at(0, bytes.data(), bytes.size())) return shape;
  shape.read = true;
  shape.size = *size;
  shape.record0_empty =
      bytes.size() >= kUserRecSize && std::all_of(bytes.begin(), bytes.begin() + kUserRecSize, [](auto b) { return b == 0; });

  const std::vector<Start> starts = record_starts(bytes);
  shape.at_configured = weigh(starts, reclen);
  // The length the list shows: of those its size is a whole number of,
  // the shortest whose record starts hold aliases about as often as the
  // best one's.  A multiple of the true length does as well as the length,
  // or better where it steps over a deleted user's blank record.
  const std::uint64_t longest = std::min<std::uint64_t>(kLongest, *size / kFewestStarts);
  std::vector<std::pair<std::uint64_t, Starts>> weighed;
  long best = 0;
  for (std::uint64_t len = kUserRecSize; len <= longest; ++len) {
    if (*size % len != 0) continue;
    const Starts s = weigh(starts, len);
    if (s.sampled < kFewestStarts) continue;
    weighed.emplace_back(len, s);
    best = std::max(best, percent(s));
  }
  for (const auto& [len, s] : weighed) {
    if (percent(s) >= std::max(kClearShare, best - kCloseShare)) {
      shape.likely = static_cast<std::int16_t>(len);
      shape.at_likely = s;
      break;
    }
  }
  if (shape.likely == 0 || shape.likely == c.USER_REC_LEN) return shape;
  // The configured length is wrong when its record starts show clearly
  // fewer aliases, or as many only because every record it takes is two
  // or more of the list's.  The starts of a shorter length must be users
  // with real names, three in four: what stands at a fraction of a record
  // of the right length (a macro, a note) has none after it.
  const long likely = percent(shape.at_likely), configured = percent(shape.at_configured);
  const bool fewer = likely >= configured + kCloseShare;
  const bool named = 4 * shape.at_likely.named >= 3 * shape.at_likely.aliases;
  const bool shorter = shape.likely < c.USER_REC_LEN && c.USER_REC_LEN % shape.likely == 0 &&
                       likely >= configured - kCloseShare && named;
  shape.misfit = fewer || shorter;
  return shape;
}

std::string misfit_reason(const Shape& s) {
  return "USER.LST does not look like records of " + std::to_string(s.configured) +
         " bytes (it looks like records of " + std::to_string(s.likely) + ")";
}

std::string misfit_text(const Shape& s) {
  return misfit_reason(s) + ": nothing is delivered by name until USER_REC_LEN in PTK.CFG is right.";
}

std::string misfit_of(const cfg::Config& c) {
  const Shape s = look_at_list(c);
  return s.misfit ? misfit_text(s) : std::string();
}

}  // namespace users
