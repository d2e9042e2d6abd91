// The OCRA index of one body side: the technical actions performed over the
// shift (Ae) divided by the recommended actions (Arp).  Arp multiplies a
// constant frequency of 30 actions a minute by the force, posture and
// additional-hazard multipliers and each task's duration, and the sum by
// the recovery and duration multipliers (Occhipinti 1998).  The posture
// multiplier comes from the active manikin: every animation frame of a
// task is put on it and examined with RulaCalc's OCRA checks.
//
// Parameters are not validated here (OcraParam::checkParams is the
// caller's).  Kernel and key-frame failures are ProcessError 1; table
// arguments outside their range are MirthError 6.
#ifndef KORVEL_MISC_PROCESS_MIRTH_OCRACALC_H
#define KORVEL_MISC_PROCESS_MIRTH_OCRACALC_H

#include <string>
#include <vector>

#include "misc/process/mirth/MirthFingerPos.h"
#include "misc/process/mirth/MirthManName.h"
#include "misc/process/mirth/OcraParam.h"

struct t3DDof;
class RulaCalc;

class OcraCalc : public OcraParam {
 public:
  explicit OcraCalc(const OcraParam& param) : OcraParam(param) {}
  OcraCalc(const OcraCalc&) = default;
  OcraCalc& operator=(const OcraCalc&) = default;
  ~OcraCalc() override = default;

  // ---- the time line: distinct items it names, in order of first mention
  std::vector<OcraParamTaskWithCycles> getTimeLineTasksWithCycles() const;
  std::vector<OcraParamTaskWithoutCycles> getTimeLineTasksWithoutCycles() const;
  std::vector<OcraParamBreak> getTimeLineBreaks() const;

  // ---- minutes over the shift
  double calcTaskDuration(const OcraParamTaskWithCycles& task) const;
  double calcValueTd(const OcraParamTaskWithCycles& task) const { return calcTaskDuration(task); }
  double calcTaskDuration(const OcraParamTaskWithoutCycles& task) const;
  double calcRecovCompar(const OcraParamTaskWithoutCycles& task) const;
  double calcDuration(const OcraParamBreak& pause) const;
  double calcActionFrequency(const OcraParamTaskWithCycles& task) const;
  double calcTotalActions(const OcraParamTaskWithCycles& task) const;
  double calcSumTaskDurations(const std::vector<OcraParamTaskWithCycles>& tasks) const;
  double calcSumTotalActions(const std::vector<OcraParamTaskWithCycles>& tasks) const;
  double calcSumTaskDurations(const std::vector<OcraParamTaskWithoutCycles>& tasks) const;
  double calcSumRecovCompar(const std::vector<OcraParamTaskWithoutCycles>& tasks) const;
  double calcSumDurations(const std::vector<OcraParamBreak>& breaks) const;
  double calcSumRating(const std::vector<OcraParamAddHazard>& hazards) const;
  double calcSumTaskDurations() const;  // of the time line's tasks with cycles
  double calcHoursWithoutBreak() const;
  double calcMeanValueActions() const;

  // ---- multipliers
  double calcValueFr(double hoursWithoutRecovery) const;
  double calcValueFr() const { return calcValueFr(calcHoursWithoutBreak()); }
  double calcValueFd(double minutes) const;
  double calcValueFd() const { return calcValueFd(calcSumTaskDurations()); }
  double calcValueFf(double force) const;
  double calcValueFf() const { return calcValueFf(calcMeanValueActions()); }
  double calcValueFc(double ratingSum) const;
  double calcValueFc() const { return calcValueFc(calcSumRating(getAddHazards())); }
  double calcValueFp(int postureScore) const;
  // The smallest of the four posture multipliers of the task; the scores
  // after one of 0.33 are not computed.  Leaves the manikin in the task's
  // last frame (calcValuePi restores it).
  double calcValueFp(const OcraParamTaskWithCycles& task, tMirthBodySide side) const;

  // ---- posture scores of a task (0..16); they change the posture
  int calcScoreUpperArm(const OcraParamTaskWithCycles& task, tMirthBodySide side) const;
  int calcScoreLowerArm(const OcraParamTaskWithCycles& task, tMirthBodySide side) const;
  int calcScoreHand(const OcraParamTaskWithCycles& task, tMirthBodySide side) const;
  int calcScoreFingers(const OcraParamTaskWithCycles& task, tMirthBodySide side) const;

  // ---- the result: MirthError 7 for side 2; 10.0 when Arp vanishes.  The
  // posture is back as it was afterwards.
  double calcOcraIndex(tMirthBodySide side) const;
  double calcValueAe() const { return calcSumTotalActions(); }
  double calcValueArp(tMirthBodySide side) const;
  double calcValuePi(tMirthBodySide side) const;
  double calcSumTotalActions() const;

  static double calcValueCF() { return 30.0; }
  static double getMinimalFp() { return 0.33; }
  // The smallest share of a joint's range that its sampled angles span
  // over the remaining half of the samples (see the source).
  static double calcMinimalJointAngleInterval(std::vector<tMirthAngles> samples,
                                              const t3DDof& limits);

 private:
  // The frames of the task put on the manikin one by one: per frame the
  // checks counted by `check`, and the joints' angles sampled.
  void sampleFrames(const OcraParamTaskWithCycles& task, tMirthBodySide side,
                    const std::vector<std::string>& joints, int checkTypes,
                    bool (*check)(const RulaCalc&, int), std::vector<int>& counts,
                    std::vector<std::vector<tMirthAngles>>& samples, std::vector<t3DDof>& limits,
                    int& frames) const;
  static int addScorePosture(int count, int frames);
  static int capScore(int score) { return score < 16 ? score : 16; }
  // The stereotypy term: 4 when every joint's interval lies below 0.12.
  static int addScoreInterval(const std::vector<std::vector<tMirthAngles>>& samples,
                              const std::vector<t3DDof>& limits);
  double calcValueP(const OcraParamTaskWithCycles& task, tMirthBodySide side) const;
  static double calcAddHour(double hours);
  // The identifier is registered with that kind; its position.
  bool names(const std::string& id, ParamType type, int& index) const;
};

#endif  // KORVEL_MISC_PROCESS_MIRTH_OCRACALC_H
