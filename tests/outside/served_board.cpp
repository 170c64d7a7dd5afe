// SPDX-License-Identifier: Apache-2.0
#include "tests/outside/served_board.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/test_programs.h"
#include "tools/board_maker.h"

namespace test {

const std::vector<BoardUser> kServedUsers = {
    {"SYSOP", "PAT OPERATOR"}, {"DARK STAR", "ROBIN HOOD"}, {"QUIET ONE", "JOHN SMITH"}, {"NIGHT OWL", "MARY JONES"}};

std::vector<Record> records_in(const std::string& listing) {
  std::vector<Record> records;
  std::istringstream in(listing);
  std::string line;
  while (std::getline(in, line)) {
    int n = 0, user = 0;
    long offset = 0;
    if (std::sscanf(line.c_str(), "Record %d at offset %ld: user %d", &n, &offset, &user) == 3) {
      records.push_back({user, ""});
    } else if (!records.empty()) {
      records.back().text += line + "\n";
    }
  }
  return records;
}

ServedBoard::ServedBoard(const std::string& dir, const std::string& max_search)
    : drive_(dir + "/c"), program_(dir + "/bin/ptk-receive") {
  const passwd* nobody = ::getpwnam("nobody");
  EXPECT_NE(nobody, nullptr) << "there is no user nobody to own the board";
  EXPECT_EQ(::chmod(dir.c_str(), 0755), 0) << dir;
  for (const std::string& d : {board() + "/DATA", netmail()}) std::filesystem::create_directories(d);
  spit(board() + "/PTK.CFG",
       board::cfg("C:\\FD\\NETMAIL\\", "C:\\WWIV\\DATA\\", max_search, "The Sample Board", "1024", "500"));
  std::vector<board::User> users;
  for (const BoardUser& u : kServedUsers) users.push_back({u.alias, u.real_name});
  spit(user_lst(), board::user_lst(users, 1024));
  if (nobody != nullptr) {
    EXPECT_EQ(::chown(drive_.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    for (const auto& e : std::filesystem::recursive_directory_iterator(drive_)) {
      EXPECT_EQ(::chown(e.path().c_str(), nobody->pw_uid, nobody->pw_gid), 0) << e.path();
    }
  }
  // A copy in a directory every user may enter: the build tree may be one
  // that nobody cannot.
  std::filesystem::create_directories(dir + "/bin");
  std::filesystem::copy_file(PTK_RECEIVE_BINARY, program_);
  EXPECT_EQ(::chmod(program_.c_str(), 0755), 0);
}

std::vector<InPlaceOf> ServedBoard::in_place_of_the_sysops() const {
  return {{"/srv/bbs/c", drive_}, {"/usr/bin/ptk-receive", program_}};
}

void ServedBoard::put_message(int number) const {
  const std::string path = netmail() + "/" + std::to_string(number) + ".MSG";
  spit(path, board::message("UUCP Gateway", "1", "In the way", "22 Dec 26  18:00:00",
                            board::gateway_text({"Already here.", "Bye"})));
  if (const passwd* nobody = ::getpwnam("nobody")) {
    EXPECT_EQ(::chown(path.c_str(), nobody->pw_uid, nobody->pw_gid), 0) << path;
  }
}

Outcome ServedBoard::toss() const {
  Child in_board;
  in_board.cwd = board();
  in_board.env = {"PTK_DRIVE_C=" + drive_};
  return run_ptk(in_board);
}

std::vector<Record> ServedBoard::records() const {
  if (!exists(board() + "/DATA/INTERNET.DAT")) return {};  // nothing delivered yet
  Child view;
  view.args = {"--colour=never", board() + "/DATA"};
  const Outcome listing = run_program(kPtkview, view);
  EXPECT_EQ(listing.status, 0) << listing.out << listing.err;
  return records_in(listing.out);
}

std::vector<int> ServedBoard::users_with(const std::string& words) const {
  std::vector<int> users;
  for (const Record& r : records())
    if (r.text.find(words) != std::string::npos) users.push_back(r.user);
  std::sort(users.begin(), users.end());
  return users;
}

}  // namespace test
