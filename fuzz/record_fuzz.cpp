// SPDX-License-Identifier: Apache-2.0
// A message file as arbitrary bytes and a user number: the header the
// tosser reads from it, and the delivery record it composes.
//
// Input: two bytes of user number (low byte first), then the message file.
// The header's text fields must hold the file's bytes (0xFF past its end);
// the record must be, byte for byte, the one the tests' oracle gives for
// the user number, the sender and the text from byte 218 of the file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/check.h"
#include "fuzz/models.h"
#include "fuzz/scratch.h"
#include "platform/dos_file.h"
#include "ptk/msg_header.h"
#include "ptk/put_record.h"
#include "tests/oracle/expected_record.h"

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

  const std::string text = file.size() > 218 ? file.substr(218) : std::string();
  const std::string expected = oracle::expected_record(user, from, oracle::converted_text(text));
  if (rec != expected) {
    std::size_t at = 0;
    while (at < rec.size() && at < expected.size() && rec[at] == expected[at]) ++at;
    fuzz::fail("the record differs from byte " + std::to_string(at) + " of " + std::to_string(expected.size()) +
               "; from there it holds " + fuzz::show(rec.substr(at, 120)) + " where it must hold " +
               fuzz::show(expected.substr(at, 120)));
  }
  return 0;
}
