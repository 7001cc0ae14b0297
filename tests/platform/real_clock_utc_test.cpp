// The real clock gives the date and time in UTC, as contest logs are kept,
// whatever time zone the machine is set to.
#include <gtest/gtest.h>

#include <time.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/real/clock.h"

namespace {

// Puts a time zone in force for the test and the old one back afterwards.
class TimeZone {
 public:
  explicit TimeZone(const char* tz) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~TimeZone() {
    if (old_) {
      setenv("TZ", old_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> old_;
};

time_t RealtimeSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return ts.tv_sec;
}

TEST(RealClock, DateAndTimeAreUtcInAnyTimeZone) {
  // Eleven hours east of Greenwich, so that the hour (and near midnight the
  // day) differs from UTC.
  const TimeZone zone("TAM-11");
  RealClock clock;
  for (int attempt = 0; attempt < 5; ++attempt) {
    // The clock reads CLOCK_REALTIME; time() may lag behind it by a tick.
    const time_t before = RealtimeSeconds();
    const TimeOfDay t = clock.Time();
    const CalendarDate d = clock.Today();
    if (RealtimeSeconds() != before) continue;  // a second passed meanwhile
    tm utc{}, local{};
    gmtime_r(&before, &utc);
    localtime_r(&before, &local);
    ASSERT_NE(local.tm_hour, utc.tm_hour) << "the time zone did not take effect";
    EXPECT_EQ(t.hour, utc.tm_hour);
    EXPECT_EQ(t.minute, utc.tm_min);
    EXPECT_EQ(t.second, utc.tm_sec);
    EXPECT_EQ(d.year, utc.tm_year + 1900);
    EXPECT_EQ(d.month, utc.tm_mon + 1);
    EXPECT_EQ(d.day, utc.tm_mday);
    return;
  }
  FAIL() << "the clock never held still for a second";
}

}  // namespace
