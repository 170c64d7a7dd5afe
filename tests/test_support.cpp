// SPDX-License-Identifier: Apache-2.0
#include "tests/test_support.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace test {

TempDir::TempDir(Cwd cwd) {
  const char* base = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset. mkdtemp writes the chosen name over the X's in this string,
  // so path is taken from it only afterwards.
  std::string templ = std::string(base && *base ? base : "/tmp") + "/ptk-test-XXXXXX";
  if (::mkdtemp(templ.data()) == nullptr)
    throw std::runtime_error("mkdtemp failed: " + std::string(std::strerror(errno)));
  path = templ;
  if (cwd == Cwd::enter) {
    old_cwd_ = std::filesystem::current_path().string();
    if (::chdir(path.c_str()) != 0) {
      std::error_code ec;
      // A constructor that throws gets no destructor call, so the new directory has to be removed
      // here.
      std::filesystem::remove_all(path, ec);
      throw std::runtime_error("cannot enter " + path);
    }
  }
}

TempDir::~TempDir() {
  // The way back comes first, so that the process is not left standing in a removed directory. A
  // destructor should not throw, so trouble is recorded as a test failure.
  if (!old_cwd_.empty() && ::chdir(old_cwd_.c_str()) != 0) ADD_FAILURE() << "cannot go back to " << old_cwd_;
  std::error_code ec;
  // Give back any permissions a test took away, so that all of it goes.
  for (auto it = std::filesystem::recursive_directory_iterator(path, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    if (it->is_directory(ec)) ::chmod(it->path().c_str(), 0755);
  ::chmod(path.c_str(), 0755);
  std::filesystem::remove_all(path, ec);
}

bool exists(const std::string& path) {
  struct stat st;
  // lstat does not follow links, so a symbolic link whose target is gone still exists here.
  return ::lstat(path.c_str(), &st) == 0;
}

// A directory that cannot be opened gives an empty list, the same as an empty one.
std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (const dirent* e = ::readdir(d))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
    ::closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

constexpr char kPath[] = "/usr/bin:/bin";

// The child's environment: PATH, what the test adds, and the sanitizers'
// settings of this run, so that they reach the programs under test too.
std::vector<std::string> environment(const std::vector<std::string>& additions) {
  std::vector<std::string> env = {std::string("PATH=") + kPath};
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
    if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
  for (const std::string& a : additions) {
    // The name keeps its '=', so adding "PATH=/x" replaces "PATH=/usr/bin:/bin" but leaves a
    // variable such as "PATHS=" alone. When additions repeat a name, the last one wins.
    const std::string name = a.substr(0, a.find('=') + 1);
    std::erase_if(env, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
    env.push_back(a);
  }
  return env;
}

std::string find_on(const std::string& name, const std::string& path_list) {
  std::size_t at = 0;
  for (;;) {
    const std::size_t colon = path_list.find(':', at);
    const std::string dir = path_list.substr(at, colon == std::string::npos ? std::string::npos : colon - at);
    // An empty element means the current directory: "/usr/bin:" tries /usr/bin/name and then
    // ./name.
    const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    if (colon == std::string::npos) return "";
    at = colon + 1;
  }
}

// In the child, before exec: tells the parent what failed, through the pipe
// that exec closes, and ends.
[[noreturn]] void child_failed(int report_fd, const char* what) {
  // Ends with _exit, not exit, so that the forked copy does not run the test process's exit
  // handlers or flush its buffered output a second time.
  const std::string text = std::string(what) + ": " + std::strerror(errno);
  if (::write(report_fd, text.data(), text.size()) < 0) ::_exit(127);
  ::_exit(127);
}

struct ChildFds {
  int out_w = -1, err_w = -1, terminal = -1, report_w = -1;
};

// Runs in the child after the fork and never returns: either execve replaces it or child_failed
// ends it. The order matters: the redirection files are opened with the test's own rights and
// relative to its current directory, before the child gives up root and changes directory.
[[noreturn]] void become(const std::string& program, const Child& c, const ChildFds& fds,
                         std::vector<std::string>& argv_words, std::vector<std::string>& env) {
  // A session of its own: no controlling terminal, unless it gets its own.
  ::setsid();
  // Only a session leader without a controlling terminal can take one, so this must follow setsid.
  if (c.on_terminal && ::ioctl(fds.terminal, TIOCSCTTY, 0) != 0) child_failed(fds.report_w, "TIOCSCTTY");
  const int in = ::open(c.stdin_path.empty() ? "/dev/null" : c.stdin_path.c_str(), O_RDONLY);
  if (in < 0) child_failed(fds.report_w, ("open " + c.stdin_path).c_str());
  int out = c.on_terminal ? fds.terminal : fds.out_w;
  if (!c.stdout_path.empty()) {
    // The file takes the place of the pipe or the terminal for standard output alone; standard
    // error stays where it was.
    out = ::open(c.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (out < 0) child_failed(fds.report_w, ("open " + c.stdout_path).c_str());
  }
  const int err = c.on_terminal ? fds.terminal : fds.err_w;
  // The copies made by dup2 do not inherit close-on-exec, so 0, 1 and 2 outlive the exec while the
  // pipe ends they came from close.
  if (::dup2(in, STDIN_FILENO) < 0 || ::dup2(out, STDOUT_FILENO) < 0 || ::dup2(err, STDERR_FILENO) < 0)
    child_failed(fds.report_w, "dup2");

  // Blocked and ignored signals are inherited through exec, so the mask is emptied and SIGXFSZ set
  // explicitly, whatever the test runner had.
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::signal(SIGXFSZ, c.ignore_sigxfsz ? SIG_IGN : SIG_DFL);
  if (c.file_size_limit >= 0) {
    const rlimit lim{static_cast<rlim_t>(c.file_size_limit), static_cast<rlim_t>(c.file_size_limit)};
    if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) child_failed(fds.report_w, "setrlimit");
  }
  if (c.as_nobody && ::geteuid() == 0) {
    constexpr uid_t kNobody = 65534;
    // Groups, then group id, then user id: once the user id is given up, the process may no longer
    // change the others.
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
      child_failed(fds.report_w, "becoming nobody");
  }
  // Happens as the final user, who must be able to enter the directory. A relative program path
  // containing a slash is then resolved from here by execve.
  if (!c.cwd.empty() && ::chdir(c.cwd.c_str()) != 0) child_failed(fds.report_w, ("chdir " + c.cwd).c_str());

  std::vector<char*> argv, envp;
  // These pointers lead into the caller's strings, which must stay unchanged until execve; both
  // arrays end with a null pointer.
  for (std::string& w : argv_words) argv.push_back(w.data());
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  ::execve(program.c_str(), argv.data(), envp.data());
  child_failed(fds.report_w, ("exec " + program).c_str());
}

void kill_all(int pid) {
  ::kill(-pid, SIGKILL);  // its session's group, whatever it started
  ::kill(pid, SIGKILL);   // and itself, in case it had not yet made the group
}

// Leaves -1 behind, so finish() and the destructor can both call it without closing a number that
// has since been reused.
void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

std::string find_program(const std::string& name) { return find_on(name, kPath); }
std::string find_program(const std::string& name, const std::string& path_list) {
  return find_on(name, path_list);
}

int free_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return 0;
  // The zeroed sin_port is the request for any free port; getsockname then reads back which one
  // was bound.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  ::close(fd);
  return port;
}

Running start_program(const std::string& program, const Child& c) {
  Running r;
  std::vector<std::string> env = environment(c.env);
  std::string path = program;
  if (program.find('/') == std::string::npos) {
    // A bare name is looked up on the PATH the child will get, so a PATH given by the test also
    // decides which program runs.
    std::string path_list = kPath;
    for (const std::string& e : env)
      if (e.rfind("PATH=", 0) == 0) path_list = e.substr(5);
    path = find_on(program, path_list);
  }
  r.what_ = program;
  for (const std::string& a : c.args) r.what_ += " " + a;
  if (!c.cwd.empty()) r.what_ += " (in " + c.cwd + ")";
  r.deadline_ms_ = c.deadline_ms;
  // The clock starts before the fork, so starting up counts against the deadline.
  r.deadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(c.deadline_ms);
  if (path.empty()) {
    ADD_FAILURE() << "cannot run " << r.what_ << ": no " << program << " on the PATH";
    // The handle keeps pid_ at -1, which finish() answers with a default Outcome.
    return r;
  }

  ChildFds fds;
  int report[2];
  // Close-on-exec is what makes this pipe a signal: a successful exec closes the child's write
  // end, and the parent reads end of file with no text.
  if (::pipe2(report, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  fds.report_w = report[1];
  int out[2] = {-1, -1}, err[2] = {-1, -1};
  int master = -1;
  if (c.on_terminal) {
    termios raw{};
    ::cfmakeraw(&raw);
    winsize size{25, 80, 0, 0};
    if (::openpty(&master, &fds.terminal, nullptr, &raw, &size) != 0) throw std::runtime_error("openpty failed");
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(fds.terminal, F_SETFD, FD_CLOEXEC);
  } else {
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    fds.out_w = out[1];
    fds.err_w = err[1];
  }
  std::vector<std::string> argv_words = {path};
  argv_words.insert(argv_words.end(), c.args.begin(), c.args.end());

  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) become(path, c, fds, argv_words, env);

  // From here the handle owns the child. The parent then closes its own copies of the write ends,
  // since otherwise its reads would not see end of file after the child closed them.
  r.pid_ = pid;
  ::close(report[1]);
  if (c.on_terminal) {
    ::close(fds.terminal);
    r.out_fd_ = master;
  } else {
    ::close(out[1]);
    ::close(err[1]);
    r.out_fd_ = out[0];
    r.err_fd_ = err[0];
  }
  // Exec closes the report pipe; anything in it is why the child could not start.
  std::string why;
  char buf[512];
  // Blocks until the child has either exec'd or failed, so a normal return means the program is in
  // place. After a failure the child is still there to be collected, with status 127.
  for (ssize_t n; (n = ::read(report[0], buf, sizeof buf)) != 0;) {
    if (n > 0) why.append(buf, static_cast<std::size_t>(n));
    else if (errno != EINTR) break;
  }
  ::close(report[0]);
  if (!why.empty()) ADD_FAILURE() << "cannot run " << r.what_ << ": " << why;
  return r;
}

Running::Running(Running&& other) noexcept
    : what_(std::move(other.what_)),
      pid_(other.pid_),
      out_fd_(other.out_fd_),
      err_fd_(other.err_fd_),
      deadline_ms_(other.deadline_ms_),
      deadline_(other.deadline_) {
  // The moved-from handle must own nothing, or its destructor would close the descriptors and kill
  // the child that the new one now holds.
  other.pid_ = other.out_fd_ = other.err_fd_ = -1;
}

Running::~Running() {
  close_fd(out_fd_);
  close_fd(err_fd_);
  // The check is essential: kill with -1 in place of a process id signals every process it may
  // reach. Waiting after the kill leaves no zombie.
  if (pid_ > 0) {
    kill_all(pid_);
    int status;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

// Reads both outputs together, because a child blocked on one full pipe would never finish while
// only the other was being read. The child is gone afterwards, so a second call returns a default
// Outcome.
Outcome Running::finish() {
  Outcome o;
  if (pid_ <= 0) return o;  // it never started, which has been told
  using Clock = std::chrono::steady_clock;
  const auto left_ms = [&] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
  };

  // poll skips negative descriptors, so a terminal run, with no err_fd_, and an output that has
  // already ended need no separate handling.
  pollfd fds[2] = {{out_fd_, POLLIN, 0}, {err_fd_, POLLIN, 0}};
  std::string* sinks[2] = {&o.out, &o.err};
  int open_count = (out_fd_ >= 0) + (err_fd_ >= 0);
  while (open_count > 0 && !o.timed_out) {
    const long long left = left_ms();
    if (left <= 0) {
      o.timed_out = true;
      break;
    }
    // Sleeps at most a second at a time, which also keeps the remaining time within an int.
    if (::poll(fds, 2, static_cast<int>(std::min<long long>(left, 1000))) < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("poll failed");
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buf[65536];
      const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, static_cast<std::size_t>(n));
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        // The end, or EIO once a terminal's last user has closed it.
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
  close_fd(out_fd_);
  close_fd(err_fd_);

  int status = 0;
  rusage use{};
  // The end of output is not the end of the process, which may close its outputs and run on, so
  // the wait is polled against the same deadline. The pause doubles from 100 microseconds to 6400
  // and then stays at 10000, so short runs are collected quickly.
  for (auto pause = std::chrono::microseconds(100);;) {
    const pid_t done = ::wait4(pid_, &status, WNOHANG, &use);
    if (done == pid_) break;
    if (done < 0 && errno != EINTR) throw std::runtime_error("wait4 failed");
    if (!o.timed_out && left_ms() <= 0) o.timed_out = true;
    if (o.timed_out) {
      kill_all(pid_);
      // After SIGKILL a blocking wait is fine; if a signal interrupts it, the loop tries again.
      if (::wait4(pid_, &status, 0, &use) == pid_) break;
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::microseconds(10000));
  }
  // The process is reaped and its number may be reused, so the destructor must not signal it.
  pid_ = -1;
  o.peak_kb = use.ru_maxrss;
  if (WIFSIGNALED(status)) o.signal = WTERMSIG(status);
  // A child ended by SIGKILL, signal 9, gets status 137.
  o.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + o.signal;
  if (o.timed_out)
    ADD_FAILURE() << what_ << " passed its deadline of " << deadline_ms_ << " ms and was killed; its output so far: "
                  << show(o.out.substr(0, 2000)) << "\nits error output: " << show(o.err.substr(0, 2000));
  return o;
}

Outcome run_program(const std::string& program, const Child& c) { return start_program(program, c).finish(); }

unsigned kill_seed() {
  // Text that does not start with a number gives seed 0.
  if (const char* s = std::getenv("PTK_KILL_SEED")) return static_cast<unsigned>(std::strtoul(s, nullptr, 10));
  return std::random_device{}();
}

Outcome run_failing_calls(const std::string& strace, const std::string& program, Child c,
                          const std::vector<std::string>& paths, const std::vector<std::string>& inject) {
  std::vector<std::string> args = {"-f", "-qq", "-o", "/dev/null"};
  for (const std::string& p : paths) args.insert(args.end(), {"-P", p});
  for (const std::string& i : inject) args.insert(args.end(), {"-e", "inject=" + i});
  args.insert(args.end(), {"--", program});
  args.insert(args.end(), c.args.begin(), c.args.end());
  c.args = std::move(args);
  const char* asan = std::getenv("ASAN_OPTIONS");
  c.env.push_back(std::string("ASAN_OPTIONS=") + (asan != nullptr ? std::string(asan) + ":" : "") + "detect_leaks=0");
  Outcome o = run_program(strace, c);
  // Each such note is a line of its own, which strace begins with the name
  // it was run by ("/usr/bin/strace: ").
  for (std::size_t at; (at = o.err.find("strace: Requested path ")) != std::string::npos;) {
    const std::size_t line = o.err.rfind('\n', at);
    const std::size_t from = line == std::string::npos ? 0 : line + 1;
    o.err.erase(from, o.err.find('\n', at) + 1 - from);
  }
  return o;
}

std::vector<std::string> refusing_signal(const std::string& library, int sig) {
  std::vector<std::string> env = {"LD_PRELOAD=" + library, "PTK_TEST_FAIL_SIGNAL=" + std::to_string(sig)};
#if defined(__SANITIZE_ADDRESS__)
  // Under the sanitizers the library comes before their runtime.
  const char* asan = std::getenv("ASAN_OPTIONS");
  env.push_back(std::string("ASAN_OPTIONS=") + (asan != nullptr ? std::string(asan) + ":" : "") +
                "verify_asan_link_order=0");
#endif
  return env;
}

Outcome kill_at_random(Running& r, std::chrono::microseconds longest, std::mt19937& random) {
  // Both ends of the range can be drawn, so the kill may come at once. A child that has already
  // ended stays uncollected until finish(), so its number cannot have passed to another process.
  std::this_thread::sleep_for(std::chrono::microseconds(
      std::uniform_int_distribution<long>(0, static_cast<long>(longest.count()))(random)));
  ::kill(r.pid(), SIGKILL);
  return r.finish();
}

void open_to_all(const std::string& dir) {
  ::chmod(dir.c_str(), 0777);
  std::error_code ec;
  // An entry gets its new mode before increment steps into it, so a closed directory is opened
  // before it is listed.
  for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    ::chmod(it->path().c_str(), it->is_directory(ec) ? 0777 : 0666);
}

bool permissions_count() {
  if (::geteuid() != 0) return true;
  // Root becomes nobody in the child; that needs a user 65534 to switch to.
  const pid_t pid = ::fork();
  // Tried in a child because a root process that has become nobody cannot turn back. If the fork
  // fails, status stays 0 only when nothing was collected.
  if (pid == 0) ::_exit(::setgid(65534) == 0 && ::setuid(65534) == 0 && ::geteuid() == 65534 ? 0 : 1);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace test
