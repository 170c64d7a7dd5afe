// SPDX-License-Identifier: Apache-2.0
#include "receive/html_text.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <cstring>
#include <vector>

#include "receive/cp437_text.h"

namespace receive {
namespace {

// Renders HTML as plain text. html_text has libxml2 build a tree, walk visits it in document
// order, and an Out collects the text. Breaks and blanks are mostly just noted in Out and written
// when the next visible character arrives, which keeps them from piling up. block includes the
// paragraph elements, so walk asks paragraph first to give those the larger break.
bool named(const xmlNode* n, std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (xmlStrcasecmp(n->name, reinterpret_cast<const xmlChar*>(name)) == 0) return true;
  return false;
}

bool skipped(const xmlNode* n) { return named(n, {"script", "style", "head", "title", "template", "noscript"}); }
bool paragraph(const xmlNode* n) {
  return named(n, {"p", "h1", "h2", "h3", "h4", "h5", "h6", "blockquote", "pre", "table", "ul", "ol", "dl"});
}
bool block(const xmlNode* n) {
  return paragraph(n) || named(n, {"div", "li", "tr", "dt", "dd", "section", "article", "header", "footer",
                                   "address", "hr", "form", "fieldset", "center", "body"});
}

// The text as it is put together: blanks collapsed, line and paragraph
// breaks asked for and made once text follows.
class Out {
 public:
  void text(const char* s, bool pre) {
    for (; *s != '\0'; ++s) {
      const char c = *s;
      // A whole run of white space sets one flag, so "a \n b" becomes "a b" and blanks at the very
      // end vanish.
      if (!pre && (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f')) {
        blank_ = true;
        continue;
      }
      if (pre && c == '\r') continue;
      // A line end in preformatted text is written at once. A break still pending stays so, and
      // flush counts this line end towards it.
      if (pre && c == '\n') {
        out_ += '\n';
        blank_ = false;
        continue;
      }
      flush();
      out_ += c;
    }
  }
  // A paragraph break already asked for is not lowered to a line break.
  void line_break() { breaks_ = breaks_ < 1 ? 1 : breaks_; }
  // Pending breaks go out first, then this line end of its own, so two <br> in a row leave an
  // empty line.
  void hard_break() {
    flush();
    out_ += '\n';
  }
  void paragraph_break() { breaks_ = 2; }
  // Breaks and blanks still pending are dropped. The text is moved out, so this must be the last
  // call.
  std::string finish() {
    if (!out_.empty() && out_.back() != '\n') out_ += '\n';
    return std::move(out_);
  }

 private:
  void flush() {
    // Before the first text there is nothing to separate, so breaks and blanks asked for there are
    // forgotten.
    if (!out_.empty()) {
      if (breaks_ > 0) {
        std::size_t have = 0;
        // Line ends already there count: with two breaks asked for, "one" gets two and "one\n"
        // gets one more, both giving "one\n\n".
        for (auto i = out_.size(); i > 0 && out_[i - 1] == '\n' && have < 2; --i) ++have;
        for (int i = static_cast<int>(have); i < breaks_; ++i) out_ += '\n';
        blank_ = false;
      } else if (blank_ && out_.back() != '\n') {
        out_ += ' ';
      }
    }
    breaks_ = 0;
    blank_ = false;
  }
  std::string out_;
  int breaks_ = 0;
  bool blank_ = false;
};

// libxml2 returns an allocated copy, which is freed here; a missing attribute reads as the empty
// string.
std::string attribute(const xmlNode* n, const char* name) {
  xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(name));
  if (v == nullptr) return {};
  std::string s(reinterpret_cast<const char*>(v));
  xmlFree(v);
  return s;
}

std::string text_of(const xmlNode* n) {
  xmlChar* v = xmlNodeGetContent(n);
  if (v == nullptr) return {};
  std::string s(reinterpret_cast<const char*>(v));
  xmlFree(v);
  return s;
}

// The tree is walked with a stack of its own, so that no depth of nesting
// can exhaust the program's.
void walk(const xmlNode* root, Out& out) {
  struct Step {
    const xmlNode* node;
    bool leaving;
    int pre;
  };
  std::vector<Step> stack{{root, false, 0}};
  while (!stack.empty()) {
    const Step s = stack.back();
    stack.pop_back();
    const xmlNode* n = s.node;
    // The second visit to an element, after its children: the closing break and a link's address
    // belong here.
    if (s.leaving) {
      if (paragraph(n)) out.paragraph_break();
      else if (block(n)) out.line_break();
      if (named(n, {"a"})) {
        const std::string href = attribute(n, "href");
        // Other addresses, such as relative ones or "#top", are not shown. The comparison below is
        // exact, but a mailto: link whose text is the bare address counts as the same.
        const bool linkable = href.rfind("http", 0) == 0 || href.rfind("mailto:", 0) == 0;
        const std::string shown = linkable ? text_of(n) : std::string();
        if (linkable && href != shown && "mailto:" + shown != href) {
          // Passed as preformatted so that its blank is kept as a character of its own.
          out.text(" <", true);
          out.text(href.c_str(), false);
          out.text(">", true);
        }
      }
      continue;
    }
    if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
      if (n->content != nullptr) out.text(reinterpret_cast<const char*>(n->content), s.pre > 0);
      continue;
    }
    if (n->type != XML_ELEMENT_NODE && n->type != XML_DOCUMENT_NODE && n->type != XML_HTML_DOCUMENT_NODE) continue;
    if (n->type == XML_ELEMENT_NODE) {
      // No leaving step and no children are pushed, so the whole subtree is passed over.
      if (skipped(n)) continue;
      if (named(n, {"br"})) {
        out.hard_break();
        continue;
      }
      if (paragraph(n)) out.paragraph_break();
      else if (block(n)) out.line_break();
      if (named(n, {"li"})) out.text("* ", true);
      // Only asks for a blank between cells; in the first cell of a row the pending line break
      // swallows it.
      if (named(n, {"td", "th"})) out.text(" ", false);
      if (named(n, {"img"})) {
        const std::string alt = attribute(n, "alt");
        if (!alt.empty()) out.text(("[" + alt + "]").c_str(), false);
      }
    }
    const int pre = s.pre + (n->type == XML_ELEMENT_NODE && named(n, {"pre"}) ? 1 : 0);
    // Pushed before the children and so popped after the last of them. `pre` is a nesting count
    // that only the children receive, so nothing has to be reset on leaving.
    stack.push_back({n, true, s.pre});
    // Children in reverse, so that the first is taken first.
    std::vector<const xmlNode*> children;
    for (const xmlNode* c = n->children; c != nullptr; c = c->next) children.push_back(c);
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back({*it, false, pre});
  }
}

}  // namespace

std::string html_text(std::string_view html, std::string_view charset) {
  // The parser takes the length as an int, so a longer document is cut to fit.
  if (html.size() > static_cast<std::size_t>(INT32_MAX)) html = html.substr(0, INT32_MAX);
  const std::string encoding = plausible_charset(charset) ? std::string(charset) : std::string();
  htmlDocPtr doc = htmlReadMemory(html.data(), static_cast<int>(html.size()), nullptr,
                                  encoding.empty() ? nullptr : encoding.c_str(),
                                  HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
  // A name can look plausible and still make the parser fail; the second try leaves the encoding
  // to the document itself.
  if (doc == nullptr && !encoding.empty())
    doc = htmlReadMemory(html.data(), static_cast<int>(html.size()), nullptr, nullptr,
                         HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
  if (doc == nullptr) return {};
  Out out;
  walk(reinterpret_cast<const xmlNode*>(doc), out);
  // Out holds copies of the text, so the tree can go before finish is called.
  xmlFreeDoc(doc);
  return out.finish();
}

}  // namespace receive
