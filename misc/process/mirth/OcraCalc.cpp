/*
 * Computes the OCRA index of one body side: the total actions on the hourly time line divided by a
 * reference value made of multipliers. calcOcraIndex gets that value from calcValueArp, which
 * scales the sum from calcValuePi; there, sampleFrames replays the cyclic tasks on the active
 * manikin and the calcScore methods grade the joints. Time line items are looked up by id, and
 * their durations are summed in minutes. Replaying changes the manikin's posture, so calcValuePi
 * holds a MirthSave around it; the score methods called on their own do not restore anything.
 */
#include "misc/process/mirth/OcraCalc.h"

#include <cmath>
#include <set>

#include "misc/motion/inbetween.h"
#include "misc/process/mirth/MirthSave.h"
#include "misc/process/mirth/RulaCalc.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

// The line comes in as an argument because __LINE__ written here would name this helper instead of
// the failed check.
[[noreturn]] void calculationFailed(int line) {
  throw ProcessError(PROCERR_CALCULATION_FAILED, __FILE__, line);
}

[[noreturn]] void invalidArgument(int line) {
  throw MirthError(MIRTH_INVALID_ARGUMENT, __FILE__, line);
}

// Share of a joint's limit range; addScoreInterval treats movement at or above it as varied.
constexpr double kStereotypyShare = 0.12;

}  // namespace

// ------------------------------------------------------------ time line

bool OcraCalc::names(const std::string& id, ParamType type, int& index) const {
  // An id registered for another kind of item is found too but fails the type comparison, so index
  // may be used only after a true result.
  ParamType registered = OPT_TASK_WITH_CYCLES;
  return !id.empty() && findId(id, registered, index) && registered == type;
}

// Lists tasks in the order they first appear; the set keeps a task that spans several hours from
// being listed twice. An hour adds at most one task, and its second id gets a turn when the first
// was listed before. With two hours that both name cyclic tasks A and B, the first adds A and the
// second adds B.
std::vector<OcraParamTaskWithCycles> OcraCalc::getTimeLineTasksWithCycles() const {
  std::vector<OcraParamTaskWithCycles> tasks;
  std::set<std::string> seen;
  for (const auto& entry : getTimeLines()) {
    int index = 0;
    for (const std::string* id : {&entry.getId1(), &entry.getId2()}) {
      if (names(*id, OPT_TASK_WITH_CYCLES, index) && seen.insert(*id).second) {
        tasks.push_back(getTasksWithCycles()[static_cast<std::size_t>(index)]);
        break;
      }
    }
  }
  return tasks;
}

std::vector<OcraParamTaskWithoutCycles> OcraCalc::getTimeLineTasksWithoutCycles() const {
  std::vector<OcraParamTaskWithoutCycles> tasks;
  std::set<std::string> seen;
  for (const auto& entry : getTimeLines()) {
    int index = 0;
    for (const std::string* id : {&entry.getId1(), &entry.getId2()}) {
      if (names(*id, OPT_TASK_WITHOUT_CYCLES, index) && seen.insert(*id).second) {
        tasks.push_back(getTasksWithoutCycles()[static_cast<std::size_t>(index)]);
        break;
      }
    }
  }
  return tasks;
}

std::vector<OcraParamBreak> OcraCalc::getTimeLineBreaks() const {
  std::vector<OcraParamBreak> breaks;
  std::set<std::string> seen;
  for (const auto& entry : getTimeLines()) {
    int index = 0;
    for (const std::string* id : {&entry.getId1(), &entry.getId2()}) {
      if (names(*id, OPT_BREAK, index) && seen.insert(*id).second) {
        breaks.push_back(getBreaks()[static_cast<std::size_t>(index)]);
        break;
      }
    }
  }
  return breaks;
}

