// SPDX-License-Identifier: Apache-2.0
// make_seeds DIR: writes the seed corpus of the fuzz targets into DIR, one
// directory per target, from boards as the board maker makes them.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "common/command_line.h"
#include "tests/send/packet_builder.h"
#include "tools/board_maker.h"

namespace {

// Seeds are composed in memory, field by field in the order in which their target takes them off
// the front of its input, and each is written to a file of its own. le16 gives the two-byte
// numbers; lookup, received and setup_input join them to the other fields. main goes target by
// target and makes each directory before its files. When a target's input layout changes, these
// builders must change with it, or the seeds are still written but mean something else to it.
constexpr char kUsage[] =
    "Usage: make_seeds DIR\n"
    "Writes the seed corpus of the fuzz targets into DIR, one directory per\n"
    "target (cfg_fuzz, record_fuzz, fido_fuzz, lookup_fuzz, setup_fuzz,\n"
    "receive_fuzz, send_fuzz), from boards as the board maker makes them, mails as\n"
    "mail programs send them and packets as the board writes them:\n"
    "make_seeds fuzz/corpus writes it anew.\n"
    "\n"
    "  --help     this text\n"
    "  --version  the version\n";

constexpr cli::Program kProgram = {"make_seeds", PTK_VERSION, kUsage};

// Low byte first, as the targets read it: 1022 (0x03FE) gives FE 03. The result is two bytes even
// when one is zero, and bits above the sixteenth are dropped.
std::string le16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)}; }

// A lookup input: the two numbers as the target folds them (2 + raw), the
// repeat byte, the addressee and the list.
std::string lookup(unsigned reclen, unsigned maxusers, unsigned repeat, const std::string& addressee,
                   const std::string& list) {
  // Undoes the target's 2 + raw % 32766, so both numbers must lie in 2..32767: 64 is stored as 62
  // and comes back as 64, while 1 would wrap round and come back as 5. The target takes the length
  // byte modulo 80, so the addressee may have at most 79 characters.
  return le16(reclen - 2) + le16(maxusers - 2) + static_cast<char>(repeat) +
         static_cast<char>(addressee.size()) + addressee + list;
}

// A receive input: the text's bound as the target folds it (1024 + raw),
// the envelope sender's choice, the mail.
std::string received(unsigned max_text, unsigned sender, const std::string& mail) {
  // The bound must be at least 1024, or the unsigned subtraction wraps. 32000 is stored as 30976,
  // the bytes 00 79.
  return le16(max_text - 1024) + static_cast<char>(sender) + mail;
}

// A mail nested `depth` parts deep: multiparts, or mails forwarded whole.
std::string nested(int depth, bool forwarded) {
  // No empty line yet: the first Content-Type below still belongs to this header. With depth 0 the
  // mail is simply a text/plain one.
  std::string mail = "From: deep@example.org\nSubject: Nested\nMIME-Version: 1.0\n";
  // Each round ends inside an open header, which the next round's Content-Type continues. Depth 2
  // of multiparts gives boundary=0, --0, boundary=1, --1, and then the text part.
  for (int i = 0; i < depth; ++i) {
    // Large enough for any depth: the longer form takes 61 characters and a NUL even with two
    // eight-digit hex numbers.
    char level[80];
    if (forwarded)
      std::snprintf(level, sizeof level, "Content-Type: message/rfc822\n\nSubject: %d\n", i);
    else
      std::snprintf(level, sizeof level, "Content-Type: multipart/mixed; boundary=%x\n\n--%x\n", i, i);
    mail += level;
  }
  mail += "Content-Type: text/plain\n\nAt the bottom.\n";
  if (!forwarded) {
    // Multiparts close from the innermost out, with the hex boundary each was opened with: depth 2
    // ends in --1-- and then --0--. Forwarded mails have no closing line.
    for (int i = depth - 1; i >= 0; --i) {
      char end[32];
      std::snprintf(end, sizeof end, "--%x--\n", i);
      mail += end;
    }
  }
  return mail;
}

}  // namespace

