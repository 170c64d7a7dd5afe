// SPDX-License-Identifier: Apache-2.0
// The board user an Internet address names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/ptk_cfg.h"
#include "platform/status.h"

namespace receive {

// The local part of an address: before its last '@', without a "+detail".
std::string local_part(std::string_view recipient);

// The user the local part `local` names: a number names that user when
// USER.LST holds a record for it (one that a delivery record cannot
// carry, common/delivery_record.h, is given back as it is, for the caller
// to refuse); else the board's lookup of an
// alias or real name (case-blind, dots as blanks), tried again with its
// underscores as blanks ("john_smith") when that finds nobody.  0 when
// nobody is found.  Fails when USER.LST cannot be opened, measured or
// read: that is never "nobody".
dos::Result<std::int16_t> addressee(const cfg::Config& c, const std::string& local);

}  // namespace receive
