// SPDX-License-Identifier: Apache-2.0
// The fuzz targets' files: the code under test reads real files, so each
// input is written into one private directory, made once per process under
// the system's temporary directory and removed when the process ends.
#pragma once

#include <string>

namespace fuzz {

// The directory, without a trailing slash.
const std::string& scratch_dir();

// scratch_dir() + "/" + name.
std::string scratch_path(const std::string& name);

// Replaces the file at `path` with `bytes`; aborts when that fails.
void put_file(const std::string& path, const std::string& bytes);

// While one of these lives, `dir` (the scratch directory, or one in it) is
// the current directory (PTK.CFG is always read from the current one).
struct InDir {
  explicit InDir(const std::string& dir);
  ~InDir();
  InDir(const InDir&) = delete;
  InDir& operator=(const InDir&) = delete;
};

// Before a failed check aborts: back to the directory the process started
// in, so that libFuzzer writes the crashing input where it was asked to, and
// the scratch directory removed, since no exit handler runs after an abort.
void leave_for_good() noexcept;

}  // namespace fuzz
