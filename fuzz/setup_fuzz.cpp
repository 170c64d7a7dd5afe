// SPDX-License-Identifier: Apache-2.0
// setup's load and save: an arbitrary old PTK.CFG (or none) and arbitrary
// answers typed into the form.
//
// Input: a flags byte (bit 0: there is no PTK.CFG; bit 1: it is named
// ptk.cfg, as on a dosemu board), the length of the old file (two bytes, low
// byte first), its bytes, then the bytes of standard input.
//
// The form reads standard input, so each input runs in a child process:
// the load as setup does it, change_info with the answers on standard input
// (and no terminal), save_info.  Then the new file must be exactly the six
// values, each cut at its first LF and ended by CR LF, where a value is the
// answer of two characters or more, else the value loaded (the line, or the
// default when there was no file); it must be the only file left, under the
// old name; and setup and PTK must read the same values back from it.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/ptk_cfg.h"
#include "fuzz/check.h"
#include "fuzz/models.h"
#include "fuzz/scratch.h"
#include "platform/dos_path.h"
#include "setup/setup.h"

namespace {

constexpr std::size_t kLines = 6;

const char* const kDefaults[kLines] = {"C:\\FD\\NETMAIL\\", "C:\\WWIV\\DATA\\", "300",
                                       "You're BBS name HERE", "1024", "500"};

// The file line that the form's k-th answer replaces: the BBS name comes
// before the numbers, and the number of users before the record length.
constexpr std::size_t kFormOrder[kLines] = {0, 1, 3, 2, 5, 4};

// Standard input as the form reads it, one answer per field.
struct Answers {
  std::string bytes;
  std::size_t at = 0;
  bool ended = false;

  // One line without its LF: CR dropped, at most 79 bytes kept, a Ctrl-Z or
  // the end of the bytes ending the input for good.
  std::string next() {
    std::string line;
    while (!ended) {
      if (at == bytes.size()) {
        ended = true;
        break;
      }
      const char c = bytes[at++];
      if (c == '\n') break;
      if (c == '\r') continue;
      if (c == '\x1A') {
        ended = true;
        break;
      }
      if (line.size() < fuzz::kMostPerRead) line += c;
    }
    return line;
  }
};

// The form's rule: an answer whose second byte is not NUL replaces the value.
void answer(std::string& value, const std::string& typed) {
  if (typed.size() >= 2 && typed[1] != '\0') value = fuzz::c_text(typed);
}

// The board's directory, where PTK.CFG lives, and the answers beside it.
const std::string& board_dir() {
  static const std::string dir = [] {
    const std::string d = fuzz::scratch_path("board");
    FUZZ_CHECK(::mkdir(d.c_str(), 0700) == 0, "cannot make " + d + ": " + std::strerror(errno));
    return d;
  }();
  return dir;
}

std::string answers_path() { return fuzz::scratch_path("answers"); }

// In the child: setup's run from the load to the save, in the board
// directory, with the answers on standard input.  Never returns.
[[noreturn]] void run_setup() {
  ::setsid();  // no controlling terminal: the form's cursor moves go nowhere
  const int answers = ::open(answers_path().c_str(), O_RDONLY);
  const int null = ::open("/dev/null", O_WRONLY);
  if (answers < 0 || null < 0 || ::dup2(answers, STDIN_FILENO) < 0 || ::dup2(null, STDOUT_FILENO) < 0 ||
      ::chdir(board_dir().c_str()) != 0)
    ::_exit(90);
  setup::info = {};
  const dos::Result<bool> found = setup::load_info();
  if (!found.ok()) ::_exit(91);
  if (!*found) setup::load_defaults();
  setup::change_info();
  ::_exit(setup::save_info().ok() ? 0 : 92);
}

// setup's run on the board directory with `answers` as standard input; the
// child's wait status.
int run_child(const std::string& answers) {
  fuzz::put_file(answers_path(), answers);
  const pid_t pid = ::fork();
  FUZZ_CHECK(pid >= 0, std::string("fork: ") + std::strerror(errno));
  if (pid == 0) run_setup();
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) FUZZ_CHECK(errno == EINTR, std::string("waitpid: ") + std::strerror(errno));
  return status;
}

