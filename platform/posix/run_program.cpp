// SPDX-License-Identifier: Apache-2.0
#include "platform/posix/run_program.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/posix/io.h"

extern char** environ;

namespace dos {
namespace {

constexpr std::size_t kMostSaid = 4096;

// A pipe whose ends close with it.
struct Pipe {
  int fd[2] = {-1, -1};
  ~Pipe() {
    for (int& f : fd)
      if (f >= 0) ::close(f);
  }
  Status open() { return ::pipe2(fd, O_CLOEXEC) == 0 ? Status() : last_error("cannot make a pipe"); }
  void close(int end) {
    if (fd[end] >= 0) ::close(fd[end]);
    fd[end] = -1;
  }
};

// The bytes of `input` in a file of memory, read from its start: the
// program reads the whole mail from it even when we are killed meanwhile,
// so that it never takes a mail cut short for a whole one.
Result<int> input_file(std::string_view input) {
  const int fd = ::memfd_create("ptk-input", MFD_CLOEXEC);
  if (fd < 0) return last_error("cannot make a file for the program's input");
  if (Status s = posix::write_whole(fd, input.data(), input.size(), "cannot write the program's input"); !s) {
    ::close(fd);
    return s;
  }
  if (::lseek(fd, 0, SEEK_SET) != 0) {
    const Status s = last_error("cannot rewind the program's input");
    ::close(fd);
    return s;
  }
  return fd;
}

// Reads what the program says until it closes its end.
void listen(Pipe& out, std::string& said) {
  char buffer[4096];
  while (true) {
    const ssize_t n = posix::retry([&] { return ::read(out.fd[0], buffer, sizeof buffer); });
    if (n <= 0) return;
    if (said.size() < kMostSaid) said.append(buffer, std::min(static_cast<std::size_t>(n), kMostSaid - said.size()));
  }
}

}  // namespace

Result<ProgramEnd> run_program(const std::vector<std::string>& argv, std::string_view input) {
  if (argv.empty()) return Status(EINVAL, "no program to run");
  Result<int> in = input_file(input);
  if (!in) return in.status();
  struct Closed {
    int fd;
    ~Closed() { ::close(fd); }
  } in_closed{*in};
  Pipe out;
  if (Status s = out.open(); !s) return s;

  posix_spawn_file_actions_t actions;
  if (int e = posix_spawn_file_actions_init(&actions); e != 0) return Status(e, "cannot start the program");
  int e = posix_spawn_file_actions_adddup2(&actions, *in, 0);
  if (e == 0) e = posix_spawn_file_actions_adddup2(&actions, out.fd[1], 1);
  if (e == 0) e = posix_spawn_file_actions_adddup2(&actions, out.fd[1], 2);
  if (e != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return Status(e, "cannot start the program");
  }
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int started = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return Status(started, "cannot start the program");
  out.close(1);

  ProgramEnd end;
  listen(out, end.said);
  int wstatus = 0;
  if (posix::retry([&] { return ::waitpid(pid, &wstatus, 0); }) < 0) return last_error("cannot wait for the program");
  end.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  return end;
}

}  // namespace dos
