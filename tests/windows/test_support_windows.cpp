// SPDX-License-Identifier: Apache-2.0
// The in-process part of the tests' support on Windows: temporary folders
// and files as bytes.  Programs are started by win_child.h instead.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "tests/test_programs.h"
#include "tests/test_support.h"

namespace test {

// Gives a test a folder of its own under the system's temporary directory, and looks at files by
// name. A TempDir makes its folder when constructed, enters it if asked, and when destroyed goes
// back to the old directory before deleting the folder with all it holds.
const char* const kPtk = PTK_BINARY;
const char* const kSetup = SETUP_BINARY;
const char* const kPtkview = PTKVIEW_BINARY;

TempDir::TempDir(Cwd cwd) {
  char base[MAX_PATH + 1];
  const DWORD n = ::GetTempPathA(sizeof base, base);
  if (n == 0 || n > MAX_PATH) throw std::runtime_error("no temporary folder");
  static std::atomic<unsigned> made{0};
  for (int tries = 0;; ++tries) {
    // The process id keeps test programs running at once apart; the shared counter moves on at
    // each try, so a name left by an earlier process is passed over.
    path = std::string(base) + "ptk-test-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(made++);
    if (::CreateDirectoryA(path.c_str(), nullptr)) break;
    if (::GetLastError() != ERROR_ALREADY_EXISTS || tries > 100) throw std::runtime_error("cannot make " + path);
  }
  if (cwd == Cwd::enter) {
    old_cwd_ = std::filesystem::current_path().string();
    if (!::SetCurrentDirectoryA(path.c_str())) throw std::runtime_error("cannot enter " + path);
  }
}

TempDir::~TempDir() {
  // Windows does not remove a process's current directory, so going back comes before remove_all.
  if (!old_cwd_.empty() && !::SetCurrentDirectoryA(old_cwd_.c_str())) ADD_FAILURE() << "cannot go back to " << old_cwd_;
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

bool exists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  // With ec given, a folder that cannot be opened yields an empty list instead of an exception.
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace test
