// The in-betweening store behind the TW_ functions, for the motion file
// readers and writers of this folder: key frames as values, found by
// manikin identifier.
#ifndef KORVEL_MISC_MOTION_INBETWEEN_STORE_H
#define KORVEL_MISC_MOTION_INBETWEEN_STORE_H

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/geomtypes.h"

namespace NSKorvelMisc {

using TwVector = std::array<double, 3>;

// Forces and torques of some joints, paired with the next key frame's by
// position.
struct TwDynamics {
  std::vector<long> jointIds;
  std::vector<TwVector> forces;
  std::vector<TwVector> torques;
  size_t size() const { return jointIds.size(); }
};

struct TwKeyFrame {
  long numOfFrames = 0;
  // Every joint of the manikin in the order of its joint-index map; degrees.
  std::vector<long> jointIds;
  std::vector<TwVector> angles;
  t3DPoint location{};  // body point "GHZ"
  TwDynamics dynamics;
  double lengthLOV = 0.0;
  std::optional<std::string> name;
};

// One joint's share of an arm's way round the body in one section: the
// largest change of each of its angles (degrees: the elbow bent further,
// the shoulder and the shoulder girdle moved).  It grows from nothing at
// the one key frame to its largest at `at` (a fraction of the way) and
// falls back to nothing at the next, starting and ending with no speed,
// within the joint's limits.
struct TwArmLift {
  long joint = 0;
  std::array<double, 3> change{};
  double at = 0.5;
  // Where not 0, the joint's own blend from `from` to `to` (its angles at
  // the two key frames) is taken that share of the section ahead of the
  // frame's place (behind it where negative) at the course's peak, before
  // any change is added: the joint leads or lags the rest of the arm.
  double lead = 0;
  TwVector from{}, to{};
};

// The arms' lifts planned for one section, with the key frames they were
// planned for (a plan of other key frames is planned again).
struct TwSectionPlan {
  std::vector<TwVector> from, to;
  t3DPoint fromLocation{}, toLocation{};
  long frames = 0;
  std::vector<TwArmLift> lifts;
  // Where an arm takes a way round: the fraction of the way of each frame
  // (the key frames' 0 and 1 included), spread for even steps of the hand;
  // empty where the frames are evenly spread.
  std::vector<double> pace;
};

// Whoever changes keyFrames or a count clears `initialized`.
struct TwStore {
  long manikin = 0;
  bool initialized = false;
  long lastSection = 0;
  std::vector<long> accumFrames;
  std::vector<long> timeCode;
  double startTime = 0.0;
  double frameRate = 1.0;
  long frameRateContext = 1;
  bool timeInfoSet = false;
  std::vector<TwKeyFrame> keyFrames;
  std::vector<TwKeyFrame> importList;
  // Time information read with the import list, applied by the merge.
  struct PendingTime {
    bool read = false;
    bool infoSet = false;  // the file carried time information
    double startTime = 0.0, frameRate = 1.0;
    long frameRateContext = 1;
  } importTime;
  std::vector<TwKeyFrame> buffer;
  // The key frames and time information as the motion file `filedPath`
  // holds them (last saved to or opened from it); unset before either.
  struct Filed {
    bool set = false;
    std::string path;
    std::vector<TwKeyFrame> keyFrames;
    double startTime = 0.0, frameRate = 1.0;
    long frameRateContext = 1;
    bool timeInfoSet = false;
  } filed;
  // By section (0-based key frame index).
  std::map<long, TwSectionPlan> plans;
  // Working posture: printed by TW_DumpList, set by no operation here.
  std::vector<long> workJointIds;
  std::vector<TwVector> workAngles;
  t3DPoint workLocation{};
  double workLengthLOV = 0.0;
};

// The manikin's store, null without one.
TwStore* TwFindStore(long manikin);

// Stores the three time values and whether they differ from the defaults.
void TwSetTime(TwStore& store, double startTime, double frameRate, long frameRateContext);

// Inserts copies of the import list: position -2 replaces all key frames,
// -1 appends, else 1..n+1; then takes the time information read with it.
// 2 for another position, 8 out of memory (the store then stays as it
// was).
long TwMergeImport(TwStore& store, long position);

// Interpolates frame f into `out` (see TW_CalcPosture); 0 or the code.
// With `arms`, the arms are kept clear of the body (inbetween_path.h),
// which moves the manikin on the way.
long TwInterpolate(TwStore& store, long frame, TwKeyFrame& out, bool arms = false);

}  // namespace NSKorvelMisc

#endif  // KORVEL_MISC_MOTION_INBETWEEN_STORE_H
