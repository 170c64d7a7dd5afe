// SPDX-License-Identifier: Apache-2.0
#include "platform/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix_io.h"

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

// Feeds `input` to `to` and reads `from` into `said` until the program has
// closed its end of both, so that neither side waits on the other.
void talk(Pipe& in, Pipe& out, std::string_view input, std::string& said) {
  std::size_t sent = 0;
  if (input.empty()) in.close(1);
  char buffer[4096];
  while (in.fd[1] >= 0 || out.fd[0] >= 0) {
    pollfd p[2] = {{in.fd[1], POLLOUT, 0}, {out.fd[0], POLLIN, 0}};
    if (posix::retry([&] { return ::poll(p, 2, -1); }) < 0) return;
    if (in.fd[1] >= 0 && (p[0].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
      const ssize_t n = posix::retry([&] { return ::write(in.fd[1], input.data() + sent, input.size() - sent); });
      if (n < 0) {
        in.close(1);  // it has stopped reading (EPIPE): what it read is what it got
      } else {
        sent += static_cast<std::size_t>(n);
        if (sent == input.size()) in.close(1);
      }
    }
    if (out.fd[0] >= 0 && (p[1].revents & (POLLIN | POLLERR | POLLHUP)) != 0) {
      const ssize_t n = posix::retry([&] { return ::read(out.fd[0], buffer, sizeof buffer); });
      if (n <= 0) {
        out.close(0);
      } else if (said.size() < kMostSaid) {
        said.append(buffer, std::min(static_cast<std::size_t>(n), kMostSaid - said.size()));
      }
    }
  }
}

}  // namespace

Result<ProgramEnd> run_program(const std::vector<std::string>& argv, std::string_view input) {
  if (argv.empty()) return Status(EINVAL, "no program to run");
  Pipe in, out;
  if (Status s = in.open(); !s) return s;
  if (Status s = out.open(); !s) return s;
  // The parent's end of the input is written without blocking, so that a
  // program that reads nothing cannot hold us while it writes.
  ::fcntl(in.fd[1], F_SETFL, O_NONBLOCK);

  posix_spawn_file_actions_t actions;
  if (int e = posix_spawn_file_actions_init(&actions); e != 0) return Status(e, "cannot start the program");
  posix_spawn_file_actions_adddup2(&actions, in.fd[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out.fd[1], 1);
  posix_spawn_file_actions_adddup2(&actions, out.fd[1], 2);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int started = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return Status(started, "cannot start the program");
  in.close(0);
  out.close(1);

  ProgramEnd end;
  talk(in, out, input, end.said);
  int wstatus = 0;
  if (posix::retry([&] { return ::waitpid(pid, &wstatus, 0); }) < 0) return last_error("cannot wait for the program");
  end.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  return end;
}

}  // namespace dos
