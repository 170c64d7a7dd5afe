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

// A pipe: the end it is read from, and the end it is written to.
struct Pipe {
  posix::Descriptor from, to;
};

Result<Pipe> make_pipe() {
  int fd[2];
  if (::pipe2(fd, O_CLOEXEC) != 0) return last_error("cannot make a pipe");
  return Pipe{posix::Descriptor(fd[0]), posix::Descriptor(fd[1])};
}

// The bytes of `input` in a file of memory, read from its start: the
// program reads the whole mail from it even when we are killed meanwhile,
// so that it never takes a mail cut short for a whole one.
Result<posix::Descriptor> input_file(std::string_view input) {
  posix::Descriptor fd(::memfd_create("ptk-input", MFD_CLOEXEC));
  if (fd.get() < 0) return last_error("cannot make a file for the program's input");
  if (Status s = posix::write_whole(fd.get(), input.data(), input.size(), "cannot write the program's input"); !s)
    return s;
  if (::lseek(fd.get(), 0, SEEK_SET) != 0) return last_error("cannot rewind the program's input");
  return fd;
}

// Reads what the program says until it closes its end.
void listen(const posix::Descriptor& out, std::string& said) {
  char buffer[4096];
  while (true) {
    const ssize_t n = posix::retry([&] { return ::read(out.get(), buffer, sizeof buffer); });
    if (n <= 0) return;
    if (said.size() < kMostSaid) said.append(buffer, std::min(static_cast<std::size_t>(n), kMostSaid - said.size()));
  }
}

}  // namespace

Result<ProgramEnd> run_program(const std::vector<std::string>& argv, std::string_view input) {
  if (argv.empty()) return Status(EINVAL, "no program to run");
  Result<posix::Descriptor> in = input_file(input);
  if (!in) return in.status();
  Result<Pipe> out = make_pipe();
  if (!out) return out.status();

  posix_spawn_file_actions_t actions;
  if (int e = posix_spawn_file_actions_init(&actions); e != 0) return Status(e, "cannot start the program");
  int e = posix_spawn_file_actions_adddup2(&actions, in->get(), 0);
  if (e == 0) e = posix_spawn_file_actions_adddup2(&actions, out->to.get(), 1);
  if (e == 0) e = posix_spawn_file_actions_adddup2(&actions, out->to.get(), 2);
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
  out->to = posix::Descriptor();  // the program's end alone is left open: its close ends the reading

  ProgramEnd end;
  listen(out->from, end.said);
  int wstatus = 0;
  if (posix::retry([&] { return ::waitpid(pid, &wstatus, 0); }) < 0) return last_error("cannot wait for the program");
  end.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  return end;
}

}  // namespace dos
