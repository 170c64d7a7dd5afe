// SPDX-License-Identifier: Apache-2.0
// A GMime stream that remembers a failed read.  GMime's own file stream
// gives -1 both for a read that failed and at the end of a part, and its
// parser and readers take either for the end: a mail that could not be
// read whole would then become a message with its text cut.  Read through
// this stream, the first failure is kept, every later read fails too, and
// the caller can ask at the end whether the whole mail was read.
#pragma once

#include <gmime/gmime.h>

namespace receive {

// Where the streams over one mail keep their first failure: the errno
// value of the read that failed, 0 while none has.
struct ReadFailure {
  int code = 0;
};

// A stream over `inner` (a reference of which it takes) that reads and
// seeks through it and notes its first failed read in `failure`, which
// must outlive it and every substream of it.  A read at or past the bound
// of a substream is its end, not a failure; a file that ends before the
// bound is one (EIO).
GMimeStream* checked_stream(GMimeStream* inner, ReadFailure* failure);

}  // namespace receive
