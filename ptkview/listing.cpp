// SPDX-License-Identifier: Apache-2.0
#include "ptkview/listing.h"

#include "common/delivery_record.h"
#include "ptkview/render.h"

namespace view {
namespace {

// The colour code that begins the delivery notice, and the bytes before the NUL.
constexpr const char* kBegin = record::kOpening;
// The two bytes are 0x03 and the colour's digit; anything kBegin holds after them is not compared.
constexpr std::size_t kBeginLen = 2;
constexpr const char* kEnd = record::kEnd;

// A text shorter than n compares unequal, so an empty one is simply not a match.
bool begins_with(const std::string& s, const char* p, std::size_t n) { return s.compare(0, n, p, n) == 0; }

// The size is tested first: for a shorter text size() - n would wrap round, and compare() would
// throw.
bool ends_with(const std::string& s, const char* p, std::size_t n) {
  return s.size() >= n && s.compare(s.size() - n, n, p, n) == 0;
}

std::string plural(std::uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

// The checks are independent, so one record can give several reasons: user 0 with an empty but
// terminated text gives three.
std::vector<std::string> damage_of(const RawRecord& r) {
  std::vector<std::string> damage;
  if (!r.terminated) damage.push_back("no terminating NUL: the file ends inside this record");
  if (r.record.user == 0) damage.push_back("user number 0, which is no user");
  if (!begins_with(r.record.text, kBegin, kBeginLen))
    damage.push_back("does not begin with the delivery notice (colour code 1)");
  // A record cut off by the end of the file is not blamed for its missing ending as well; the
  // first check has already told why.
  if (r.terminated && !ends_with(r.record.text, kEnd, record::kEndLen))
    damage.push_back("does not end with the signature's colour code 0 and line end");
  return damage;
}

void list_record(std::string& out, unsigned long number, const RawRecord& r,
                 const std::vector<std::string>& damage, bool colour) {
  // The length counts the user byte and the NUL too: ten bytes of text in a whole record are
  // listed as 12 bytes.
  out += "Record " + std::to_string(number) + " at offset " + std::to_string(r.offset) + ": user " +
         std::to_string(r.record.user) + ", " + plural(r.length, "byte", "bytes") + "\n";
  for (const std::string& why : damage) {
    if (colour) out += kAlarm;
    out += "DAMAGED";
    if (colour) out += kNormal;
    out += ": " + why + "\n";
  }
  // Damaged text is shown as well. render_text() ends any text it shows with a line break, so the
  // one added here leaves a blank line before the next heading.
  render_text(out, r.record.text, colour);
  out += '\n';
}

// `damaged` counts records, not reasons: three records in 512 bytes, one of them damaged for two
// reasons, give "3 records in 512 bytes, 1 damaged."
void list_summary(std::string& out, const std::string& name, unsigned long records, std::uint64_t bytes,
                  unsigned long damaged, bool colour) {
  out += name + ": ";
  if (records == 0) {
    out += "no records (" + plural(bytes, "byte", "bytes") + ").\n";
    return;
  }
  out += plural(records, "record", "records") + " in " + plural(bytes, "byte", "bytes") + ", ";
  if (damaged == 0) {
    out += records == 1 ? "whole.\n" : "all whole.\n";
    return;
  }
  if (colour) out += kAlarm;
  out += std::to_string(damaged) + " damaged";
  if (colour) out += kNormal;
  out += ".\n";
}

}  // namespace view
