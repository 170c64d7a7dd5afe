// SPDX-License-Identifier: Apache-2.0
// What a program sets up for its whole process at its start: every call
// here is made once, by main, before anything else is done.  Each returns
// the Status of what it could not set; what a program does then is its own
// (docs/architecture.md: a guard that has a way round is warned of and the
// run goes on, one without which a run is not safe ends it).
#pragma once

#include "platform/status.h"

namespace dos {

// Makes a write that cannot be made fail as a write, to be reported and
// undone, instead of ending the program: on Linux a file-size limit
// (SIGXFSZ) and a reader that has gone away (SIGPIPE) are ignored.  The
// Status names the signal that could not be set.
// .. note:: On Windows such a write fails already; nothing is set.
Status survive_failed_writes();

// Which files are read through a mapping once guard_mappings() is called.
enum class Mapping {
  // Where that is the cheaper: every regular file on Linux, where a mapped
  // pass costs half as much as block reads on a big board; none on Windows,
  // where it costs no less and a mapped file cannot be shortened by anyone
  // while it is mapped, the board's own rewrite of USER.LST included.
  where_cheaper,
  // Every regular file, on both hosts (to measure it, and to test it).
  always,
};

// Installs the handler that keeps a file shortened under its mapping from
// ending the program, for the whole process, and says which files are
// mapped from then on (sequential_reader.h).  Until then every file is
// read in blocks.
// .. note:: On Linux the handler is SIGBUS's; on Windows it is a vectored
//    handler of the in-page error.
Status guard_mappings(Mapping use = Mapping::where_cheaper);

// Has a lease break noted for Lease::broken() (dos_file.h) instead of
// ending the process.  Until then File::lease() refuses every lease.
// .. note:: On Linux a break is SIGIO, whose default ends the process; on
//    Windows a lease is the message opened denying write sharing, and
//    nothing is signalled.
Status guard_leases();

// Makes the signals that end a program (SIGINT, SIGTERM, SIGHUP, SIGQUIT)
// put the terminal's settings back first when they arrive in the middle of
// a read, and SIGTSTP stop with the terminal as the shell knows it; for a
// program that reads lines (dos_stdin.h).  A signal that is ignored or
// handled already stays as it is.  The Status names what could not be set.
// .. note:: On Windows, Ctrl-C and Ctrl-Break put the console's input mode
//    back.
Status restore_terminal_on_signals();

// Makes the program's end, by return from main or by exit(), write out
// what standard output holds (dos_stdout.h).
Status flush_at_exit();

}  // namespace dos
