// The input of the OCRA index (repetitive work of the upper limbs over a
// shift): tasks with and without work cycles, breaks, the time line of the
// shift's hours, the actions that require force and additional hazards.
// Durations are minutes; key frames are those of the manikin's animation.
//
// Invalid parameters are reported (isValid, checkParams, getErrorReason),
// not thrown; thrown are only MirthError 207 (an element with an empty
// identifier), 14 (a position outside a list) and 6 (an unknown kind).
#ifndef KORVEL_MISC_PROCESS_MIRTH_OCRAPARAM_H
#define KORVEL_MISC_PROCESS_MIRTH_OCRAPARAM_H

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "misc/process/errors.h"

// Base of the tasks, breaks and time-line entries: an identifier that must
// not be empty and a second text that travels with the element.
class OcraParamId {
 public:
  OcraParamId(const std::string& id, const std::string& text);  // MirthError 207 for ""
  OcraParamId(const OcraParamId&) = default;
  OcraParamId& operator=(const OcraParamId&) = default;
  virtual ~OcraParamId() = default;

  const std::string& getId() const { return id_; }
  const std::string& getText() const { return text_; }
  bool isIdValid() const { return !id_.empty(); }

 private:
  std::string id_;
  std::string text_;
};

class OcraParamTaskWithCycles : public OcraParamId {
 public:
  OcraParamTaskWithCycles(const std::string& id, const std::string& text, double cycleDuration,
                          int actionsPerCycle, int startKeyFrame, int endKeyFrame);

  double getCycleDuration() const { return cycleDuration_; }
  int getActionsPerCycle() const { return actionsPerCycle_; }
  int getStartKeyFrame() const { return startKeyFrame_; }
  int getEndKeyFrame() const { return endKeyFrame_; }
  bool isCycleDurationValid() const { return cycleDuration_ > 0.0; }
  bool isActionsPerCycleValid() const { return actionsPerCycle_ >= 0; }
  bool isStartKeyFrameValid() const { return startKeyFrame_ >= 0; }
  bool isEndKeyFrameValid() const { return endKeyFrame_ >= 0; }
  bool isKeyFramesValid() const { return startKeyFrame_ < endKeyFrame_; }
  bool isValid() const;
  tMirthError getErrorReason() const;

 private:
  double cycleDuration_;
  int actionsPerCycle_;
  int startKeyFrame_;
  int endKeyFrame_;
};

class OcraParamTaskWithoutCycles : public OcraParamId {
 public:
  OcraParamTaskWithoutCycles(const std::string& id, const std::string& text, double taskDuration,
                             double recovCompar);

  double getTaskDuration() const { return taskDuration_; }
  // The part of the task that counts as recovery.
  double getRecovCompar() const { return recovCompar_; }
  bool isTaskDurationValid() const { return taskDuration_ >= 0.0; }
  bool isRecovComparValid() const { return recovCompar_ >= 0.0; }
  bool isRecovComparLowerEqualTaskDuration() const { return recovCompar_ <= taskDuration_; }
  bool isValid() const;
  tMirthError getErrorReason() const;

 private:
  double taskDuration_;
  double recovCompar_;
};

class OcraParamBreak : public OcraParamId {
 public:
  OcraParamBreak(const std::string& id, const std::string& text, double duration);

  double getDuration() const { return duration_; }
  bool isDurationValid() const { return duration_ >= 0.0 && duration_ <= 60.0; }
  bool isValid() const { return isIdValid() && isDurationValid(); }
  tMirthError getErrorReason() const;

 private:
  double duration_;
};

// One hour of the shift, filled by the items id1 and id2.
class OcraParamTimeLine : public OcraParamId {
 public:
  OcraParamTimeLine(const std::string& id, const std::string& text, const std::string& id1,
                    const std::string& id2);

  const std::string& getId1() const { return id1_; }
  const std::string& getId2() const { return id2_; }
  bool isValid() const { return !id1_.empty() || !id2_.empty(); }
  tMirthError getErrorReason() const;

 private:
  std::string id1_;
  std::string id2_;
};