int main(int argc, char** argv) {
  if (const std::optional<int> answered = cli::answer(kProgram, argc, argv)) return *answered;
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds DIR\n");
    return 2;
  }
  const std::string root = argv[1];
  try {
    const std::string c = root + "/cfg_fuzz/";
    board::make_dir(c);
    board::write_file(c + "default", board::cfg("C:\\FD\\NETMAIL\\", "C:\\WWIV\\DATA\\", "300",
                                                "You're BBS name HERE", "1024", "500"));
    board::write_file(c + "sample", board::cfg("NETMAIL\\", "DATA\\", "10", "The Sample Board", "1024", "500"));
    board::write_file(c + "lf_only_and_short", "C:\\FD\\NETMAIL\\\nC:\\WWIV\\DATA\\\n \t+300abc\n");
    board::write_file(c + "long_line", std::string(79, 'N') + "\r\nC:\\WWIV\\DATA\\\r\n300\r\nBBS\r\n1024\r\n500\r\n");
    board::write_file(c + "numbers_and_ctrl_z", std::string("D\\\r\nE\\\r\n-5\r\nName\r\n65538\r\n70000\r\n\x1A" "7\r\n"));

    const std::string r = root + "/record_fuzz/";
    board::make_dir(r);
    board::write_file(r + "worked_example",
                      le16(12) + board::message("Gateway", "x", "s", "d", std::string(28, 'k') + "Hi\rBye\r" +
                                                                              std::string(1, '\0')));
    board::write_file(r + "gateway", le16(3) + board::message("bob@example.net", "john.smith", "By real name",
                                                              "22 Dec 26  18:00:00",
                                                              board::gateway_text({"Hello John.", "Bye"})));
    board::write_file(r + "after_the_nul",
                      le16(26) + board::message("", "4", "", "", std::string(28, ' ') +
                                                                     std::string("a\x01PID: 1\rb\x8D\x03" "c\n\0more", 20)));
    board::write_file(r + "short_file", le16(10) + std::string(100, 'h'));
    board::write_file(r + "empty_file", le16(256 + 7));

    // fido: a message's bytes from offset 190, as tossers write them.
    const std::string f = root + "/fido_fuzz/";
    board::make_dir(f);
    board::write_file(f + "crashwrite", std::string("\x01" "INTL 2:292/854 1:105/42\r\x01" "MSGID: 2:2920/854 5f3a1b2c\r"
                                                    "Hello John,\r\r--- crashwrite\r") + '\0');
    board::write_file(f + "ifmail_latin1", std::string("\x01" "MSGID: <a1@example.org> 2d3e4f5a\n\x01" "REPLYADDR j@example.org\n"
                                                       "\x01" "CHRS: LATIN-1 2\nFrom: j@example.org\n\nCaf\xe9\n"
                                                       "\x01" "Via ifmail 2:292/854\n") + '\0');
    board::write_file(f + "utf8", "\x01" "CHRS: UTF-8 4\r\nCaf\xc3\xa9 \xe2\x82\xac \xff\xc3\r\n\r\n");
    board::write_file(f + "seen_by_and_nul", std::string("Hi\rSEEN-BY: 292/854\r\x01" "PATH: 292/854\r\r\n") + '\0' + "after\r");
    board::write_file(f + "chrs_names", "\x01" "CHRS: IBMPC 2\r\x01" "CHRS: CP866 2\ra\x01" "b\x82\r");

    const std::string l = root + "/lookup_fuzz/";
    board::make_dir(l);
    const std::vector<board::User> users = {
        {"SYSOP", "PAT OPERATOR"}, {"DARK STAR", "ROBIN HOOD"}, {"QUIET ONE", "JOHN SMITH"}, {"J.DOE", "JANE DOE"}};
    board::write_file(l + "real_name_with_dots", lookup(64, 500, 0, "john.smith", board::user_lst(users, 64)));
    board::write_file(l + "alias", lookup(100, 500, 0, "Dark Star", board::user_lst(users, 100)));
    board::write_file(l + "number", lookup(64, 500, 0, " +12 John", board::user_lst(users, 64)));
    board::write_file(l + "nobody_below_maxusers", lookup(64, 3, 0, "quiet one", board::user_lst(users, 64)));
    board::write_file(l + "overlapping_records", lookup(40, 10, 0, "jane doe", board::user_lst(users, 64)));
    board::write_file(l + "repeated_list", lookup(1024, 32767, 0x80 | 40, "no such user", board::user_lst(users, 1024)));

    // setup: flags (1: no PTK.CFG, 2: named ptk.cfg), the old file's length,
    // the old file, the answers.
    const std::string s = root + "/setup_fuzz/";
    board::make_dir(s);
    const auto setup_input = [](unsigned flags, const std::string& file, const std::string& answers) {
      return static_cast<char>(flags) + le16(static_cast<unsigned>(file.size())) + file + answers;
    };
    const std::string defaults =
        board::cfg("C:\\FD\\NETMAIL\\", "C:\\WWIV\\DATA\\", "300", "You're BBS name HERE", "1024", "500");
    board::write_file(s + "no_file_empty_answers", setup_input(1, "", "\n\n\n\n\n\n"));
    board::write_file(s + "one_and_two_characters", setup_input(0, defaults, "7\r\n07\nMy BBS\n\n  \nx\n"));
    board::write_file(s + "ctrl_z_in_an_answer", setup_input(0, defaults, "D:\\MAIL\\\nE:\\DA\x1A" "TA\n600\n"));
    board::write_file(s + "dosemu_name_long_lines",
                      setup_input(2, std::string(79, 'n') + "\nB\\\n300\nName\n1024\n500\n",
                                  std::string(85, 'a') + "\n" + std::string(79, 'b') + "\n"));
    board::write_file(s + "short_file_input_ends", setup_input(0, "A\\\nB\\\n", "new netmail\n"));

    // receive: mails as mail programs and servers send them, and as no one should.
    const std::string m = root + "/receive_fuzz/";
    board::make_dir(m);
    board::write_file(m + "plain", received(32000, 3,
        "Return-Path: <pat@example.org>\r\nFrom: Pat Example <pat@example.org>\r\nTo: sysop@bbs.example\r\n"
        "Date: Tue, 04 Mar 2025 10:20:30 +0100\r\nSubject: Hello\r\nMessage-ID: <1@example.org>\r\n\r\n"
        "Hello Sysop,\r\n\r\nA plain mail.\r\n-- \r\nPat\r\n"));
    board::write_file(m + "alternative", received(32000, 0,
        "From: =?UTF-8?B?SsO8cmdlbiBNw7xsbGVy?= <j@example.de>\nTo: \"Sys Op\" <sysop@bbs.example>, other@x.org\n"
        "Reply-To: list@example.de\nSubject: =?ISO-8859-1?Q?Gr=FC=DFe_aus_M=FCnchen?=\nMIME-Version: 1.0\n"
        "Content-Type: multipart/alternative; boundary=\"alt\"\n\n--alt\n"
        "Content-Type: text/plain; charset=utf-8; format=flowed; delsp=yes\nContent-Transfer-Encoding: 8bit\n\n"
        "Gr\xc3\xbc\xc3\x9f Gott, this is a flowed para- \ngraph that goes on \n> and a quote \n>> deeper \n"
        " From a stuffed line\n\n--alt\nContent-Type: text/html; charset=utf-8\n\n"
        "<p>Gr&uuml;&szlig; <b>Gott</b></p>\n--alt--\n"));
    board::write_file(m + "html_only", received(2000, 0,
        "From: news@shop.example\nSubject: Offers\nContent-Type: text/html\nContent-Transfer-Encoding: quoted-printable\n\n"
        "<html><head><meta charset=3D\"windows-1252\"><style>p{}</style><script>x()</script></head><body>"
        "<h1>Sale</h1><p>Caf=E9 &amp; more&nbsp;<a href=3D\"http://shop.example/\">here</a><br>line<pre>  a\tb\n"
        "  c</pre><ul><li>one<li>two</ul><table><tr><td>x<td>y</table>\n"));
    board::write_file(m + "attachments", received(32000, 3,
        "From: a@example.org\nSubject: Files\nMIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=m\n\n"
        "--m\nContent-Type: text/plain; charset=iso-8859-1\nContent-Transfer-Encoding: quoted-printable\n\n"
        "See the files=\n attached, caf=E9.\n--m\nContent-Type: application/pdf; name=\"report.pdf\"\n"
        "Content-Disposition: attachment; filename*=UTF-8''r%C3%A9sum%C3%A9.pdf\nContent-Transfer-Encoding: base64\n\n"
        "JVBERi0xLjQKJcfsj6IK\n--m\nContent-Type: message/rfc822\n\nFrom: b@example.org\nSubject: inner\n\ninner text\n"
        "--m\nContent-Type: text/plain\nContent-Disposition: attachment; filename=notes.txt\n\nnotes\n--m--\n"));
    board::write_file(m + "long_lines_small_bound", received(1024, 0,
        "From: " + std::string(60, 'l') + "@example.org\nSubject: " + std::string(100, 's') + "\n\n" +
        std::string(300, 'x') + "\n> > " + std::string(50, 'q') + " " + std::string(90, 'r') + "\ncontrols \x01\x02\x1b[2J\x7f\t"
        "tab\rcr alone\r\n" + std::string(2000, 'y') + " end\n"));
    board::write_file(m + "bounce", received(32000, 1,
        "Subject: Undelivered Mail Returned to Sender\nContent-Type: multipart/report; report-type=delivery-status; "
        "boundary=b\n\n--b\n\nThis is the mail system.\n--b\nContent-Type: message/delivery-status\n\n"
        "Reporting-MTA: dns; mx.example\n--b--\n"));
    board::write_file(m + "broken_mime", received(5000, 2,
        "From: <>\nFrom: second@x\nSubject: =?x-nonsense?q?=FF=FE?= =?utf-8?b?////?=\nContent-Type: multipart/mixed; "
        "boundary=\"never\"\n\n--never\nContent-Type: text/plain; charset=\"x;y\\\"z\"\nContent-Transfer-Encoding: base64\n\n"
        "!!!not base64===\n--never\nContent-Type: text/plain; charset=utf-7\n\n+AGEAYgBj-\n--nev"));
    board::write_file(m + "deep_multipart", received(32000, 0, nested(2000, false)));
    board::write_file(m + "deep_forwarded", received(32000, 0, nested(2000, true)));
    std::string huge = "From: =?utf-8?q?" + std::string(3000, 'F') + "?= <f@example.org>\nSubject:";
    for (int i = 0; i < 1500; ++i) huge += " =?utf-8?q?w=C3=A9rd?=";
    huge += "\n";
    for (int i = 0; i < 1500; ++i) huge += "X-Header-" + std::to_string(i) + ": value\n";
    huge += "To:";
    for (int i = 0; i < 500; ++i) huge += " u" + std::to_string(i) + "@example.org,";
    huge += "\n\nbody\n";
    board::write_file(m + "huge_header", received(32000, 0, huge));
    board::write_file(m + "odd_shapes", received(32000, 0,
        "From: a@example.org\r\nSubject: shapes\r\nthe body begins here, no empty line above\r\n"));
    board::write_file(m + "mime_fields_only", received(32000, 2,
        "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=q\n\n--q\nContent-Type: text; charset=latin1\n\n"
        "caf\xe9\n--q\nContent-Type: text/enriched\n\n<bold>b</bold> <<x\n\n\nz\n--q\nContent-Type: text/x-any\n\nany\n"
        "--q\nContent-Type: message/rfc822\n\nFrom: f@example.net\nDate: Mon, 01 Dec 2025 08:00:00 +0000\n"
        "Subject: fwd\n\nforwarded\n--q\nContent-Type: garbage;;\n\nstill text\n--q--\n"));

    // send: outbound files of packets as the board's network software writes them.
    const std::string o = root + "/send_fuzz/";
    board::make_dir(o);
    using send_test::email;
    board::write_file(o + "one_mail", email("SOMEONE@EXAMPLE.ORG", "Hello", "Line one\r\nLine two\r\n"));
    board::write_file(o + "codes_and_cp437",
                      email("PAT <PAT@EXAMPLE.ORG>", "Gr\x81\xe1" "e \x03" "5x",
                            "\x02\x03" "5Centre\r\nwrapped \x01\r\nline\r\n\x04" "0RReferences: <a@b>\r\n\x04" "0U\r\n"
                            " From\r\n\x1a\0\0"));
    send_test::PacketSpec listed;
    listed.nodes = {1, 2, 3};
    listed.main_type = 26;
    listed.text = "a post";
    const std::string many = email("A@B.C", "", "x\r\n") + send_test::packet(listed) + email("TWO@AT@X", "T", "y");
    board::write_file(o + "many_and_cut", many + many.substr(0, 30));
    board::write_file(o + "compressed", std::string("\xFE\xFF\xFE\xFF", 4) + many);
    send_test::Email reply;
    reply.to = "PAT@EXAMPLE.ORG";
    reply.title = "Re: \x1b[1mNews\x1b[0m";
    reply.hidden = {"\x04" "0UQuoted", "\x04" "0RReferences: <a@b>"};
    reply.answered = "News";
    reply.body = "\x1b[31mRed\x1b[0m\r\n";
    reply.forwarded = "Forwarded to pat@example.org from Sysop #1 @1.";
    board::write_file(o + "reply_forwarded", send_test::email_packet(reply, 3));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_seeds: %s\n", e.what());
    return 1;
  }
  return 0;
}
