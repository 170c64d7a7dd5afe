// SPDX-License-Identifier: Apache-2.0
// DOS path text on the host.
//
// A board keeps its files under DOS names: "C:\FD\NETMAIL\7.MSG".  Here the
// drive letter names a host directory (--drive C=DIR, or the environment
// variable PTK_DRIVE_C for drive C:), '\' and '/' both separate names, and
// names are case-blind: where the exact name is absent, a name that differs
// only in the case of A-Z is taken, and an existing file is used under the
// name it has.
// .. note:: On Linux a drive that nothing maps holds no files, and the
//    case-blind lookup lists each directory once per run and keeps the
//    listing.  On Windows a drive that nothing maps is Windows' own drive of
//    that letter, and the file system matches names without regard to case
//    itself: nothing is listed.
#pragma once

#include <cerrno>
#include <string>
#include <vector>
#include <utility>

#include "platform/status.h"

namespace dos {

// Maps drive `letter` (either case) to host directory `dir` for this run,
// before the environment is asked (the command line's --drive X=DIR).
void map_drive(char letter, std::string dir);

// The drive letter DOS path text begins with ("C:..."), in upper case, or
// 0 when it names none.
char drive_of(const char* dos_path);

// What maps drive `letter` now: "--drive", the environment variable's
// name ("PTK_DRIVE_C"), or empty when nothing does.
std::string drive_source(char letter);

// The host path that DOS path text names, with every directory on the way
// found case-blind.  The last name is kept as written; see case_match().
// Fails with ENOENT when the path names a drive that has no host directory.
Result<std::string> host_path(const char* dos_path);

// When `host` is absent under its exact name, the name of an existing entry
// of its directory that differs from it only in the case of A-Z; ENOENT
// when there is none.
// .. note:: On Linux each directory is listed once per run and later
//    lookups use that listing; on Windows, where the file system has found
//    such a name already, this is always ENOENT.
Result<std::string> case_match(const std::string& host);

// Whether DOS directory text `dos_dir` (empty: the current directory)
// names a directory a run can use: there, a directory, and searchable.
Status usable_directory(const char* dos_dir);

// The names in DOS directory text `dos_dir` as they are on disk, from the
// listing the case-blind lookup keeps (current with this program's own
// creations and deletions).  Fails when the directory could not be listed
// whole (opendir or readdir failed): never an empty or partial listing.
Result<std::vector<std::string>> directory_names(const char* dos_dir);

// The directory that holds the file `host` names: "." for a bare name.
std::string host_directory(const std::string& host);

// Tries `attempt` (an open, say) on `host`; when that fails because there
// is no such name, on the name of the same directory that differs from it
// only in the case of A-Z, if there is one, and `host` then names that.
template <class Attempt>
auto exact_then_case_blind(std::string& host, Attempt attempt) -> decltype(attempt(host)) {
  auto tried = attempt(host);
  if (tried || tried.status().code() != ENOENT) return tried;
  Result<std::string> other = case_match(host);
  if (!other) return tried;
  host = std::move(*other);
  return attempt(host);
}

// Keeps the listings in step with the files this program creates and removes.
void note_created(const std::string& host);
void note_removed(const std::string& host);

// Makes host directory `host_dir` the current directory, where PTK.CFG and
// every relative DOS path are then found.
Status enter_directory(const char* host_dir);

// Drops every listing and resolved directory (for tests that change the tree
// behind the program's back).  .. note:: On Windows there is nothing to drop.
void forget_listings();

}  // namespace dos
