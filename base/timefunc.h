// Calendar time: time values and structures, writing and scanning date texts
// driven by %-directives, and a time stamp for debug output.
//
// Results follow the base-library convention: 0 when the code left in the
// BSX result code counts as success, -1 otherwise.
#ifndef KORVEL_BASE_TIMEFUNC_H
#define KORVEL_BASE_TIMEFUNC_H

#include <cstdint>

#include "base/bsxresult.h"

// Result codes of the time functions (facility 17).
constexpr BsxResult TIME_E_NOMATCH = 0x08110012;    // text does not match, date incomplete
constexpr BsxResult TIME_E_BADDATE = 0x0811001A;    // not a valid local time
constexpr BsxResult TIME_E_BADCONV = 0x0811002A;    // unknown directive in a format to write
constexpr BsxResult TIME_E_FORMAT = 0x08110032;     // format does not fit the work buffer
constexpr BsxResult TIME_E_NOMEM = 0x0811003A;      // no memory for the work copy
constexpr BsxResult TIME_W_TRUNCATED = 0x081101A0;  // written text cut to the size

// Seconds since 1 January 1970 (local time zone by the runtime library).
using TimeValue = std::int32_t;

// Broken-down local time.  Week of year: 1 for the days up to the first
// Saturday, one more every Sunday.
struct TimeTV {
  std::int32_t sec;
  std::int32_t min;
  std::int32_t hour;
  std::int32_t wday;  // 0 = Sunday
  std::int32_t mday;  // 1..31
  std::int32_t yday;  // 0..365
  std::int32_t week;
  std::int32_t mon;   // 0 = January
  std::int32_t year;  // full year, e.g. 2006
  std::int32_t isdst;
};

// The current time value.  Result BSX_NORMAL.
TimeValue TimeNow();

// Fills *tv from the local time of `value`.  Returns 0.
int TimeStruct(TimeValue value, TimeTV* tv);

// The time value of the local time in *tv (seconds, minutes, hours, day of
// month, month, year and daylight-saving flag, normalised); -1 with
// TIME_E_BADDATE when it cannot be represented.
TimeValue TimeTVToVal(const TimeTV* tv);

// TimeStruct, then TimeStringTV.
int TimeString(TimeValue value, const char* format, char* dest, int size);

// Writes *tv into dest (size including the zero) by `format` (null: the
// national date-time format).  Directives: %% %A %a %B %b %d %e %E %H %I %i
// %M %S %P %p %U %Y %y %j %m %n %Z and the composites %C %c %D %R %T %X %r
// %x.  An unknown directive stops the output with TIME_E_BADCONV; a text that
// does not fit is cut with TIME_W_TRUNCATED (-1).
int TimeStringTV(const TimeTV* tv, const char* format, char* dest, int size);

// Scans `text` by `format` (null or empty: the national date-time format)
// into *tv and completes the missing fields from the others and the current
// date.  TIME_E_NOMATCH for a mismatch or an incomplete date.
int TimeScanTV(const char* text, const char* format, TimeTV* tv);

// The time value of a scanned text, or -1.
TimeValue TimeScan(const char* text, const char* format);

// With a non-zero flag prints a time stamp block with `text` to standard
// output; with 0 prints nothing.
void DbgTimeStamp(int print, const char* text);

#endif  // KORVEL_BASE_TIMEFUNC_H