// Credits 60 minutes for each hour naming the task, less what the other item of that hour takes. A
// task in two hours, one of them shared with a 10-minute break, gets 60 + 50 = 110. Another cyclic
// task in the hour takes nothing off.
double OcraCalc::calcTaskDuration(const OcraParamTaskWithCycles& task) const {
  double minutes = 0.0;
  for (const auto& entry : getTimeLines()) {
    const std::string* other = nullptr;
    if (entry.getId1() == task.getId())
      other = &entry.getId2();
    else if (entry.getId2() == task.getId())
      other = &entry.getId1();
    else
      continue;
    minutes += 60.0;
    // The hour's other item takes its share of the 60 minutes.
    int index = 0;
    if (names(*other, OPT_TASK_WITHOUT_CYCLES, index))
      minutes -= getTasksWithoutCycles()[static_cast<std::size_t>(index)].getRecovCompar();
    else if (names(*other, OPT_BREAK, index))
      minutes -= getBreaks()[static_cast<std::size_t>(index)].getDuration();
  }
  return minutes;
}

namespace {

// Counts hours, not mentions: an entry holding the id in both places adds one. A 10-minute break
// named in three hours thus gives 30 in calcDuration.
template <class Entries>
int hoursNaming(const Entries& entries, const std::string& id) {
  int hours = 0;
  for (const auto& entry : entries)
    if (entry.getId1() == id || entry.getId2() == id) ++hours;
  return hours;
}

}  // namespace

double OcraCalc::calcTaskDuration(const OcraParamTaskWithoutCycles& task) const {
  return task.getTaskDuration() * hoursNaming(getTimeLines(), task.getId());
}

double OcraCalc::calcRecovCompar(const OcraParamTaskWithoutCycles& task) const {
  return task.getRecovCompar() * hoursNaming(getTimeLines(), task.getId());
}

double OcraCalc::calcDuration(const OcraParamBreak& pause) const {
  return pause.getDuration() * hoursNaming(getTimeLines(), pause.getId());
}

double OcraCalc::calcActionFrequency(const OcraParamTaskWithCycles& task) const {
  return task.getActionsPerCycle() / task.getCycleDuration();
}

// Applies the rate of calcActionFrequency to the net minutes: 110 minutes with 30 actions in a
// cycle of 0.5 give 110 * 30 / 0.5 = 6600.
double OcraCalc::calcTotalActions(const OcraParamTaskWithCycles& task) const {
  return calcTaskDuration(task) * task.getActionsPerCycle() / task.getCycleDuration();
}

double OcraCalc::calcSumTaskDurations(const std::vector<OcraParamTaskWithCycles>& tasks) const {
  double sum = 0.0;
  for (const auto& t : tasks) sum += calcTaskDuration(t);
  return sum;
}

double OcraCalc::calcSumTotalActions(const std::vector<OcraParamTaskWithCycles>& tasks) const {
  double sum = 0.0;
  for (const auto& t : tasks) sum += calcTotalActions(t);
  return sum;
}

double OcraCalc::calcSumTaskDurations(const std::vector<OcraParamTaskWithoutCycles>& tasks) const {
  double sum = 0.0;
  for (const auto& t : tasks) sum += calcTaskDuration(t);
  return sum;
}

double OcraCalc::calcSumRecovCompar(const std::vector<OcraParamTaskWithoutCycles>& tasks) const {
  double sum = 0.0;
  for (const auto& t : tasks) sum += calcRecovCompar(t);
  return sum;
}

double OcraCalc::calcSumDurations(const std::vector<OcraParamBreak>& breaks) const {
  double sum = 0.0;
  for (const auto& b : breaks) sum += calcDuration(b);
  return sum;
}

double OcraCalc::calcSumRating(const std::vector<OcraParamAddHazard>& hazards) const {
  double sum = 0.0;
  for (const auto& h : hazards) sum += h.getRating();
  return sum;
}

// Relies on the list being free of repeats, since calcTaskDuration already covers all hours of a
// task.
double OcraCalc::calcSumTaskDurations() const {
  return calcSumTaskDurations(getTimeLineTasksWithCycles());
}

double OcraCalc::calcSumTotalActions() const {
  return calcSumTotalActions(getTimeLineTasksWithCycles());
}

// Expects hours, so callers divide their minutes by 60. The limits are 5 and 7.5 minutes: 4
// minutes add a full hour, 5 and 7.5 add half, 8 add none.
double OcraCalc::calcAddHour(double hours) {
  if (hours < 1.0 / 12.0) return 1.0;
  if (hours <= 0.125) return 0.5;
  return 0.0;
}

