// SPDX-License-Identifier: Apache-2.0
// An Internet mail as arbitrary bytes, and the netmail message ptk-receive
// makes of it.
//
// Input: two bytes (low byte first) that choose the text's bound, one byte
// that chooses the envelope sender, then the mail.  Whatever the mail, the
// message must be one the tosser delivers as it stands: the 190-byte
// header with each text field ended by a NUL within its width, toUser the
// user's number, the private attribute and every other word 0; the text
// the 28-byte kludge line, a line end, and then lines of at most 79 bytes,
// each ended by CR, with no byte below 0x20 but CR and TAB, within the
// bound, and ended by the one NUL of the file.  The tosser's own reading of it must give
// back the header's texts, and the record it composes must be the one the
// tests' oracle gives for them.
#include <gmime/gmime.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "common/netmail_layout.h"
#include "fuzz/check.h"
#include "fuzz/models.h"
#include "fuzz/scratch.h"
#include "platform/dos_file.h"
#include "ptk/msg_header.h"
#include "ptk/put_record.h"
#include "receive/compose.h"
#include "receive/mail_reader.h"
#include "receive/netmail_message.h"
#include "receive/options.h"
#include "tests/oracle/expected_record.h"

namespace {

constexpr std::int16_t kUser = 42;
constexpr std::time_t kNow = 1700000000;

unsigned byte_at(const std::string& s, std::size_t i) { return static_cast<unsigned char>(s[i]); }
unsigned word_at(const std::string& s, std::size_t i) { return byte_at(s, i) | byte_at(s, i + 1) << 8; }

// A header text field: printable bytes, then NULs to the end of its width.
std::string check_field(const std::string& msg, std::size_t at, std::size_t width, const char* name) {
  const std::string field = msg.substr(at, width);
  const std::size_t nul = field.find('\0');
  FUZZ_CHECK(nul != std::string::npos, std::string(name) + " has no NUL within its width: " + fuzz::show(field));
  FUZZ_CHECK(field.find_first_not_of('\0', nul) == std::string::npos,
             std::string(name) + " has bytes after its NUL: " + fuzz::show(field));
  const std::string text = field.substr(0, nul);
  for (const char c : text)
    FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20, std::string(name) + " holds a control byte: " + fuzz::show(text));
  return text;
}

// "01 Jan 86  02:34:56".
bool fts_date_shape(const std::string& d) {
  static const char kShape[] = "99 Aaa 99  99:99:99";
  if (d.size() != sizeof kShape - 1) return false;
  for (std::size_t i = 0; i < d.size(); ++i) {
    const char want = kShape[i];
    const char c = d[i];
    if (want == '9' ? !(c >= '0' && c <= '9') : want == 'A' || want == 'a' ? !((c | 0x20) >= 'a' && (c | 0x20) <= 'z')
                                                                             : c != want)
      return false;
  }
  return true;
}

void check_text(const std::string& text, std::size_t max_text) {
  FUZZ_CHECK(text.size() <= max_text,
             "the text is " + std::to_string(text.size()) + " bytes, over its bound of " + std::to_string(max_text));
  FUZZ_CHECK(text.compare(0, netmail::kTextSkip, receive::kKludge) == 0, "the text does not open with the kludge: " +
                                                             fuzz::show(text.substr(0, 40)));
  FUZZ_CHECK(text.size() > 28 && text[28] == '\r', "no line end after the kludge: " + fuzz::show(text.substr(0, 40)));
  FUZZ_CHECK(!text.empty() && text.back() == '\r', "the text does not end a line: " +
                                                       fuzz::show(text.substr(text.size() > 80 ? text.size() - 80 : 0)));
  std::size_t line_start = 28;
  for (std::size_t i = 28; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\r') {
      FUZZ_CHECK(i - line_start <= 79, "a line of " + std::to_string(i - line_start) + " bytes: " +
                                           fuzz::show(text.substr(line_start, i - line_start)));
      line_start = i + 1;
    } else {
      FUZZ_CHECK(c >= 0x20 || c == '\t', "byte " + std::to_string(c) + " at " + std::to_string(i) + " of the text: " +
                                             fuzz::show(text.substr(line_start, i + 1 - line_start)));
    }
  }
}

