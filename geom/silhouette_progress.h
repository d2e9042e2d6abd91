// Progress of the silhouette computation: seven milestones and the steps
// between them, reported to the registered callback, which may ask for an
// abort.  Module-wide state for the one computation that runs at a time.
#ifndef KORVEL_GEOM_SILHOUETTE_PROGRESS_H
#define KORVEL_GEOM_SILHOUETTE_PROGRESS_H

namespace silhouette_progress {

// The answer of a report.
enum Answer { kGoOn = 0, kAbort = 1, kFinished = 2 };

// Sets the next milestone to the first (0) and the running value to 0.
void reset();
// The next milestone, or 100 and finished when all seven were reported.
// Nothing (go-on) without a callback.
Answer milestone();
// One of a × b steps towards the next milestone; a = 0 is a milestone
// report.  Finished (after 100 was reported) when the value overruns the
// milestone after the next one or the milestones are used up.
Answer step(int a, int b);

}  // namespace silhouette_progress

#endif  // KORVEL_GEOM_SILHOUETTE_PROGRESS_H
