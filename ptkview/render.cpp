// SPDX-License-Identifier: Apache-2.0
#include "ptkview/render.h"

#include "platform/charset.h"

namespace view {
namespace {

// The ten colours of a stock WWIV colour setup, as ANSI colours: 0 is the
// board's normal text (the terminal's own colour here), 1 bright cyan, 2
// bright yellow, 3 magenta, 4 bright white on blue, 5 green, 6 bright red
// (blinking on the board; not here), 7 bright magenta, 8 blue, 9 bright blue.
constexpr const char* kWwivColour[10] = {
    kNormal,        "\x1b[0;96m", "\x1b[0;93m", "\x1b[0;35m", "\x1b[0;97;44m",
    "\x1b[0;32m",   "\x1b[0;91m", "\x1b[0;95m", "\x1b[0;34m", "\x1b[0;94m",
};

bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

}  // namespace

void render_text(std::string& out, const std::string& text, bool colour) {
  const dos::Cp437Utf8& cp437 = dos::cp437_utf8();
  int current = 0;  // the WWIV colour in force
  bool line_open = false;
  auto line_break = [&] {
    // Back to normal for the line end, so that a background colour does
    // not fill the rest of the row.
    if (colour && current != 0) out += kNormal;
    out += '\n';
    if (colour && current != 0) out += kWwivColour[current];
    line_open = false;
  };

  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == 0x03 && i + 1 < n && is_digit(static_cast<unsigned char>(text[i + 1]))) {
      current = text[i + 1] - '0';
      if (colour) out += kWwivColour[current];
      ++i;
    } else if (c == '\r') {
      if (i + 1 < n && text[i + 1] == '\n') {
        line_break();
        ++i;
      }
    } else if (c == '\n') {
      line_break();
    } else if (c == '\t') {
      out += '\t';
      line_open = true;
    } else if (c < 0x20 || c == 0x7F) {
      out += '^';
      out += static_cast<char>(c == 0x7F ? '?' : c + 0x40);
      line_open = true;
    } else {
      cp437.append(out, c);
      line_open = true;
    }
  }
  if (colour && current != 0) out += kNormal;
  if (line_open) out += '\n';
}

}  // namespace view
