// The lock that keeps two tosser runs off the same netmail directory: cron
// may start a run while the last one is still going, and two runs would each
// deliver the same message before either deletes it.
#pragma once

namespace dos {

enum class LockResult {
  taken,  // this run holds the lock until it ends
  busy,   // another run holds it
  none,   // the directory cannot be opened or locked (it holds no messages
          // for us then, or the file system has no locks): the run goes on
};

// Takes an advisory lock on the directory that holds the file named by DOS
// path text `file` (the netmail directory for "C:\FD\NETMAIL\1.MSG").  The
// lock lasts as long as the process.
LockResult lock_directory_of(const char* file);

}  // namespace dos
