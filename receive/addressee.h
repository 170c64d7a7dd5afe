// SPDX-License-Identifier: Apache-2.0
// The board user an Internet address names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/ptk_cfg.h"
#include "platform/status.h"

namespace receive {

// The local part of an address: before its last '@', without a "+detail".
std::string local_part(std::string_view recipient);

// The users the local part `local` names.  A number names that user when
// USER.LST holds a record for it (one that a delivery record cannot
// carry, common/delivery_record.h, is given back as it is, for the caller
// to refuse).  Else the address rule of common/user_address.h, the local
// part taken from UTF-8 into CP437 first: every user whose alias or real
// name folds to it, dots (or else underscores) as blanks; more than one
// when names fold alike, which is no one user's address.  None when nobody
// is found.  Fails when USER.LST cannot be opened, measured or read: that
// is never "nobody".
dos::Result<std::vector<std::int16_t>> addressees(const cfg::Config& c, const std::string& local);

}  // namespace receive
