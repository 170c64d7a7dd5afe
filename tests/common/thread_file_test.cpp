// SPDX-License-Identifier: Apache-2.0
// THREADS.PTK, the mails remembered for their answers: a slot says what it
// was given or nothing at all; the file cut short at any byte, or with any
// byte of a slot changed, loses only the slots it touched and never gives a
// mail another's id; it stays within its bound, the oldest mail giving way,
// and a mail past its year is neither given nor kept.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "common/thread_file.h"
#include "tests/test_support.h"

namespace {

using threads::Delivered;

constexpr std::time_t kNow = 1767225600;  // 2026-01-01

Delivered mail(int n, std::int16_t unum = 2) {
  Delivered d;
  d.when = kNow - 60;
  d.unum = unum;
  d.from = "pat" + std::to_string(n) + "@example.org";
  d.message_id = "m" + std::to_string(n) + "@example.org";
  d.references = {"first@example.org", "r" + std::to_string(n) + "@example.org"};
  d.subject = "Subject " + std::to_string(n);
  return d;
}

// The same mail, order and all.
::testing::AssertionResult same(const Delivered& a, const Delivered& b) {
  if (a.order == b.order && a.when == b.when && a.unum == b.unum && a.from == b.from && a.reply_to == b.reply_to &&
      a.message_id == b.message_id && a.references == b.references && a.subject == b.subject)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << a.message_id << " (" << a.subject << ") is not " << b.message_id << " ("
                                       << b.subject << ")";
}

TEST(ThreadSlot, EncodeDecode_EveryFieldBackOrNone) {
  Delivered d = mail(1);
  d.order = 41;
  d.reply_to = "list@example.org";
  d.subject = "Gr\x81\xe1" "e \\ back\tslash \x7f";
  const std::optional<std::string> slot = threads::encode_slot(d);
  ASSERT_TRUE(slot);
  ASSERT_EQ(slot->size(), threads::kSlotSize);
  EXPECT_TRUE(slot->starts_with("PTK1 ")) << test::show(slot->substr(0, 40));
  EXPECT_NE(slot->find("\tGr\\x81\\xe1e \\x5c back\\x09slash \\x7f\t"), std::string::npos) << test::show(*slot);
  EXPECT_EQ(slot->back(), '\n');
  const std::optional<Delivered> back = threads::decode_slot(*slot);
  ASSERT_TRUE(back);
  EXPECT_TRUE(same(*back, d));

  // What cannot be an answer's thread is not kept.
  struct Refused {
    const char* what;
    Delivered d;
  };
  std::vector<Refused> refused = {{"no From", mail(1)}, {"a From with a blank", mail(1)}, {"no Message-ID", mail(1)},
                                  {"an id with no @", mail(1)}, {"an id in brackets", mail(1)},
                                  {"an id too long", mail(1)}, {"user 0", mail(1)}};
  refused[0].d.from.clear();
  refused[1].d.from = "pat @example.org";
  refused[2].d.message_id.clear();
  refused[3].d.message_id = "no-at-sign";
  refused[4].d.message_id = "<m1@example.org>";
  refused[5].d.message_id = std::string(threads::kMostId, 'x') + "@example.org";
  refused[6].d.unum = 0;
  for (const Refused& r : refused) EXPECT_FALSE(threads::encode_slot(r.d)) << r.what;

  // A long thread keeps its first id and its latest, those between them
  // giving way until the slot holds it.
  Delivered thread = mail(2);
  thread.references.clear();
  for (int i = 0; i < 40; ++i) thread.references.push_back("id" + std::to_string(i) + "-" + std::string(30, 'x') + "@example.org");
  const std::optional<std::string> long_slot = threads::encode_slot(thread);
  ASSERT_TRUE(long_slot);
  const std::optional<Delivered> cut = threads::decode_slot(*long_slot);
  ASSERT_TRUE(cut);
  ASSERT_GE(cut->references.size(), 2u);
  EXPECT_LT(cut->references.size(), thread.references.size());
  EXPECT_EQ(cut->references.front(), thread.references.front());
  EXPECT_EQ(cut->references.back(), thread.references.back());
}

// Every byte of a slot changed in turn, to each of two other values: the
// slot is no mail any more, whatever the byte.
TEST(ThreadSlot, Decode_AnyByteChangedIsNoMail) {
  const std::string slot = *threads::encode_slot(mail(3));
  for (std::size_t i = 0; i < slot.size(); ++i) {
    for (const unsigned char flip : {0x01, 0x20}) {
      std::string damaged = slot;
      damaged[i] = static_cast<char>(damaged[i] ^ flip);
      EXPECT_FALSE(threads::decode_slot(damaged)) << "byte " << i << " ^ " << int(flip);
    }
  }
  EXPECT_FALSE(threads::decode_slot(slot.substr(1)));
  EXPECT_FALSE(threads::decode_slot(std::string(threads::kSlotSize, '\0')));
}

class ThreadFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::snprintf(cfg_.data_dir, sizeof cfg_.data_dir, "%s/", dir_.path.c_str());
  }
  std::string file() const { return dir_ / threads::kFileName; }
  std::vector<Delivered> read(std::time_t now = kNow) const {
    const dos::Result<std::vector<Delivered>> got = threads::remembered(cfg_, now);
    EXPECT_TRUE(got) << got.status().reason();
    return got ? *got : std::vector<Delivered>{};
  }
  test::TempDir dir_;
  cfg::Config cfg_;
};

