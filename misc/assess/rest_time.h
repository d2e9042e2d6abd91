// The remaining-time estimate that long analyses show beside their progress.
#ifndef KORVEL_MISC_ASSESS_REST_TIME_H
#define KORVEL_MISC_ASSESS_REST_TIME_H

#include <string>

// The estimated time still needed after `done` of `total` steps, started at
// `startTime` (whole seconds as TimeNow gives them): the elapsed time scaled
// by (total - done) / done, as "Ns", "Mm, Ns" or "Hh, Mm, Ns"; "---" while
// done is below 1.
std::string getRestTimeString(int done, int total, unsigned long startTime);

// The clock the estimate reads (TimeNow unless replaced); returns the one
// it replaces.  Null restores TimeNow.
using RestTimeClock = unsigned long (*)();
RestTimeClock setRestTimeClock(RestTimeClock clock);

#endif  // KORVEL_MISC_ASSESS_REST_TIME_H
