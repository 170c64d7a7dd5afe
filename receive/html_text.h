// SPDX-License-Identifier: Apache-2.0
// The text of an HTML mail, as a reader would take it in.
#pragma once

#include <string>
#include <string_view>

namespace receive {

// The text `html` (in `charset`, or what the document itself says when
// empty) shows, in UTF-8 with LF-ended lines: paragraphs, headings, list
// items and table rows on lines of their own with an empty line between
// paragraphs, <br> a line end, runs of white space one blank except in
// <pre>, scripts, styles and the head gone, and a link's address after its
// text when the two differ.  Parsed by libxml2's HTML parser, which never
// fetches anything.
std::string html_text(std::string_view html, std::string_view charset);

}  // namespace receive
