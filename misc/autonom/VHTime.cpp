#include "misc/autonom/VHTime.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "misc/anthro/kaeutils.h"

namespace {

constexpr int64_t kMin32 = std::numeric_limits<int32_t>::min();
constexpr int64_t kMax32 = std::numeric_limits<int32_t>::max();

int64_t Saturate(int64_t v) { return v < kMin32 ? kMin32 : v > kMax32 ? kMax32 : v; }

// Truncates toward zero into the 32-bit range; not a number gives 0.
int64_t SaturateDouble(double v) {
  if (std::isnan(v)) return 0;
  if (v <= static_cast<double>(kMin32)) return kMin32;
  if (v >= static_cast<double>(kMax32)) return kMax32;
  return static_cast<int64_t>(v);
}

// Floor division: the remainder in [0, divisor) is returned, the quotient
// added to `carry`.
int64_t FloorCarry(int64_t value, int64_t divisor, int64_t& carry) {
  int64_t q = value / divisor;
  int64_t r = value % divisor;
  if (r < 0) {
    r += divisor;
    --q;
  }
  carry += q;
  return r;
}

// One token as a decimal integer: its leading number (0 when it has none),
// saturated to 32 bits.
int32_t ReadInt(FILE* file) {
  char token[KAE_TOKEN_MAX + 1];
  if (gReadSTRING(file, token) != ED_TRUE) return 0;
  errno = 0;
  const long long v = std::strtoll(token, nullptr, 10);
  return static_cast<int32_t>(Saturate(v));
}

}  // namespace

void CBaseVHTime::setWide(int64_t milliseconds, int64_t minutes, int64_t hours, int64_t days) {
  int64_t min = Saturate(minutes);
  int64_t hr = Saturate(hours);
  int64_t d = Saturate(days);
  const int64_t ms = FloorCarry(Saturate(milliseconds), 60000, min);
  min = FloorCarry(min, 60, hr);
  hr = FloorCarry(hr, 24, d);
  days_ = static_cast<int32_t>(Saturate(d));
  hours_ = static_cast<int32_t>(hr);
  minutes_ = static_cast<int32_t>(min);
  milliseconds_ = static_cast<int32_t>(ms);
}

ErrorData CBaseVHTime::set(int32_t milliseconds, int32_t minutes, int32_t hours, int32_t days) {
  setWide(milliseconds, minutes, hours, days);
  return ED_TRUE;
}

ErrorData CBaseVHTime::read(FILE* file) {
  days_ = ReadInt(file);
  hours_ = ReadInt(file);
  minutes_ = ReadInt(file);
  milliseconds_ = ReadInt(file);
  return ED_TRUE;
}

ErrorData CBaseVHTime::readP(FILE* file) { return readP(file, "Time"); }

ErrorData CBaseVHTime::readP(FILE* file, const char* name) {
  if (gReadParameter(file, name) != ED_TRUE) return ED_FALSE;
  return read(file);
}

CVHTime::CVHTime(const tAutonomTime& time) {
  days_ = time.days;
  hours_ = time.hours;
  minutes_ = time.minutes;
  milliseconds_ = time.milliseconds;
}

bool CVHTime::operator==(const CVHTime& o) const {
  return days_ == o.days_ && hours_ == o.hours_ && minutes_ == o.minutes_ &&
         milliseconds_ == o.milliseconds_;
}

bool CVHTime::operator<(const CVHTime& o) const {
  if (days_ != o.days_) return days_ < o.days_;
  if (hours_ != o.hours_) return hours_ < o.hours_;
  if (minutes_ != o.minutes_) return minutes_ < o.minutes_;
  return milliseconds_ < o.milliseconds_;
}

CVHTime CVHTime::operator+(const CVHTime& o) const {
  CVHTime r;
  r.setWide(int64_t{milliseconds_} + o.milliseconds_, int64_t{minutes_} + o.minutes_,
            int64_t{hours_} + o.hours_, int64_t{days_} + o.days_);
  return r;
}

CVHTime CVHTime::operator+(int milliseconds) const {
  CVHTime r;
  r.setWide(int64_t{milliseconds_} + milliseconds, minutes_, hours_, days_);
  return r;
}

CVHTime CVHTime::operator-(const CVHTime& o) const {
  CVHTime r;
  r.setWide(int64_t{milliseconds_} - o.milliseconds_, int64_t{minutes_} - o.minutes_,
            int64_t{hours_} - o.hours_, int64_t{days_} - o.days_);
  return r;
}

CVHTime CVHTime::operator*(double factor) const {
  CVHTime r;
  r.setWide(SaturateDouble(milliseconds_ * factor), SaturateDouble(minutes_ * factor),
            SaturateDouble(hours_ * factor), SaturateDouble(days_ * factor));
  return r;
}

double CVHTime::getDouble() const {
  return ((static_cast<double>(days_) * 1440.0 + static_cast<double>(hours_) * 60.0 + minutes_) *
          60000.0) +
         milliseconds_;
}