double OcraCalc::calcHoursWithoutBreak() const {
  double hours = 0.0;
  for (const auto& entry : getTimeLines()) {
    for (const std::string* id : {&entry.getId1(), &entry.getId2()}) {
      int index = 0;
      if (names(*id, OPT_TASK_WITHOUT_CYCLES, index)) {
        hours += calcAddHour(
            getTasksWithoutCycles()[static_cast<std::size_t>(index)].getRecovCompar() / 60.0);
        // The first id that names a task without cycles or a break settles the hour; the second is
        // then not looked at.
        break;
      }
      if (names(*id, OPT_BREAK, index)) {
        hours += calcAddHour(getBreaks()[static_cast<std::size_t>(index)].getDuration() / 60.0);
        break;
      }
    }
  }
  return hours;
}

double OcraCalc::calcMeanValueActions() const {
  const auto& actions = getActionsReqForces();
  // Avoids a division by zero; calcValueFf turns the 0.0 into the neutral factor 1.0.
  if (actions.empty()) return 0.0;
  double sum = 0.0;
  for (const auto& a : actions) sum += a.getRating() * a.getDurationInCycle();
  return sum / static_cast<double>(actions.size());
}

// ------------------------------------------------------------ multipliers

double OcraCalc::calcValueFr(double hoursWithoutRecovery) const {
  static const double kFr[9] = {1.0, 0.9, 0.8, 0.7, 0.6, 0.45, 0.25, 0.1, 0.0};
  // Rounds halves up to reach a table index: 2.5 becomes 3 and gives 0.7.
  const double rounded = std::floor(hoursWithoutRecovery + 0.5);
  // The negated form refuses NaN as well, and the range has to hold before the cast because the
  // table ends at index 8.
  if (!(rounded >= 0.0 && rounded <= 8.0)) invalidArgument(__LINE__);
  return kFr[static_cast<int>(rounded)];
}

// A duration on a limit belongs to the longer band: 120 gives 1.5 and 480 gives 0.5.
double OcraCalc::calcValueFd(double minutes) const {
  if (minutes < 120.0) return 2.0;
  if (minutes < 240.0) return 1.5;
  if (minutes < 480.0) return 1.0;
  return 0.5;
}

double OcraCalc::calcValueFf(double force) const {
  if (force <= 0.5) return 1.0;
  static const struct {
    double below;
    double factor;
  } kSteps[] = {{1.25, 0.85}, {1.75, 0.75}, {2.25, 0.65}, {2.75, 0.55},
                {3.25, 0.45}, {3.75, 0.35}, {4.25, 0.2},  {5.0, 0.1}};
  // The bounds rise, so the first one above the force decides. A force equal to a bound moves on
  // to the next step: 1.25 gives 0.75, and 5.0 passes them all and gets 0.01.
  for (const auto& step : kSteps)
    if (force < step.below) return step.factor;
  return 0.01;
}

double OcraCalc::calcValueFc(double ratingSum) const {
  // NaN fails this test too, instead of falling through to 0.8.
  if (!(ratingSum >= 0.0)) invalidArgument(__LINE__);
  if (ratingSum < 3.5) return 1.0;
  if (ratingSum < 7.5) return 0.95;
  if (ratingSum < 11.5) return 0.9;
  return 0.8;
}

double OcraCalc::calcValueFp(int postureScore) const {
  if (postureScore < 0 || postureScore > 16) invalidArgument(__LINE__);
  if (postureScore <= 3) return 1.0;
  if (postureScore <= 7) return 0.7;
  if (postureScore <= 11) return 0.6;
  if (postureScore <= 15) return 0.5;
  // Only a score of 16 gets here.
  return getMinimalFp();
}

// ------------------------------------------------------------ postures