// The tosser's reading of the message file: its header, and the record it
// composes for the user.
void check_as_tossed(const std::string& msg, const std::string& from, const std::string& to) {
  std::uint8_t head[netmail::kHeaderSize];
  std::memcpy(head, msg.data(), sizeof head);
  const ptk::msgheader h = ptk::decode_header(head, msg.size());
  char held[ptk::kFromUserLen + 1];
  ptk::field_text(held, h.fromUser, ptk::kFromUserLen);
  FUZZ_CHECK_EQ(fuzz::held_text(held, sizeof held), from, "fromUser as the tosser reads it");
  char to_held[ptk::kToUserLen + 1];
  ptk::field_text(to_held, h.toUser, ptk::kToUserLen);
  FUZZ_CHECK_EQ(fuzz::held_text(to_held, sizeof to_held), to, "toUser as the tosser reads it");

  const std::string path = fuzz::scratch_path("1.MSG");
  fuzz::put_file(path, msg);
  dos::Result<dos::File> in = dos::open_read(path.c_str(), dos::Mode::binary);
  FUZZ_CHECK(in.ok(), "the message cannot be opened");
  (void)ptk::getHeader(*in);
  FUZZ_CHECK(in->status().ok(), "a read error in the header");
  const dos::Result<std::string> rec = ptk::compose_record(*in, kUser, held);
  FUZZ_CHECK(rec.ok(), "compose_record reported a read error");
  FUZZ_CHECK(rec->find('\0') == rec->size() - 1, "the record holds a NUL before its end");
  const std::string expected = oracle::expected_record(kUser, from, oracle::converted_text(msg.substr(netmail::kTextStart)));
  FUZZ_CHECK(*rec == expected, "the record is not the one the oracle gives");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool initialised = (g_mime_init(), true);
  (void)initialised;
  if (size < 3) return 0;
  const std::size_t max_text = receive::kLeastMaxText + (data[0] | data[1] << 8) % 40000;
  std::optional<std::string> sender;
  switch (data[2] % 4) {
    case 0: break;
    case 1: sender = "<>"; break;
    case 2: sender = ""; break;
    default: sender = "bounce+list=example.org@lists.example.net"; break;
  }
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 3, size - 3);

  const std::optional<receive::Mail> mail = receive::read_mail(bytes);
  if (!mail) return 0;
  const receive::Netmail m = receive::compose(*mail, kUser, "sysop@bbs.example", sender, max_text, kNow);
  const std::string msg = receive::compose_netmail(m);

  FUZZ_CHECK(msg.size() >= netmail::kTextStart + 1, "only " + std::to_string(msg.size()) + " bytes");
  const std::string from = check_field(msg, netmail::kFromUserOffset, netmail::kFromUserLen, "fromUser");
  const std::string to = check_field(msg, netmail::kToUserOffset, netmail::kToUserLen, "toUser");
  FUZZ_CHECK_EQ(to, std::to_string(kUser), "toUser");
  (void)check_field(msg, netmail::kSubjectOffset, netmail::kSubjectLen, "subject");
  const std::string date = check_field(msg, netmail::kDateTimeOffset, netmail::kDateTimeLen, "dateTime");
  FUZZ_CHECK(fts_date_shape(date), "dateTime " + fuzz::show(date));
  for (std::size_t at = netmail::kWordsOffset; at < netmail::kHeaderSize; at += 2)
    FUZZ_CHECK_EQ(static_cast<long>(word_at(msg, at)), at == netmail::kAttributeOffset ? long{netmail::kPrivate} : 0L,
                  "the header word at " + std::to_string(at));
  FUZZ_CHECK(msg.back() == '\0', "the file does not end with a NUL");
  const std::string text = msg.substr(netmail::kHeaderSize, msg.size() - netmail::kHeaderSize - 1);
  FUZZ_CHECK(text.find('\0') == std::string::npos, "a NUL inside the text");
  check_text(text, max_text);
  check_as_tossed(msg, from, to);
  return 0;
}
