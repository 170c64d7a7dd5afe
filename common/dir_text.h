// SPDX-License-Identifier: Apache-2.0
// A directory of PTK.CFG as a message shows it to the sysop: as PTK.CFG has
// it, and where that is on this machine, so that a wrong drive mapping or a
// relative path taken from the wrong place shows on the line.
#pragma once

#include <optional>
#include <string>

namespace cfg {

// DOS directory text `dir` as PTK.CFG has it, or "(the current directory)"
// when it is empty.
std::string shown_dir(const char* dir);

// The host directory `dir` names, without a trailing '/' ("." for the
// current directory); nothing when it names none (a drive nothing maps).
std::optional<std::string> host_dir(const char* dir);

// "C:\FD\NETMAIL\ (/srv/bbs/c/FD/NETMAIL)": both of the above, or the
// first alone when the directory names none.  With `here`, the board
// directory as a whole path, a relative host directory is shown from it.
std::string with_host_path(const char* dir, const std::string& here = {});

}  // namespace cfg
