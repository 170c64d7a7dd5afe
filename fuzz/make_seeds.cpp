// SPDX-License-Identifier: Apache-2.0
// make_seeds DIR: writes the seed corpus of the fuzz targets into DIR, one
// directory per target, from boards as the board maker makes them.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "common/command_line.h"
#include "tools/board_maker.h"

namespace {

constexpr char kUsage[] =
    "Usage: make_seeds DIR\n"
    "Writes the seed corpus of the fuzz targets into DIR, one directory per\n"
    "target (cfg_fuzz, record_fuzz, fido_fuzz, lookup_fuzz, setup_fuzz), from\n"
    "boards as the board maker makes them: make_seeds fuzz/corpus writes it\n"
    "anew.\n"
    "\n"
    "  --help     this text\n"
    "  --version  the version\n";

constexpr cli::Program kProgram = {"make_seeds", PTK_VERSION, kUsage};

std::string le16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)}; }

// A lookup input: the two numbers as the target folds them (2 + raw), the
// repeat byte, the addressee and the list.
std::string lookup(unsigned reclen, unsigned maxusers, unsigned repeat, const std::string& addressee,
                   const std::string& list) {
  return le16(reclen - 2) + le16(maxusers - 2) + static_cast<char>(repeat) +
         static_cast<char>(addressee.size()) + addressee + list;
}

}  // namespace

int main(int argc, char** argv) {
  if (const std::optional<int> answered = cli::answer(kProgram, argc, argv)) return *answered;
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds DIR\n");
    return 2;
  }
  const std::string root = argv[1];
  try {
    const std::string c = root + "/cfg_fuzz/";
    board::make_dir(c);
    board::write_file(c + "default", board::cfg("C:\\FD\\NETMAIL\\", "C:\\WWIV\\DATA\\", "300",
                                                "You're BBS name HERE", "1024", "500"));
    board::write_file(c + "sample", board::cfg("NETMAIL\\", "DATA\\", "10", "The Sample Board", "1024", "500"));
    board::write_file(c + "lf_only_and_short", "C:\\FD\\NETMAIL\\\nC:\\WWIV\\DATA\\\n \t+300abc\n");
    board::write_file(c + "long_line", std::string(79, 'N') + "\r\nC:\\WWIV\\DATA\\\r\n300\r\nBBS\r\n1024\r\n500\r\n");
    board::write_file(c + "numbers_and_ctrl_z", std::string("D\\\r\nE\\\r\n-5\r\nName\r\n65538\r\n70000\r\n\x1A" "7\r\n"));

    const std::string r = root + "/record_fuzz/";
    board::make_dir(r);
    board::write_file(r + "worked_example",
                      le16(12) + board::message("Gateway", "x", "s", "d", std::string(28, 'k') + "Hi\rBye\r" +
                                                                              std::string(1, '\0')));
    board::write_file(r + "gateway", le16(3) + board::message("bob@example.net", "john.smith", "By real name",
                                                              "22 Dec 26  18:00:00",
                                                              board::gateway_text({"Hello John.", "Bye"})));
    board::write_file(r + "after_the_nul",
                      le16(26) + board::message("", "4", "", "", std::string(28, ' ') +
                                                                     std::string("a\x01PID: 1\rb\x8D\x03" "c\n\0more", 20)));
    board::write_file(r + "short_file", le16(10) + std::string(100, 'h'));
    board::write_file(r + "empty_file", le16(256 + 7));

    // fido: a message's bytes from offset 190, as tossers write them.
    const std::string f = root + "/fido_fuzz/";
    board::make_dir(f);
    board::write_file(f + "crashwrite", std::string("\x01" "INTL 2:292/854 1:105/42\r\x01" "MSGID: 2:2920/854 5f3a1b2c\r"
                                                    "Hello John,\r\r--- crashwrite\r") + '\0');
    board::write_file(f + "ifmail_latin1", std::string("\x01" "MSGID: <a1@example.org> 2d3e4f5a\n\x01" "REPLYADDR j@example.org\n"
                                                       "\x01" "CHRS: LATIN-1 2\nFrom: j@example.org\n\nCaf\xe9\n"
                                                       "\x01" "Via ifmail 2:292/854\n") + '\0');
    board::write_file(f + "utf8", "\x01" "CHRS: UTF-8 4\r\nCaf\xc3\xa9 \xe2\x82\xac \xff\xc3\r\n\r\n");
    board::write_file(f + "seen_by_and_nul", std::string("Hi\rSEEN-BY: 292/854\r\x01" "PATH: 292/854\r\r\n") + '\0' + "after\r");
    board::write_file(f + "chrs_names", "\x01" "CHRS: IBMPC 2\r\x01" "CHRS: CP866 2\ra\x01" "b\x82\r");

    const std::string l = root + "/lookup_fuzz/";
    board::make_dir(l);
    const std::vector<board::User> users = {
        {"SYSOP", "PAT OPERATOR"}, {"DARK STAR", "ROBIN HOOD"}, {"QUIET ONE", "JOHN SMITH"}, {"J.DOE", "JANE DOE"}};
    board::write_file(l + "real_name_with_dots", lookup(64, 500, 0, "john.smith", board::user_lst(users, 64)));
    board::write_file(l + "alias", lookup(100, 500, 0, "Dark Star", board::user_lst(users, 100)));
    board::write_file(l + "number", lookup(64, 500, 0, " +12 John", board::user_lst(users, 64)));
    board::write_file(l + "nobody_below_maxusers", lookup(64, 3, 0, "quiet one", board::user_lst(users, 64)));
    board::write_file(l + "overlapping_records", lookup(40, 10, 0, "jane doe", board::user_lst(users, 64)));
    board::write_file(l + "repeated_list", lookup(1024, 32767, 0x80 | 40, "no such user", board::user_lst(users, 1024)));

    // setup: flags (1: no PTK.CFG, 2: named ptk.cfg), the old file's length,
    // the old file, the answers.
    const std::string s = root + "/setup_fuzz/";
    board::make_dir(s);
    const auto setup_input = [](unsigned flags, const std::string& file, const std::string& answers) {
      return static_cast<char>(flags) + le16(static_cast<unsigned>(file.size())) + file + answers;
    };
    const std::string defaults =
        board::cfg("C:\\FD\\NETMAIL\\", "C:\\WWIV\\DATA\\", "300", "You're BBS name HERE", "1024", "500");
    board::write_file(s + "no_file_empty_answers", setup_input(1, "", "\n\n\n\n\n\n"));
    board::write_file(s + "one_and_two_characters", setup_input(0, defaults, "7\r\n07\nMy BBS\n\n  \nx\n"));
    board::write_file(s + "ctrl_z_in_an_answer", setup_input(0, defaults, "D:\\MAIL\\\nE:\\DA\x1A" "TA\n600\n"));
    board::write_file(s + "dosemu_name_long_lines",
                      setup_input(2, std::string(79, 'n') + "\nB\\\n300\nName\n1024\n500\n",
                                  std::string(85, 'a') + "\n" + std::string(79, 'b') + "\n"));
    board::write_file(s + "short_file_input_ends", setup_input(0, "A\\\nB\\\n", "new netmail\n"));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_seeds: %s\n", e.what());
    return 1;
  }
  return 0;
}
