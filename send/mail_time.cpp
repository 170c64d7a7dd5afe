// SPDX-License-Identifier: Apache-2.0
#include "send/mail_time.h"

#include <glib.h>

#include <array>
#include <optional>
#include <sstream>

namespace send {
namespace {

constexpr std::int64_t kAfterFile = 15 * 60;            // the board's clock ahead of the host's
constexpr std::int64_t kBeforeFile = 400LL * 24 * 3600;  // the longest a mail waits in its file

// The zone a Borland C runtime takes when TZ is unset: US Eastern time,
// with the summer time of its day (first Sunday of April to the last of
// October).
constexpr char kDosDefaultZone[] = "EST5EDT,M4.1.0/2,M10.5.0/2";

struct Zone {
  GTimeZone* tz;
  explicit Zone(const std::string& id)
      : tz(id.empty() ? g_time_zone_new_local() : g_time_zone_new_identifier(id.c_str())) {}
  ~Zone() {
    if (tz != nullptr) g_time_zone_unref(tz);
  }
  Zone(const Zone&) = delete;
  Zone& operator=(const Zone&) = delete;
};

struct Date {
  GDateTime* dt;
  explicit Date(GDateTime* d) : dt(d) {}
  ~Date() {
    if (dt != nullptr) g_date_time_unref(dt);
  }
  Date(const Date&) = delete;
  Date& operator=(const Date&) = delete;
};

struct Wall {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// "Tue Dec 24 00:26:40 2024", as asctime writes it (the day padded with a
// blank), or with the day in two digits.
std::optional<Wall> read_asctime(std::string_view line) {
  static constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::istringstream in{std::string(line)};
  std::string weekday, month, time;
  Wall w;
  if (!(in >> weekday >> month >> w.day >> time >> w.year) || weekday.size() != 3) return std::nullopt;
  std::string rest;
  if (in >> rest) return std::nullopt;
  for (std::size_t m = 0; m < kMonths.size(); ++m)
    if (month == kMonths[m]) w.month = static_cast<int>(m) + 1;
  char colon1 = 0, colon2 = 0;
  std::istringstream t(time);
  if (!(t >> w.hour >> colon1 >> w.minute >> colon2 >> w.second) || colon1 != ':' || colon2 != ':') return std::nullopt;
  if (w.month == 0 || w.day < 1 || w.day > 31 || w.hour > 23 || w.minute > 59 || w.second > 60 || w.year < 1980 ||
      w.year > 2107)
    return std::nullopt;
  return w;
}

// The wall clock a DOS program's time() of `daten` showed, read as the
// Borland runtime does without TZ.
Wall wall_of_daten(std::uint32_t daten) {
  const Zone dos(kDosDefaultZone);
  const Date utc(g_date_time_new_from_unix_utc(static_cast<gint64>(daten)));
  const Date local(g_date_time_to_timezone(utc.dt, dos.tz));
  int y = 0, m = 0, d = 0;
  g_date_time_get_ymd(local.dt, &y, &m, &d);
  return {y, m, d, g_date_time_get_hour(local.dt), g_date_time_get_minute(local.dt), g_date_time_get_second(local.dt)};
}

// The board's zone's offset at `when`, seconds east of UTC.
int offset_at(std::int64_t when, GTimeZone* tz) {
  const Date utc(g_date_time_new_from_unix_utc(static_cast<gint64>(when)));
  const Date there(g_date_time_to_timezone(utc.dt, tz));
  return static_cast<int>(g_date_time_get_utc_offset(there.dt) / G_TIME_SPAN_SECOND);
}

std::string shown(std::int64_t when, GTimeZone* tz) {
  const Date utc(g_date_time_new_from_unix_utc(static_cast<gint64>(when)));
  const Date there(g_date_time_to_timezone(utc.dt, tz));
  gchar* text = g_date_time_format(there.dt, "%Y-%m-%d %H:%M:%S %z");
  std::string s = text != nullptr ? text : "?";
  g_free(text);
  return s;
}

}  // namespace

bool known_zone(const std::string& zone) {
  if (zone.empty()) return true;
  const Zone z(zone);
  return z.tz != nullptr;
}

MailTime mail_time(std::string_view date_line, std::uint32_t daten, std::int64_t file_time, const std::string& zone) {
  const Zone board(zone);
  const Zone utc("UTC");
  GTimeZone* tz = board.tz != nullptr ? board.tz : utc.tz;
  const std::string zone_name = zone.empty() ? "the host's local zone" : zone;

  std::optional<Wall> wall = read_asctime(date_line);
  if (!wall && daten != 0) wall = wall_of_daten(daten);
  MailTime t;
  if (wall) {
    const Date dt(g_date_time_new(tz, wall->year, wall->month, wall->day, wall->hour, wall->minute, wall->second));
    if (dt.dt != nullptr) t.when = g_date_time_to_unix(dt.dt);
  }
  const auto from_file = [&](std::string why) {
    t.when = file_time;
    t.doubt = std::move(why);
  };
  if (t.when == 0 && file_time != 0) {
    from_file("it carries no time of its own");
  } else if (file_time != 0 && t.when > file_time + kAfterFile) {
    from_file("it is dated " + shown(t.when, tz) + " by the board's clock in " + zone_name +
              ", after its file was last written (" + shown(file_time, tz) +
              "): the board's clock, or its zone (--zone), is not right");
  } else if (file_time != 0 && t.when < file_time - kBeforeFile) {
    from_file("it is dated " + shown(t.when, tz) + ", more than 400 days before its file was last written (" +
              shown(file_time, tz) + ")");
  }
  t.offset = offset_at(t.when, tz);
  return t;
}

}  // namespace send
