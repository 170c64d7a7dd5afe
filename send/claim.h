// SPDX-License-Identifier: Apache-2.0
// The gateway node's outbound file, taken from the board's network
// software: S<node>.NET is renamed to the work file S<node>.SND in the same
// directory, only while nobody has it open for writing, so that a packet
// written meanwhile goes into a new S<node>.NET and is never lost.  A work
// file that a killed run left is taken up first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/status.h"

namespace send {

// The names of the files in the network directory `net_dir` (DOS directory
// text ending in a separator) for gateway node `node`.
struct NodeFiles {
  std::string outbound;  // S<node>.NET, where the network software puts the packets
  std::string work;      // S<node>.SND, the file a run works through
  std::string bad;       // S<node>.BAD, files cut short or compressed, appended
  std::string keep;      // S<node>.KEEP, packets this program does not send, appended
};
NodeFiles node_files(const std::string& net_dir, std::uint16_t node);

// The file name of DOS path text, without its directory: "S1.NET".
std::string name_of(const std::string& dos_path);

struct Claimed {
  enum class State { nothing, being_written, claimed } state = State::nothing;
  std::string host;   // the work file's host path
  std::string bytes;  // all of it, as read
  std::int64_t written = 0;  // when it was last written, Unix seconds; 0 when not known
};

// Takes up the work file, or else claims S<node>.NET as it; reads it whole
// under a read lease.  being_written when a writer has either file open.
dos::Result<Claimed> claim(const NodeFiles& f);

// Whether the work file or S<node>.NET is there.
dos::Result<bool> holds_outbound(const NodeFiles& f);

// The bytes of the work file and of S<node>.NET, in that order, each that
// is there (its name and bytes), for a look that changes nothing.
struct Looked {
  std::string name, bytes;
  std::int64_t written = 0;  // when it was last written, Unix seconds; 0 when not known
};
dos::Result<std::vector<Looked>> look(const NodeFiles& f);

}  // namespace send
