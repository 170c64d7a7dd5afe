// SPDX-License-Identifier: Apache-2.0
// What the end of the mail server's sendmail means for the mail it was
// handed, as Postfix's pipe delivery treats the commands it runs
// (pipe_command.c, sys_exits.c): sent, to be tried again later, or refused.
//
//   status 0                               sent
//   killed by a signal                     try later
//   still running at the time limit        try later (it and its process group are killed)
//   71 EX_OSERR, 75 EX_TEMPFAIL            try later: the soft statuses of sysexits.h
//   any other status                       refused, and the writer is told
#pragma once

#include <string>

#include "platform/posix/run_program.h"

namespace send {

// The soft statuses of sysexits.h, as Postfix's sys_exits.c classes them
// (its DSN class 4): "system resource problem" and "temporary failure".
constexpr int kOsError = 71, kTempFail = 75;

struct SendmailAnswer {
  enum class Verdict { sent, later, refused } verdict = Verdict::sent;
  std::string why;  // for later: what the sendmail did ("was killed by signal 9 (Killed)"); for refused: why
};

// What `end` means; `limit_s` is the time limit it was given, in seconds.
SendmailAnswer answer_of(const dos::ProgramEnd& end, long limit_s);

}  // namespace send
