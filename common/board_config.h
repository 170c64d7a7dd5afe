// SPDX-License-Identifier: Apache-2.0
// CONFIG.DAT in the board directory: the board's own configuration, a
// configrec as WWIV's INIT writes it, packed and little-endian.  Of it we
// use three fields, which tell the record length the board itself reads
// USER.LST with:
//
//   offset  size  field
//      204    81  datadir     the data directory, ended by its first NUL
//      976     2  maxusers    the most users the board takes, unsigned
//     5313     2  userreclen  the length of a user record, signed
//
// The offsets are the sums of the sizes of the fields before them in the
// configrec (WWIV's sdk/vardec.h, which keeps the 4.x layout and calls the
// fields it no longer uses "unused"):
//
//   datadir     newuserpw 21 + systempw 21 + msgsdir 81 + gfilesdir 81 = 204
//   maxusers    204 + datadir 81 + dloadsdir 81 + ramdrive 1 + tempdir 81
//               + xmark 1 + scriptdir 81 + logdir 81 + unused1 161
//               + systemname 51 + systemphone 13 + sysopname 51
//               + unused2 51 (= 938) + newusersl, newuserdsl, maxwaiting 3
//               + unused3 10 + primaryport, newuploads, closedsystem 3
//               + systemnumber 2 + unused4 20 = 976
//   userreclen  976 + maxusers, newuser_restrict, sysconfig, sysoplowtime,
//               sysophightime, executetime 6 x 2 + req_ratio, newusergold
//               2 x 4 (= 996) + sl 256 x slrec 14 (five 16-bit limits and a
//               32-bit ability) + autoval 10 x valrec 8 (two bytes and three
//               16-bit values) + unused5 151 + arcs 4 x arcrec 100 (4 + 3 x
//               32) + unused6 102 = 5313
//
// A file of another layout (another program's CONFIG.DAT, or one of a
// version that moved these fields) holds something else there, so the file
// is believed only when it proves its layout: its data directory is PTK.CFG's
// and its record length is at least a userrec's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/ptk_cfg.h"
#include "platform/status.h"

namespace board_config {

constexpr char kFileName[] = "CONFIG.DAT";
constexpr std::size_t kDataDirOffset = 204;
constexpr std::size_t kDataDirLen = 81;
constexpr std::size_t kMaxUsersOffset = 976;
constexpr std::size_t kUserRecLenOffset = 5313;
// The bytes a file must have for all three.
constexpr std::size_t kNeeded = kUserRecLenOffset + 2;

struct ConfigDat {
  bool there = false;     // there is a CONFIG.DAT in the board directory
  std::string host;       // where, on the host
  dos::Status failure;    // why it could not be read, when it is there
  bool long_enough = false;  // it holds the three fields
  std::string datadir;    // as it holds it, up to its NUL
  bool datadir_ended = false;  // the text has its NUL within its 81 bytes
  std::int16_t userreclen = 0;
  std::uint16_t maxusers = 0;
  bool same_data_dir = false;  // datadir is the data directory of PTK.CFG
  bool proven = false;    // the fields are believed: the same data directory, a record of 52 bytes or more
};

// CONFIG.DAT in the current directory (found case-blind), measured against
// the configuration `c` (its directories' line ends cut).  One read.
ConfigDat read_config_dat(const cfg::Config& c);

// Whether DOS directory texts `a` and `b` name the same directory: the same
// text but for the case of A-Z, the kind of separator and a separator at
// the end; or, where both can be found on the host (through the drives'
// mapping when they name a drive), the very same directory.
bool same_directory(const std::string& a, const std::string& b);

}  // namespace board_config
