// SPDX-License-Identifier: Apache-2.0
#include "bench/run_timed.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

namespace bench {
namespace {

// The benchmark's ends of the two pipes; -1 until start_launcher() has run. They are set after the
// fork, so the launcher's own copies stay -1.
int to_launcher = -1, from_launcher = -1;

// Call it straight after the failed call, as the message is made from errno.
void fail(const char* what) { throw std::runtime_error(std::string(what) + ": " + std::strerror(errno)); }

void write_all(int fd, const void* data, std::size_t size) {
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    // A pipe may take only part of the data, so the loop goes on from where the last write
    // stopped.
    const ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) fail("write to launcher");
    p += n;
    size -= static_cast<std::size_t>(n);
  }
}

// False at the end of the pipe before the first byte.
bool read_all(int fd, void* data, std::size_t size) {
  auto* p = static_cast<char*>(data);
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::read(fd, p + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail("read from launcher");
    if (n == 0) {
      if (got == 0) return false;
      // An end between items is a normal finish, but one inside an item means that the other side
      // died while sending.
      throw std::runtime_error("launcher pipe cut short");
    }
    got += static_cast<std::size_t>(n);
  }
  return true;
}

// A request is a count of words and the words, each a length and its bytes:
// the directory, standard output, standard error, the program, its arguments.
void send_words(int fd, const std::vector<std::string>& words) {
  // Counts and lengths go as raw size_t: both ends are the same program after a fork, so size and
  // byte order agree.
  const std::size_t count = words.size();
  write_all(fd, &count, sizeof count);
  for (const std::string& w : words) {
    const std::size_t len = w.size();
    write_all(fd, &len, sizeof len);
    write_all(fd, w.data(), len);
  }
}

bool receive_words(int fd, std::vector<std::string>& words) {
  std::size_t count;
  // The pipe's end in place of a count tells the launcher that no more requests will come.
  if (!read_all(fd, &count, sizeof count)) return false;
  words.assign(count, {});
  for (std::string& w : words) {
    std::size_t len;
    read_all(fd, &len, sizeof len);
    w.resize(len);
    read_all(fd, w.data(), len);
  }
  return true;
}

Timed launch(std::vector<std::string> words) {
  const std::string dir = words[0], out = words[1], err = words[2];
  std::vector<char*> argv;
  // The pointers lead into `words`, which is this function's own copy and must outlive the exec.
  // The program's path is also its argv[0].
  for (std::size_t i = 3; i < words.size(); ++i) argv.push_back(words[i].data());
  argv.push_back(nullptr);

  // Taken before the fork, so the time includes making the process and loading the program.
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid < 0) fail("fork");
  if (pid == 0) {
    // The output files are opened before the chdir, so relative names for them start from the
    // launcher's directory, while a relative program path is looked up from `dir`. Failures in the
    // child come back as statuses: 125 for the redirections, 126 for the directory, 127 for the
    // exec.
    const int in = ::open("/dev/null", O_RDONLY);
    const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (in < 0 || o < 0 || e < 0 || ::dup2(in, 0) < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0) ::_exit(125);
    ::setsid();
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  rusage use{};
  pid_t got;
  // wait4 gives the usage of this one child; getrusage for children would give the largest peak of
  // all the runs so far.
  do got = ::wait4(pid, &status, 0, &use);
  while (got < 0 && errno == EINTR);
  const auto end = std::chrono::steady_clock::now();
  if (got < 0) fail("wait4");
  Timed t;
  t.seconds = std::chrono::duration<double>(end - start).count();
  t.peak_kb = use.ru_maxrss;
  // A program killed by SIGSEGV (11) is reported as 139.
  t.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return t;
}

}  // namespace

void start_launcher() {
  int requests[2], replies[2];
  if (::pipe(requests) != 0 || ::pipe(replies) != 0) fail("pipe");
  const pid_t pid = ::fork();
  if (pid < 0) fail("fork");
  // The launcher closes the benchmark's ends first: while it held a writing end of `requests`
  // itself, its read would never see the pipe's end.
  if (pid == 0) {
    ::close(requests[1]);
    ::close(replies[0]);
    // An exception must not leave this block, or the forked copy would go on into the benchmark's
    // own code.
    try {
      std::vector<std::string> words;
      while (receive_words(requests[0], words)) {
        const Timed t = launch(words);
        write_all(replies[1], &t, sizeof t);
      }
    } catch (const std::exception&) {
      ::_exit(1);
    }
    ::_exit(0);
  }
  ::close(requests[0]);
  ::close(replies[1]);
  to_launcher = requests[1];
  from_launcher = replies[0];
}

Timed run_timed(const std::string& program, const std::vector<std::string>& args, const std::string& dir,
                const std::string& out, const std::string& err) {
  if (to_launcher < 0) throw std::logic_error("start_launcher() first");
  std::vector<std::string> words = {dir, out, err, program};
  words.insert(words.end(), args.begin(), args.end());
  send_words(to_launcher, words);
  Timed t;
  // One reply is awaited for each request, so runs never overlap. If the launcher gave up, for
  // example on a failed fork, the wait ends here.
  if (!read_all(from_launcher, &t, sizeof t)) throw std::runtime_error("the launcher ended");
  return t;
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  // `values` is a copy, so sorting leaves the caller's order alone. For 4, 1, 3, 2 the result is
  // (2 + 3) / 2 = 2.5.
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

}  // namespace bench
