// SPDX-License-Identifier: Apache-2.0
// The lines our documentation gives a sysop for a mail server, read from
// the page itself, so that a test runs what the sysop is told to write.  A
// block the tests run is marked in the page's source with a comment
// "<!-- tested: NAME -->" before it.
#pragma once

#include <string>
#include <vector>

namespace test {

// The path of a page of docs/ in the source tree, such as "mail-server.md".
std::string doc_page(const std::string& name);

// The indented block after the mark "<!-- tested: NAME -->" on the page,
// without its indentation and with a line end after every line.  The test
// fails, saying so, when the page has no such block.
std::string doc_block(const std::string& page, const std::string& name);

// What a test puts in the place of the sysop's text: the board's paths, a
// port of its own, a user it can run as.
struct InPlaceOf {
  std::string sysop;  // the text as the page has it
  std::string test;   // what the test runs instead
};

// `text` with every occurrence of each `sysop` replaced by its `test`, in
// order.  The test fails, saying which, when one of them does not occur: the
// page has changed, and the test would no longer run what it says.
std::string in_place_of(std::string text, const std::vector<InPlaceOf>& changes);

}  // namespace test
