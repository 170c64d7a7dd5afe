// SPDX-License-Identifier: Apache-2.0
// A real terminal for the form: a detached tmux pane of 80 columns and 25
// rows, on a tmux server of its own, that the test types into and reads.
#pragma once

#include <termios.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace setup_test {

struct Cell {
  int column, row;  // counted from 1
  bool operator==(const Cell&) const = default;
};

class TmuxPane {
 public:
  // Whether tmux can be run here.
  static bool available();

  // Opens the pane in `dir`.  Its shell runs `before` (shell text), then
  // waits for go(), then runs `program` with `redirect` (shell text, such as
  // "< answers > log") and writes the program's exit status, as the shell
  // reports it, to the file `status`.  The pane stays open afterwards, so
  // the screen the program left can be read.
  TmuxPane(const std::string& dir, const std::string& program, const std::string& redirect = "",
           const std::string& before = "");
  ~TmuxPane();
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  void go();

  // The 25 rows as shown, trailing blanks dropped; with `attributes`, each
  // row with the SGR sequences of its cells' colours.
  std::vector<std::string> rows(bool attributes = false);
  Cell cursor();
  // Whether the terminal's bell has sounded.
  bool bell();
  // The pane terminal's current settings.
  termios tty_settings();
  // The process id of the pane's shell, which leads the process group that
  // the program runs in.
  int shell_pid();

  // Polls `ready` every 20 ms; false when `timeout_ms` passes first.
  static bool wait_for(const std::function<bool()>& ready, int timeout_ms);
  // Waits until the cursor is at column 5 of `row` and the program is in
  // its read (the terminal's suspend key is off).
  bool wait_for_answer(int row, int timeout_ms = 8000);
  // The program's exit status once the shell has written it.
  std::optional<int> wait_for_exit(int timeout_ms = 8000);

  void type(const std::string& text);  // literal characters
  void key(const std::string& name);   // a key by tmux name: Enter, C-z, C-c

 private:
  std::string tmux(const std::vector<std::string>& args);

  std::string dir_, socket_, tty_;
};

}  // namespace setup_test
