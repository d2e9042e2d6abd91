/* The trackers of the tracker-based anthropometry adjustment: ten
 * motion-capture trackers on a person, their recorded trajectories in one
 * process-wide tracker set, filled from a trajectory export file or from a
 * caller's arrays, tied to body parts of a manikin through its reference
 * points, and the queries of the adjustment window.  Results are the
 * ANTHROADJUST_ codes (0 success, see anthro_adjust.h).  Out-arrays are
 * counted allocations (MemAlloc0F2, names StrNewF2) that the caller frees.
 * One thread. */
#ifndef KORVEL_MISC_ANTHRO_ADJUST_TRACKER_INFO_H
#define KORVEL_MISC_ANTHRO_ADJUST_TRACKER_INFO_H

#include <stdint.h>

#include "base/geomtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes of the ANTHROADJUST_ functions. */
enum {
  ANTHROADJUST_OK = 0,
  ANTHROADJUST_KERNEL_FAILED = 2,
  ANTHROADJUST_CANCELLED = 3,
  ANTHROADJUST_NO_MEMORY = 4,
  ANTHROADJUST_NULL_POINTER = 5,
  ANTHROADJUST_FILE_NOT_FOUND = 7,
  ANTHROADJUST_FILE_NOT_OPENED = 8,
  ANTHROADJUST_FILE_MALFORMED = 9,
  ANTHROADJUST_NO_TRACKERS = 10,
  ANTHROADJUST_TRACKER_WITHOUT_NAME = 11,
  ANTHROADJUST_NO_SUCH_TRACKER = 12,
  ANTHROADJUST_HAND_FRAMES_DIFFER = 13,
  ANTHROADJUST_NO_FILE_NAME = 14,
  ANTHROADJUST_REFPOINT_FILE_MISSING = 15,
  ANTHROADJUST_REFPOINTS_NOT_LOADED = 16,
  ANTHROADJUST_ZERO_POSTURE_NOT_LOADED = 17,
  ANTHROADJUST_NOT_A_BODY_POINT = 18,
  ANTHROADJUST_ASSIGNMENT_INCOMPLETE = 19,
  ANTHROADJUST_STATISTICS_REJECTED = 20,
  ANTHROADJUST_MEASURES_NOT_SET = 21,
  ANTHROADJUST_NOT_CONVERGED = 22,
  /* A distance of the trackers lies out of reach of its body measures
     (the person held another posture than the zero posture, or the
     statistics bound the measures): those measures keep the values of
     the statistics for the body height; the others are adjusted. */
  ANTHROADJUST_DISTANCE_NOT_REACHED = 23
};

/* The body parts a tracker can belong to: a 32-bit enumeration, so that
 * any number a caller passes is a value of it. */
typedef enum tAnthroAdjustBodyPart
#ifdef __cplusplus
    : int32_t
#endif
{ AABP_HEAD = 0,
  AABP_RIGHT_HAND = 1,
  AABP_LEFT_HAND = 2,
  AABP_RIGHT_ARM = 3,
  AABP_LEFT_ARM = 4,
  AABP_PELVIS = 5,
  AABP_RIGHT_LEG = 6,
  AABP_LEFT_LEG = 7,
  AABP_RIGHT_FOOT = 8,
  AABP_LEFT_FOOT = 9 } tAnthroAdjustBodyPart;

enum { ANTHROADJUST_BODY_PARTS = 10 };

/* One tracker of a caller: its name (a reference point of the manikin), its
 * body part and frameCount positions (tTrackerData). */
typedef struct tTrackerTrajectory {
  const char* name;
  long bodyPart;
  const t3DPoint* positions;
} tTrackerTrajectory;

typedef struct tTrackerData {
  long trackerCount;
  long frameCount;
  const tTrackerTrajectory* trackers;
} tTrackerData;

/* Replaces the tracker set by the ten trackers of a trajectory file: 0, 14
 * no path, 7 no such file, 8 not readable, 9 malformed (also a file without
 * data lines and a line over 4999 characters).  Every failure after the
 * path check leaves the set empty. */
long ANTHROADJUST_LoadTrajectories(const char* path);
/* Replaces the tracker set by copies of the caller's trackers: 0; 5 null;
 * 11 a tracker without name; 10 no tracker or a frame count below 1 (the
 * set is then empty). */
long ANTHROADJUST_ConvertInputData(const tTrackerData* data);
/* Ties every tracker to the body part of the element carrying its body
 * point (assign non-zero) or checks the parts set already (assign 0).
 * flags[b]: 0 one tracker of part b, 1 none, 2 more than one.  0; 19 when a
 * flag is not 0; 18 a tracker name that is no body point; 2 no element; 5
 * null flags. */
long ANTHROADJUST_AssignRefpointsToTrackers(long manikinId, long flags[10], long assign);
/* Names and average positions of all trackers in set order: 0, 10 empty
 * set, 5 null count, 4 memory (nothing left allocated). */
long ANTHROADJUST_GetNameAndPosFromAllTrackers(long* count, char*** names, t3DPoint** positions);
/* Per tracker its name, dispersion and the two distances of
 * ANTHROADJUST_CalcDistance; codes as above, or that function's. */
long ANTHROADJUST_GetTrackerInfos(long manikinId, long* count, char*** names, double** dispersions,
                                  double** horizontal, double** vertical);
/* Horizontal (x, y) and vertical (|dz|) distance between the tracker's
 * average and the manikin's body point of the same name: 0, 5, 12, 18, 2. */
long ANTHROADJUST_CalcDistance(long manikinId, const char* trackerName, double* horizontal,
                               double* vertical);

#ifdef __cplusplus
}

#include <string>
#include <vector>

// One tracker: name, trajectory, body part and the average and dispersion
// of a window of its frames.
class TrackerInfo {
 public:
  TrackerInfo(const std::string& name, tAnthroAdjustBodyPart part,
              const std::vector<t3DPoint>& frames);

  std::string getName() const { return name_; }
  t3DPoint getAverageValue() const { return average_; }
  double getDispersionValue() const { return dispersion_; }
  size_t getFrameCount() const { return trajectory_.size(); }
  t3DPoint getFrameValue(size_t i) const { return trajectory_[i]; }
  void addTrajectoryFrameValue(const t3DPoint& p) { trajectory_.push_back(p); }
  tAnthroAdjustBodyPart getAssignedBodyPart() const { return part_; }
  void setAssignedBodyPart(tAnthroAdjustBodyPart b) { part_ = b; }
  // Mean and largest per-axis population deviation of the frames centre -
  // halfWidth ... centre + halfWidth, clipped to the trajectory.  A tracker
  // without frames keeps (0, 0, 0) and 0.
  void calculateAverageValueAndDispersion(long centre, long halfWidth);

 private:
  double dispersion_ = 0.0;
  t3DPoint average_{0.0, 0.0, 0.0};
  std::string name_;
  std::vector<t3DPoint> trajectory_;
  tAnthroAdjustBodyPart part_;
};

namespace anthroadjust {

// The process-wide tracker set, in creation order.
std::vector<TrackerInfo>& trackerSet();
// The first tracker of that name (case-sensitive) or body part; null if none.
TrackerInfo* findTrackerByName(const std::string& name);
TrackerInfo* findTrackerByBodyPart(tAnthroAdjustBodyPart part);
// World coordinates of the manikin's body point of that name: 0, 18 no such
// body point, 2 no coordinates.
long getBodyPointPosition(const std::string& name, long manikinId, t3DPoint* position);

}  // namespace anthroadjust

#endif /* __cplusplus */

#endif /* KORVEL_MISC_ANTHRO_ADJUST_TRACKER_INFO_H */
