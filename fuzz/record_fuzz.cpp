// A message file as arbitrary bytes and a user number: the header the
// tosser reads from it, and the delivery record it composes.
//
// Input: two bytes of user number (low byte first), then the message file.
// The header's text fields must hold the file's bytes (0xFF past its end);
// the record must be the user byte, the notice with
// the sender, the separator, the text from byte 218 converted by the line
// rule, the signature and one NUL, and hold no other NUL.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/check.h"
#include "fuzz/models.h"
#include "fuzz/scratch.h"
#include "platform/dos_file.h"
#include "ptk/msg_header.h"
#include "ptk/put_record.h"

namespace {

// The byte at `i` of the file as a header read sees it.
unsigned header_byte(const std::string& file, std::size_t i) {
  return i < file.size() ? static_cast<unsigned char>(file[i]) : 0xFFu;
}

void check_field(const std::uint8_t* field, const std::string& file, std::size_t at, std::size_t width,
                 const char* name) {
  for (std::size_t i = 0; i < width; ++i)
    FUZZ_CHECK_EQ(field[i], header_byte(file, at + i), std::string(name) + " byte " + std::to_string(i));
}

void check_header(const ptk::msgheader& h, const std::string& file) {
  check_field(h.fromUser, file, 0, 36, "fromUser");
  check_field(h.toUser, file, 36, 36, "toUser");
  check_field(h.subject, file, 72, 72, "subject");
  check_field(h.dateTime, file, 144, 20, "dateTime");
}

// The message text as the record carries it.
std::string converted(const std::string& text) {
  std::string out;
  for (const char ch : text) {
    switch (static_cast<unsigned char>(ch)) {
      case 0x00:
      case 0x01:
      case 0x0A:
        out += "\r\n";
        break;
      case 0x0D:
        out += "\r\r\n";
        break;
      default:
        out += ch;
    }
  }
  return out;
}

// The sender as the header gives it: the first 36 bytes (0xFF past the end
// of the file) up to the first NUL.
std::string sender_of(const std::string& file) {
  std::string from;
  for (std::size_t i = 0; i < 36 && header_byte(file, i) != 0; ++i)
    from += static_cast<char>(header_byte(file, i));
  return from;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const auto user = static_cast<std::int16_t>(static_cast<std::uint16_t>(
      (size > 0 ? data[0] : 0) | (size > 1 ? data[1] : 0) << 8));
  const std::string file = size > 2 ? input.substr(2) : std::string();
  const std::string path = fuzz::scratch_path("1.MSG");
  fuzz::put_file(path, file);

  dos::Result<dos::File> in = dos::open_read(path.c_str(), dos::Mode::binary);
  FUZZ_CHECK(in.ok(), "the message cannot be opened");
  const ptk::msgheader header = ptk::getHeader(*in);
  FUZZ_CHECK(in->status().ok(), "a read error in the header");
  check_header(header, file);
  char held[ptk::kFromUserLen + 1];
  ptk::field_text(held, header.fromUser, ptk::kFromUserLen);
  const std::string from = sender_of(file);
  FUZZ_CHECK_EQ(fuzz::held_text(held, sizeof held), from, "the sender");

  const dos::Result<std::string> composed = ptk::compose_record(*in, user, held);
  FUZZ_CHECK(composed.ok(), "compose_record reported a read error");
  const std::string& rec = *composed;
  FUZZ_CHECK(in->get_byte() < 0, "the message was not read to its end");

  // Shape first, from the bytes alone.
  FUZZ_CHECK(!rec.empty() && static_cast<unsigned char>(rec[0]) == (static_cast<unsigned>(user) & 0xFFu),
        "the first byte is not the user number's low byte");
  FUZZ_CHECK(rec.find('\0', 1) == rec.size() - 1, "the record holds a NUL before its last byte: " + fuzz::show(rec));
  const std::string opening = "\x03" "1Your mail from \x03" "4";
  FUZZ_CHECK_EQ(rec.substr(1, opening.size()), opening, "the record's opening");
  const std::string signature = "\x03" "7\r\n\r---Postwick mail tosser" + fuzz::dos_written(" by the PTK developers") +
                                "\x03" "0\r\n\r" + std::string(1, '\0');
  FUZZ_CHECK(rec.size() >= 1 + signature.size(), "the record is too short: " + fuzz::show(rec));
  FUZZ_CHECK_EQ(rec.substr(rec.size() - signature.size()), signature, "the record's signature");

  // Then each piece.
  const std::string head = fuzz::dos_written(opening + from + "\x03" "1 has arrived via INTERNET.\n\r") +
                           "\x03" "2" + std::string(78, '-') + "\x03" "0";
  FUZZ_CHECK(rec.size() >= 1 + head.size() + signature.size(), "the record is too short: " + fuzz::show(rec));
  FUZZ_CHECK_EQ(rec.substr(1, head.size()), head, "the notice and the separator");
  const std::string text = rec.substr(1 + head.size(), rec.size() - 1 - head.size() - signature.size());
  FUZZ_CHECK_EQ(text, converted(file.size() > 218 ? file.substr(218) : std::string()), "the converted text");
  return 0;
}
