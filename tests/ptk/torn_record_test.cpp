// SPDX-License-Identifier: Apache-2.0
// The piece of a record that a stopped run leaves at the end of INTERNET.DAT:
// which ends are taken for one, and a whole run that cuts it off and writes
// the record again.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/dos_file.h"
#include "ptk/torn_record.h"
#include "tests/ptk/board_fixture.h"
#include "tests/test_programs.h"
#include "tests/test_support.h"

namespace {

using test::show;

// A record of ours for user `user`, whole.
std::string ours(char user, const std::string& text = "text") {
  return user + std::string("\x03" "1Your mail from \x03" "4") + "Gateway" + text + "\x03" "0\r\n\r" + '\0';
}
std::string first(const std::string& bytes, std::size_t n) { return bytes.substr(0, n); }

TEST(WholeLength, WhatCountsAsAPieceOfOurs) {
  const std::string w = ours('\x05');
  const std::string foreign = "\x07" "another gateway's record" + std::string(1, '\0');
  const std::string long_text(200 * 1024, 't');  // more than one read
  const std::string rich = ours('\x09', long_text);
  // Someone else's bytes, then our first record cut with its opening across
  // the first read's end.
  const std::string before(65530, 'a');
  struct Case {
    const char* what;
    std::string file;
    std::size_t whole;
  } cases[] = {
      {"empty", "", 0},
      {"whole records", w + w, 2 * w.size()},
      {"a lone user byte after ours", w + first(w, 1), w.size()},
      {"user byte and part of the opening", w + first(w, 3), w.size()},
      {"all of a record but its NUL", w + w + first(w, w.size() - 1), 2 * w.size()},
      {"the first record of the file", first(w, 25), 0},
      {"a long record cut far from its start", w + first(rich, rich.size() - 10), w.size()},
      {"a lone byte after someone else's NUL", foreign + "\x1A", foreign.size() + 1},
      {"someone else's end without a NUL", "old text\x1A", 9},
      {"someone else's bytes after ours", w + "\x1A" "more", w.size() + 5},
      {"ours after someone else's bytes", "old\x1A" + first(w, 30), 4},
      {"ours after someone else's bytes, opening across reads", before + first(rich, 100), before.size()},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    test::spit(dir / "INTERNET.DAT", c.file);
    dos::Result<dos::File> f = dos::open_read((dir / "INTERNET.DAT").c_str(), dos::Mode::binary);
    ASSERT_TRUE(f);
    const dos::Result<std::uint64_t> whole = ptk::whole_length(*f, c.file.size());
    ASSERT_TRUE(whole) << c.what << ": " << whole.status().reason();
    EXPECT_EQ(*whole, c.whole) << c.what;
  }
}

using test::Board;

TEST_F(Board, PieceLeftByAStoppedRunIsCutAndItsRecordWrittenWhole) {
  users({{"A", "B"}, {"C", "D"}});
  msg(1, "1");
  test::run_ptk({dir_.path, {}, {}, -1});
  const std::string earlier = delivered();
  ASSERT_EQ(earlier.find('\0'), earlier.size() - 1);
  // The run that delivered 2.MSG was stopped inside its write.
  msg(2, "2");
  test::run_ptk({dir_.path, {}, {}, -1});
  const std::string two = delivered().substr(earlier.size());
  test::spit(dir_ / "DATA/INTERNET.DAT", earlier + first(two, 40));
  msg(2, "2");

  const test::Outcome o = run();
  EXPECT_EQ(show(o.out),
            show("\r\n\rINTERNET.DAT ended in part of a record from a run that was stopped: 40 bytes cut off.\r\n\r"));
  EXPECT_EQ(o.status, 1);  // the piece cut off is reported
  EXPECT_EQ(show(delivered()), show(earlier + two));
  EXPECT_TRUE(netmail().empty());
}

TEST_F(Board, InternetDatThatMayOnlyBeWrittenIsAppendedTo) {
  permissions_matter();
  users({{"A", "B"}});
  msg(1, "1");
  test::spit(dir_ / "DATA/INTERNET.DAT", "old");
  ASSERT_EQ(::chmod((dir_ / "DATA/INTERNET.DAT").c_str(), 0222), 0);
  const test::Outcome o = run();
  EXPECT_EQ(show(o.out), "");
  EXPECT_EQ(o.status, 0);
  ASSERT_EQ(::chmod((dir_ / "DATA/INTERNET.DAT").c_str(), 0666), 0);
  const std::string dat = delivered();
  EXPECT_EQ(dat.substr(0, 4), "old\x01");
  EXPECT_EQ(dat.find('\0'), dat.size() - 1);
  EXPECT_TRUE(netmail().empty());
}

}  // namespace