int OcraCalc::addScorePosture(int count, int frames) {
  // Needs at least one frame, which sampleFrames ensures. Out of 30 frames, a count of 30 scores
  // 3, 20 scores 2, 10 scores 1 and 9 scores 0.
  if (count == frames) return 3;
  const double share = static_cast<double>(count) / frames;
  if (share >= 2.0 / 3.0) return 2;
  if (share >= 1.0 / 3.0) return 1;
  return 0;
}

// Removes samples pass by pass and returns the widest range, as a share of the joint's limits,
// seen in the last pass that began with at least half of them. With 10 samples and one moving
// axis, one sample goes per pass and the pass beginning with 5 is the last. The samples are passed
// by value because they are erased here.
double OcraCalc::calcMinimalJointAngleInterval(std::vector<tMirthAngles> samples,
                                               const t3DDof& limits) {
  // Axes that move, with a positive range (no division by zero below).
  std::vector<int> axes;
  for (int k = 0; k < 3; ++k)
    if (limits.dofExists[k] && limits.dofLimits[k][1] - limits.dofLimits[k][0] > 0.0)
      axes.push_back(k);
  // A joint without a usable axis has no range to measure, so the calculation fails instead of
  // reporting no movement.
  if (axes.empty()) calculationFailed(__LINE__);
  const std::size_t total = samples.size();
  // Refilled in each pass before anything is removed, so after the loop they describe the samples
  // the last pass began with.
  std::vector<double> minimum(3), maximum(3);
  do {
    // Only the first pass can meet an empty list, as the loop ends below half; the search needs a
    // sample at index 0.
    if (samples.empty()) calculationFailed(__LINE__);
    // Per axis the outlier of this pass: the extreme farther from the mean.
    std::vector<long> chosen;
    for (const int k : axes) {
      std::size_t at_min = 0, at_max = 0;
      double sum = 0.0;
      for (std::size_t i = 0; i < samples.size(); ++i) {
        if (samples[i][k] < samples[at_min][k]) at_min = i;
        if (samples[i][k] > samples[at_max][k]) at_max = i;
        sum += samples[i][k];
      }
      minimum[k] = samples[at_min][k];
      maximum[k] = samples[at_max][k];
      const double mean = sum / static_cast<double>(samples.size());
      chosen.push_back(static_cast<long>(mean - minimum[k] < maximum[k] - mean ? at_min : at_max));
    }
    // All positions were found before the first removal, and each erase shifts the samples behind
    // it. With {2, 5, 2}, erasing 2 turns the 5 into 4 and the second 2 into -1, so no sample is
    // removed twice.
    for (std::size_t a = 0; a < chosen.size(); ++a) {
      const long position = chosen[a];
      if (position < 0) continue;  // removed for an earlier axis
      if (static_cast<std::size_t>(position) >= samples.size()) calculationFailed(__LINE__);
      samples.erase(samples.begin() + position);
      for (std::size_t b = a + 1; b < chosen.size(); ++b) {
        if (chosen[b] == position)
          chosen[b] = -1;
        else if (chosen[b] > position)
          --chosen[b];
      }
    }
  } while (static_cast<double>(samples.size()) / static_cast<double>(total) >= 0.5);
  // The axis with the largest share decides: 6 of 60 degrees and 3 of 20 give 0.15.
  double interval = 0.0;
  for (const int k : axes) {
    const double ratio =
        (maximum[k] - minimum[k]) / (limits.dofLimits[k][1] - limits.dofLimits[k][0]);
    if (ratio > interval) interval = ratio;
  }
  return interval;
}

int OcraCalc::addScoreInterval(const std::vector<std::vector<tMirthAngles>>& samples,
                               const std::vector<t3DDof>& limits) {
  // One joint at or above the share is enough for 0 and ends the search; 4 needs every joint below
  // it. The two vectors must run parallel, one entry per joint.
  for (std::size_t j = 0; j < samples.size(); ++j)
    if (calcMinimalJointAngleInterval(samples[j], limits[j]) >= kStereotypyShare) return 0;
  return 4;
}

