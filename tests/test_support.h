// Shared pieces of the tests: fresh temporary directories, files as bytes,
// and runs of the real PTK program as a child process.
#pragma once

#include <string>
#include <vector>

namespace test {

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
struct TempDir {
  std::string path;
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string operator/(const std::string& name) const { return path + "/" + name; }
};

std::string slurp(const std::string& path);
void spit(const std::string& path, const std::string& bytes);
bool exists(const std::string& path);
// The names in a directory, sorted, without "." and "..".
std::vector<std::string> names_in(const std::string& dir);

struct Outcome {
  std::string out;  // standard output, byte for byte
  std::string err;  // standard error
  int status = -1;  // exit status, or 128 + signal
  long peak_kb = 0;  // the child's peak resident memory
};

struct Child {
  std::string cwd;
  std::vector<std::string> args;  // after the program name
  std::vector<std::string> env;   // NAME=value, added to a clean environment
  long file_size_limit = -1;      // RLIMIT_FSIZE in bytes, or none
  bool as_nobody = false;         // when root, run as nobody so permissions count
  std::string program = {};       // the program to run; PTK when empty
  std::string stdin_path = {};    // standard input; /dev/null when empty
};

// Opens a board tree to everyone (directories 0777, files 0666), so that a
// child run as nobody can use it; tests then take away what they test.
void open_to_all(const std::string& dir);

// Whether permission tests can work here: as a plain user, or as root able
// to become nobody.
bool permissions_count();

// Runs the program (build/bin/PTK unless told otherwise) and waits for it.
Outcome run_ptk(const Child& c);

// Starts PTK and returns its pid without waiting; finish() collects it.
int start_ptk(const Child& c, int& out_fd, int& err_fd);
Outcome finish(int pid, int out_fd, int err_fd);

// A byte string from hexadecimal text such as "0D 0A 0D".
std::string hex(const std::string& text);
// A readable rendering of bytes for failure messages.
std::string show(const std::string& bytes);

}  // namespace test
