// SPDX-License-Identifier: Apache-2.0
#include "fuzz/scratch.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "fuzz/check.h"

namespace fuzz {
namespace {

// It stays -1 until the scratch directory exists, which is how leave_for_good() knows whether
// there is anything to undo.
int home_fd = -1;  // the current directory the process started in

struct Scratch {
  std::string dir;

  Scratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ptk-fuzz-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so it needs a writable copy with its own NUL.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    FUZZ_CHECK(::mkdtemp(name.data()) != nullptr,
          "cannot make a directory from " + pattern + ": " + std::strerror(errno));
    dir = name.data();
    // Set only after `dir`: were it set earlier, a failure in this constructor could lead
    // leave_for_good() back into scratch() while its static is still being initialised.
    home_fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    FUZZ_CHECK(home_fd >= 0, std::string("cannot open the current directory: ") + std::strerror(errno));
    std::atexit([] { leave_for_good(); });
  }
};

// Never destroyed, so that the removal at exit still finds its name.
Scratch& scratch() {
  static Scratch* const s = new Scratch;
  return *s;
}

}  // namespace

const std::string& scratch_dir() { return scratch().dir; }

std::string scratch_path(const std::string& name) { return scratch_dir() + "/" + name; }

void put_file(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  FUZZ_CHECK(fd >= 0, "cannot create " + path + ": " + std::strerror(errno));
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  // One write may take only part of the bytes, so the loop goes on from where it stopped. Empty
  // `bytes` skip it and leave an empty file.
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    FUZZ_CHECK(n > 0, "cannot write " + path + ": " + std::strerror(errno));
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  FUZZ_CHECK(::close(fd) == 0, "cannot close " + path + ": " + std::strerror(errno));
}

InDir::InDir(const std::string& dir) {
  FUZZ_CHECK(::chdir(dir.c_str()) == 0, "cannot enter " + dir + ": " + std::strerror(errno));
}

// Goes back to the starting directory, not to the one before this object, so nested objects do not
// restore the outer directory. It needs home_fd, which is set once scratch_dir() has been called.
InDir::~InDir() {
  FUZZ_CHECK(::fchdir(home_fd) == 0, std::string("cannot go back: ") + std::strerror(errno));
}

void leave_for_good() noexcept {
  if (home_fd < 0) return;  // nothing made yet
  (void)::fchdir(home_fd);
  // With an error code, a failed removal is ignored instead of thrown out of this noexcept
  // function.
  std::error_code ignored;
  std::filesystem::remove_all(scratch_dir(), ignored);
}

}  // namespace fuzz
