/*
 * Collects the input of an OCRA calculation and reports whether it can be used. Each element class
 * judges its own values; the set judges what needs more than one element, namely that identifiers
 * are unique and that time-line entries name registered tasks or breaks. The link between the two
 * is a registry from identifier to kind and list position, filled while tasks and breaks are added
 * and read by the lookups and checks. Adding does not judge the values, so checkParams belongs
 * after the last addition and before the numbers are used.
 */
#include "misc/process/mirth/OcraParam.h"

namespace {

[[noreturn]] void fail(tMirthError code, int line) { throw MirthError(code, __FILE__, line); }

}  // namespace

// ------------------------------------------------------------ elements

OcraParamId::OcraParamId(const std::string& id, const std::string& text) : id_(id), text_(text) {
  // Time-line entries pass through here too, so they need an identifier of their own besides the
  // two names they refer to.
  if (id_.empty()) fail(MIRTH_EMPTY_ID, __LINE__);
}

OcraParamTaskWithCycles::OcraParamTaskWithCycles(const std::string& id, const std::string& text,
                                                 double cycleDuration, int actionsPerCycle,
                                                 int startKeyFrame, int endKeyFrame)
    : OcraParamId(id, text),
      cycleDuration_(cycleDuration),
      actionsPerCycle_(actionsPerCycle),
      startKeyFrame_(startKeyFrame),
      endKeyFrame_(endKeyFrame) {}

bool OcraParamTaskWithCycles::isValid() const { return getErrorReason() == MIRTH_NO_ERROR; }

// Returns the first reason in this order, single values before the comparison between them. Start
// 5 with end 5 passes both single tests and gives MIRTH_KEY_FRAME_ORDER, as the end must lie
// strictly after the start; start -1 with end 3 gives MIRTH_START_KEY_FRAME. isValid is built on
// this list, so a rule added here reaches both.
tMirthError OcraParamTaskWithCycles::getErrorReason() const {
  if (!isIdValid()) return MIRTH_EMPTY_ID;
  if (!isCycleDurationValid()) return MIRTH_CYCLE_DURATION;
  if (!isActionsPerCycleValid()) return MIRTH_ACTIONS_PER_CYCLE;
  if (!isStartKeyFrameValid()) return MIRTH_START_KEY_FRAME;
  if (!isEndKeyFrameValid()) return MIRTH_END_KEY_FRAME;
  if (!isKeyFramesValid()) return MIRTH_KEY_FRAME_ORDER;
  return MIRTH_NO_ERROR;
}

OcraParamTaskWithoutCycles::OcraParamTaskWithoutCycles(const std::string& id,
                                                       const std::string& text, double taskDuration,
                                                       double recovCompar)
    : OcraParamId(id, text), taskDuration_(taskDuration), recovCompar_(recovCompar) {}

bool OcraParamTaskWithoutCycles::isValid() const { return getErrorReason() == MIRTH_NO_ERROR; }

// Recovery of 10 in a task of 10 minutes is accepted, 12 in 10 gives
// MIRTH_RECOVERY_EXCEEDS_DURATION. A task of 0 minutes is valid only with a recovery of 0.
tMirthError OcraParamTaskWithoutCycles::getErrorReason() const {
  if (!isIdValid()) return MIRTH_EMPTY_ID;
  if (!isTaskDurationValid()) return MIRTH_TASK_DURATION;
  if (!isRecovComparValid()) return MIRTH_RECOVERY_TIME;
  if (!isRecovComparLowerEqualTaskDuration()) return MIRTH_RECOVERY_EXCEEDS_DURATION;
  return MIRTH_NO_ERROR;
}

OcraParamBreak::OcraParamBreak(const std::string& id, const std::string& text, double duration)
    : OcraParamId(id, text), duration_(duration) {}

// isValid of this class states the same rules separately in the header; a change to one has to be
// made in the other.
tMirthError OcraParamBreak::getErrorReason() const {
  if (!isIdValid()) return MIRTH_EMPTY_ID;
  if (!isDurationValid()) return MIRTH_BREAK_DURATION;
  return MIRTH_NO_ERROR;
}

OcraParamTimeLine::OcraParamTimeLine(const std::string& id, const std::string& text,
                                     const std::string& id1, const std::string& id2)
    : OcraParamId(id, text), id1_(id1), id2_(id2) {}

