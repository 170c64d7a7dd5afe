// SPDX-License-Identifier: Apache-2.0
// Which remembered mail a user's mail answers: the same user, an address
// that wrote to them, the subject behind the title's reply prefixes; the
// latest such mail, and its thread after it.  And THREADS.PTK cut short at
// every byte: the answer threads with its own mail, or with none, never
// with another.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "common/thread_file.h"
#include "send/reply_thread.h"
#include "tests/send/send_fixture.h"
#include "tests/test_support.h"

namespace send_test {
namespace {

using threads::Delivered;

Delivered delivered(std::uint64_t order, std::int16_t unum, const std::string& from, const std::string& subject,
                    const std::string& id, std::vector<std::string> refs = {}) {
  Delivered d;
  d.order = order;
  d.when = 1767225600;
  d.unum = unum;
  d.from = from;
  d.message_id = id;
  d.references = std::move(refs);
  d.subject = subject;
  return d;
}

TEST(ReplyThread, WithoutReplyPrefixes) {
  struct Case {
    std::string title, subject;
    int prefixes;
  } cases[] = {
      {"RE: Question", "Question", 1},   {"Re: Question", "Question", 1}, {"rE:Question", "Question", 1},
      {"RE: Re: RE: Question", "Question", 3}, {"  re:  re:Question  ", "Question", 2}, {"Question", "Question", 0},
      {"Reply: Question", "Reply: Question", 0}, {"RE:", "", 1}, {"Question RE: x", "Question RE: x", 0},
  };
  for (const Case& c : cases) {
    const send::Unprefixed u = send::without_reply_prefixes(c.title);
    EXPECT_EQ(u.subject, c.subject) << c.title;
    EXPECT_EQ(u.prefixes, c.prefixes) << c.title;
  }
}

TEST(ReplyThread, ThreadOf_TheLatestMailItAnswers) {
  std::vector<Delivered> remembered = {
      delivered(1, 2, "pat@example.org", "Question", "q1@example.org"),
      delivered(2, 2, "pat@example.org", "Re: RE: Question", "q2@example.org", {"q1@example.org", "b1@bbs.example.org"}),
      delivered(3, 3, "pat@example.org", "Question", "other-user@example.org"),
      delivered(4, 2, "kim@example.org", "Question", "other-address@example.org"),
      delivered(5, 2, "pat@example.org", "Gr\x81\xe1" "e", "g1@example.org"),
      delivered(6, 2, "news@example.org", "Digest", "d1@example.org"),
  };
  remembered[5].reply_to = "list@example.org";
  struct Case {
    const char* what;
    std::uint16_t unum;
    std::string to, title, thread;
  } cases[] = {
      {"the latest of the thread, its references before it", 2, "pat@example.org", "RE: Question",
       "<q1@example.org> <b1@bbs.example.org> <q2@example.org>"},
      {"prefixes repeated, any case", 2, "pat@example.org", "re: RE: rE: question",
       "<q1@example.org> <b1@bbs.example.org> <q2@example.org>"},
      {"another user's mail from the same address", 3, "pat@example.org", "RE: Question", "<other-user@example.org>"},
      {"another address that wrote to the user", 2, "kim@example.org", "Re: Question", "<other-address@example.org>"},
      {"a subject in CP437", 2, "pat@example.org", "RE: Gr\x81\xe1" "e", "<g1@example.org>"},
      {"to the Reply-To: address", 2, "list@example.org", "RE: Digest", "<d1@example.org>"},
      {"no reply prefix: a new mail", 2, "pat@example.org", "Question", ""},
      {"a subject nobody wrote", 2, "pat@example.org", "RE: Something else", ""},
      {"an address that never wrote to the user", 2, "lee@example.org", "RE: Question", ""},
      {"a user nobody wrote to", 4, "pat@example.org", "RE: Question", ""},
      {"a title cut short is another subject", 2, "pat@example.org", "RE: Questio", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(send::thread_of(remembered, c.unum, c.to, c.title), c.thread) << c.what;

  // A thread too long for a header keeps its first id and its latest.
  std::vector<std::string> refs;
  for (int i = 0; i < 60; ++i) refs.push_back("id" + std::to_string(i) + "-" + std::string(20, 'x') + "@example.org");
  const std::vector<Delivered> long_one = {delivered(1, 2, "pat@example.org", "Long", "last@example.org", refs)};
  const std::string thread = send::thread_of(long_one, 2, "pat@example.org", "RE: Long");
  EXPECT_LE(thread.size(), send::kMostReferences);
  EXPECT_TRUE(thread.starts_with("<" + refs.front() + "> ")) << thread;
  EXPECT_TRUE(thread.ends_with("> <last@example.org>")) << thread;
}

// THREADS.PTK of three mails from one address to one user, each with a
// subject of its own, cut short at every byte: each answer threads with
// the mail of its subject while that mail's slot is whole, and with none
// once it is not.
TEST(ReplyThread, CutAtEveryByte_NeverAnotherMailsId) {
  test::TempDir dir;
  cfg::Config c;
  std::snprintf(c.data_dir, sizeof c.data_dir, "%s/", dir.path.c_str());
  std::vector<Delivered> mails;
  for (int i = 0; i < 3; ++i)
    mails.push_back(delivered(0, 2, "pat@example.org", "Subject " + std::to_string(i), "m" + std::to_string(i) + "@example.org"));
  ASSERT_TRUE(threads::remember(c, mails, 1767225600));
  const std::string path = dir / threads::kFileName;
  const std::string whole = test::slurp(path);
  for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
    test::spit(path, whole.substr(0, cut));
    const dos::Result<std::vector<Delivered>> got = threads::remembered(c, 1767225600);
    ASSERT_TRUE(got) << got.status().reason();
    for (int i = 0; i < 3; ++i) {
      const bool whole_slot = cut >= static_cast<std::size_t>(i + 1) * threads::kSlotSize;
      EXPECT_EQ(send::thread_of(*got, 2, "pat@example.org", "RE: Subject " + std::to_string(i)),
                whole_slot ? "<m" + std::to_string(i) + "@example.org>" : "")
          << "cut at " << cut;
    }
  }
}

// A whole run: THREADS.PTK of the board at its bound, then cut short in
// the middle of a slot.  Each answer threads with the mail it answers
// while that mail is kept, with none once its slot is gone, and the mail
// goes either way.
TEST_F(SendBoard, Run_ThreadsFromTheRememberedMailsFullOrCut) {
  cfg::Config c;
  std::snprintf(c.data_dir, sizeof c.data_dir, "%s/DATA/", dir_.path.c_str());
  const std::time_t now = std::time(nullptr);
  std::vector<Delivered> mails;
  for (std::size_t i = 0; i < threads::kSlots + 2; ++i)
    mails.push_back(delivered(0, 2, "pat@example.org", "Subject " + std::to_string(i), "m" + std::to_string(i) + "@example.org"));
  for (Delivered& d : mails) d.when = now;
  ASSERT_TRUE(threads::remember(c, mails, now));
  const std::string path = dir_ / "DATA/THREADS.PTK";
  ASSERT_EQ(test::slurp(path).size(), threads::kSlots * threads::kSlotSize);

  // Answers to the first two, whose places the last two took, and to three kept.
  const std::vector<int> answered = {0, 1, 2, 1000, static_cast<int>(threads::kSlots) + 1};
  const auto answer_all = [&] {
    std::filesystem::remove_all(dir_ / "outbox");
    std::filesystem::create_directory(dir_ / "outbox");
    std::string file;
    for (const int i : answered) file += email("PAT@EXAMPLE.ORG", "RE: Subject " + std::to_string(i), "Hi\r\n", 2);
    outbound(file);
    const test::Outcome o = run();
    EXPECT_EQ(o.status, 0) << o.err;
    std::vector<std::string> got;
    for (const Kept& k : kept()) got.push_back(read_back(k.bytes).in_reply_to);
    return got;
  };
  EXPECT_EQ(answer_all(), (std::vector<std::string>{"", "", "<m2@example.org>", "<m1000@example.org>",
                                                    "<m" + std::to_string(threads::kSlots + 1) + "@example.org>"}));
  // Cut in the middle of the slot of m1000: it and every slot after it are gone.
  test::spit(path, test::slurp(path).substr(0, 1000 * threads::kSlotSize + 300));
  EXPECT_EQ(answer_all(), (std::vector<std::string>{"", "", "<m2@example.org>", "", "<m" + std::to_string(threads::kSlots + 1) +
                                                                                       "@example.org>"}));
}

// A THREADS.PTK that cannot be read is told, and the mail goes all the
// same, without the mail it answers.
TEST_F(SendBoard, Run_RememberedMailsThatCannotBeReadAreToldAndTheMailGoes) {
  std::filesystem::create_directory(dir_ / "DATA/THREADS.PTK");
  outbound(email("PAT@EXAMPLE.ORG", "RE: Question", "Yes.\r\n", 2));
  const test::Outcome o = run();
  EXPECT_EQ(o.status, 74);
  EXPECT_EQ(o.err, "ptk-send: cannot read THREADS.PTK in the data directory DATA\\: Is a directory; answers go "
                   "without the mail they answer\n");
  const std::vector<Kept> k = kept();
  ASSERT_EQ(k.size(), 1u);
  EXPECT_EQ(read_back(k[0].bytes).in_reply_to, "");
}

}  // namespace
}  // namespace send_test
