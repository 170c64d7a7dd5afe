#include "ptk/put_record.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/dos_stdout.h"
#include "ptk/msg_header.h"
#include "ptk/run_state.h"
#include "ptk/torn_record.h"

namespace ptk {

const char kAuthorshipNotice[] = " by the PTK developers";

namespace {

// Runs that toss different netmail directories into one data directory
// take turns at INTERNET.DAT, so none cuts off a record another is writing.
// Where the file system has no locks, the run goes on without.
void lock_delivery_file(int fd) {
  while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
}

constexpr char kSeparator[] =
    "\x03" "2------------------------------------------------------------------------------\x03" "0";
static_assert(sizeof kSeparator - 1 == 2 + 78 + 2, "the separator holds 78 dashes");

// Appends text in DOS text mode: every LF as CR LF.
void put_text(std::string& rec, const char* text) {
  for (; *text; ++text) {
    if (*text == '\n') rec += '\r';
    rec += *text;
  }
}

}  // namespace

bool compose_record(std::string& rec, dos::File& in, std::int16_t unum, const char* from) {
  rec += static_cast<char>(static_cast<std::uint8_t>(unum));
  rec += kRecordOpening;
  put_text(rec, from);
  put_text(rec, "\x03" "1 has arrived via INTERNET.\n\r");
  put_text(rec, kSeparator);

  for (std::size_t index = 0; index < kTextSkip; ++index) dos::get_byte(in);
  // The text byte by byte, taken a buffer of the message at a time.
  const unsigned char* text;
  for (std::size_t n; (n = dos::get_bytes(in, text)) > 0;) {
    const std::size_t at = rec.size();
    rec.resize(at + 3 * n);  // a CR becomes three bytes, the most any byte does
    char* out = rec.data() + at;
    for (std::size_t i = 0; i < n; ++i) {
      const unsigned char ch = text[i];
      if (ch > 0x01) {
        if (ch == '\n') *out++ = '\r';
        *out++ = static_cast<char>(ch);
      }
      if (ch == '\r' || ch <= 0x01) {
        *out++ = '\r';
        *out++ = '\n';
      }
    }
    rec.resize(static_cast<std::size_t>(out - rec.data()));
  }

  put_text(rec, "\x03" "7\n\r---Postwick mail tosser");
  put_text(rec, kAuthorshipNotice);
  rec += kRecordEnd;
  rec += '\0';
  return !in.error;
}

PutResult putRecord(Run& r) {
  std::string rec;
  if (!compose_record(rec, *r.in, r.unum, r.from)) return PutResult::read_failed;

  dos::File& out = *r.out;
  lock_delivery_file(out.fd);
  struct stat st;
  if (::fstat(out.fd, &st) != 0) return PutResult::write_failed;
  r.record_start = st.st_size;
  const off_t whole = whole_length(out.fd, st.st_size);
  // A file we may only write is appended to as it stands.
  if (whole < 0 && errno != EBADF) return PutResult::write_failed;
  if (whole >= 0 && whole < st.st_size) {
    if (::ftruncate(out.fd, whole) != 0) return PutResult::write_failed;
    r.record_start = whole;
    dos::out_printf("\n\rINTERNET.DAT ended in part of a record from a run that was stopped: %lld bytes cut off.\n\r",
                    static_cast<long long>(st.st_size - whole));
  }
  if (!dos::write_all(out, rec.data(), rec.size()) || ::fsync(out.fd) != 0) {
    undo_record(r, out.host);
    return PutResult::write_failed;
  }
  return PutResult::written;
}

void undo_record(Run& r, const std::string& host) {
  if (r.out && r.out->fd >= 0) {
    if (::ftruncate(r.out->fd, r.record_start) == 0) ::fsync(r.out->fd);
  } else {
    ::truncate(host.c_str(), r.record_start);
  }
}

}  // namespace ptk
