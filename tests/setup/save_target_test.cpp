// SPDX-License-Identifier: Apache-2.0
// Where the save puts PTK.CFG and whose it stays: a PTK.CFG that is a
// symbolic link (into a directory of configurations, say) stays that link
// and the file it leads to gets the bytes; the saved file keeps the old
// one's owner and group where the program may give them.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "temp_dir.h"
#include "tests/test_programs.h"
#include "tests/test_support.h"

namespace setup_test {
namespace {

constexpr uid_t kNobody = 65534;

const std::string kOld = "N\\\nD\\\n300\nBoard\n1024\n500\n";
const std::string kNew = "new\r\n";
// setup's answers and what it then writes over kOld.
const std::string kAnswers = "n1\\\n\n\n\n\n\n";
const std::string kSaved = "n1\\\r\nD\\\r\n300\r\nBoard\r\n1024\r\n500\r\n";

// Every name under `dir`, directories too, relative to it and sorted; links
// are not followed.
std::vector<std::string> tree(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
    names.push_back(e.path().lexically_relative(dir).string());
  std::sort(names.begin(), names.end());
  return names;
}

// The text of the link `path`, or "(no link)".
std::string link_text(const std::string& path) {
  char text[4096];
  const ssize_t n = ::readlink(path.c_str(), text, sizeof text);
  return n < 0 ? "(no link)" : std::string(text, static_cast<std::size_t>(n));
}

struct Shape {
  const char* name;
  std::vector<std::string> dirs;                            // made first, in order
  std::vector<std::pair<std::string, std::string>> files;   // path, bytes
  std::vector<std::pair<std::string, std::string>> links;   // path, text; "@" stands for the test's directory
  std::string end;  // the file that must hold the new bytes
};

// "real.cfg" beside PTK.CFG is a decoy where a link is read relative to
// the wrong directory: it must keep its bytes.
const Shape kShapes[] = {
    {"plain_file", {}, {{"PTK.CFG", kOld}}, {}, "PTK.CFG"},
    {"link_into_a_directory", {"conf"}, {{"conf/real.cfg", kOld}}, {{"PTK.CFG", "conf/real.cfg"}}, "conf/real.cfg"},
    {"lower_case_link_found_case_blind", {"conf"}, {{"conf/real.cfg", kOld}}, {{"ptk.cfg", "conf/real.cfg"}},
     "conf/real.cfg"},
    {"chain_each_link_relative_to_its_own_directory",
     {"a", "b"},
     {{"b/real.cfg", kOld}, {"real.cfg", kOld}},
     {{"PTK.CFG", "a/hop"}, {"a/hop", "../b/real.cfg"}},
     "b/real.cfg"},
    {"link_in_a_directory_to_a_bare_name",
     {"sub"},
     {{"sub/real.cfg", kOld}, {"real.cfg", kOld}},
     {{"PTK.CFG", "sub/hop"}, {"sub/hop", "real.cfg"}},
     "sub/real.cfg"},
    {"absolute_link", {"elsewhere"}, {{"elsewhere/real.cfg", kOld}}, {{"PTK.CFG", "@/elsewhere/real.cfg"}},
     "elsewhere/real.cfg"},
    {"dangling_link_makes_the_file_it_names", {"conf"}, {{"real.cfg", kOld}}, {{"PTK.CFG", "conf/real.cfg"}},
     "conf/real.cfg"},
    {"dangling_chain", {"conf"}, {}, {{"PTK.CFG", "conf/hop"}, {"conf/hop", "new.cfg"}}, "conf/new.cfg"},
};

class SaveTarget : public TempDirTest {
 protected:
  void clear() {
    for (const std::string& name : names()) std::filesystem::remove_all(path(name));
    dos::forget_listings();
  }
  void make(const Shape& s) {
    for (const std::string& d : s.dirs) ASSERT_EQ(::mkdir(path(d).c_str(), 0755), 0) << d;
    for (const auto& [name, bytes] : s.files) write_file(name, bytes);
    for (const auto& [name, text] : s.links) ASSERT_EQ(::symlink(resolve(text).c_str(), path(name).c_str()), 0) << name;
  }
  std::string resolve(const std::string& text) const {
    return text.rfind("@/", 0) == 0 ? dir_.path + text.substr(1) : text;
  }
  // The names the tree must hold afterwards: what was made, and the end.
  std::vector<std::string> made(const Shape& s) const {
    std::vector<std::string> all = s.dirs;
    for (const auto& f : s.files) all.push_back(f.first);
    for (const auto& l : s.links) all.push_back(l.first);
    if (std::find(all.begin(), all.end(), s.end) == all.end()) all.push_back(s.end);
    std::sort(all.begin(), all.end());
    return all;
  }
};

TEST_F(SaveTarget, LinksStayAndTheFileTheyLeadToIsReplaced) {
  for (const Shape& s : kShapes) {
    SCOPED_TRACE(s.name);
    clear();
    make(s);
    const dos::Status saved = dos::replace_file("PTK.CFG", kNew);
    ASSERT_TRUE(saved) << saved.reason();
    for (const auto& [name, text] : s.links) EXPECT_EQ(link_text(path(name)), resolve(text)) << name;
    EXPECT_EQ(read_file(s.end), kNew);
    for (const auto& [name, bytes] : s.files) {
      if (name != s.end) {
        EXPECT_EQ(read_file(name), bytes) << name;
      }
    }
    // Nothing else anywhere: no new file left behind, none beside a link.
    EXPECT_EQ(tree(dir_.path), made(s));
  }
}

TEST_F(SaveTarget, LinkThatCannotBeFollowedFailsAndLeavesEverything) {
  struct Case {
    const char* name;
    Shape shape;
    std::string reason;
  };
  const Case kCases[] = {
      {"loop", {"", {}, {}, {{"PTK.CFG", "hop"}, {"hop", "PTK.CFG"}}, ""},
       "cannot follow the link to it: Too many levels of symbolic links"},
      {"through_a_file", {"", {}, {{"plain", kOld}}, {{"PTK.CFG", "plain/real.cfg"}}, ""},
       "cannot follow the link to it: Not a directory"},
      {"dangling_into_a_missing_directory", {"", {}, {}, {{"PTK.CFG", "gone/real.cfg"}}, ""},
       "cannot create a new file in its directory: No such file or directory"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    clear();
    make(c.shape);
    const std::vector<std::string> before = tree(dir_.path);
    const dos::Status saved = dos::replace_file("PTK.CFG", kNew);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.reason(), c.reason);
    EXPECT_EQ(tree(dir_.path), before);
    for (const auto& [name, text] : c.shape.links) EXPECT_EQ(link_text(path(name)), text) << name;
    for (const auto& [name, bytes] : c.shape.files) EXPECT_EQ(read_file(name), bytes) << name;
  }
}

// The whole program on a board whose PTK.CFG is a link: the form shows the
// values of the file the link leads to, and the save goes there.
TEST_F(SaveTarget, SetupOnABoardWhosePtkCfgIsALink) {
  ASSERT_EQ(::mkdir(path("conf").c_str(), 0755), 0);
  write_file("conf/real.cfg", kOld);
  ASSERT_EQ(::symlink("conf/real.cfg", path("PTK.CFG").c_str()), 0);
  write_file("answers", kAnswers);
  test::Child c{dir_.path};
  c.stdin_path = path("answers");
  const test::Outcome o = test::run_program(test::kSetup, c);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(link_text(path("PTK.CFG")), "conf/real.cfg");
  EXPECT_EQ(read_file("conf/real.cfg"), kSaved);
  EXPECT_EQ(tree(dir_.path), (std::vector<std::string>{"PTK.CFG", "answers", "conf", "conf/real.cfg"}));
}

struct Owned {
  uid_t uid;
  gid_t gid;
  mode_t mode;
};

Owned owner_of(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {static_cast<uid_t>(-1), static_cast<gid_t>(-1), 0};
  return {st.st_uid, st.st_gid, static_cast<mode_t>(st.st_mode & 07777)};
}

// A sysop who runs ptk-setup as root on a board user's files leaves them
// that user's: the saved file keeps its owner, group and mode, whether it
// is PTK.CFG itself or the file PTK.CFG leads to.
TEST_F(SaveTarget, RootSaveKeepsTheOwnerGroupAndMode) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  for (const bool linked : {false, true}) {
    SCOPED_TRACE(linked ? "through a link" : "PTK.CFG itself");
    clear();
    const std::string file = linked ? "real.cfg" : "PTK.CFG";
    write_file(file, kOld);
    if (linked) {
      ASSERT_EQ(::symlink("real.cfg", path("PTK.CFG").c_str()), 0);
    }
    ASSERT_EQ(::chown(path(file).c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chmod(path(file).c_str(), 0640), 0);
    write_file("answers", kAnswers);
    test::Child c{dir_.path};
    c.stdin_path = path("answers");
    const test::Outcome o = test::run_program(test::kSetup, c);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(read_file(file), kSaved);
    const Owned after = owner_of(path(file));
    EXPECT_EQ(after.uid, kNobody);
    EXPECT_EQ(after.gid, kNobody);
    EXPECT_EQ(after.mode, 0640u);
  }
}

// A plain user may not give a file away: saving over a PTK.CFG of another
// user in a directory it may write still saves, and the file is then the
// saver's, with the old mode.
TEST_F(SaveTarget, PlainUserSaveOverAnotherUsersFileStillSaves) {
  if (::geteuid() != 0 || !test::permissions_count()) GTEST_SKIP() << "needs root able to become nobody";
  write_file("PTK.CFG", kOld);
  write_file("answers", kAnswers);
  test::open_to_all(dir_.path);
  ASSERT_EQ(::chmod(path("PTK.CFG").c_str(), 0664), 0);
  test::Child c{dir_.path};
  c.stdin_path = path("answers");
  c.as_nobody = true;
  const test::Outcome o = test::run_program(test::kSetup, c);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(read_file("PTK.CFG"), kSaved);
  const Owned after = owner_of(path("PTK.CFG"));
  EXPECT_EQ(after.uid, kNobody);
  EXPECT_EQ(after.mode, 0664u);
  EXPECT_EQ(names(), (std::vector<std::string>{"PTK.CFG", "answers"}));
}

// On a file system that has owners and permission bits, the save's change
// of either that the system refuses is a failure, whatever the refusal
// (where the file system has neither, as on a FAT disk, the new file has
// them as every file does and no change is asked for; tests/outside/fat_*): the old
// file stays as it was and no new file is left.
TEST_F(SaveTarget, RefusedOwnerOrModeWhereTheFileSystemHasThemFails) {
  const std::string strace = test::find_program("strace");
  if (strace.empty()) GTEST_SKIP() << "strace is not installed";
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  struct Case {
    const char* inject;
    uid_t owner;  // of the old PTK.CFG, mode 0640
    std::string told;
  } cases[] = {
      {"fchown:error=ENOSYS", kNobody, "cannot give the new file the old one's owner: Function not implemented"},
      {"fchown:error=EOPNOTSUPP", kNobody, "cannot give the new file the old one's owner: Operation not supported"},
      {"fchmod:error=EPERM", 0, "cannot write the new file: Operation not permitted"},
      {"fchmod:error=ENOSYS", 0, "cannot write the new file: Function not implemented"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.inject);
    clear();
    write_file("PTK.CFG", kOld);
    ASSERT_EQ(::chown(path("PTK.CFG").c_str(), k.owner, k.owner), 0);
    ASSERT_EQ(::chmod(path("PTK.CFG").c_str(), 0640), 0);
    write_file("answers", kAnswers);
    test::Child c{dir_.path};
    c.stdin_path = path("answers");
    const test::Outcome o = test::run_failing_calls(strace, test::kSetup, c, {}, {k.inject});
    EXPECT_EQ(o.status, 1) << o.err;
    EXPECT_EQ(o.err, "setup: PTK.CFG could not be written: " + k.told + "\n");
    EXPECT_EQ(read_file("PTK.CFG"), kOld);
    EXPECT_EQ(owner_of(path("PTK.CFG")).uid, k.owner);
    EXPECT_EQ(names(), (std::vector<std::string>{"PTK.CFG", "answers"}));
  }
}

}  // namespace
}  // namespace setup_test
