// SPDX-License-Identifier: Apache-2.0
#include "tests/send/send_fixture.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "tools/board_maker.h"

namespace send_test {
namespace {

// GMime returns null for a header or name that is not there, and building a std::string from null
// is undefined, so null becomes the empty string.
std::string text_of(const char* s) { return s != nullptr ? s : ""; }

}  // namespace

void set_written(const std::string& path, std::int64_t written) {
  const timespec times[2] = {{static_cast<time_t>(written), 0}, {static_cast<time_t>(written), 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

void SendBoard::SetUp() {
  board::make_dir(dir_ / "NETMAIL");
  board::make_dir(dir_ / "DATA");
  board::make_dir(dir_ / "NET");
  board::make_dir(dir_ / "outbox");
  test::spit(dir_ / "PTK.CFG", board::cfg("NETMAIL\\", "DATA\\", "300", "Test BBS", "1024", "500"));
  // 3 has an alias in CP437 ("ÄRGER"), 4 one that is no local part.
  test::spit(dir_ / "DATA/USER.LST",
             board::user_lst({{"SYSOP", "PAT"}, {"NIGHT OWL", "ROBIN"}, {"\x8eRGER", "KIM"}, {"A+B", "LEE"}}, 1024));
  test::spit(dir_ / "DATA/NETWORKS.DAT",
             network_record(0, "WWIVnet", "WWIVNET\\", 7) + network_record(0, "FILEnet", "NET\\", 1));
  board::make_dir(dir_ / "WWIVNET");
  // It keeps its arguments, the signals it started with ignored or
  // blocked, and the mail, then does what the test asked: an exit status,
  // a signal to itself, or a wait for ever (for a child it started).
  const std::string script = "#!/bin/sh\n"
                             "f=" + dir_.path + "/outbox/$(date +%s%N).$$\n"
                             "printf '%s\\n' \"$@\" > \"$f.args\"\n"
                             // Read by the shell itself: a child's look would catch the
                             // shell in the moment it blocks every signal to wait for it.
                             "while IFS= read -r l; do case \"$l\" in SigIgn:*|SigBlk:*) printf '%s\\n' \"$l\" ;; esac;"
                             " done < /proc/$$/status > \"$f.signals\"\n"
                             "cat > \"$f.tmp\" && mv \"$f.tmp\" \"$f.mail\"\n"
                             "status=$(cat " + dir_.path + "/status 2>/dev/null || echo 0)\n"
                             "case \"$status\" in\n"
                             "  SIG*) kill -\"${status#SIG}\" $$ ;;\n"
                             "  hang) sleep 600 & echo $! > " + dir_.path + "/hung; wait; exit 0 ;;\n"
                             "esac\n"
                             "[ \"$status\" = 0 ] || cat " + dir_.path + "/words >&2\n"
                             "exit \"$status\"\n";
  test::spit(sendmail(), script);
  std::filesystem::permissions(sendmail(), std::filesystem::perms::owner_all);
}

void SendBoard::sendmail_status(int status, const std::string& words) { sendmail_does(std::to_string(status), words); }

void SendBoard::sendmail_does(const std::string& what, const std::string& words) {
  test::spit(dir_ / "status", what + "\n");
  test::spit(dir_ / "words", words + "\n");
}

test::Child SendBoard::child(std::vector<std::string> args) const {
  test::Child c{dir_.path};
  c.args = {"--domain", kDomain, "--sendmail", sendmail()};
  c.env.push_back("TZ=UTC");
  c.args.insert(c.args.end(), args.begin(), args.end());
  return c;
}

std::vector<Kept> SendBoard::kept() const {
  std::vector<Kept> all;
  for (const std::string& name : test::names_in(dir_ / "outbox")) {
    if (!name.ends_with(".mail")) continue;
    Kept k;
    k.bytes = test::slurp(dir_ / ("outbox/" + name));
    std::istringstream args(test::slurp(dir_ / ("outbox/" + name.substr(0, name.size() - 5) + ".args")));
    for (std::string a; std::getline(args, a);) k.args.push_back(a);
    const std::string signals = dir_ / ("outbox/" + name.substr(0, name.size() - 5) + ".signals");
    if (test::exists(signals)) k.signals = test::slurp(signals);
    all.push_back(std::move(k));
  }
  return all;
}

ReadBack read_back(const std::string& bytes) {
  // The static's initialiser runs g_mime_init once, at the first call; the comma operator then
  // yields true.
  static const bool initialised = (g_mime_init(), true);
  (void)initialised;
  ReadBack r;
  GMimeStream* stream = g_mime_stream_mem_new_with_buffer(bytes.data(), bytes.size());
  GMimeParser* parser = g_mime_parser_new_with_stream(stream);
  GMimeMessage* m = g_mime_parser_construct_message(parser, nullptr);
  g_object_unref(parser);
  g_object_unref(stream);
  // Bytes GMime can't parse give a ReadBack with all fields empty. Parser and stream are already
  // released here, so this return leaks nothing.
  if (m == nullptr) return r;
  GMimeObject* top = GMIME_OBJECT(m);
  InternetAddressList* from = g_mime_message_get_from(m);
  if (internet_address_list_length(from) > 0) {
    InternetAddress* a = internet_address_list_get_address(from, 0);
    r.from_name = text_of(internet_address_get_name(a));
    if (INTERNET_ADDRESS_IS_MAILBOX(a)) r.from_address = text_of(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(a)));
  }
  InternetAddressList* to = g_mime_message_get_to(m);
  // Only a single recipient is taken; with two, or with a group in place of a mailbox, the field
  // stays empty.
  if (internet_address_list_length(to) == 1) {
    InternetAddress* a = internet_address_list_get_address(to, 0);
    if (INTERNET_ADDRESS_IS_MAILBOX(a)) r.to = text_of(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(a)));
  }
  r.subject = text_of(g_mime_message_get_subject(m));
  // The raw value still has its encoded words, where r.subject has them decoded, so a test can
  // check the encoding itself.
  if (GMimeHeader* h = g_mime_header_list_get_header(g_mime_object_get_header_list(top), "Subject"); h != nullptr)
    r.raw_subject = text_of(g_mime_header_get_raw_value(h));
  while (r.raw_subject.starts_with(' ')) r.raw_subject.erase(0, 1);
  r.date = text_of(g_mime_object_get_header(top, "Date"));
  r.message_id = text_of(g_mime_object_get_header(top, "Message-ID"));
  r.in_reply_to = text_of(g_mime_object_get_header(top, "In-Reply-To"));
  r.references = text_of(g_mime_object_get_header(top, "References"));
  r.mime_version = text_of(g_mime_object_get_header(top, "MIME-Version"));
  GMimeObject* body = g_mime_message_get_mime_part(m);
  // For a body that is not a text part, such as a multipart, type, encoding and text stay empty.
  if (body != nullptr && GMIME_IS_TEXT_PART(body)) {
    r.content_type = text_of(g_mime_object_get_header(body, "Content-Type"));
    r.encoding = text_of(g_mime_object_get_header(body, "Content-Transfer-Encoding"));
    // The text is newly allocated for the caller, unlike the header strings, which belong to the
    // message.
    gchar* text = g_mime_text_part_get_text(GMIME_TEXT_PART(body));
    r.text = text_of(text);
    g_free(text);
  }
  // Comes last because the addresses and header strings read above belong to the message; r holds
  // copies.
  g_object_unref(m);
  return r;
}

std::string unflowed(const std::string& text) {
  std::string out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // The stuffed space goes first, so that " -- " is seen as the signature line "-- " and a lone
    // " " as an empty line, not as a soft break.
    if (line.starts_with(' ')) line.erase(0, 1);
    out += line;
    // A trailing space joins the next line: "one \n two\n" becomes "one two\n". The signature line
    // ends in a space too but keeps its break.
    if (!(line.ends_with(' ') && line != "-- ")) out += '\n';
  }
  return out;
}

}  // namespace send_test
