// SPDX-License-Identifier: Apache-2.0
#include "receive/text_layout.h"

#include <cstdio>

namespace receive {
namespace {

// The ">" marks that open a line, and the blank after them.
std::size_t quote_depth(std::string_view line) {
  std::size_t n = 0;
  while (n < line.size() && line[n] == '>') ++n;
  return n;
}

std::string_view quote_prefix(std::string_view line) {
  std::size_t n = quote_depth(line);
  // Only an unbroken run of marks counts: "> > x" has the prefix "> ", ">> x" has ">> ".
  if (n == 0) return {};
  if (n < line.size() && line[n] == ' ') ++n;
  return line.substr(0, n);
}

template <class Each>
void each_line(std::string_view text, Each each) {
  // A closing LF adds no empty line, but an empty line inside is passed on: "a\n\nb" gives "a", ""
  // and "b".
  while (!text.empty()) {
    const auto end = text.find('\n');
    if (end == std::string_view::npos) {
      each(text);
      return;
    }
    each(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
}

}  // namespace

std::string unflow(std::string_view text, bool delsp) {
  std::string out;
  std::string paragraph;
  std::size_t depth = 0;
  bool open = false;  // the paragraph goes on in the next line
  // Writes the paragraph under the marks of `depth`, the depth its lines were read at.
  auto close = [&] {
    if (depth > 0) out.append(depth, '>').append(1, ' ');
    out += paragraph;
    out += '\n';
    paragraph.clear();
    open = false;
  };
  each_line(text, [&](std::string_view line) {
    const std::size_t d = quote_depth(line);
    line.remove_prefix(d);
    if (!line.empty() && line[0] == ' ') line.remove_prefix(1);  // space-stuffed
    // Must come before depth is updated, since close() writes the old depth; otherwise a reply
    // would be joined to the quotation above it.
    if (open && d != depth) close();
    depth = d;
    const bool signature = line == "-- ";
    const bool flowed = !signature && !line.empty() && line.back() == ' ';
    if (flowed && delsp) line.remove_suffix(1);
    paragraph += line;
    open = flowed;
    if (!open) close();
  });
  // The last line may end in a blank with no line left to join it; its paragraph is still written.
  if (open) close();
  return out;
}

void TextBuilder::raw(std::string_view bytes) { text_ += bytes; }

void TextBuilder::put(std::string_view piece) {
  // Once one line is left out all later ones are, even short ones, so the text has no gaps. The 1
  // is the CR. `most_` must be at least kLeftOutRoom, or the unsigned subtraction wraps; with
  // 32000 the lines stop at 31936 bytes.
  if (left_out_ > 0 || text_.size() + piece.size() + 1 > most_ - kLeftOutRoom) {
    left_out_ += piece.size() + 1;
    return;
  }
  text_ += piece;
  text_ += '\r';
}

void TextBuilder::line(std::string_view text) {
  std::string_view prefix = quote_prefix(text);
  // Also keeps `room` below above zero, without which the loop would not advance.
  if (prefix.size() > kColumns / 2) prefix = {};  // no room left to carry it
  bool first = true;
  while (true) {
    const std::size_t lead = first ? 0 : prefix.size();
    if (lead + text.size() <= kColumns) break;
    const std::size_t room = kColumns - lead;
    // The search includes index `room` itself: a blank just after 79 full columns is a valid
    // break, and is dropped.
    std::size_t cut = text.find_last_of(' ', room);
    std::size_t skip = 1;
    // A blank within the quote marks, or at the start of a continuation, would leave a piece
    // without text, so it does not count.
    if (cut == std::string_view::npos || cut <= (first ? prefix.size() : 0)) {
      cut = room;  // no blank to break at
      skip = 0;
    }
    std::string piece = first ? std::string() : std::string(prefix);
    piece += text.substr(0, cut);
    put(piece);
    text.remove_prefix(cut + skip);
    first = false;
  }
  if (first) {
    put(text);
  } else {
    put(std::string(prefix) + std::string(text));
  }
}

void TextBuilder::lines(std::string_view text) {
  each_line(text, [&](std::string_view l) { line(l); });
}

std::string TextBuilder::finish() {
  if (left_out_ > 0) {
    char note[kLeftOutRoom];
    std::snprintf(note, sizeof note, "[%zu more bytes of this mail were left out.]\r", left_out_);
    text_ += note;
  }
  // Moves the text out, so the builder is done after this call.
  return std::move(text_);
}

}  // namespace receive
