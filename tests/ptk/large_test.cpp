// SPDX-License-Identifier: Apache-2.0
// Big boards and big mail: a 50 MB message, a USER.LST of 32,767 records of
// 1024 bytes, and 32,766 messages in one run.  The results must be exact, and
// the memory a run takes must not grow with the number of messages or users.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "tests/ptk/board_fixture.h"

namespace {

using test::Board;
using test::show;

constexpr long kSmallRunKb = 16 * 1024;  // far above what a run needs

// Under AddressSanitizer a run's memory is mostly the sanitizer's own (its
// runtime, and freed blocks held back in quarantine, up to 256 MB), so the
// bounds say nothing about the tosser there; the results are still checked.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMemoryIsTheTossers = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kMemoryIsTheTossers = false;
#else
constexpr bool kMemoryIsTheTossers = true;
#endif
#else
constexpr bool kMemoryIsTheTossers = true;
#endif

// TMPDIR set for the length of a test, and then as it was.
class TmpDirSetTo {
 public:
  explicit TmpDirSetTo(const std::string& dir) {
    if (const char* old = std::getenv("TMPDIR")) old_ = old;
    if (!dir.empty()) ::setenv("TMPDIR", dir.c_str(), 1);
  }
  ~TmpDirSetTo() {
    if (old_) {
      ::setenv("TMPDIR", old_->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }
  TmpDirSetTo(const TmpDirSetTo&) = delete;
  TmpDirSetTo& operator=(const TmpDirSetTo&) = delete;

 private:
  std::optional<std::string> old_;
};

TEST_F(Board, FiftyMegabyteMessage) {
  std::string text(50u << 20, 'x');
  for (std::size_t i = 0; i < text.size(); i += 61) text[i] = static_cast<char>(i % 251);
  msg(1, "7", "big@example.org", std::string(28, ' ') + text);
  const test::Outcome o = run();
  EXPECT_EQ(o.status, 0);
  EXPECT_TRUE(netmail().empty());
  EXPECT_TRUE(
      test::same_bytes(delivered(), oracle::expected_record(7, "big@example.org", oracle::converted_text(text))));
  // The record is composed whole before its one write: memory follows the
  // largest message, a few times its size at most.
  if (kMemoryIsTheTossers) {
    EXPECT_LT(o.peak_kb, 4 * 50 * 1024 + kSmallRunKb) << o.peak_kb << " KB";
  }
  std::cout << "50 MB message: peak " << o.peak_kb << " KB\n";
}

TEST_F(Board, FullUserList) {
  constexpr int kUsers = 32767;  // records 0 to 32766
  config("10", "32767");
  std::vector<board::User> list(kUsers - 1);
  for (int k = 1; k < kUsers; ++k) list[k - 1] = {"ALIAS " + std::to_string(k), "REAL " + std::to_string(k)};
  users(list);
  msg(1, "real.200");
  msg(2, "alias.32766");
  msg(3, "nobody.at.all");
  const test::Outcome o = run();
  EXPECT_EQ(show(o.out), show("\r\n\rNETMAIL 2.MSG is for WWIV user number 32766, which INTERNET.DAT cannot "
                              "carry: left in place.\r\n\r"));
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(netmail(), (std::vector<std::string>{"2.MSG", "3.MSG"}));
  EXPECT_TRUE(test::same_bytes(delivered(), test::delivery(200)));
  if (kMemoryIsTheTossers) {
    EXPECT_LT(o.peak_kb, kSmallRunKb) << o.peak_kb << " KB";
  }
  std::cout << "32,766 users: peak " << o.peak_kb << " KB\n";
}

TEST(LargeBoard, EveryMessageNumberPresent) {
  // 32,766 records each flushed to the disk: on tmpfs when there is one, so
  // the test measures the tosser rather than the disk.
  std::string base;
  struct stat st;
  if (::stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) && ::access("/dev/shm", W_OK) == 0) base = "/dev/shm";
  const TmpDirSetTo tmpdir(base);
  test::TempDir dir;
  board::make_dir(dir / "NETMAIL");
  board::make_dir(dir / "DATA");
  test::spit(dir / "PTK.CFG", board::cfg("NETMAIL\\", "DATA\\", "32767", "BBS", "1024", "500"));
  // Each message's record, in the order of the message numbers.
  std::string expected;
  for (int n = 1; n < 32767; ++n) {
    const std::string body = board::gateway_text({"MSG " + std::to_string(n)});
    test::spit(dir / ("NETMAIL/" + std::to_string(n) + ".MSG"),
               board::message("G", std::to_string(n % 255 + 1), "S", "D", body));
    expected += test::delivery(n % 255 + 1, "G", body);
  }
  const test::Outcome o = test::run_ptk({dir.path});
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.status, 0);
  EXPECT_TRUE(test::names_in(dir / "NETMAIL").empty());
  EXPECT_TRUE(test::same_bytes(test::slurp(dir / "DATA/INTERNET.DAT"), expected));
  if (kMemoryIsTheTossers) {
    EXPECT_LT(o.peak_kb, kSmallRunKb) << o.peak_kb << " KB";
  }
  std::cout << "32,766 messages: peak " << o.peak_kb << " KB\n";
}

}  // namespace
