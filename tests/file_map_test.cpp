// Reading a file through a mapping while another program shortens, grows
// or replaces it: never a crash, never a byte that is not the file's.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "platform/file_map.h"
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
    test::spit(path_, patterned(kSize));
    fd_ = ::open(path_.c_str(), O_RDONLY);
    ASSERT_GE(fd_, 0);
  }
  void TearDown() override {
    dos::unmap_file(map_);
    ::close(fd_);
  }
  // The byte at `offset` as the mapping gives it, or -1 when the mapping
  // says it is not the file's.
  int byte_at(std::uint64_t offset) {
    const unsigned char* p = dos::map_at(map_, offset, 1);
    if (p == nullptr) return -1;
    const int b = *p;
    return dos::map_intact(map_) ? b : -1;
  }
  static int expected(std::uint64_t offset) { return static_cast<int>(offset * 7 % 251 + 1); }

  static constexpr std::size_t kSize = 5 * dos::kMapStep + 1000;  // several steps of pages
  test::TempDir dir_;
  std::string path_ = dir_ / "USER.LST";
  int fd_ = -1;
  dos::FileMap map_;
};

TEST_F(FileMapTest, ReadsInOrderUpToTheEndAndTheLimit) {
  ASSERT_TRUE(dos::map_file(map_, fd_, kSize - 10));
  for (std::uint64_t at = 0; at + 10 < kSize; at += 4093) ASSERT_EQ(byte_at(at), expected(at)) << at;
  EXPECT_EQ(byte_at(kSize - 11), expected(kSize - 11));
  EXPECT_EQ(dos::map_at(map_, kSize - 10, 1), nullptr);  // the limit
  EXPECT_EQ(map_.err, 0);
}

TEST_F(FileMapTest, ShortenedUnderTheMappingEndsThereWithoutASignal) {
  ASSERT_TRUE(dos::map_file(map_, fd_, UINT64_MAX));
  EXPECT_EQ(byte_at(100), expected(100));
  // Cut inside a page two steps on: that page still reads, as zeros past
  // the cut, and only the file's length tells; the pages after it are gone.
  const std::uint64_t cut = 2 * dos::kMapStep + 123;
  ASSERT_EQ(::truncate(path_.c_str(), static_cast<off_t>(cut)), 0);
  EXPECT_EQ(byte_at(cut - 1), expected(cut - 1));
  EXPECT_TRUE(dos::file_reaches(map_, cut));
  EXPECT_FALSE(dos::file_reaches(map_, cut + 1));
  EXPECT_EQ(byte_at(cut + 10), 0);
  EXPECT_EQ(byte_at(cut + 8192), -1);  // a page past the end: SIGBUS, caught
  EXPECT_TRUE(map_.cut);
  EXPECT_EQ(dos::map_at(map_, cut + 9000, 1), nullptr);  // and from then on
}

TEST_F(FileMapTest, CopyThatRunsIntoTheCutIsNotTheFiles) {
  ASSERT_TRUE(dos::map_file(map_, fd_, UINT64_MAX));
  const std::uint64_t at = 3 * dos::kMapStep;  // a page boundary
  ASSERT_EQ(::truncate(path_.c_str(), static_cast<off_t>(at)), 0);
  const unsigned char* p = dos::map_at(map_, at - 26, 52);  // 26 bytes before the cut, 26 after
  ASSERT_NE(p, nullptr);
  unsigned char copy[52];
  for (int i = 0; i < 52; ++i) copy[i] = p[i];
  EXPECT_FALSE(dos::map_intact(map_));
  EXPECT_EQ(copy[0], expected(at - 26));
}

TEST_F(FileMapTest, GrowsWithTheFileAndKeepsAReplacedFileWhole) {
  ASSERT_TRUE(dos::map_file(map_, fd_, UINT64_MAX));
  EXPECT_EQ(byte_at(kSize - 1), expected(kSize - 1));
  EXPECT_EQ(dos::map_at(map_, kSize, 1), nullptr);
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
  ASSERT_TRUE(dos::map_file(map_, fd_, UINT64_MAX));
  EXPECT_EQ(dos::map_at(map_, 0, 1), nullptr);
  test::spit(path_, "AB");  // same file, written anew
  EXPECT_EQ(byte_at(1), 'B');
}

TEST(FileMap, OnlyRegularFilesAreMapped) {
  test::TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  const int fifo = ::open((dir / "fifo").c_str(), O_RDONLY | O_NONBLOCK);
  const int d = ::open(dir.path.c_str(), O_RDONLY);
  ASSERT_GE(fifo, 0);
  ASSERT_GE(d, 0);
  dos::FileMap m;
  EXPECT_FALSE(dos::map_file(m, fifo, UINT64_MAX));
  EXPECT_FALSE(dos::map_file(m, d, UINT64_MAX));
  ::close(fifo);
  ::close(d);
}

}  // namespace
