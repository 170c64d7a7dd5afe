// SPDX-License-Identifier: Apache-2.0
// The boards the benchmark times PTK on, each with what a run may change
// so that every repetition starts from the same board.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace bench {

// How USER.LST sits in memory when a run begins.  The kernel keeps a file
// just written in large pages, which a mapping takes in a few steps, and a
// file read back from the disk in small ones: a mapped pass over the list
// costs several times as much then.
enum class ListState {
  read_back,   // dropped from memory and read back in order, as after a reboot
  as_written,  // written anew just before
};

struct Case {
  std::string title;
  std::string dir;                 // the board: PTK.CFG (or ptk.cfg) and its two directories
  std::string netmail;             // its netmail directory on the host
  std::string internet_dat;        // its delivery file on the host
  std::string user_lst;            // its USER.LST on the host
  ListState list_state = ListState::read_back;
  std::vector<std::string> args;   // PTK's arguments
  bool reads_user_list = false;    // whether the floor's ways of reading USER.LST matter
  long userrecs = 0;               // userrecs a run examines, when it reads USER.LST
  // The message files a run starts with: name and bytes.
  std::vector<std::pair<std::string, std::string>> messages;
};

// Scan of message numbers 1 to 32,766 with no message present; with
// `lower_case_names` every name on disk is in lower case (a dosemu board),
// so each open goes by the case-blind fallback.
Case scan_case(const std::string& base, bool lower_case_names);

// 2,000 messages addressed by alias or real name to users spread evenly
// over a USER.LST of `users` users of 1024 bytes, every tenth to nobody.
// With `board_files` the board keeps its CONFIG.DAT and NAMES.LST, which a
// run asks about the record length and about every user found by name.
Case lookup_case(const std::string& base, int users, ListState state = ListState::read_back, bool board_files = false);
std::string lookup_case_title(int users, ListState state = ListState::read_back, bool board_files = false);

// 10,000 messages of 4 KB addressed by user number.
Case delivery_case(const std::string& base);

// Puts the board back as it was made: every message file present with its
// bytes, no INTERNET.DAT, everything flushed to disk, and USER.LST in memory
// as the case wants it.
void restore(const Case& c);

// The message files now in the netmail directory, sorted.
std::vector<std::string> messages_left(const Case& c);

}  // namespace bench
