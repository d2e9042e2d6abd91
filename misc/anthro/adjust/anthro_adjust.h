/* The tracker-based anthropometry adjustment: the parameter file
 * "anthropometryadjust/defaults.dat" of the run-time directory, the
 * averaging of the trackers, the working manikin on which body measures are
 * tried, the six distances that compare trackers and reference points, and
 * the adjustment process that fits a person's manikin to the trackers.
 * Result codes of tracker_info.h.  One thread. */
#ifndef KORVEL_MISC_ANTHRO_ADJUST_ANTHRO_ADJUST_H
#define KORVEL_MISC_ANTHRO_ADJUST_ANTHRO_ADJUST_H

#include "base/baseutils.h"
#include "misc/anthro/adjust/tracker_info.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Called with the progress in percent; setting *cancel non-zero cancels. */
typedef void (*tAnthroAdjustProgress)(long percent, long* cancel);

long ANTHROADJUST_SetProgressBarFunction(tAnthroAdjustProgress function);
/* Finds the frame in which the hands lie widest apart and averages every
 * tracker around it: 0, 12 a hand tracker missing, 13 their frame counts
 * differ, 2 the parameter file unusable. */
long ANTHROADJUST_CalcAverageAndDispersion(void);
/* Loads the zero posture and then the reference points of the file into
 * the manikin: 0, 14 no path, 15 no such file, 17, 16. */
long ANTHROADJUST_InitManikin(long manikinId, const char* refPointFile);
/* A typology manikin "TMPMAN": 0, 5 no out-pointer, 2. */
long ANTHROADJUST_GenerateManikin(long gender, long modelBase, long nation, long ageGroup,
                                  long accelerationYear, long heightClass, long waistClass,
                                  long torsoClass, long* manikinId);
/* Completes the measures statistically and sets them: 0, 20 rejected by the
 * statistics, 2, 21 the kernel refused them. */
long ANTHROADJUST_AdjustManikin(long manikinId, long nation, long ageGroup, long accelerationYear,
                                long gender, tAnthroIDList measures);
/* Fits the manikin's body measures, posture and position to the trackers
 * (assigned and averaged): 0, 21 the last accepted measures were used, 22
 * pass limit reached, 3 cancelled, or the failing step's code. */
long ANTHROADJUST_AdjustmentProcess(long manikinId, double bodyHeight, long gender,
                                    const char* refPointFile);
/* The whole chain from the caller's trackers. */
long ANTHROADJUST_AdjustManikinToRealPerson(long manikinId, const tTrackerData* trackers,
                                            long assign, double bodyHeight,
                                            const char* refPointFile);

#ifdef __cplusplus
}

#include <string>

namespace anthroadjust {

// Which coordinates a distance takes (non-zero: taken).
struct tComponentFlags {
  long x, y, z;
};

// The parameters of defaults.dat.
struct tAdjustDefaults {
  double tolerance = 0.0;
  double stepLimit = 0.0;
  double band = 0.0;
  double damping = 0.0;
  long maxPasses = 0;
  long accelerationYear = 0;
  long halfWidthHands = 0;
  long halfWidthOthers = 0;
  tComponentFlags switches[6] = {};
  long trace = 0;
};

// Reads the run-time defaults.dat (or `path`): 0, or 2 when the file cannot
// be opened, an entry is missing or no number, a distance takes no
// coordinate, the pass limit is below 1 or a half width negative.
long readAdjustDefaults(tAdjustDefaults* defaults, const char* path = nullptr);
// Another parameter file in place of the run-time one (empty: the
// run-time one again).
void setDefaultsFile(const std::string& path);
// The process-wide trace flag (1: trace lines on standard output).
long traceFlag();

// The six distances on the working manikin (tracker, reference, ratio).
void calcDistanceMeasure(long manikinId, int index, const tComponentFlags& switches,
                         double* trackerDistance, double* referenceDistance, double* ratio);
long findBodyMeasureId(long manikinId, const std::string& name);
// Joint angles, body measures and pelvis position of the working manikin
// onto the target: 0, 2, 21.
long transferToManikin(long target, long working);
// Prepares the nation's statistics: 0, 2, 4.
long initAnthroStatistics(long nation, long ageGroup, long accelerationYear);

// A scale factor kept within 1 -/+ damping * stepLimit.
double clampRatio(double ratio, double damping, double stepLimit);
// Whether a distance turned back within the band: the damping is then
// multiplied.
bool isOscillation(double current, double previous, double beforePrevious, double band);
// The sitting height moved just inside the ratio limits of body height.
double clipSittingHeight(double stl, double kph, double ratioLow, double ratioHigh);
// Degrees about the longitudinal axis that turn the unturned manikin (the
// left hand in +y of the right one) so that its hands lie as given.
double turnAngle(const t3DPoint& rightHand, const t3DPoint& leftHand);

}  // namespace anthroadjust

#endif /* __cplusplus */

#endif /* KORVEL_MISC_ANTHRO_ADJUST_ANTHRO_ADJUST_H */
