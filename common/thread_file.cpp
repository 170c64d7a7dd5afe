// SPDX-License-Identifier: Apache-2.0
#include "common/thread_file.h"

#include <algorithm>
#include <charconv>

#include "common/path_text.h"
#include "platform/dos_file.h"

namespace threads {
namespace {

constexpr std::string_view kMagic = "PTK1 ";
constexpr std::size_t kSumDigits = 16;
constexpr std::size_t kSummedFrom = kMagic.size() + kSumDigits;  // the TAB after the checksum
constexpr std::size_t kFields = 8;
constexpr std::size_t kMostAddress = 254;
constexpr std::string_view kNone = "-";

std::uint64_t fnv1a(std::string_view bytes) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (const char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ULL;
  }
  return h;
}

constexpr char kHex[] = "0123456789abcdef";

std::string hex16(std::uint64_t v) {
  std::string s(kSumDigits, '0');
  for (std::size_t i = kSumDigits; i-- > 0; v >>= 4) s[i] = kHex[v & 15];
  return s;
}

// A hex digit as the slot has it, in lower case only: a slot is read
// back exactly as it was written, or not at all.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Printable ASCII without blanks: an address or an id as the file holds it.
bool plain_word(std::string_view w, std::size_t most) {
  if (w.empty() || w.size() > most) return false;
  for (const char c : w)
    if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F) return false;
  return true;
}

std::string escaped(std::string_view subject) {
  std::string out;
  for (const char c : subject) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b >= 0x7F || c == '\\') {
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 15];
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<std::string> unescaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x20 || b >= 0x7F) return std::nullopt;
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (text.size() - i < 4 || text[i + 1] != 'x') return std::nullopt;
    const int hi = hex_digit(text[i + 2]), lo = hex_digit(text[i + 3]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    i += 3;
  }
  return out;
}

template <class T>
bool number(std::string_view text, T& value) {
  if (text.empty() || text.size() > 20) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && text.front() != '-' && text.front() != '+';
}

std::string path_of(const cfg::Config& c) {
  char path[cfg::kValueSize];
  cfg::form_path(path, sizeof path, c.data_dir, kFileName);
  return path;
}

// The bytes of the file that slots can be in.
dos::Result<std::string> read_slots(dos::File& f) {
  const dos::Result<std::uint64_t> size = f.size();
  if (!size) return size.status();
  std::string bytes(static_cast<std::size_t>(std::min<std::uint64_t>(*size, kSlots * kSlotSize)), '\0');
  if (const dos::Status read = f.read_at(0, bytes.data(), bytes.size()); !read) return read;
  return bytes;
}

}  // namespace

bool plain_id(std::string_view id) {
  if (!plain_word(id, kMostId) || id.find_first_of("<>") != std::string_view::npos) return false;
  const auto at = id.find('@');
  return at != std::string_view::npos && at > 0 && at + 1 < id.size();
}

std::optional<std::string> encode_slot(const Delivered& d) {
  if (!plain_word(d.from, kMostAddress) || d.from == kNone) return std::nullopt;
  if (!d.reply_to.empty() && !plain_word(d.reply_to, kMostAddress)) return std::nullopt;
  if (!plain_id(d.message_id) || d.unum < 1 || d.when < 0) return std::nullopt;
  std::vector<std::string> refs;
  for (const std::string& r : d.references)
    if (plain_id(r)) refs.push_back(r);
  const std::string fixed = "\t" + std::to_string(d.order) + "\t" + std::to_string(d.when) + "\t" +
                            std::to_string(d.unum) + "\t" + d.from + "\t" +
                            (d.reply_to.empty() ? std::string(kNone) : d.reply_to) + "\t" + d.message_id + "\t";
  const std::string subject = escaped(d.subject) + "\t";
  const std::size_t room = kSlotSize - kSummedFrom - 1;  // the LF last
  for (;;) {
    std::string joined;
    for (const std::string& r : refs) joined += (joined.empty() ? "" : " ") + r;
    const std::string body = fixed + (joined.empty() ? std::string(kNone) : joined) + "\t" + subject;
    if (body.size() <= room) {
      std::string slot = body + std::string(room - body.size(), ' ') + "\n";
      return std::string(kMagic) + hex16(fnv1a(slot)) + slot;
    }
    // Too long: the thread's first id and its latest are the ones a reader
    // needs most, so those in between go first.
    if (refs.size() <= 1) return std::nullopt;
    refs.erase(refs.begin() + (refs.size() > 2 ? 1 : 0));
  }
}

