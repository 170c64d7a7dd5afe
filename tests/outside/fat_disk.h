// SPDX-License-Identifier: Apache-2.0
// A FAT disk of the test's own, as a DOS machine's disk, a memory card or a
// share shows its files to Linux: no hard links, no owners, no permission
// bits, no RENAME_NOREPLACE, names in any case, times in steps of two
// seconds.  A 32 MB FAT16 image made by mkfs.vfat (dosfstools) and mounted
// by fusefat, which needs root and /dev/fuse.
#pragma once

#include <memory>
#include <string>

#include "tests/test_support.h"

namespace test {

class FatDisk {
 public:
  // Why no FAT disk can be mounted here, or empty when one can.
  static std::string why_not();

  // Makes and mounts a fresh disk; failure() says why when it could not.
  FatDisk();
  // Unmounts it (when that cannot be done, the file system's connection
  // is cut, so that no program waits on it for ever); the image goes with
  // its directory.
  ~FatDisk();
  FatDisk(const FatDisk&) = delete;
  FatDisk& operator=(const FatDisk&) = delete;

  // The directory the disk is mounted on: its root, DOS's C:\ for a board.
  const std::string& root() const { return root_; }
  std::string operator/(const std::string& name) const { return root_ + "/" + name; }
  const std::string& failure() const { return failure_; }

 private:
  TempDir dir_;  // the image and the mount point
  std::string root_, failure_;
  std::unique_ptr<Running> fusefat_;  // in the foreground, so that it is ours to end
};

// Makes every TempDir made while it lives a directory of the FAT disk at
// `root` (through TMPDIR, which TempDir follows), and puts TMPDIR back when
// it goes.  The programs a test runs keep their own temporary directory.
class TempDirsOn {
 public:
  explicit TempDirsOn(const std::string& root);
  ~TempDirsOn();
  TempDirsOn(const TempDirsOn&) = delete;
  TempDirsOn& operator=(const TempDirsOn&) = delete;

 private:
  bool had_ = false;
  std::string old_;
};

}  // namespace test