TEST_F(ThreadFile, Remember_AddsInOrderAndNoFileIsNoMail) {
  EXPECT_TRUE(read().empty());
  ASSERT_TRUE(threads::remember(cfg_, {mail(1), mail(2, 3)}, kNow));
  ASSERT_TRUE(threads::remember(cfg_, {mail(3)}, kNow));
  const std::vector<Delivered> got = read();
  ASSERT_EQ(got.size(), 3u);
  for (std::size_t i = 0; i < got.size(); ++i) {
    Delivered want = mail(static_cast<int>(i) + 1, i == 1 ? 3 : 2);
    want.order = i + 1;
    EXPECT_TRUE(same(got[i], want));
  }
  EXPECT_EQ(test::slurp(file()).size(), 3 * threads::kSlotSize);
}

// The file cut short at every byte: what is read back is the whole slots
// before the cut, each the mail it was; and a mail remembered then is kept
// beside them, the torn slot taken for it.
TEST_F(ThreadFile, CutAtEveryByte_LosesOnlyTheSlotsItTouched) {
  ASSERT_TRUE(threads::remember(cfg_, {mail(1), mail(2), mail(3)}, kNow));
  const std::string whole = test::slurp(file());
  ASSERT_EQ(whole.size(), 3 * threads::kSlotSize);
  const std::vector<Delivered> all = read();
  ASSERT_EQ(all.size(), 3u);
  for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
    test::spit(file(), whole.substr(0, cut));
    const std::size_t kept = cut / threads::kSlotSize;
    std::vector<Delivered> got = read();
    ASSERT_EQ(got.size(), kept) << "cut at " << cut;
    for (std::size_t i = 0; i < kept; ++i) EXPECT_TRUE(same(got[i], all[i])) << "cut at " << cut;

    ASSERT_TRUE(threads::remember(cfg_, {mail(9)}, kNow)) << "cut at " << cut;
    got = read();
    ASSERT_EQ(got.size(), kept + 1) << "cut at " << cut;
    for (std::size_t i = 0; i < kept; ++i) EXPECT_TRUE(same(got[i], all[i])) << "cut at " << cut;
    EXPECT_EQ(got[kept].message_id, "m9@example.org") << "cut at " << cut;
    EXPECT_EQ(got[kept].order, kept + 1) << "cut at " << cut;
    EXPECT_EQ(test::slurp(file()).size(), (kept + 1) * threads::kSlotSize) << "cut at " << cut;
  }
}

// A slot the machine tore (its bytes another slot's, or garbage) is no
// mail, and is the first one a new mail takes.
TEST_F(ThreadFile, TornSlot_IsNoMailAndTakenFirst) {
  ASSERT_TRUE(threads::remember(cfg_, {mail(1), mail(2), mail(3)}, kNow));
  std::string bytes = test::slurp(file());
  // Slot 1 begins as slot 2 and ends as itself, as a write cut short.
  bytes.replace(threads::kSlotSize, 40, bytes.substr(2 * threads::kSlotSize, 40));
  test::spit(file(), bytes);
  std::vector<Delivered> got = read();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].message_id, "m1@example.org");
  EXPECT_EQ(got[1].message_id, "m3@example.org");
  ASSERT_TRUE(threads::remember(cfg_, {mail(4)}, kNow));
  got = read();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[1].message_id, "m4@example.org");
  EXPECT_EQ(got[1].order, 4u);
}

// At its bound the file grows no more: each new mail takes the place of
// the oldest; a mail past its year is not given, and its slot is taken
// before the oldest of those still kept.
TEST_F(ThreadFile, Bound_TheOldestGivesWayAndAYearIsTheMost) {
  std::vector<Delivered> many;
  for (std::size_t i = 0; i < threads::kSlots; ++i) many.push_back(mail(static_cast<int>(i)));
  many[10].when = kNow - threads::kKeptSeconds - 1;  // a year ago now, not yet when it was remembered
  ASSERT_TRUE(threads::remember(cfg_, many, kNow - threads::kKeptSeconds));
  const std::size_t full = threads::kSlots * threads::kSlotSize;
  ASSERT_EQ(test::slurp(file()).size(), full);
  std::vector<Delivered> got = read();
  ASSERT_EQ(got.size(), threads::kSlots - 1);
  for (const Delivered& d : got) EXPECT_NE(d.message_id, "m10@example.org");

  ASSERT_TRUE(threads::remember(cfg_, {mail(100000)}, kNow));  // into the expired slot
  ASSERT_TRUE(threads::remember(cfg_, {mail(100001)}, kNow));  // in place of the oldest, m0
  EXPECT_EQ(test::slurp(file()).size(), full);
  got = read();
  ASSERT_EQ(got.size(), threads::kSlots);
  EXPECT_EQ(got[10].message_id, "m100000@example.org");
  EXPECT_EQ(got[0].message_id, "m100001@example.org");
  EXPECT_EQ(got[1].message_id, "m1@example.org");
  // A year on, only the mails of that year are given.
  EXPECT_TRUE(read(kNow + threads::kKeptSeconds + 3600).empty());
}

// A file that cannot be read or written is a failure, never an empty one.
TEST_F(ThreadFile, Failures_AreToldNotTakenForNoMail) {
  ASSERT_EQ(::mkdir(file().c_str(), 0755), 0);
  EXPECT_FALSE(threads::remember(cfg_, {mail(1)}, kNow));
  EXPECT_FALSE(threads::remembered(cfg_, kNow));
}

}  // namespace
