// SPDX-License-Identifier: Apache-2.0
// NAMES.LST in the WWIV data directory: the board's index of its users by
// name.  WWIV keeps one smalrec for every user who has an alias, packed
// and little-endian, sorted by name (byte by byte, then by number), with no
// header, count or trailer:
//
//   offset  size  field
//        0    31  name    the alias in upper case, ended by its first NUL
//       31     2  number  the user number, 16 bits
//
// The index says where the board itself finds each user, so it shows
// whether USER.LST is read at the board's record length: record N must
// hold the alias NAMES.LST gives number N.  A run looks at a sample of it
// when it starts (sample_names) and asks it once for every user found by
// name (vouch_for), by a binary search: a name costs some fifteen reads of
// 33 bytes on the biggest board, never the whole file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/ptk_cfg.h"
#include "platform/dos_file.h"
#include "platform/status.h"

namespace users {

constexpr std::size_t kSmalNameOffset = 0;
constexpr std::size_t kSmalNameLen = 31;
constexpr std::size_t kSmalNumberOffset = kSmalNameOffset + kSmalNameLen;
constexpr std::size_t kSmalrecSize = kSmalNumberOffset + 2;

struct smalrec {
  std::uint8_t name[kSmalNameLen];
  std::uint16_t number;
};

// Decodes the 33 bytes of a smalrec.
smalrec decode_smalrec(const std::uint8_t* bytes);

// NAMES.LST, open for reading.
class NamesList {
 public:
  // NAMES.LST of the data directory of `c` (found case-blind): nothing when
  // there is none; fails when it is there but cannot be opened or measured.
  static dos::Result<std::optional<NamesList>> open(const cfg::Config& c);

  const std::string& host() const { return file_.host(); }
  std::uint64_t size() const { return size_; }
  // Whether it is a whole number of smalrecs.  One that is not is no index
  // the board wrote (or one cut short), and says nothing.
  bool whole() const { return size_ % kSmalrecSize == 0; }
  std::uint64_t count() const { return size_ / kSmalrecSize; }
  dos::Result<smalrec> at(std::uint64_t i) const;

  enum class Gives { that_number, another, none };
  struct Given {
    Gives gives = Gives::none;
    std::uint16_t number = 0;  // the number it gives instead, for another
  };
  // What it gives the alias `alias` (compared without the case of A-Z):
  // number `unum`, another number, or none.  A binary search; a name it
  // does not find that way at `unum` is looked for in every smalrec, so
  // that an index in another order is never taken for one without it.
  dos::Result<Given> gives(std::string_view alias, std::uint16_t unum) const;

 private:
  NamesList(dos::File file, std::uint64_t size) : file_(std::move(file)), size_(size) {}
  dos::File file_;
  std::uint64_t size_;
};

// What a look at NAMES.LST found when a run started: a sample of its
// names, each looked for in the record of its number in USER.LST at
// USER_REC_LEN.
struct NamesSample {
  bool there = false;      // NAMES.LST is in the data directory
  std::string host;        // where
  dos::Status failure;     // why it could not be read, when it is there
  bool whole = false;      // a whole number of smalrecs (else it is not used)
  std::uint64_t names = 0;
  unsigned checked = 0;    // names looked for in USER.LST
  unsigned found = 0;      // of which their record holds them
  std::string missing;     // the first name not found in its record, and
  std::uint16_t missing_number = 0;  // the number NAMES.LST gives it
  // Whether it shows the record length: there, read, whole and with a
  // name to look for.
  bool used() const { return there && failure.ok() && whole && checked > 0; }
  // Whether USER_REC_LEN is wrong by it: more of the names looked at are
  // not in their records than are.
  bool wrong() const { return used() && checked - found > found; }
};

// Looks at up to 32 names spread evenly over NAMES.LST.
NamesSample sample_names(const cfg::Config& c);

// What NAMES.LST says of the user found by name in record `unum` of USER.LST.
struct Vouched {
  enum class Said { no_index, same, another, unlisted };
  Said said = Said::no_index;  // no_index: NAMES.LST is not there, or not whole
  std::uint16_t other = 0;     // the number it gives the alias, for another
  std::string alias;           // record unum's alias, as USER.LST holds it
  // Whether the user may be delivered to by name.
  bool vouches() const { return said == Said::no_index || said == Said::same; }
};

// Whether NAMES.LST gives the alias that record `unum` of USER.LST holds
// that number.  The record is read from `list` (USER.LST, open) or, without
// it, from USER.LST opened anew, and only when NAMES.LST is there.  Fails
// when NAMES.LST is there but cannot be read, or the record cannot be (the
// step says which): the mail then waits.
dos::Result<Vouched> vouch_for(const cfg::Config& c, std::int16_t unum, const dos::File* list = nullptr);

// What a by-name delivery to `unum` is refused for, without line breaks:
// "found in USER.LST's record 7, but the board's NAMES.LST gives its alias
// JSMITH number 9".
std::string unvouched_reason(const Vouched& v, std::int16_t unum);

}  // namespace users
