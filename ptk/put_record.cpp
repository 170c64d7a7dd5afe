// SPDX-License-Identifier: Apache-2.0
#include "ptk/put_record.h"

#include "common/delivery_record.h"
#include "platform/text_mode.h"
#include "ptk/msg_header.h"
#include "ptk/torn_record.h"

namespace ptk {

// Builds a delivery record in memory and appends it to INTERNET.DAT. compose_record finishes the
// record before the file is touched, passing gateway text through convert_text and a tosser's
// through fido_text. putRecord then cuts off a torn end, announces the start, writes and flushes;
// take_back undoes an append by cutting the file at that start.
void convert_text(std::string& rec, const unsigned char* text, std::size_t n) {
  const std::size_t at = rec.size();
  rec.resize(at + 3 * n);  // a CR becomes three bytes, the most any byte does
  char* out = rec.data() + at;
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char ch = text[i];
    if (ch > 0x01) out = dos::put_text_mode(out, static_cast<char>(ch));
    // A CR passes both tests: it is put first, then an LF, which text mode writes as CR LF.
    if (ch == '\r' || ch <= 0x01) out = dos::put_text_mode(out, '\n');
  }
  rec.resize(static_cast<std::size_t>(out - rec.data()));
}

dos::Result<std::string> compose_record(dos::File& in, std::int16_t unum, const char* from, TextMode mode) {
  std::string rec;
  rec += static_cast<char>(static_cast<std::uint8_t>(unum));
  rec += record::kOpening;
  if (mode == TextMode::fido) {
    // The sender is in the text's character set, which only the text tells.
    std::string message;
    const unsigned char* bytes;
    for (std::size_t n; (n = in.get_bytes(bytes)) > 0;) message.append(reinterpret_cast<const char*>(bytes), n);
    const FidoText text = fido_text(message);
    dos::append_text_mode(rec, in_cp437(from, text.charset));
    dos::append_text_mode(rec, record::kNoticeEnd);
    dos::append_text_mode(rec, record::kSeparator);
    // Added as it is, since fido_text has already given its lines their CR CR LF.
    rec += text.text;
  } else {
    dos::append_text_mode(rec, from);
    dos::append_text_mode(rec, record::kNoticeEnd);
    dos::append_text_mode(rec, record::kSeparator);

    for (std::size_t index = 0; index < kTextSkip; ++index) in.get_byte();
    // The text a buffer of the message at a time.
    const unsigned char* text;
    for (std::size_t n; (n = in.get_bytes(text)) > 0;) convert_text(rec, text, n);
  }

  dos::append_text_mode(rec, record::kSignature);
  dos::append_text_mode(rec, record::kAuthorshipNotice);
  dos::append_text_mode(rec, record::kSignatureEnd);
  rec += '\0';
  // The read loops stop alike at the end and on a failure; only the status tells them apart, and a
  // partial record is then discarded.
  if (!in.status()) return in.status();
  return rec;
}

Appended putRecord(dos::File& out, const std::string& rec, const std::function<dos::Status(std::uint64_t start)>& noted) {
  const dos::Result<std::uint64_t> size = out.size();
  if (!size) return {0, size.status()};
  std::uint64_t start = *size;
  std::uint64_t cut = 0;
  // A file we may only write is appended to as it stands.
  if (out.readable()) {
    const dos::Result<std::uint64_t> whole = whole_length(out, *size);
    if (!whole) return {0, whole.status()};
    // With 1000 bytes of which 900 are whole records, 100 are cut and the new record starts at
    // 900.
    if (*whole < *size) {
      if (dos::Status trimmed = out.truncate(*whole); !trimmed) return {0, trimmed};
      start = *whole;
      cut = *size - *whole;
    }
  }
  // Called once the start is final but before any byte is written, so a run killed during or after
  // the write has already left its note.
  if (dos::Status note = noted(start); !note) return {cut, note};
  dos::Status written = out.write_all(rec);
  if (written) written = out.flush_to_disk();
  if (!written) {
    (void)take_back(out, start);
    // Reports why the write failed, whatever became of taking the record back.
    return {cut, written};
  }
  return {cut, start};
}

dos::Status take_back(dos::File& out, std::uint64_t start) {
  dos::Status cut = out.truncate(start);
  if (cut) cut = out.flush_to_disk();
  return cut;
}

}  // namespace ptk
