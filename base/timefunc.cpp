#include "base/timefunc.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace {

// National day and month names and the date-time format.  These are the
// default (German) language table; they move to the national-language
// module's lookup once that module is part of the library.
const char* const kMonthNames[12] = {"Januar",    "Februar", "März",     "April",
                                     "Mai",       "Juni",    "Juli",     "August",
                                     "September", "Oktober", "November", "Dezember"};
const char* const kMonthAbbrev[12] = {"Jan", "Feb", "Mär", "Apr", "Mai", "Jun",
                                      "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
const char* const kDayNames[7] = {"Sonntag",    "Montag",  "Dienstag", "Mittwoch",
                                  "Donnerstag", "Freitag", "Samstag"};
const char* const kDayAbbrev[7] = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};
const char* const kDateTimeFormat = "%a %b %d %H:%M:%S %Y";

constexpr size_t kWorkSize = 300;

// Expands the composite directives; "%%" is kept as it is.
std::string ExpandComposites(const char* format) {
  std::string out;
  for (const char* p = format; *p; ++p) {
    if (*p != '%' || !p[1]) {
      out += *p;
      continue;
    }
    const char c = *++p;
    switch (c) {
      case 'C':
        out += "%a %b %e %H:%M:%S %Z %Y";
        break;
      case 'c':
        out += "%a %b %e %H:%M:%S %Y";
        break;
      case 'D':
        out += "%m/%d/%y";
        break;
      case 'R':
        out += "%H:%M";
        break;
      case 'T':
      case 'X':
        out += "%H:%M:%S";
        break;
      case 'r':
        out += "%I:%M:%S %p";
        break;
      case 'x':
        out += "%a %b %e %Y";
        break;
      default:
        out += '%';
        out += c;
    }
  }
  return out;
}

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int MonthLength(int year, int mon) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return kDays[mon] + (mon == 1 && IsLeap(year) ? 1 : 0);
}

// Weekday (0 = Sunday) of 1 January of `year`.
int WeekdayOfJan1(int year) {
  long y = year - 1;
  long days = y * 365 + y / 4 - y / 100 + y / 400;  // days from 1.1.0001 (a Monday)
  return static_cast<int>((days + 1) % 7);
}

int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

int WeekOfYear(int yday, int wday) { return FloorDiv(yday - wday - 1, 7) + 2; }

bool StartsWithNoCase(const char* text, const char* word, size_t* len) {
  size_t n = std::strlen(word);
  for (size_t i = 0; i < n; ++i) {
    unsigned char a = static_cast<unsigned char>(text[i]), b = static_cast<unsigned char>(word[i]);
    if (!a || std::toupper(a) != std::toupper(b)) return false;
  }
  *len = n;
  return true;
}

// Reads exactly `min`..`max` digits.
bool ReadDigits(const char*& p, int min, int max, int* value) {
  int n = 0, v = 0;
  while (n < max && std::isdigit(static_cast<unsigned char>(p[n]))) v = v * 10 + (p[n++] - '0');
  if (n < min) return false;
  p += n;
  *value = v;
  return true;
}

bool ReadName(const char*& p, const char* const* full, const char* const* abbrev, int count,
              int* index) {
  for (int i = 0; i < count; ++i) {
    size_t len = 0;
    if (StartsWithNoCase(p, full[i], &len) || StartsWithNoCase(p, abbrev[i], &len)) {
      p += len;
      *index = i;
      return true;
    }
  }
  return false;
}

// Completes year, day of year, month, day, weekday and week from each other
// and from the current date.
bool Complete(TimeTV* tv) {
  time_t now = time(nullptr);
  struct tm today {};
  localtime_r(&now, &today);
  if (tv->year < 0) tv->year = today.tm_year + 1900;
  for (int round = 0; round < 10; ++round) {
    bool changed = false;
    if (tv->yday < 0 && tv->mon >= 0 && tv->mday >= 0) {
      if (tv->mday > MonthLength(tv->year, tv->mon)) return false;
      int yday = tv->mday - 1;
      for (int m = 0; m < tv->mon; ++m) yday += MonthLength(tv->year, m);
      tv->yday = yday;
      changed = true;
    }
    if (tv->yday >= 0 && (tv->mon < 0 || tv->mday < 0)) {
      if (tv->yday >= (IsLeap(tv->year) ? 366 : 365)) return false;
      int d = tv->yday, m = 0;
      while (d >= MonthLength(tv->year, m)) d -= MonthLength(tv->year, m++);
      tv->mon = m;
      tv->mday = d + 1;
      changed = true;
    }
    if (tv->yday >= 0 && tv->wday < 0) {
      tv->wday = (WeekdayOfJan1(tv->year) + tv->yday) % 7;
      changed = true;
    }
    if (tv->yday < 0 && tv->week > 0 && tv->wday >= 0) {
      // The Sunday that starts week w lies at day (w - 1) * 7 - jan1 weekday.
      int yday = (tv->week - 1) * 7 - WeekdayOfJan1(tv->year) + tv->wday;
      if (yday < 0 || yday >= (IsLeap(tv->year) ? 366 : 365)) return false;
      tv->yday = yday;
      changed = true;
    }
    if (tv->yday >= 0 && tv->wday >= 0 && tv->week < 0) {
      tv->week = WeekOfYear(tv->yday, tv->wday);
      changed = true;
    }
    if (!changed) break;
  }
  if (tv->mon < 0 && tv->mday < 0 && tv->yday < 0) {
    tv->mon = today.tm_mon;
    tv->mday = today.tm_mday;
    return Complete(tv);
  }
  return tv->wday >= 0 && tv->mday >= 0 && tv->yday >= 0 && tv->week >= 0 && tv->mon >= 0;
}

}  // namespace