// Poses the active manikin in each frame of the task, counts per check type the frames where the
// check holds, and collects the joints' angles. The output vectors are overwritten: samples and
// limits follow the order of joints, and counts[type - 1] belongs to type. The manikin is left in
// the last posture set, so saving and restoring is up to the caller.
void OcraCalc::sampleFrames(const OcraParamTaskWithCycles& task, tMirthBodySide side,
                            const std::vector<std::string>& joints, int checkTypes,
                            bool (*check)(const RulaCalc&, int), std::vector<int>& counts,
                            std::vector<std::vector<tMirthAngles>>& samples,
                            std::vector<t3DDof>& limits, int& frames) const {
  long manikin = 0;
  if (KVS_GetActiveManikin(&manikin) != KVSERR_OK) calculationFailed(__LINE__);
  const RulaCalc rula(manikin, side);
  std::vector<long> ids;
  limits.assign(joints.size(), t3DDof{});
  for (std::size_t j = 0; j < joints.size(); ++j) {
    long id = -1;
    if (KVS_MapName2Id(manikin, MPM_JOINT, joints[j].c_str(), &id) != KVSERR_OK ||
        KVS_GetJointAngleLimits(manikin, id, &limits[j]) != KVSERR_OK)
      calculationFailed(__LINE__);
    ids.push_back(id);
  }
  const long first = TW_MapKeyFrameNumToFrameNum(manikin, task.getStartKeyFrame());
  const long last = TW_MapKeyFrameNumToFrameNum(manikin, task.getEndKeyFrame());
  // Refusing a reversed range keeps frames at 1 or more, which addScorePosture divides by. Both
  // ends count: frames 10 to 39 make 30.
  if (first < 0 || last < first) calculationFailed(__LINE__);
  frames = static_cast<int>(last - first + 1);
  counts.assign(static_cast<std::size_t>(checkTypes), 0);
  samples.assign(joints.size(), {});
  for (long frame = first; frame <= last; ++frame) {
    // Has to come first in the round, because the checks and the angle query take no frame number
    // and read the manikin as it stands.
    if (TW_CalcPosture(manikin, frame) != 0) calculationFailed(__LINE__);
    for (int type = 1; type <= checkTypes; ++type)
      if (check(rula, type)) ++counts[static_cast<std::size_t>(type - 1)];
    for (std::size_t j = 0; j < ids.size(); ++j) {
      t3DAngle a = {0.0, 0.0, 0.0};
      if (KVS_GetJointAngles(manikin, ids[j], &a) != KVSERR_OK) calculationFailed(__LINE__);
      samples[j].push_back({a[0], a[1], a[2]});
    }
  }
}

int OcraCalc::calcScoreUpperArm(const OcraParamTaskWithCycles& task, tMirthBodySide side) const {
  std::vector<int> c;
  std::vector<std::vector<tMirthAngles>> samples;
  std::vector<t3DDof> limits;
  int frames = 0;
  sampleFrames(
      task, side, {MirthManName::getShoulderJointName(side)}, 1,
      [](const RulaCalc& r, int) { return r.calcOcraUpperArm(); }, c, samples, limits, frames);
  // Reaches at most 4 * 3 + 4 = 16, the top of the range calcValueFp accepts, so it needs no
  // capScore.
  return 4 * addScorePosture(c[0], frames) + addScoreInterval(samples, limits);
}

int OcraCalc::calcScoreLowerArm(const OcraParamTaskWithCycles& task, tMirthBodySide side) const {
  std::vector<int> c;
  std::vector<std::vector<tMirthAngles>> samples;
  std::vector<t3DDof> limits;
  int frames = 0;
  sampleFrames(
      task, side, {MirthManName::getEllbowJointName(side)}, 3,
      [](const RulaCalc& r, int type) { return r.calcOcraLowerArm(type); }, c, samples, limits,
      frames);
  // Uncapped, the sum could reach 6 + 12 + 6 + 4 = 28, which calcValueFp would refuse.
  return capScore(2 * addScorePosture(c[0], frames) + 4 * addScorePosture(c[1], frames) +
                  2 * addScorePosture(c[2], frames) + addScoreInterval(samples, limits));
}