class OcraParamActionReqForces {
 public:
  OcraParamActionReqForces(const std::string& text, double rating, double durationInCycle,
                           const std::string& text2);

  double getRating() const { return rating_; }
  double getDurationInCycle() const { return durationInCycle_; }
  bool isValid() const;

 private:
  std::string text_;
  double rating_;
  double durationInCycle_;
  std::string text2_;
};

class OcraParamAddHazard {
 public:
  OcraParamAddHazard(const std::string& text, double rating);

  double getRating() const { return rating_; }
  bool isValid() const { return rating_ >= 0.0; }

 private:
  std::string text_;
  double rating_;
};

class OcraParam {
 public:
  enum ParamType : int {
    OPT_TASK_WITH_CYCLES = 0,
    OPT_TASK_WITHOUT_CYCLES = 1,
    OPT_BREAK = 2,
    OPT_TIME_LINE = 3,
    OPT_ACTION_REQ_FORCES = 4,
    OPT_ADD_HAZARD = 5
  };

  OcraParam() = default;
  OcraParam(const OcraParam&) = default;
  OcraParam& operator=(const OcraParam&) = default;
  virtual ~OcraParam() = default;

  // Tasks and breaks register their identifier when it is not registered
  // yet (the first registration wins, whatever its kind); nothing is
  // checked.
  void addTaskWithCycles(const OcraParamTaskWithCycles& task);
  void addTaskWithoutCycles(const OcraParamTaskWithoutCycles& task);
  void addBreak(const OcraParamBreak& pause);
  void addTimeLine(const OcraParamTimeLine& entry);
  void addActionReqForces(const OcraParamActionReqForces& action);
  void addAddHazard(const OcraParamAddHazard& hazard);

  const std::vector<OcraParamTaskWithCycles>& getTasksWithCycles() const { return withCycles_; }
  const std::vector<OcraParamTaskWithoutCycles>& getTasksWithoutCycles() const {
    return withoutCycles_;
  }
  const std::vector<OcraParamBreak>& getBreaks() const { return breaks_; }
  const std::vector<OcraParamTimeLine>& getTimeLines() const { return timeLines_; }
  const std::vector<OcraParamActionReqForces>& getActionsReqForces() const { return actions_; }
  const std::vector<OcraParamAddHazard>& getAddHazards() const { return hazards_; }

  // Whether the element would be valid if it were added now.
  bool isValid(const OcraParamTaskWithCycles& task) const;
  bool isValid(const OcraParamTaskWithoutCycles& task) const;
  bool isValid(const OcraParamBreak& pause) const;
  bool isValid(const OcraParamTimeLine& entry) const;
  bool isValid(const OcraParamActionReqForces& action) const;
  bool isValid(const OcraParamAddHazard& hazard) const;

  // The registry entry of an identifier; false when it is not registered.
  bool findId(const std::string& id, ParamType& type, int& index) const;
  // Why the element at the position is invalid, or MIRTH_NO_ERROR.
  // MirthError 14 for a position outside the list, 6 for another type.
  tMirthError getErrorReason(ParamType type, int index) const;
  // True when every element is valid; otherwise false with the kind and
  // position of the first invalid one.
  bool checkParams(ParamType& type, int& index) const;

 private:
  bool checkId(const std::string& id) const;
  bool checkId(const std::string& id, std::pair<ParamType, int>& entry) const;
  void addId(const std::string& id, ParamType type, int index);
  tMirthError checkTimeLine(const std::string& id1, const std::string& id2) const;
  // The element is the one registered under its identifier.
  bool isRegisteredAs(const std::string& id, ParamType type, int index) const;

  std::vector<OcraParamTaskWithCycles> withCycles_;
  std::vector<OcraParamTaskWithoutCycles> withoutCycles_;
  std::vector<OcraParamBreak> breaks_;
  std::vector<OcraParamTimeLine> timeLines_;
  std::vector<OcraParamActionReqForces> actions_;
  std::vector<OcraParamAddHazard> hazards_;
  std::map<std::string, std::pair<ParamType, int>> registry_;
};

#endif  // KORVEL_MISC_PROCESS_MIRTH_OCRAPARAM_H