TimeValue TimeNow() {
  SetBSXresult(BSX_NORMAL);
  return static_cast<TimeValue>(time(nullptr));
}

int TimeStruct(TimeValue value, TimeTV* tv) {
  time_t t = value;
  struct tm lt {};
  localtime_r(&t, &lt);
  tv->sec = lt.tm_sec;
  tv->min = lt.tm_min;
  tv->hour = lt.tm_hour;
  tv->wday = lt.tm_wday;
  tv->mday = lt.tm_mday;
  tv->yday = lt.tm_yday;
  tv->week = WeekOfYear(lt.tm_yday, lt.tm_wday);
  tv->mon = lt.tm_mon;
  tv->year = lt.tm_year + 1900;
  tv->isdst = lt.tm_isdst > 0 ? 1 : 0;
  return BsxReturn(BSX_NORMAL);
}

TimeValue TimeTVToVal(const TimeTV* tv) {
  if (!tv) {
    SetBSXresult(TIME_E_BADDATE);
    return -1;
  }
  struct tm lt {};
  lt.tm_sec = tv->sec;
  lt.tm_min = tv->min;
  lt.tm_hour = tv->hour;
  lt.tm_mday = tv->mday;
  lt.tm_mon = tv->mon;
  lt.tm_year = tv->year - 1900;
  lt.tm_isdst = tv->isdst;
  time_t t = mktime(&lt);
  if (t == static_cast<time_t>(-1) || t < INT32_MIN || t > INT32_MAX) {
    SetBSXresult(TIME_E_BADDATE);
    return -1;
  }
  SetBSXresult(BSX_NORMAL);
  return static_cast<TimeValue>(t);
}

int TimeString(TimeValue value, const char* format, char* dest, int size) {
  TimeTV tv;
  TimeStruct(value, &tv);
  return TimeStringTV(&tv, format, dest, size);
}

int TimeStringTV(const TimeTV* tv, const char* format, char* dest, int size) {
  if (!tv || !dest || size < 1) return BsxReturn(TIME_W_TRUNCATED);
  dest[0] = '\0';
  if (!format) format = kDateTimeFormat;
  if (std::strlen(format) >= kWorkSize) return BsxReturn(TIME_E_FORMAT);
  const std::string work = ExpandComposites(format);
  if (work.size() >= kWorkSize) return BsxReturn(TIME_E_FORMAT);

  std::string out;
  BsxResult code = BSX_NORMAL;
  char num[32];
  auto put = [&](const char* fmt, int v) {
    std::snprintf(num, sizeof num, fmt, v);
    out += num;
  };
  auto name = [&](const char* const* table, int count, int index) {
    if (index >= 0 && index < count) out += table[index];
  };
  const int hour12 = tv->hour > 12 ? tv->hour - 12 : tv->hour;
  for (size_t i = 0; i < work.size() && code == BSX_NORMAL; ++i) {
    if (work[i] != '%') {
      out += work[i];
      continue;
    }
    const char c = i + 1 < work.size() ? work[++i] : '\0';
    switch (c) {
      case '%':
        out += '%';
        break;
      case 'A':
        name(kDayNames, 7, tv->wday);
        break;
      case 'a':
        name(kDayAbbrev, 7, tv->wday);
        break;
      case 'B':
        name(kMonthNames, 12, tv->mon);
        break;
      case 'b':
        name(kMonthAbbrev, 12, tv->mon);
        break;
      case 'd':
        put("%02d", tv->mday);
        break;
      case 'e':
        put("%2d", tv->mday);
        break;
      case 'E':
        put("%d", tv->mday);
        break;
      case 'H':
        put("%02d", tv->hour);
        break;
      case 'I':
        put("%02d", hour12);
        break;
      case 'i':
        put("%d", hour12);
        break;
      case 'M':
        put("%02d", tv->min);
        break;
      case 'S':
        put("%02d", tv->sec);
        break;
      case 'P':
        out += tv->hour > 12 ? "PM" : "AM";
        break;
      case 'p':
        out += tv->hour > 12 ? "pm" : "am";
        break;
      case 'U':
        put("%02d", tv->week);
        break;
      case 'Y':
        put("%d", tv->year);
        break;
      case 'y':
        put("%02d", ((tv->year % 100) + 100) % 100);
        break;
      case 'j':
        put("%03d", tv->yday + 1);
        break;
      case 'm':
        put("%02d", tv->mon + 1);
        break;
      case 'n':
        put("%d", tv->mon + 1);
        break;
      case 'Z':
        break;
      default:
        code = TIME_E_BADCONV;
    }
  }
  const size_t room = static_cast<size_t>(size) - 1;
  if (out.size() > room) {
    out.resize(room);
    if (code == BSX_NORMAL) code = TIME_W_TRUNCATED;
  }
  std::memcpy(dest, out.c_str(), out.size() + 1);
  return BsxReturn(code);
}

