// SPDX-License-Identifier: Apache-2.0
// The listing of INTERNET.DAT: a heading per record, what is wrong with a
// damaged one, its text, and a closing count.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ptkview/record_reader.h"

namespace view {

// What makes a record other than the tosser writes it; empty for a whole
// record.  The tosser's records carry a user number from 1 to 255, begin
// with the colour code 1 of the delivery notice, end with the colour code 0
// and CR LF CR, and end with a NUL.
std::vector<std::string> damage_of(const RawRecord& r);

// Appends the listing of record `number` (counted from 1) to `out`.
void list_record(std::string& out, unsigned long number, const RawRecord& r,
                 const std::vector<std::string>& damage, bool colour);

// Appends the closing line: the file's name, how many records and bytes it
// holds, and how many records are damaged.
void list_summary(std::string& out, const std::string& name, unsigned long records, std::uint64_t bytes,
                  unsigned long damaged, bool colour);

}  // namespace view
