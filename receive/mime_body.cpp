// SPDX-License-Identifier: Apache-2.0
#include "receive/mime_body.h"

#include <cstdio>
#include <string_view>

#include "common/gobject_owner.h"
#include "receive/cp437_text.h"
#include "receive/header_text.h"
#include "receive/html_text.h"
#include "receive/text_layout.h"

namespace receive {
namespace {

constexpr char kAttachmentEnd[] = ", not delivered]\n";

bool is_type(GMimeObject* o, const char* type, const char* subtype) {
  GMimeContentType* ct = g_mime_object_get_content_type(o);
  return ct != nullptr && g_mime_content_type_is_type(ct, type, subtype);
}

std::string mime_type(GMimeObject* o) {
  GMimeContentType* ct = g_mime_object_get_content_type(o);
  if (ct == nullptr) return "application/octet-stream";
  gchar* s = g_mime_content_type_get_mime_type(ct);
  std::string t = text_or_empty(s);
  g_free(s);
  return t;
}

// The most of a text part that is read: far more than any text the board
// gets, whatever --max-text says, and little enough to hold in memory.
constexpr std::size_t kMostTextRead = 4 * 1024 * 1024;

// The content of a leaf part decoded from its transfer encoding: its first
// `most` bytes, and how many bytes it has in all when `count` asks for it
// (the part is then read to its end, in pieces, and kept no further).
std::string decoded(GMimePart* part, std::size_t most, std::size_t* count = nullptr, GMimeFilter* then = nullptr) {
  GMimeDataWrapper* content = g_mime_part_get_content(part);
  if (content == nullptr) return {};
  GMimeStream* raw = g_mime_data_wrapper_get_stream(content);
  if (raw == nullptr || g_mime_stream_reset(raw) != 0) return {};
  const gobject::Owned<GMimeStream> filtered(g_mime_stream_filter_new(raw));
  const GMimeContentEncoding encoding = g_mime_data_wrapper_get_encoding(content);
  if (encoding != GMIME_CONTENT_ENCODING_DEFAULT) {
    const gobject::Owned<GMimeFilter> decoder(g_mime_filter_basic_new(encoding, FALSE));
    g_mime_stream_filter_add(GMIME_STREAM_FILTER(filtered.get()), decoder.get());
  }
  if (then != nullptr) g_mime_stream_filter_add(GMIME_STREAM_FILTER(filtered.get()), then);
  std::string bytes;
  std::size_t total = 0;
  char buffer[16 * 1024];
  for (gssize n; (count != nullptr || bytes.size() < most) && (n = g_mime_stream_read(filtered.get(), buffer, sizeof buffer)) > 0;) {
    const auto got = static_cast<std::size_t>(n);
    total += got;
    if (bytes.size() < most) bytes.append(buffer, got < most - bytes.size() ? got : most - bytes.size());
  }
  if (count != nullptr) *count = total;
  return bytes;
}

std::string size_text(std::size_t n) {
  char s[32];
  if (n < 1024)
    std::snprintf(s, sizeof s, "%zu bytes", n);
  else if (n < 1024 * 1024)
    std::snprintf(s, sizeof s, "%zu KB", (n + 512) / 1024);
  else
    std::snprintf(s, sizeof s, "%.1f MB", static_cast<double>(n) / (1024.0 * 1024.0));
  return s;
}

void append_block(std::string& out, const std::string& text) {
  if (text.empty()) return;
  if (!out.empty()) {
    if (out.back() != '\n') out += '\n';
    out += '\n';
  }
  out += text;
  if (out.back() != '\n') out += '\n';
}

void name_attachment(GMimeObject* o, std::size_t size, Body& body) {
  ++body.attachments;
  std::string& out = body.text;
  std::string name;
  if (GMIME_IS_PART(o)) name = text_or_empty(g_mime_part_get_filename(GMIME_PART(o)));
  if (name.empty()) name = text_or_empty(g_mime_object_get_content_disposition_parameter(o, "filename"));
  if (name.empty()) name = text_or_empty(g_mime_object_get_content_type_parameter(o, "name"));
  if (name.empty()) name = "unnamed";
  std::string line = "[attachment: " + cp437(name) + ", " + cp437(mime_type(o)) + ", " + size_text(size) +
                     std::string(kAttachmentEnd, sizeof kAttachmentEnd - 2);
  for (char& c : line)
    if (c == '\n') c = ' ';
  // The attachments stand apart from the text before them, one under another.
  if (!out.empty() && out.back() != '\n') out += '\n';
  if (!out.empty() && !out.ends_with(kAttachmentEnd)) out += '\n';
  out += line + "\n";
}

// Whether a Content-Type value can be read: "type/subtype", each a token,
// before any parameter.
bool readable_type(std::string_view value) {
  const auto token = [](std::string_view t) {
    if (t.empty()) return false;
    for (const char c : t)
      if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F ||
          std::string_view("()<>@,;:\\\"/[]?=").find(c) != std::string_view::npos)
        return false;
    return true;
  };
  value = value.substr(0, value.find(';'));
  const auto first = value.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return false;
  value = value.substr(first, value.find_last_not_of(" \t\r\n") + 1 - first);
  const auto slash = value.find('/');
  return slash != std::string_view::npos && token(value.substr(0, slash)) && token(value.substr(slash + 1));
}

// Whether a part is read as text: a text/* part, or one whose Content-Type
// cannot be read.
bool is_text(GMimeObject* o) {
  const char* raw = g_mime_object_get_header(o, "Content-Type");
  return is_type(o, "text", "*") || (raw != nullptr && !readable_type(raw));
}

// The text of a text part; what is past the most that is read counts as
// `unread`.
std::string leaf_text(GMimePart* part, std::size_t& unread) {
  GMimeObject* o = GMIME_OBJECT(part);
  std::size_t size = 0;
  const std::string charset = text_or_empty(g_mime_object_get_content_type_parameter(o, "charset"));
  if (is_type(o, "text", "enriched") || is_type(o, "text", "richtext")) {
    const gobject::Owned<GMimeFilter> to_html(
        g_mime_filter_enriched_new(is_type(o, "text", "richtext") ? GMIME_FILTER_ENRICHED_IS_RICHTEXT : 0));
    const std::string html = decoded(part, kMostTextRead, &size, to_html.get());
    unread += size > html.size() ? size - html.size() : 0;
    return cp437(html_text(html, charset), "UTF-8");
  }
  const std::string bytes = decoded(part, kMostTextRead, &size);
  unread += size - bytes.size();
  if (is_type(o, "text", "html")) return cp437(html_text(bytes, charset), "UTF-8");
  std::string text = cp437(bytes, charset);
  const std::string format = text_or_empty(g_mime_object_get_content_type_parameter(o, "format"));
  if (g_ascii_strcasecmp(format.c_str(), "flowed") == 0) {
    const std::string delsp = text_or_empty(g_mime_object_get_content_type_parameter(o, "delsp"));
    text = unflow(text, g_ascii_strcasecmp(delsp.c_str(), "yes") == 0);
  }
  return text;
}

bool attachment(GMimeObject* o) {
  GMimeContentDisposition* d = g_mime_object_get_content_disposition(o);
  return d != nullptr && g_mime_content_disposition_is_attachment(d);
}

void walk(GMimeObject* o, int depth, Body& out);

// The one part of an alternative that is shown: the plain text, else the
// HTML, else the first that holds either.
void alternative(GMimeMultipart* m, int depth, Body& out) {
  const int n = g_mime_multipart_get_count(m);
  GMimeObject* chosen = nullptr;
  for (const char* sub : {"plain", "html"}) {
    for (int i = 0; i < n && chosen == nullptr; ++i) {
      GMimeObject* p = g_mime_multipart_get_part(m, i);
      if (GMIME_IS_PART(p) && is_type(p, "text", sub) && !attachment(p)) chosen = p;
    }
    if (chosen != nullptr) break;
  }
  if (chosen == nullptr) {
    for (int i = 0; i < n && chosen == nullptr; ++i)
      if (GMIME_IS_MULTIPART(g_mime_multipart_get_part(m, i))) chosen = g_mime_multipart_get_part(m, i);
  }
  if (chosen == nullptr && n > 0) chosen = g_mime_multipart_get_part(m, 0);
  if (chosen != nullptr) walk(chosen, depth + 1, out);
}

// The size of a part as it stands in the mail.
std::size_t written_size(GMimeObject* o) {
  const gobject::Owned<GMimeStream> null(g_mime_stream_null_new());
  g_mime_object_write_to_stream(o, nullptr, null.get());
  return static_cast<std::size_t>(GMIME_STREAM_NULL(null.get())->written);
}

// A mail forwarded whole, as mutt shows one: its From:, Date: and Subject:
// lines, an empty line and its own text.
void forwarded(GMimeMessage* message, int depth, Body& out) {
  const Heading h = heading(message);
  std::string lines = "[forwarded message]\n";
  if (!h.from_line.empty()) lines += "From: " + h.from_line + "\n";
  if (!h.date_line.empty()) lines += "Date: " + h.date_line + "\n";
  lines += "Subject: " + h.subject + "\n";
  append_block(out.text, lines);
  Body inner;
  walk(g_mime_message_get_mime_part(message), depth + 1, inner);
  out.text += "\n" + inner.text;
  out.unread += inner.unread;
  out.attachments += inner.attachments;
}

void name_part(GMimeObject* o, Body& out) {
  std::size_t size = 0;
  if (GMIME_IS_PART(o))
    decoded(GMIME_PART(o), 0, &size);
  else
    size = written_size(o);
  name_attachment(o, size, out);
}

void walk(GMimeObject* o, int depth, Body& out) {
  if (o == nullptr) return;
  if (depth > kMostDepth) {
    name_attachment(o, 0, out);
    return;
  }
  if (GMIME_IS_MULTIPART(o)) {
    GMimeMultipart* m = GMIME_MULTIPART(o);
    const int n = g_mime_multipart_get_count(m);
    // A multipart with no boundary, or none of whose boundary lines is
    // there, is one text, as a mail reader shows it: all of it is then
    // what the parser kept before the first part.
    if (n == 0) {
      const std::string all = text_or_empty(g_mime_multipart_get_prologue(m));
      out.unread += all.size() > kMostTextRead ? all.size() - kMostTextRead : 0;
      append_block(out.text, cp437(all.substr(0, kMostTextRead)));
      return;
    }
    if (is_type(o, "multipart", "alternative")) return alternative(m, depth, out);
    // Of a report, the machine-readable parts after the first are named.
    const bool report = is_type(o, "multipart", "report");
    for (int i = 0; i < n; ++i) {
      GMimeObject* p = g_mime_multipart_get_part(m, i);
      if (report && i > 0)
        name_part(p, out);
      else
        walk(p, depth + 1, out);
    }
    return;
  }
  if (GMIME_IS_MESSAGE_PART(o)) {
    GMimeMessage* message = g_mime_message_part_get_message(GMIME_MESSAGE_PART(o));
    if (!attachment(o) && message != nullptr) return forwarded(message, depth, out);
    name_attachment(o, written_size(o), out);
    return;
  }
  if (!GMIME_IS_PART(o)) return;
  if (!attachment(o) && is_text(o)) {
    append_block(out.text, leaf_text(GMIME_PART(o), out.unread));
    return;
  }
  name_part(o, out);
}

}  // namespace

Body body_text(GMimeObject* body) {
  Body out;
  walk(body, 0, out);
  return out;
}

}  // namespace receive