int TimeScanTV(const char* text, const char* format, TimeTV* tv) {
  if (!text || !tv) return BsxReturn(TIME_E_NOMATCH);
  if (!format || !*format) format = kDateTimeFormat;
  const std::string work = ExpandComposites(format);
  *tv = TimeTV{0, 0, 0, -1, -1, -1, -1, -1, -1, 0};
  const char* p = text;
  for (size_t i = 0; i < work.size(); ++i) {
    const char f = work[i];
    if (f == ' ') {
      if (!std::isspace(static_cast<unsigned char>(*p))) return BsxReturn(TIME_E_NOMATCH);
      while (std::isspace(static_cast<unsigned char>(*p))) ++p;
      while (i + 1 < work.size() && work[i + 1] == ' ') ++i;
      continue;
    }
    if (f != '%') {
      if (*p != f) return BsxReturn(TIME_E_NOMATCH);
      ++p;
      continue;
    }
    const char c = i + 1 < work.size() ? work[++i] : '\0';
    int v = 0;
    bool ok = true;
    switch (c) {
      case 'a':
      case 'A':
        ok = ReadName(p, kDayNames, kDayAbbrev, 7, &tv->wday);
        break;
      case 'b':
      case 'B':
        ok = ReadName(p, kMonthNames, kMonthAbbrev, 12, &tv->mon);
        break;
      case 'H':
        ok = ReadDigits(p, 2, 2, &v) && v <= 23 && ((tv->hour = v), true);
        break;
      case 'I':
        ok = ReadDigits(p, 2, 2, &v) && v <= 12 && ((tv->hour = v), true);
        break;
      case 'M':
        ok = ReadDigits(p, 2, 2, &v) && v <= 59 && ((tv->min = v), true);
        break;
      case 'S':
        ok = ReadDigits(p, 2, 2, &v) && v <= 61 && ((tv->sec = v), true);
        break;
      case 'U':
        ok = ReadDigits(p, 2, 2, &v) && v >= 1 && v <= 54 && ((tv->week = v), true);
        break;
      case 'Y':
        ok = ReadDigits(p, 4, 4, &v) && v >= 1970 && v <= 2030 && ((tv->year = v), true);
        break;
      case 'd':
        ok = ReadDigits(p, 2, 2, &v) && v >= 1 && v <= 31 && ((tv->mday = v), true);
        break;
      case 'e':
        ok = ReadDigits(p, 1, 2, &v) && v >= 1 && v <= 31 && ((tv->mday = v), true);
        break;
      case 'j':
        ok = ReadDigits(p, 3, 3, &v) && v >= 1 && v <= 365 && ((tv->yday = v - 1), true);
        break;
      case 'm':
        ok = ReadDigits(p, 2, 2, &v) && v >= 1 && v <= 12 && ((tv->mon = v - 1), true);
        break;
      case 'n':
        ok = ReadDigits(p, 1, 2, &v) && v >= 1 && v <= 12 && ((tv->mon = v - 1), true);
        break;
      case 'y':
        ok = ReadDigits(p, 2, 2, &v) && (v <= 37 || v >= 70);
        if (ok) tv->year = v <= 37 ? 2000 + v : 1900 + v;
        break;
      case 'p': {
        size_t len = 0;
        if (StartsWithNoCase(p, "PM", &len)) {
          ok = tv->hour <= 11;
          tv->hour += 12;
        } else if (StartsWithNoCase(p, "AM", &len)) {
          ok = tv->hour <= 12;
        } else {
          ok = false;
        }
        p += len;
        break;
      }
      case '%':
        ok = *p == '%' && (++p, true);
        break;
      default:
        ok = false;
    }
    if (!ok) return BsxReturn(TIME_E_NOMATCH);
  }
  if (!Complete(tv)) return BsxReturn(TIME_E_NOMATCH);
  return BsxReturn(BSX_NORMAL);
}

TimeValue TimeScan(const char* text, const char* format) {
  TimeTV tv;
  if (TimeScanTV(text, format, &tv) != 0) return -1;
  return TimeTVToVal(&tv);
}

void DbgTimeStamp(int print, const char* text) {
  if (!print) return;
  const std::string dashes(76, '-');
  time_t now = time(nullptr);
  char date[64] = "";
  ctime_r(&now, date);
  date[std::strcspn(date, "\n")] = '\0';
  const char* t = text ? text : "";
  std::printf("\n%s\n", dashes.c_str());
  if (std::strlen(t) >= 30)
    std::printf("[%s] Timestamp\n>%s<\n", date, t);
  else
    std::printf("[%s] Timestamp >%s<\n", date, t);
  std::printf("%s\n  error: DbgTimeStamp() is not supported on this platform\n%s\n", dashes.c_str(),
              dashes.c_str());
  std::fflush(stdout);
}
