// SPDX-License-Identifier: Apache-2.0
#include "tests/outside/fat_disk.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace test {
namespace {

constexpr long kFuseMagic = 0x65735546;  // statfs' f_type of a FUSE file system
constexpr auto kImageSize = 32u << 20;
const std::string kSbin = "/usr/sbin:/sbin:/usr/bin:/bin";

bool fuse_mounted(const std::string& dir) {
  struct statfs fs {};
  return ::statfs(dir.c_str(), &fs) == 0 && fs.f_type == kFuseMagic;
}

}  // namespace

std::string FatDisk::why_not() {
  if (::geteuid() != 0) return "a FAT disk is mounted by fusefat, which needs root here";
  if (::access("/dev/fuse", R_OK | W_OK) != 0) return "no /dev/fuse to mount a FAT disk with";
  if (find_program("fusefat").empty()) return "fusefat is not installed";
  if (find_program("fusermount").empty() && find_program("fusermount3").empty()) return "fusermount is not installed";
  if (find_program("mkfs.vfat", kSbin).empty()) return "mkfs.vfat (dosfstools) is not installed";
  return {};
}

FatDisk::FatDisk() {
  failure_ = why_not();
  if (!failure_.empty()) return;
  const std::string image = dir_ / "fat16.img";
  root_ = dir_ / "C";
  std::filesystem::create_directory(root_);
  std::error_code ec;
  spit(image, "");
  std::filesystem::resize_file(image, kImageSize, ec);
  if (ec) {
    failure_ = "cannot make the image: " + ec.message();
    return;
  }
  Child c;
  c.args = {"-F", "16", "-n", "BOARD", image};
  if (const Outcome o = run_program(find_program("mkfs.vfat", kSbin), c); o.status != 0) {
    failure_ = "mkfs.vfat failed: " + o.err;
    return;
  }
  // In the foreground, so that it is ours to end, with its notes on every
  // request (on standard error) thrown away.  fusefat 0.1a gives wrong
  // bytes to programs that read one file at the same time, and its threads
  // can deadlock: it runs in one thread, and the kernel keeps what it read
  // of a file between opens until the file changes (auto_cache; with
  // kernel_cache, which keeps it regardless, fusefat refuses appends).
  c.args = {"-c", "exec \"$0\" \"$@\" 2>&1", find_program("fusefat"), "-f", "-s", "-o", "rw+,auto_cache", image,
            root_};
  c.stdout_path = "/dev/null";
  c.deadline_ms = 3600 * 1000;  // for as long as the disk is wanted
  fusefat_ = std::make_unique<Running>(start_program("/bin/sh", c));
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!fuse_mounted(root_) && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (!fuse_mounted(root_)) {
    const Outcome o = fusefat_->finish();
    fusefat_.reset();
    failure_ = "fusefat could not mount the image: " + o.out + o.err;
  }
}

FatDisk::~FatDisk() {
  if (!fusefat_) return;
  std::string fusermount = find_program("fusermount");
  if (fusermount.empty()) fusermount = find_program("fusermount3");
  Child c;
  c.args = {"-u", root_};
  // A program the test killed may hold a file on it for a moment more.
  for (int tries = 0; tries < 50 && fuse_mounted(root_); ++tries) {
    if (run_program(fusermount, c).status == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (fuse_mounted(root_)) {
    ADD_FAILURE() << "the FAT disk on " << root_ << " could not be unmounted: its connection is cut";
    struct stat st {};
    if (::stat(root_.c_str(), &st) == 0)
      std::ofstream("/sys/fs/fuse/connections/" + std::to_string(minor(st.st_dev)) + "/abort") << "1";
    c.args = {"-u", "-z", root_};
    (void)run_program(fusermount, c);
  }
  fusefat_.reset();  // ended, if it has not ended with the disk
}

TempDirsOn::TempDirsOn(const std::string& root) {
  if (const char* old = std::getenv("TMPDIR")) {
    had_ = true;
    old_ = old;
  }
  ::setenv("TMPDIR", root.c_str(), 1);
}

TempDirsOn::~TempDirsOn() {
  if (had_)
    ::setenv("TMPDIR", old_.c_str(), 1);
  else
    ::unsetenv("TMPDIR");
}

}  // namespace test
