#include "misc/autonom/Action.h"

#include <cstring>

#include "misc/anthro/kaeutils.h"
#include "misc/autonom/AutonomCInterface.h"
#include "misc/autonom/AutonomObjectManager.h"
#include "misc/autonom/KeywordValues.h"
#include "misc/autonom/ObjectBehaviourManager.h"
#include "misc/autonom/ObjectTimeManager.h"

namespace {

const char* const kStates[] = {"NEW", "WAITING", "RUNNING", "ABORTED", "TERMINATED"};
const char* const kStateTexts[] = {"New", "Waiting", "Running", "Aborted", "Terminated"};

// The index + 1 of the word (after the optional prefix) among the keywords,
// 0 when it is none of them.
int Find(const char* text) {
  if (text == nullptr) return 0;
  const char prefix[] = "AA_STATE_";
  if (std::strncmp(text, prefix, sizeof prefix - 1) == 0) text += sizeof prefix - 1;
  for (int i = 0; i < 5; ++i)
    if (std::strcmp(text, kStates[i]) == 0) return i + 1;
  return 0;
}

}  // namespace

CAA_State& CAA_State::operator=(const char* text) {
  value_ = static_cast<EAA_State>(Find(text));
  return *this;
}

void CAA_State::t2s(char* buffer) const {
  const bool known = value_ >= AA_NEW && value_ <= AA_TERMINATED;
  if (buffer == nullptr) return;
  std::strncpy(buffer, known ? kStateTexts[value_ - 1] : "Undefined", 10);
  buffer[10] = '\0';
}

ErrorData CAA_State::read(FILE* file) {
  *this = autonom_keyword::ReadToken(file);
  return value_ != AA_UNDEFINED ? ED_TRUE : ED_FALSE;
}

ErrorData CAA_State::readP(FILE* file, const char* name) {
  if (!autonom_keyword::ReadName(file, name)) return ED_FALSE;
  return read(file);
}

// ---------------------------------------------------------------- CActionType

namespace {

struct ActionKeyword {
  const char* text;
  EActionType value;
};

const ActionKeyword kActionTypes[] = {
    {"BEAM", ACTION_BEAM},
    {"MOVE_INTO_POSTURE", ACTION_MOVE_INTO_POSTURE},
    {"MOVE_TO_POSITION", ACTION_MOVE_TO_POSITION},
    {"SIT_ON", ACTION_SIT_ON},
    {"TRANSLATE", ACTION_TRANSLATE},
    {"RETURN_TO_LAST_DEFINED_POSTURE", ACTION_RETURN_TO_LAST_DEFINED_POSTURE},
    {"TURN", ACTION_TURN},
    {"WALK", ACTION_WALK},
    {"LADDER_CLIMB_UP", ACTION_LADDER_CLIMB_UP},
    {"LADDER_CLIMB_DOWN", ACTION_LADDER_CLIMB_DOWN},
    {"STAIR_CASE_UP", ACTION_STAIR_CASE_UP},
    {"STAIR_CASE_DOWN", ACTION_STAIR_CASE_DOWN},
    {"PUSH_BUTTON", ACTION_PUSH_BUTTON},
    {"RE_INIT_POSTURE", ACTION_RE_INIT_POSTURE}};

constexpr int kActionSlots = 16;
tActionFactory g_factories[kActionSlots] = {};

}  // namespace

CActionType& CActionType::operator=(const char* text) {
  value_ = ACTION_UNDEFINED;
  if (text == nullptr) return *this;
  if (std::strncmp(text, "ACTION_", 7) == 0) text += 7;
  for (const ActionKeyword& k : kActionTypes)
    if (std::strcmp(text, k.text) == 0) value_ = k.value;
  return *this;
}

std::string CActionType::t2s() const {
  for (const ActionKeyword& k : kActionTypes)
    if (k.value == value_) return k.text;
  return std::string();
}

ErrorData CActionType::read(FILE* file) {
  *this = autonom_keyword::ReadToken(file);
  return value_ != ACTION_UNDEFINED ? ED_TRUE : ED_FALSE;
}

ErrorData CActionType::readP(FILE* file, const char* name) {
  if (!autonom_keyword::ReadName(file, name)) return ED_FALSE;
  return read(file);
}

ErrorData CActionType::writeData(FILE* file) const {
  if (file != nullptr) std::fprintf(file, "ActionType\t%s\n", t2s().c_str());
  return ED_OK;
}

CActionType CActionType::fromInt(int value) {
  for (const ActionKeyword& k : kActionTypes)
    if (k.value == value) return CActionType(k.value);
  return CActionType();
}

bool RegisterActionFactory(int type, tActionFactory factory) {
  if (CActionType::fromInt(type).getValue() == ACTION_UNDEFINED) return false;
  g_factories[type] = factory;
  return true;
}

CAction* MakeAction(int type, CObjectBehaviourManager* manager) {
  if (CActionType::fromInt(type).getValue() == ACTION_UNDEFINED) return nullptr;
  tActionFactory factory = g_factories[type];
  return factory != nullptr ? factory(manager) : nullptr;
}

// ---------------------------------------------------------------- CAction

ErrorData CAction::init(const CAction& other) {
  if (manager_ == nullptr) return ED_FALSE;
  delay_ = other.delay_;
  start_time_ = other.start_time_;
  initData(other);
  manager_->setTemplateSpeedFactor(other.speed_);
  speed_ = manager_->getGlobalSpeed() ? manager_->getGlobalSpeedFactor()
                                      : manager_->getTemplateSpeedFactor();
  return ED_TRUE;
}

ErrorData CAction::init(const CVHTime& now, CObjectTimeManager* time, CAction*) {
  if (time == nullptr) return ED_FALSE;
  start_time_ = now + delay_;
  time->addTimeIndex(start_time_);
  return ED_TRUE;
}

ErrorData CAction::getCIData(tAutonomBehaviour* record) const {
  if (record == nullptr) return ED_FALSE;
  record->action_type = type_.getValue();
  record->delay = delay_.toAutonomTime();
  record->speed_factor = speed_;
  return getCIDataOwn(record);
}

ErrorData CAction::setVHB(const tAutonomBehaviour* record) {
  if (record == nullptr) return ED_FALSE;
  delay_.set(record->delay.milliseconds, record->delay.minutes, record->delay.hours,
             record->delay.days);
  speed_ = record->speed_factor;
  return setVHBOwn(record) != ED_FALSE ? ED_TRUE : ED_FALSE;
}

ErrorData CAction::writeData(FILE* file) const {
  if (file == nullptr) return ED_OK;
  type_.writeData(file);
  std::fprintf(file, "Delay\t%d %d %d %d\n", delay_.getDays(), delay_.getHours(),
               delay_.getMinutes(), delay_.getMilliseconds());
  std::fprintf(file, "SpeedFactor\t%.1f\n", speed_);
  writeOwn(file);
  return ED_OK;
}

ErrorData CAction::readVHB(FILE* file) {
  if (delay_.readP(file, "Delay") != ED_TRUE) return ED_FALSE;
  double speed = 0.0;
  if (gReadParameterDOUBLE(file, "SpeedFactor", &speed) != ED_TRUE) return ED_FALSE;
  speed_ = speed;
  return readOwn(file) != ED_FALSE ? ED_TRUE : ED_FALSE;
}

void CAction::finish(CAA_State state) {
  state_ = state;
  if (manager_ == nullptr) return;
  manager_->addToDeleteList(this);
  manager_->setActingWalk(nullptr);
  if (CAutonomObjectManager* objects = manager_->getObjManager())
    objects->notify(MODE_ACTION_TERMINATED);
}