int OcraCalc::calcScoreHand(const OcraParamTaskWithCycles& task, tMirthBodySide side) const {
  std::vector<int> c;
  std::vector<std::vector<tMirthAngles>> samples;
  std::vector<t3DDof> limits;
  int frames = 0;
  sampleFrames(
      task, side, {MirthManName::getHandJointName(side)}, 3,
      [](const RulaCalc& r, int type) { return r.calcOcraHand(type); }, c, samples, limits, frames);
  // If the first check holds in every frame, the others in none, and the joint moves enough, the
  // sum is 4 * 3 = 12.
  return capScore(4 * addScorePosture(c[0], frames) + 3 * addScorePosture(c[1], frames) +
                  2 * addScorePosture(c[2], frames) + addScoreInterval(samples, limits));
}

int OcraCalc::calcScoreFingers(const OcraParamTaskWithCycles& task, tMirthBodySide side) const {
  std::vector<int> c;
  std::vector<std::vector<tMirthAngles>> samples;
  std::vector<t3DDof> limits;
  int frames = 0;
  sampleFrames(
      task, side, MirthManName::getFingerJointNames(side), 5,
      [](const RulaCalc& r, int type) { return r.calcOcraFinger(type); }, c, samples, limits,
      frames);
  // Entry k weighs check type k + 1. The interval score is added once for the whole hand, not per
  // finger.
  static const int kWeights[5] = {1, 2, 3, 4, 4};
  int score = addScoreInterval(samples, limits);
  for (int k = 0; k < 5; ++k) score += kWeights[k] * addScorePosture(c[k], frames);
  return capScore(score);
}

// The joint group with the smallest factor decides. Each score replays all frames of the task, so
// returning at getMinimalFp() spares the remaining replays.
double OcraCalc::calcValueFp(const OcraParamTaskWithCycles& task, tMirthBodySide side) const {
  int (OcraCalc::*const scores[])(const OcraParamTaskWithCycles&, tMirthBodySide)
      const = {&OcraCalc::calcScoreUpperArm, &OcraCalc::calcScoreLowerArm, &OcraCalc::calcScoreHand,
               &OcraCalc::calcScoreFingers};
  double smallest = 1.0;
  for (const auto score : scores) {
    const double fp = calcValueFp((this->*score)(task, side));
    if (fp == getMinimalFp()) return fp;
    if (fp < smallest) smallest = fp;
  }
  return smallest;
}

// Weights the task's net minutes: 110 minutes with a posture factor of 0.7 and all other factors
// at 1.0 give 77.
double OcraCalc::calcValueP(const OcraParamTaskWithCycles& task, tMirthBodySide side) const {
  return calcValueFf() * calcValueCF() * calcValueFc() * calcTaskDuration(task) *
         calcValueFp(task, side);
}

double OcraCalc::calcValuePi(tMirthBodySide side) const {
  const auto tasks = getTimeLineTasksWithCycles();
  if (tasks.empty()) return 0.0;
  // Taken after the empty check, so a time line without cyclic tasks needs no active manikin. If a
  // task throws, the destructor puts the posture back.
  MirthSave guard(TAC_POSTURE);
  double sum = 0.0;
  for (const auto& task : tasks) sum += calcValueP(task, side);
  // Called explicitly so that a failed restore reaches the caller; the destructor would only log
  // it.
  guard.restore();
  return sum;
}

// These two factors apply once to the whole sum, unlike those that calcValueP applies to each
// task.
double OcraCalc::calcValueArp(tMirthBodySide side) const {
  return calcValueFr() * calcValueFd() * calcValuePi(side);
}

double OcraCalc::calcOcraIndex(tMirthBodySide side) const {
  // Checked up front because calcValuePi returns 0.0 without looking at the side when there are no
  // cyclic tasks, and a bad side would then yield 10.0.
  if (side != MIRTH_LEFT_SIDE && side != MIRTH_RIGHT_SIDE)
    throw MirthError(MIRTH_INVALID_BODY_SIDE, __FILE__, __LINE__);
  const double arp = calcValueArp(side);
  // The reference value is zero without cyclic tasks or when calcValueFr gives its last entry,
  // 0.0; the fixed result replaces the division.
  if (std::fabs(arp) < 1e-6) return 10.0;
  return calcSumTotalActions() / arp;
}