std::vector<std::string> names_in_board() {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(board_dir())) names.push_back(e.path().filename().string());
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const unsigned flags = size > 0 ? data[0] : 0;
  const bool has_file = (flags & 1) == 0;
  const std::string name = (flags & 2) != 0 ? "ptk.cfg" : "PTK.CFG";
  std::size_t file_len = size > 2 ? (data[1] | data[2] << 8) : 0;
  const std::string rest = size > 3 ? input.substr(3) : std::string();
  if (file_len > rest.size()) file_len = rest.size();
  const std::string old_file = rest.substr(0, file_len);
  const std::string stdin_bytes = rest.substr(file_len);

  for (const std::string& left : names_in_board()) std::filesystem::remove(board_dir() + "/" + left);
  if (has_file) fuzz::put_file(board_dir() + "/" + name, old_file);
  dos::forget_listings();  // the directory changed behind the listings' back

  // The model: the load, the answers, the save.
  std::string value[kLines];
  if (has_file) {
    fuzz::LineModel lines{fuzz::text_mode_view(old_file)};
    std::string stored;
    for (std::string& v : value)
      if (lines.read(stored, true)) v = fuzz::c_text(stored);
  } else {
    for (std::size_t i = 0; i < kLines; ++i) value[i] = kDefaults[i];
  }
  Answers answers{stdin_bytes};
  for (const std::size_t line : kFormOrder) answer(value[line], answers.next());
  std::string expected;
  for (std::string& v : value) {
    v = v.substr(0, v.find('\n'));
    expected += v + "\r\n";
  }

  const int status = run_child(stdin_bytes);
  FUZZ_CHECK(WIFEXITED(status) && WEXITSTATUS(status) == 0,
             "setup's run ended with " +
                 (WIFEXITED(status) ? "status " + std::to_string(WEXITSTATUS(status))
                                    : "signal " + std::to_string(WTERMSIG(status))));
  const std::vector<std::string> names = names_in_board();
  FUZZ_CHECK(names.size() == 1 && names[0] == (has_file ? name : "PTK.CFG"),
             "after the save the directory holds " + std::to_string(names.size()) + " files, the first " +
                 (names.empty() ? std::string("none") : names[0]));

  std::string saved;
  {
    const int fd = ::open((board_dir() + "/" + names[0]).c_str(), O_RDONLY);
    FUZZ_CHECK(fd >= 0, "the new PTK.CFG cannot be opened");
    char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) saved.append(buf, static_cast<std::size_t>(n));
    ::close(fd);
  }
  // Its shape, from the bytes alone: six lines of at most 79 bytes, each
  // ended by CR LF, and no NUL, CR or LF inside a line.
  std::size_t line_start = 0, lines = 0;
  for (std::size_t at = saved.find("\r\n"); at != std::string::npos; at = saved.find("\r\n", line_start)) {
    const std::string line = saved.substr(line_start, at - line_start);
    FUZZ_CHECK(line.size() <= fuzz::kMostPerRead && line.find_first_of(std::string("\r\n\0", 3)) == std::string::npos,
               "line " + std::to_string(lines + 1) + " of the new PTK.CFG: " + fuzz::show(line));
    ++lines;
    line_start = at + 2;
  }
  FUZZ_CHECK(lines == kLines && line_start == saved.size(), "the new PTK.CFG is not six lines: " + fuzz::show(saved));
  FUZZ_CHECK_EQ(saved, expected, "the new PTK.CFG");

  // Read back: setup gets the same values (a value of 79 bytes has no room
  // for its LF), and PTK too, when no value is too long for its read.
  const fuzz::InDir here(board_dir());
  setup::info = {};
  const dos::Result<bool> reread = setup::load_info();
  FUZZ_CHECK(reread.ok() && *reread, "setup cannot read its save");
  bool all_fit = true;
  for (std::size_t i = 0; i < kLines; ++i) {
    const bool fits = value[i].size() < fuzz::kMostPerRead;
    all_fit = all_fit && fits;
    FUZZ_CHECK_EQ(std::string(setup::file_order[i]), fits ? value[i] + "\n" : value[i],
                  "setup's value " + std::to_string(i + 1) + " read back");
  }
  setup::info = {};
  if (all_fit) {
    const dos::Result<cfg::Config> loaded = cfg::load_config();
    FUZZ_CHECK(loaded.ok(), "PTK cannot read setup's save");
    const cfg::Config& r = *loaded;
    FUZZ_CHECK_EQ(std::string(r.netmail_dir), value[0] + "\n", "PTK's netmail directory");
    FUZZ_CHECK_EQ(std::string(r.data_dir), value[1] + "\n", "PTK's data directory");
    FUZZ_CHECK_EQ(r.MAX_SEARCH, fuzz::decimal_model(value[2]), "PTK's MAX_SEARCH");
    FUZZ_CHECK_EQ(std::string(r.BBS_NAME), value[3] + "\n", "PTK's BBS name");
    FUZZ_CHECK_EQ(r.USER_REC_LEN, fuzz::decimal_model(value[4]), "PTK's USER_REC_LEN");
    FUZZ_CHECK_EQ(r.MAXUSERS, fuzz::decimal_model(value[5]), "PTK's MAXUSERS");
  }
  return 0;
}

// Each input forks, and a fork costs in proportion to the memory the process
// has touched: a smaller quarantine of freed memory keeps that down.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }
