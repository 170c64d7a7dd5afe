// SPDX-License-Identifier: Apache-2.0
// The date a new netmail message carries: "01 Jan 86  02:34:56", in local
// time, every field two digits, whatever the year.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "common/netmail_layout.h"
#include "common/netmail_message.h"

namespace {

// Local time made UTC for the test, and put back after it.
class FtsDate : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* tz = std::getenv("TZ")) saved_ = tz;
    setenv("TZ", "UTC0", 1);
    tzset();
  }
  void TearDown() override {
    if (saved_) setenv("TZ", saved_->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

 private:
  std::optional<std::string> saved_;
};

TEST_F(FtsDate, FtsDate_WritesEachFieldInTwoDigits) {
  const struct {
    std::time_t t;
    const char* date;
  } kCases[] = {
      {0, "01 Jan 70  00:00:00"},
      {951868799, "29 Feb 00  23:59:59"},   // a leap day, the year 2000 as 00
      {1798588800, "30 Dec 26  00:00:00"},  // a year of this century
      {1060105383, "05 Aug 03  17:43:03"},  // each field below ten
      {-86400, "31 Dec 69  00:00:00"},      // before 1970
  };
  for (const auto& c : kCases) {
    const std::string d = netmail::fts_date(c.t);
    EXPECT_EQ(d, c.date) << c.t;
    EXPECT_LT(d.size(), netmail::kDateTimeLen) << c.t;  // leaves the field its NUL
  }
}

}  // namespace