// Sees only the entry itself, where the one possible reason is that both names are empty. Whether
// the names exist is decided by checkTimeLine, which needs the registry.
tMirthError OcraParamTimeLine::getErrorReason() const {
  return isValid() ? MIRTH_NO_ERROR : MIRTH_TIMELINE_FIRST_ID;
}

OcraParamActionReqForces::OcraParamActionReqForces(const std::string& text, double rating,
                                                   double durationInCycle, const std::string& text2)
    : text_(text), rating_(rating), durationInCycle_(durationInCycle), text2_(text2) {}

// Both values must lie in 0 to 100, limits included; a NaN fails the comparisons and is invalid.
bool OcraParamActionReqForces::isValid() const {
  return rating_ >= 0.0 && rating_ <= 100.0 && durationInCycle_ >= 0.0 && durationInCycle_ <= 100.0;
}

OcraParamAddHazard::OcraParamAddHazard(const std::string& text, double rating)
    : text_(text), rating_(rating) {}

// ------------------------------------------------------------ the set

bool OcraParam::checkId(const std::string& id) const { return registry_.count(id) == 0; }

// True means the identifier is free, and entry is then left as it was. Only after false does entry
// hold the kind and position of the owner.
bool OcraParam::checkId(const std::string& id, std::pair<ParamType, int>& entry) const {
  const auto it = registry_.find(id);
  if (it == registry_.end()) return true;
  entry = it->second;
  return false;
}

// An element whose identifier is taken is still appended by the caller but gets no entry here,
// which is how isRegisteredAs recognises it later.
void OcraParam::addId(const std::string& id, ParamType type, int index) {
  if (checkId(id)) registry_.emplace(id, std::make_pair(type, index));
}

void OcraParam::addTaskWithCycles(const OcraParamTaskWithCycles& task) {
  // The size before push_back is the position the task is about to take; registering after it
  // would store a position one too high.
  addId(task.getId(), OPT_TASK_WITH_CYCLES, static_cast<int>(withCycles_.size()));
  withCycles_.push_back(task);
}

void OcraParam::addTaskWithoutCycles(const OcraParamTaskWithoutCycles& task) {
  addId(task.getId(), OPT_TASK_WITHOUT_CYCLES, static_cast<int>(withoutCycles_.size()));
  withoutCycles_.push_back(task);
}

void OcraParam::addBreak(const OcraParamBreak& pause) {
  addId(pause.getId(), OPT_BREAK, static_cast<int>(breaks_.size()));
  breaks_.push_back(pause);
}

// The entry's own identifier is not registered, so entries may share one.
void OcraParam::addTimeLine(const OcraParamTimeLine& entry) { timeLines_.push_back(entry); }

void OcraParam::addActionReqForces(const OcraParamActionReqForces& action) {
  actions_.push_back(action);
}

void OcraParam::addAddHazard(const OcraParamAddHazard& hazard) { hazards_.push_back(hazard); }

// Meant for a task that is not in the set yet: once added, its identifier is taken and this
// returns false. checkParams therefore tests stored tasks with isRegisteredAs instead.
bool OcraParam::isValid(const OcraParamTaskWithCycles& task) const {
  return task.isValid() && checkId(task.getId());
}

bool OcraParam::isValid(const OcraParamTaskWithoutCycles& task) const {
  return task.isValid() && checkId(task.getId());
}

bool OcraParam::isValid(const OcraParamBreak& pause) const {
  return pause.isValid() && checkId(pause.getId());
}

// The names are looked up at the time of the call, so the tasks and breaks have to be added before
// an entry naming them is tested.
bool OcraParam::isValid(const OcraParamTimeLine& entry) const {
  return entry.isValid() && checkTimeLine(entry.getId1(), entry.getId2()) == 0;
}

bool OcraParam::isValid(const OcraParamActionReqForces& action) const { return action.isValid(); }

bool OcraParam::isValid(const OcraParamAddHazard& hazard) const { return hazard.isValid(); }

bool OcraParam::findId(const std::string& id, ParamType& type, int& index) const {
  std::pair<ParamType, int> entry;
  if (checkId(id, entry)) return false;
  type = entry.first;
  index = entry.second;
  return true;
}

