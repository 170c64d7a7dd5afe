// SPDX-License-Identifier: Apache-2.0
// The lock that keeps two tosser runs off the same netmail directory: cron
// may start a run while the last one is still going, and two runs would each
// deliver the same message before either deletes it.
#pragma once

#include "platform/dos_file.h"

namespace dos {

// Takes an advisory lock on the directory that holds the file named by DOS
// path text `file` (the netmail directory for "C:\FD\NETMAIL\1.MSG"), held
// until the guard goes.  Fails with EWOULDBLOCK when another run holds it;
// any other failure (the directory cannot be opened, the file system has no
// locks) means there is nothing to lock with.  Either way a run does not go
// on: in the first case another run has the work, in the second nothing
// would keep two runs apart, and the run ends with its failure told.
Result<Lock> lock_directory_of(const char* file);

// Whether a failure of lock_directory_of() means another run holds the lock.
bool held_elsewhere(const Status& failure);

}  // namespace dos
