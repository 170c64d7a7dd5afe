// The delivery record appended to INTERNET.DAT for every delivered message.
//
//   1  the user number, one byte, untranslated
//   2  "\x031Your mail from \x034<sender>\x031 has arrived via INTERNET.\n\r"
//   3  "\x032" 78 dashes "\x030"
//   4  the message text from byte 218 to the end of the file, converted
//   5  "\x037\n\r---Postwick mail tosser" <notice> "\x030\n\r"
//   6  one NUL
//
// Pieces 2 to 5 land in DOS text mode (each LF as CR LF).  In the text, a CR
// gains an LF after it, a NUL or 0x01 becomes an LF, every other byte stays.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dos_file.h"

namespace ptk {

// Our words between "---Postwick mail tosser" and the closing colour code.
extern const char kAuthorshipNotice[];

// The bytes that follow the user byte in every record (piece 2's start).
inline constexpr char kRecordOpening[] = "\x03" "1Your mail from \x03" "4";
// The bytes before the closing NUL, as they stand on disk (piece 5's end).
inline constexpr char kRecordEnd[] = "\x03" "0\r\n\r";

// Appends to `rec` the bytes of one whole record, reading the message text
// from `in`, which stands at byte 190.  False when reading the message
// failed other than at its end: the record is then not to be delivered.
bool compose_record(std::string& rec, dos::File& in, std::int16_t unum, const char* from);

struct Run;

enum class PutResult { written, read_failed, write_failed };

// Writes the record for `unum` and `from` to the open `out` with one append
// and flushes it to disk, holding INTERNET.DAT's lock meanwhile.  A piece of
// a record a stopped run left at the end is cut off first.  A record that
// cannot be written whole is cut off again, so INTERNET.DAT keeps its length
// from before.
PutResult putRecord(Run& r);

// Cuts INTERNET.DAT back to its length before the current record.
void undo_record(Run& r, const std::string& host);

}  // namespace ptk
