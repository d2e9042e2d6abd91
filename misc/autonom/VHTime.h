// Simulated time of the autonomous manikin: days, hours, minutes and
// milliseconds within the minute, and an interval of two doubles.
//
// Normalisation (set) carries with floor division: milliseconds into 0 to
// 59999, minutes into 0 to 59, hours into 0 to 23; days take the rest and
// may become negative.  Arithmetic is done in 64 bits and each field is
// saturated to the 32-bit range before it is normalised, so a large factor
// or value cannot overflow; the days saturate too.
#ifndef KORVEL_MISC_AUTONOM_VHTIME_H
#define KORVEL_MISC_AUTONOM_VHTIME_H

#include <cstdint>
#include <cstdio>

#include "misc/autonom/ErrorData.h"

// The time record of the function interface.
struct tAutonomTime {
  int32_t days;
  int32_t hours;
  int32_t minutes;
  int32_t milliseconds;
};

class CBaseVHTime {
 public:
  // Normalises and stores; the smallest unit first.  ED_TRUE.
  ErrorData set(int32_t milliseconds, int32_t minutes, int32_t hours, int32_t days);
  // Four integers, days first, each one token (a token that is no number
  // reads 0, one out of range saturates); stored as read.  ED_TRUE.
  ErrorData read(FILE* file);
  // The token "Time" (or `name`), then as read; ED_FALSE when the token
  // differs (it is consumed, nothing more is read).
  ErrorData readP(FILE* file);
  ErrorData readP(FILE* file, const char* name);

  // The four fields as given, not normalised.
  void setRaw(int32_t days, int32_t hours, int32_t minutes, int32_t milliseconds) {
    days_ = days;
    hours_ = hours;
    minutes_ = minutes;
    milliseconds_ = milliseconds;
  }
  int32_t getDays() const { return days_; }
  int32_t getHours() const { return hours_; }
  int32_t getMinutes() const { return minutes_; }
  int32_t getMilliseconds() const { return milliseconds_; }

 protected:
  // Saturates each field to 32 bits, then normalises.
  void setWide(int64_t milliseconds, int64_t minutes, int64_t hours, int64_t days);

  int32_t days_ = 0;
  int32_t hours_ = 0;
  int32_t minutes_ = 0;
  int32_t milliseconds_ = 0;
};

class CVHTime : public CBaseVHTime {
 public:
  CVHTime() = default;
  // The four fields as they are, not normalised.
  explicit CVHTime(const tAutonomTime& time);

  static CVHTime zeroTime() { return CVHTime(); }

  bool operator==(const CVHTime& other) const;
  bool operator!=(const CVHTime& other) const { return !(*this == other); }
  // Lexicographic on days, hours, minutes, milliseconds as stored.
  bool operator<(const CVHTime& other) const;
  bool operator>(const CVHTime& other) const { return other < *this; }
  bool operator<=(const CVHTime& other) const { return !(other < *this); }
  bool operator>=(const CVHTime& other) const { return !(*this < other); }

  CVHTime operator+(const CVHTime& other) const;
  // Adds milliseconds.
  CVHTime operator+(int milliseconds) const;
  CVHTime operator-(const CVHTime& other) const;
  // Each field times the factor, truncated toward zero (a product that is
  // not a number gives 0); fractions are not carried into smaller units.
  CVHTime operator*(double factor) const;

  // ((days * 1440 + hours * 60 + minutes) * 60000 + milliseconds).
  double getDouble() const;
  tAutonomTime toAutonomTime() const { return {days_, hours_, minutes_, milliseconds_}; }
};

class CInterval {
 public:
  CInterval() = default;
  CInterval(double lower, double upper) : lower_(lower), upper_(upper) {}
  void setInterval(const double bounds[2]) {
    lower_ = bounds[0];
    upper_ = bounds[1];
  }
  void setInterval(const CInterval& other) { *this = other; }
  // lower <= x <= upper.
  bool in(double x) const { return lower_ <= x && x <= upper_; }
  double length() const { return upper_ - lower_; }
  double getLower() const { return lower_; }
  double getUpper() const { return upper_; }

 private:
  double lower_ = 0.0;
  double upper_ = 0.0;
};

#endif  // KORVEL_MISC_AUTONOM_VHTIME_H
