#include "ptk/msg_header.h"

#include "platform/dos_file.h"
#include "ptk/run_state.h"

namespace ptk {
namespace {

void read_text(dos::File& in, std::uint8_t* field, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) {
    const int c = dos::get_byte(in);
    field[i] = c < 0 ? 0xFF : static_cast<std::uint8_t>(c);
  }
}

std::uint16_t read_word(dos::File& in) {
  const int lo = dos::get_byte(in);
  const int hi = dos::get_byte(in);
  if (lo < 0 || hi < 0) return 0xFFFF;
  return static_cast<std::uint16_t>(lo | (hi << 8));
}

}  // namespace

void getHeader(Run& r) {
  dos::File& in = *r.in;
  msgheader& h = r.header;
  read_text(in, h.fromUser, kFromUserLen);
  read_text(in, h.toUser, kToUserLen);
  read_text(in, h.subject, kSubjectLen);
  read_text(in, h.dateTime, kDateTimeLen);
  std::uint16_t* const words[kHeaderWords] = {&h.timesRead, &h.destNode, &h.originNode, &h.cost,
                                              &h.originNet, &h.destNet,  &h.replyTo};
  for (std::uint16_t* w : words) *w = read_word(in);
  for (std::size_t i = 0; i < kDiscardWords; ++i) read_word(in);
}

void field_text(char* dest, const std::uint8_t* field, std::size_t width) {
  std::size_t n = 0;
  while (n < width && field[n] != 0) {
    dest[n] = static_cast<char>(field[n]);
    ++n;
  }
  dest[n] = '\0';
}

}  // namespace ptk
