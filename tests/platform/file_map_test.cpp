// SPDX-License-Identifier: Apache-2.0
// Reading a file at growing offsets, through a mapping while another
// program shortens, grows or replaces it (never a crash, never a byte that
// is not the file's), and in blocks where it cannot be mapped.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>
#include <thread>

#include "platform/dos_file.h"
#include "platform/sequential_reader.h"
#include "tests/test_support.h"

namespace {

// A file whose byte at offset i is i * 7 mod 251 + 1 (never 0).
std::string patterned(std::size_t size) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>(i * 7 % 251 + 1);
  return s;
}

class FileMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dos::guard_mappings(dos::Mapping::always));
    test::spit(path_, patterned(kSize));
  }
  // Starts reading the file, nothing at or past `limit`.
  void start(std::uint64_t limit) {
    dos::Result<dos::File> f = dos::open_read(path_.c_str(), dos::Mode::binary);
    ASSERT_TRUE(f);
    file_.emplace(std::move(*f));
    reader_.emplace(*file_, limit);
  }
  // The byte at `offset` as the reader gives it, or -1 when the reader
  // says it is not the file's.
  int byte_at(std::uint64_t offset) {
    const unsigned char* p = reader_->at(offset, 1);
    if (p == nullptr) return -1;
    const int b = *p;
    return reader_->intact() ? b : -1;
  }
  static int expected(std::uint64_t offset) { return static_cast<int>(offset * 7 % 251 + 1); }

  static constexpr std::size_t kSize = 5 * dos::kMapStep + 1000;  // several steps of pages
  test::TempDir dir_;
  std::string path_ = dir_ / "USER.LST";
  std::optional<dos::File> file_;
  std::optional<dos::SequentialReader> reader_;
};

TEST_F(FileMapTest, ReadsInOrderUpToTheEndAndTheLimit) {
  start(kSize - 10);
  for (std::uint64_t at = 0; at + 10 < kSize; at += 4093) ASSERT_EQ(byte_at(at), expected(at)) << at;
  EXPECT_EQ(byte_at(kSize - 11), expected(kSize - 11));
  EXPECT_EQ(reader_->at(kSize - 10, 1), nullptr);  // the limit
  EXPECT_TRUE(reader_->status());
}

TEST_F(FileMapTest, ShortenedUnderTheMappingEndsThereWithoutASignal) {
  start(UINT64_MAX);
  EXPECT_EQ(byte_at(100), expected(100));
  // Cut inside a page two steps on: that page still reads, as zeros past
  // the cut, and only the file's length tells; the pages after it are gone.
  const std::uint64_t cut = 2 * dos::kMapStep + 123;
  ASSERT_EQ(::truncate(path_.c_str(), static_cast<off_t>(cut)), 0);
  EXPECT_EQ(byte_at(cut - 1), expected(cut - 1));
  EXPECT_TRUE(reader_->reaches(cut));
  EXPECT_FALSE(reader_->reaches(cut + 1));
  EXPECT_EQ(byte_at(cut + 10), 0);
  EXPECT_EQ(byte_at(cut + 8192), -1);  // a page past the end: SIGBUS, caught
  EXPECT_EQ(reader_->at(cut + 9000, 1), nullptr);  // and from then on
}

TEST_F(FileMapTest, CopyThatRunsIntoTheCutIsNotTheFiles) {
  start(UINT64_MAX);
  const std::uint64_t at = 3 * dos::kMapStep;  // a page boundary
  ASSERT_EQ(::truncate(path_.c_str(), static_cast<off_t>(at)), 0);
  const unsigned char* p = reader_->at(at - 26, 52);  // 26 bytes before the cut, 26 after
  ASSERT_NE(p, nullptr);
  unsigned char copy[52];
  for (int i = 0; i < 52; ++i) copy[i] = p[i];
  EXPECT_FALSE(reader_->intact());
  EXPECT_EQ(copy[0], expected(at - 26));
}

TEST_F(FileMapTest, GrowsWithTheFileAndKeepsAReplacedFileWhole) {
  start(UINT64_MAX);
  EXPECT_EQ(byte_at(kSize - 1), expected(kSize - 1));
  EXPECT_EQ(reader_->at(kSize, 1), nullptr);
  {
    const int w = ::open(path_.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(w, 0);
    const std::string more = patterned(kSize + 5000).substr(kSize);
    ASSERT_EQ(::write(w, more.data(), more.size()), static_cast<ssize_t>(more.size()));
    ::close(w);
  }
  EXPECT_EQ(byte_at(kSize + 4999), expected(kSize + 4999));
  // A new file renamed over the name: the open file and its bytes stay.
  test::spit(dir_ / "NEW.LST", std::string(100, 'x'));
  ASSERT_EQ(::rename((dir_ / "NEW.LST").c_str(), path_.c_str()), 0);
  EXPECT_EQ(byte_at(kSize + 5000 - 1), expected(kSize + 5000 - 1));
}

TEST_F(FileMapTest, EmptyFileMapsToNothingUntilItGrows) {
  ASSERT_EQ(::truncate(path_.c_str(), 0), 0);
  start(UINT64_MAX);
  EXPECT_EQ(reader_->at(0, 1), nullptr);
  test::spit(path_, "AB");  // same file, written anew
  EXPECT_EQ(byte_at(1), 'B');
}

// A list that cannot be mapped (a pipe) is read in blocks, in order, with
// records that cross the blocks' ends.
TEST(SequentialReader, PipeIsReadInBlocksUpToItsEndAndTheLimit) {
  test::TempDir dir;
  const std::string fifo = dir / "USER.LST";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string bytes = patterned(300 * 1000);
  std::thread writer([&] { test::spit(fifo, bytes); });
  dos::Result<dos::File> f = dos::open_read(fifo.c_str(), dos::Mode::binary);
  ASSERT_TRUE(f);
  {
    dos::SequentialReader reader(*f, bytes.size() - 100);
    for (std::uint64_t at = 52; at + 52 <= bytes.size() - 100; at += 997) {
      const unsigned char* p = reader.at(at, 52);
      ASSERT_NE(p, nullptr) << at;
      ASSERT_EQ(std::string(reinterpret_cast<const char*>(p), 52), bytes.substr(at, 52)) << at;
    }
    EXPECT_EQ(reader.at(bytes.size() - 120, 52), nullptr);  // past the limit
    EXPECT_TRUE(reader.status());
  }
  writer.join();
}

}  // namespace
