// SPDX-License-Identifier: Apache-2.0
// USER.LST on Windows: read in blocks, the board may shorten it under a
// lookup; mapped (which PTK does not do there), Windows refuses the board
// that, and a cut it does not see (a Linux program under wine) is caught.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/dos_file.h"
#include "platform/sequential_reader.h"
#include "tests/test_support.h"
#include "tests/windows/win_child.h"

namespace {

// A file whose byte at offset i is i * 7 mod 251 + 1 (never 0).
std::string patterned(std::size_t size) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>(i * 7 % 251 + 1);
  return s;
}
int expected(std::uint64_t offset) { return static_cast<int>(offset * 7 % 251 + 1); }

// Cuts the file to `length` bytes through a handle of another program's
// kind (sharing everything); the Windows error, or 0.
DWORD cut_to(const std::string& path, std::uint64_t length) {
  const HANDLE h = ::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return ::GetLastError();
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(length);
  DWORD error = 0;
  if (!::SetFilePointerEx(h, at, nullptr, FILE_BEGIN) || !::SetEndOfFile(h)) error = ::GetLastError();
  ::CloseHandle(h);
  return error;
}

class ListReads : public ::testing::Test {
 protected:
  void SetUp() override { test::spit(path_, patterned(kSize)); }
  void TearDown() override { ASSERT_TRUE(dos::guard_mappings()); }  // back to PTK's way
  void start(dos::Mapping use) {
    ASSERT_TRUE(dos::guard_mappings(use));
    dos::Result<dos::File> f = dos::open_read(path_.c_str(), dos::Mode::binary);
    ASSERT_TRUE(f);
    file_.emplace(std::move(*f));
    reader_.emplace(*file_, UINT64_MAX);
  }
  // The byte at `offset` as the reader gives it, or -1 when it says it is
  // not the file's.
  int byte_at(std::uint64_t offset) {
    const unsigned char* p = reader_->at(offset, 1);
    if (p == nullptr) return -1;
    const int b = *p;
    return reader_->intact() ? b : -1;
  }
  void stop() {
    reader_.reset();
    file_.reset();
  }

  static constexpr std::size_t kSize = 5 * dos::kMapStep + 1000;
  test::TempDir dir_;
  std::string path_ = dir_.path + "\\USER.LST";
  std::optional<dos::File> file_;
  std::optional<dos::SequentialReader> reader_;
};

TEST_F(ListReads, InBlocksTheBoardShortensTheListUnderALookup) {
  start(dos::Mapping::where_cheaper);  // what PTK does
  EXPECT_EQ(byte_at(100), expected(100));
  const std::uint64_t cut = 2 * dos::kMapStep + 123;
  ASSERT_EQ(cut_to(path_, cut), 0u);
  // The block in hand is the file as it was; the reads after it end at
  // the new end, and nothing faults.
  for (std::uint64_t at = 200; at < cut; at += 4093) ASSERT_EQ(byte_at(at), expected(at)) << at;
  EXPECT_EQ(byte_at(cut - 1), expected(cut - 1));
  EXPECT_EQ(byte_at(cut), -1);
  EXPECT_EQ(byte_at(cut + 8192), -1);
  EXPECT_TRUE(reader_->status());
}

TEST_F(ListReads, MappedTheBoardCannotShortenTheListAndItsGrowthIsRead) {
  start(dos::Mapping::always);
  EXPECT_EQ(byte_at(kSize - 1), expected(kSize - 1));
  // Windows refuses every program a cut below a mapped view: the board's
  // rewrite of USER.LST would fail for as long as PTK reads it.
  EXPECT_EQ(cut_to(path_, kSize / 2), static_cast<DWORD>(ERROR_USER_MAPPED_FILE));
  // Growing it is allowed, and read by mapping it anew.
  {
    dos::Result<dos::File> w = dos::open_append(path_.c_str());
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->write_all(patterned(kSize + 5000).substr(kSize)));
    ASSERT_TRUE(w->close());
  }
  EXPECT_EQ(byte_at(kSize + 4999), expected(kSize + 4999));
  EXPECT_EQ(reader_->at(kSize + 5000, 1), nullptr);
  stop();
  EXPECT_EQ(cut_to(path_, kSize / 2), 0u);  // once the view is gone
}

TEST_F(ListReads, MappedACutWindowsDoesNotSeeEndsTheReadWithoutAFault) {
  const std::string unix_name = wintest::unix_path_of(path_);
  if (unix_name.empty()) GTEST_SKIP() << "needs wine, whose Linux side can cut a mapped file";
  start(dos::Mapping::always);
  EXPECT_EQ(byte_at(100), expected(100));
  const std::uint64_t cut = 2 * dos::kMapStep + 123;
  static std::uint64_t size_now;
  size_now = 0;
  const auto cut_seen = [](const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return false;
    size_now = (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
    return size_now != kSize;
  };
  ASSERT_TRUE(wintest::run_linux({"/usr/bin/truncate", "-s", std::to_string(cut), unix_name}, cut_seen, path_));
  ASSERT_EQ(size_now, cut);
  EXPECT_EQ(byte_at(cut - 1), expected(cut - 1));
  EXPECT_FALSE(reader_->reaches(cut + 1));  // past the new end on its last page: zeros, and the length tells
  EXPECT_EQ(byte_at(cut + 8192), -1);       // a page that is gone: the fault, caught
  EXPECT_EQ(reader_->at(cut + 9000, 1), nullptr);  // and from then on
  stop();
  // The next reader maps the file as it is now.
  start(dos::Mapping::always);
  EXPECT_EQ(byte_at(cut - 1), expected(cut - 1));
  EXPECT_EQ(reader_->at(cut, 1), nullptr);
}

}  // namespace
