#include "misc/assess/rest_time.h"

#include <cstdio>

#include "base/timefunc.h"

namespace {

unsigned long systemClock() { return static_cast<unsigned long>(TimeNow()); }

RestTimeClock gClock = systemClock;

}  // namespace

RestTimeClock setRestTimeClock(RestTimeClock clock) {
  const RestTimeClock previous = gClock;
  gClock = clock ? clock : systemClock;
  return previous;
}

std::string getRestTimeString(int done, int total, unsigned long startTime) {
  if (done < 1) return "---";
  const double ratio = static_cast<double>(total - done) / done;
  const unsigned long elapsed = gClock() - startTime;
  const double estimate = static_cast<double>(elapsed) * ratio;
  // A negative estimate (more done than the total) shows as no time left.
  const unsigned long s = estimate > 0 ? static_cast<unsigned long>(estimate) : 0;
  char text[64];
  if (s < 60)
    std::snprintf(text, sizeof text, "%lus", s);
  else if (s < 3600)
    std::snprintf(text, sizeof text, "%lum, %lus", (s % 3600) / 60, s % 60);
  else
    std::snprintf(text, sizeof text, "%luh, %lum, %lus", s / 3600, (s % 3600) / 60, s % 60);
  return text;
}
