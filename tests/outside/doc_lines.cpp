// SPDX-License-Identifier: Apache-2.0
#include "tests/outside/doc_lines.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace test {

std::string doc_page(const std::string& name) { return std::string(PTK_SOURCE_DIR) + "/docs/" + name; }

std::string doc_block(const std::string& page, const std::string& name) {
  const std::string mark = "<!-- tested: " + name + " -->";
  std::istringstream in(exists(page) ? slurp(page) : "");
  std::string line;
  bool marked = false;
  while (!marked && std::getline(in, line)) marked = line == mark;
  if (!marked) {
    ADD_FAILURE() << page << " has no line \"" << mark << "\"";
    return {};
  }
  // Blank lines before the block, then its lines indented by four blanks;
  // a blank line inside it belongs to it when more of it follows.
  std::string block, blanks;
  while (std::getline(in, line)) {
    if (line.find_first_not_of(' ') == std::string::npos) {
      if (!block.empty()) blanks += "\n";
    } else if (line.starts_with("    ")) {
      block += blanks + line.substr(4) + "\n";
      blanks.clear();
    } else {
      break;
    }
  }
  if (block.empty()) ADD_FAILURE() << page << ": no indented block follows \"" << mark << "\"";
  return block;
}

std::string in_place_of(std::string text, const std::vector<InPlaceOf>& changes) {
  for (const InPlaceOf& c : changes) {
    if (text.find(c.sysop) == std::string::npos) {
      ADD_FAILURE() << "the documentation's lines no longer hold \"" << c.sysop << "\":\n" << text;
      continue;
    }
    for (std::size_t at = 0; (at = text.find(c.sysop, at)) != std::string::npos; at += c.test.size())
      text.replace(at, c.sysop.size(), c.test);
  }
  return text;
}

}  // namespace test