std::optional<Delivered> decode_slot(std::string_view slot) {
  if (slot.size() != kSlotSize || !slot.starts_with(kMagic) || slot.back() != '\n') return std::nullopt;
  std::uint64_t sum = 0;
  for (std::size_t i = kMagic.size(); i < kSummedFrom; ++i) {
    const int d = hex_digit(slot[i]);
    if (d < 0) return std::nullopt;
    sum = sum << 4 | static_cast<unsigned>(d);
  }
  if (sum != fnv1a(slot.substr(kSummedFrom))) return std::nullopt;
  std::string_view rest = slot.substr(kSummedFrom, slot.size() - kSummedFrom - 1);
  std::vector<std::string_view> f;
  while (f.size() < kFields) {
    if (rest.empty() || rest.front() != '\t') return std::nullopt;
    rest.remove_prefix(1);
    const auto tab = rest.find('\t');
    if (tab == std::string_view::npos) return std::nullopt;
    f.push_back(rest.substr(0, tab));
    rest.remove_prefix(tab);
  }
  if (rest.empty() || rest.front() != '\t' || rest.substr(1).find_first_not_of(' ') != std::string_view::npos)
    return std::nullopt;
  Delivered d;
  std::uint16_t unum = 0;
  if (!number(f[0], d.order) || !number(f[1], d.when) || !number(f[2], unum) || unum < 1 || unum > 32767)
    return std::nullopt;
  d.unum = static_cast<std::int16_t>(unum);
  if (!plain_word(f[3], kMostAddress) || !plain_word(f[4], kMostAddress) || !plain_id(f[5])) return std::nullopt;
  d.from = f[3];
  if (f[4] != kNone) d.reply_to = f[4];
  d.message_id = f[5];
  if (f[6] != kNone) {
    for (std::string_view refs = f[6]; !refs.empty();) {
      const auto blank = refs.find(' ');
      const std::string_view id = refs.substr(0, blank);
      if (!plain_id(id)) return std::nullopt;
      d.references.emplace_back(id);
      refs = blank == std::string_view::npos ? std::string_view() : refs.substr(blank + 1);
    }
  }
  std::optional<std::string> subject = unescaped(f[7]);
  if (!subject) return std::nullopt;
  d.subject = std::move(*subject);
  return d;
}

dos::Status remember(const cfg::Config& c, std::vector<Delivered> mails, std::time_t now) {
  const std::string path = path_of(c);
  dos::Result<dos::File> f = dos::open_update(path.c_str());
  if (!f) return f.status();
  {  // the lock is given back before the file is closed, not after
    const dos::Result<dos::Lock> lock = f->lock();
    if (!lock) return lock.status();
    const dos::Result<std::string> bytes = read_slots(*f);
    if (!bytes) return bytes.status();

    // What each slot holds: a mail, or nothing (damaged, or cut short at
    // the end of the file).
    std::vector<std::optional<Delivered>> slots;
    std::uint64_t highest = 0;
    for (std::size_t at = 0; at < bytes->size(); at += kSlotSize) {
      slots.push_back(bytes->size() - at >= kSlotSize ? decode_slot(std::string_view(*bytes).substr(at, kSlotSize))
                                                      : std::nullopt);
      if (slots.back()) highest = std::max(highest, slots.back()->order);
    }
    const auto expired = [&](const Delivered& d) { return d.when < static_cast<std::int64_t>(now) - kKeptSeconds; };
    // A damaged slot, else an expired one, else a new one, else the oldest.
    const auto place = [&]() -> std::size_t {
      for (std::size_t i = 0; i < slots.size(); ++i)
        if (!slots[i]) return i;
      for (std::size_t i = 0; i < slots.size(); ++i)
        if (expired(*slots[i])) return i;
      if (slots.size() < kSlots) return slots.size();
      std::size_t oldest = 0;
      for (std::size_t i = 1; i < slots.size(); ++i)
        if (slots[i]->order < slots[oldest]->order) oldest = i;
      return oldest;
    };
    for (Delivered& d : mails) {
      d.order = ++highest;
      const std::optional<std::string> slot = encode_slot(d);
      if (!slot) continue;  // a mail no answer could thread with
      const std::size_t i = place();
      if (i == slots.size()) slots.emplace_back();
      if (const dos::Status w = f->write_at(static_cast<std::uint64_t>(i) * kSlotSize, *slot); !w) return w;
      slots[i] = d;
    }
  }
  return f->close();
}

dos::Result<std::vector<Delivered>> remembered(const cfg::Config& c, std::time_t now) {
  const std::string path = path_of(c);
  dos::Result<dos::File> f = dos::open_read(path.c_str(), dos::Mode::binary);
  if (!f && dos::absent(f.status())) return std::vector<Delivered>();
  if (!f) return f.status();
  const dos::Result<std::string> bytes = read_slots(*f);
  if (!bytes) return bytes.status();
  std::vector<Delivered> mails;
  for (std::size_t at = 0; at + kSlotSize <= bytes->size(); at += kSlotSize) {
    std::optional<Delivered> d = decode_slot(std::string_view(*bytes).substr(at, kSlotSize));
    if (d && d->when >= static_cast<std::int64_t>(now) - kKeptSeconds) mails.push_back(std::move(*d));
  }
  return mails;
}

}  // namespace threads
