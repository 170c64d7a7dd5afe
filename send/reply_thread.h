// SPDX-License-Identifier: Apache-2.0
// What a user's mail answers, from the mails ptk-receive remembered in
// THREADS.PTK (common/thread_file.h): the thread its In-Reply-To and
// References name, for a board that writes no ^D0RReferences: line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/thread_file.h"

namespace send {

// `title` (CP437) without its reply prefixes, WWIV's "RE:" or a mail
// reader's "Re:", in any case, as often as they stand there, each with the
// blanks after it; and how many it had.
struct Unprefixed {
  std::string_view subject;
  int prefixes = 0;
};
Unprefixed without_reply_prefixes(std::string_view title);

// The longest References text made: the thread's first id and its latest
// are kept, those between them left out.
constexpr std::size_t kMostReferences = 900;

// The thread ("<id> <id> ...", the mail answered last) of the mail user
// `unum` writes to `to` (lower case) with the title `title`, when it is an
// answer to one of `remembered`: the latest mail to that user whose From:
// or Reply-To: is `to` and whose subject is the title without its reply
// prefixes (of which the title has at least one, and the subject may have
// its own), compared without regard to the case of A to Z and to the
// blanks at either end.  Empty when it answers none of them.
std::string thread_of(const std::vector<threads::Delivered>& remembered, std::uint16_t unum, std::string_view to,
                      std::string_view title);

}  // namespace send