// Returns 0 when the pair is accepted. An empty name is skipped, so an entry with only a second
// item passes. Two tasks with cycles may not share an entry, not even the same task named twice;
// one beside a break or a task without cycles may.
tMirthError OcraParam::checkTimeLine(const std::string& id1, const std::string& id2) const {
  bool firstWithCycles = false;
  std::pair<ParamType, int> entry;
  if (!id1.empty()) {
    if (checkId(id1, entry)) return MIRTH_TIMELINE_FIRST_ID;
    firstWithCycles = entry.first == OPT_TASK_WITH_CYCLES;
  }
  if (id2.empty()) return static_cast<tMirthError>(0);
  if (checkId(id2, entry)) return MIRTH_TIMELINE_SECOND_ID;
  if (entry.first == OPT_TASK_WITH_CYCLES && firstWithCycles)
    return MIRTH_TIMELINE_TWO_CYCLIC_TASKS;
  return static_cast<tMirthError>(0);
}

namespace {

template <class List>
const typename List::value_type& at(const List& list, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= list.size())
    fail(MIRTH_INDEX_OUT_OF_RANGE, __LINE__);
  return list[static_cast<std::size_t>(index)];
}

}  // namespace

tMirthError OcraParam::getErrorReason(ParamType type, int index) const {
  switch (type) {
    case OPT_TASK_WITH_CYCLES:
      return at(withCycles_, index).getErrorReason();
    case OPT_TASK_WITHOUT_CYCLES:
      return at(withoutCycles_, index).getErrorReason();
    case OPT_BREAK:
      return at(breaks_, index).getErrorReason();
    case OPT_TIME_LINE:
      return at(timeLines_, index).getErrorReason();
    case OPT_ACTION_REQ_FORCES:
      at(actions_, index);
      return MIRTH_NO_ERROR;
    case OPT_ADD_HAZARD:
      at(hazards_, index);
      return MIRTH_NO_ERROR;
  }
  // Reached only when type holds a number outside the enumeration.
  fail(MIRTH_INVALID_ARGUMENT, __LINE__);
}

// Kind and position must both match, because the registry keeps just the first owner of an
// identifier. If tasks 0 and 2 carry the same one, the entry says 0: task 0 passes and task 2 is
// reported.
bool OcraParam::isRegisteredAs(const std::string& id, ParamType type, int index) const {
  std::pair<ParamType, int> entry;
  return !checkId(id, entry) && entry.first == type && entry.second == index;
}

// Goes through the lists in the order of the enumeration and stops at the first invalid element;
// type and index are written only then.
bool OcraParam::checkParams(ParamType& type, int& index) const {
  const auto invalid = [&](ParamType t, std::size_t i) {
    type = t;
    index = static_cast<int>(i);
    return false;
  };
  for (std::size_t i = 0; i < withCycles_.size(); ++i)
    if (!withCycles_[i].isValid() ||
        !isRegisteredAs(withCycles_[i].getId(), OPT_TASK_WITH_CYCLES, static_cast<int>(i)))
      return invalid(OPT_TASK_WITH_CYCLES, i);
  for (std::size_t i = 0; i < withoutCycles_.size(); ++i)
    if (!withoutCycles_[i].isValid() ||
        !isRegisteredAs(withoutCycles_[i].getId(), OPT_TASK_WITHOUT_CYCLES, static_cast<int>(i)))
      return invalid(OPT_TASK_WITHOUT_CYCLES, i);
  for (std::size_t i = 0; i < breaks_.size(); ++i)
    if (!breaks_[i].isValid() ||
        !isRegisteredAs(breaks_[i].getId(), OPT_BREAK, static_cast<int>(i)))
      return invalid(OPT_BREAK, i);
  // The test for new entries also suits stored ones, since an entry is not registered and cannot
  // collide with itself.
  for (std::size_t i = 0; i < timeLines_.size(); ++i)
    if (!isValid(timeLines_[i])) return invalid(OPT_TIME_LINE, i);
  for (std::size_t i = 0; i < actions_.size(); ++i)
    if (!actions_[i].isValid()) return invalid(OPT_ACTION_REQ_FORCES, i);
  for (std::size_t i = 0; i < hazards_.size(); ++i)
    if (!hazards_[i].isValid()) return invalid(OPT_ADD_HAZARD, i);
  return true;
}
