/*
 * Runs a program as a child process and collects its output, its error output and the way it
 * ended. The forked child sets up its directory, descriptors and limits and then execs, while the
 * parent learns through a third pipe whether the exec failed. The parent then drains both output
 * pipes together and reaps the child, both under one deadline, after which the child is killed. A
 * failing pipe, fork, poll or waitpid throws.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace setup_test {
namespace {

// Exit status the child uses when it could not exec.
constexpr int kExecFailed = 127;

// The monotonic clock keeps a change of the system time from moving the deadline.
long now_ms() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

// Leaves only through exec or _exit, so the exit handlers and stdio buffers copied from the test
// process are not run or flushed a second time.
[[noreturn]] void child(const std::vector<std::string>& argv, const ChildSetup& how, int out_w, int err_w,
                        int ready_w) {
  if (how.own_session) setsid();
  // Done before the open below, so a relative stdin_path is looked up in the new directory.
  if (!how.cwd.empty() && chdir(how.cwd.c_str()) != 0) _exit(kExecFailed);
  const char* in_path = how.stdin_path.empty() ? "/dev/null" : how.stdin_path.c_str();
  const int in = open(in_path, O_RDONLY);
  // dup2 clears close-on-exec on the copies, so 0, 1 and 2 survive the exec while the pipe ends
  // themselves close.
  if (in < 0 || dup2(in, 0) < 0 || dup2(out_w, 1) < 0 || dup2(err_w, 2) < 0) _exit(kExecFailed);
  if (how.file_size_limit >= 0) {
    // Ignored, so an over-long write fails with EFBIG instead of killing.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit lim{static_cast<rlim_t>(how.file_size_limit), static_cast<rlim_t>(how.file_size_limit)};
    if (setrlimit(RLIMIT_FSIZE, &lim) != 0) _exit(kExecFailed);
  }
  unsetenv("TMUX");  // a test run inside tmux must not talk to that server
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  // Tell the parent that exec failed (ready_w is close-on-exec otherwise).
  const char no = 'x';
  if (write(ready_w, &no, 1) < 0) _exit(kExecFailed);
  _exit(kExecFailed);
}

}  // namespace

Outcome run_child(const std::vector<std::string>& argv, const ChildSetup& how) {
  int out[2], err[2], ready[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0 || pipe2(ready, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) child(argv, how, out[1], err[1], ready[1]);
  // The parent must drop its write ends, or the reads below would never see end of file.
  close(out[1]);
  close(err[1]);
  close(ready[1]);

  Outcome r;
  char byte;
  // Blocks until the exec closes the write end, which reads as 0 bytes, or the child sends its one
  // byte after a failed exec.
  r.started = read(ready[0], &byte, 1) == 0;
  close(ready[0]);

  const long deadline = now_ms() + how.timeout_ms;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&r.out, &r.err};
  int open_fds = 2;
  while (open_fds > 0) {
    const long left = deadline - now_ms();
    if (left <= 0) {
      r.timed_out = true;
      kill(pid, SIGKILL);
      break;
    }
    // Both pipes are watched at once; reading one to its end first could leave the child stuck on
    // the other, full one.
    if (poll(fds, 2, static_cast<int>(left)) < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("poll failed");
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buf[4096];
      const ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[i].fd);
        // poll skips a negative descriptor, so the closed pipe is no longer reported.
        fds[i].fd = -1;
        --open_fds;
      }
    }
  }
  for (const pollfd& p : fds)
    if (p.fd >= 0) close(p.fd);

  int status = 0;
  for (;;) {
    // A child can close its outputs and run on, so the wait polls every 5 ms and still honours the
    // deadline.
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) throw std::runtime_error("waitpid failed");
    if (done == 0 && now_ms() >= deadline && !r.timed_out) {
      r.timed_out = true;
      kill(pid, SIGKILL);
    }
    const timespec pause{0, 5000000L};
    nanosleep(&pause, nullptr);
  }
  // Just one of the two applies to an ended child; the other field keeps its default.
  if (WIFEXITED(status)) r.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
  return r;
}

}  // namespace setup_test
