#include "misc/autonom/Action.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "misc/anthro/kaeutils.h"
#include "misc/autonom/Activity.h"
#include "misc/autonom/Angle3D.h"
#include "misc/autonom/AutonomCInterface.h"
#include "misc/autonom/AutonomObjectManager.h"
#include "misc/autonom/EnvObjectManager.h"
#include "misc/autonom/KeywordValues.h"
#include "misc/autonom/ObjectAnimationManager.h"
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
// The kinds this library builds (ActionFactory.cpp); the others have none.
tActionFactory g_factories[kActionSlots] = {nullptr,
                                            autonom_actions::NewBeam,
                                            autonom_actions::NewMoveIntoPosture,
                                            autonom_actions::NewMoveToPosition,
                                            autonom_actions::NewSitOn,
                                            autonom_actions::NewTranslate,
                                            autonom_actions::NewReturnToLastDefinedPosture,
                                            autonom_actions::NewTurn,
                                            autonom_actions::NewWalk,
                                            nullptr,
                                            autonom_actions::NewLadderClimbUp,
                                            autonom_actions::NewLadderClimbDown,
                                            autonom_actions::NewStairCaseUp,
                                            autonom_actions::NewStairCaseDown,
                                            autonom_actions::NewPushButton,
                                            autonom_actions::NewReInitPosture};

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

tActionFactory GetActionFactory(int type) {
  if (CActionType::fromInt(type).getValue() == ACTION_UNDEFINED) return nullptr;
  return g_factories[type];
}

CAction* MakeAction(int type, CObjectBehaviourManager* manager) {
  if (CActionType::fromInt(type).getValue() == ACTION_UNDEFINED) return nullptr;
  tActionFactory factory = g_factories[type];
  return factory != nullptr ? factory(manager) : nullptr;
}

// ---------------------------------------------------------------- CAction

CAction::CAction(CActionType type, CObjectBehaviourManager* manager)
    : type_(type), manager_(manager) {
  if (manager_ != nullptr) ani_ = manager_->getObjAniManager();
  delay_.set(1, 0, 0, 0);
}

ErrorData CAction::init(const CAction& other) {
  delay_ = other.delay_;
  ti_init_ = other.ti_init_;
  start_time_ = other.start_time_;
  if (manager_ == nullptr) return ED_FALSE;
  manager_->setTemplateSpeedFactor(other.speed_);
  speed_ = manager_->getGlobalSpeed() ? manager_->getGlobalSpeedFactor()
                                      : manager_->getTemplateSpeedFactor();
  dependency_kind_ = other.dependency_kind_;
  dependency_id_ = other.dependency_id_;
  if (other.manager_ != nullptr) {
    manager_ = other.manager_;
    ani_ = manager_->getObjAniManager();
  }
  father_ = other.father_;
  reserved_ = other.reserved_;
  continuation_ = other.continuation_;
  immediate_ = father_ != nullptr ? father_->immediate_ : false;
  return initData(other);
}

ErrorData CAction::init(const CVHTime& now, CObjectTimeManager* time, CAction* father) {
  if (time == nullptr) return ED_FALSE;
  time_ = time;
  ti_init_ = now;
  father_ = father;
  start_time_ = now + delay_;
  immediate_ = father != nullptr ? father->immediate_ : false;
  time->addTimeIndex(start_time_);
  return ED_TRUE;
}

ErrorData CAction::update(const CVHTime& now) {
  ErrorData result = ED_TRUE;
  if (state_ == AA_NEW) {
    if (now < ti_init_)
      state_ = AA_ABORTED;
    else if (now >= start_time_)
      state_ = AA_RUNNING;
  }
  if (state_ == AA_WAITING) {
    if (now < start_time_)
      state_ = AA_ABORTED;
    else if (!checkDependency())
      state_ = AA_RUNNING;
  }
  if (state_ == AA_RUNNING) {
    if (now < start_time_)
      state_ = AA_ABORTED;
    else
      result = act(now);
  }
  if (state_ == AA_ABORTED) {
    clearAcvList();
    if (manager_ != nullptr) {
      manager_->addToDeleteList(this);
      if (father_ == nullptr)
        if (CAutonomObjectManager* objects = manager_->getObjManager())
          objects->notify(MODE_ACTION_TERMINATED);
      manager_->setActingWalk(nullptr);
    }
    return result;
  }
  if (state_ == AA_TERMINATED) {
    if (ani_ != nullptr) {
      const int p = ani_->getCurrentPosture().getValue();
      if (p != ASV_AFTER_HAND_POSITION && p != ASV_AFTER_REACH) ani_->setLastDefinedPosture(p);
    }
    if (manager_ != nullptr) {
      manager_->addToDeleteList(this);
      if (father_ == nullptr) {
        if (CAutonomObjectManager* objects = manager_->getObjManager())
          objects->notify(MODE_ACTION_TERMINATED);
        manager_->setActingWalk(nullptr);
      }
    }
    return ED_TRUE;
  }
  return result;
}

bool CAction::checkDependency() {
  if (dependency_kind_ == 1 && manager_ != nullptr) {
    const CAction* a = manager_->getAction(dependency_id_);
    if (a != nullptr && a->getState() != AA_TERMINATED && a->getState() != AA_ABORTED) return true;
  } else if (dependency_kind_ == 2 && ani_ != nullptr) {
    const CActivity* a = ani_->getActivity(dependency_id_);
    if (a != nullptr && a->getState() != AA_TERMINATED && a->getState() != AA_ABORTED) return true;
  } else if (dependency_kind_ == 0) {
    return false;
  }
  dependency_kind_ = 0;
  return false;
}

ErrorData CAction::setDependencyOnAction(int action_id) {
  dependency_id_ = action_id;
  dependency_kind_ = 1;
  state_ = AA_WAITING;
  return ED_TRUE;
}

ErrorData CAction::setDependencyOnActivity(int activity_id) {
  dependency_id_ = activity_id;
  dependency_kind_ = 2;
  state_ = AA_WAITING;
  return ED_TRUE;
}

int CAction::addActivity(CActivity* activity) {
  if (ani_ == nullptr || activity == nullptr) return 0;
  const int id = ani_->addActivity(activity);
  acv_list_.push_back(id);
  return id;
}

ErrorData CAction::initAcv(CActivity* activity, const CVHTime& start) {
  if (activity == nullptr) return ED_FALSE;
  if (manager_ != nullptr)
    speed_ = manager_->getGlobalSpeed() ? manager_->getGlobalSpeedFactor()
                                        : manager_->getTemplateSpeedFactor();
  activity->setStartIndex(start);
  activity->setSpeed(speed_);
  return activity->init(ani_, time_);
}

ErrorData CAction::clearAcvList() {
  // The animation manager destroys activities once they end: only those it
  // still holds are aborted.
  if (ani_ != nullptr)
    for (int id : acv_list_)
      if (CActivity* a = ani_->getActivity(id)) a->setState(AA_ABORTED);
  acv_list_.clear();
  return ED_TRUE;
}

namespace {
constexpr double kDeg = 57.29577951308232;

double Acos(double c) { return std::acos(std::max(-1.0, std::min(1.0, c))); }
}  // namespace

ErrorData CAction::calcHeadingValues(CVector3D target, CAngle3D& angle, CVector3D& direction,
                                     bool direction_given, bool) {
  if (ani_ == nullptr) return ED_FALSE;
  if (!direction_given) direction = target - ani_->getPosition();
  direction.z = 0.0;
  direction.normalize();
  CVector3D h = ani_->getHeading(false);
  h.normalize();
  double gamma = Acos(h * direction) * kDeg;
  const CVector3D r = h | CVector3D(0.0, 0.0, 1.0);
  if (r * direction > 0.0) gamma = -gamma;
  angle.setG(0.0, 0.0, gamma);
  if (std::fabs(gamma) > 90.0) {
    if (gamma < 0.0) {
      angle.setG(0.0, 0.0, -90.0);
      direction = r;
    } else {
      angle.setG(0.0, 0.0, 90.0);
      direction = -r;
    }
  }
  return ED_TRUE;
}

ErrorData CAction::calcHeadingValues(CVector3D& target, CAngle3D& angle, CVector3D& direction,
                                     int side) {
  if (ani_ == nullptr) return ED_FALSE;
  direction = target - ani_->getPosition();
  direction.z = 0.0;
  direction.normalize();
  auto hip = [&](const char* link) {
    CVector3D h = ani_->getPelvisHeading(link);
    h.normalize();
    double g = Acos(h * direction) * kDeg;
    if (getOrientationV(link, h) * direction > 0.0) g = -g;
    return g;
  };
  if (side == ST_LEFT) {
    angle.setG(0.0, 0.0, hip("GHUL"));
    side_type_ = ST_LEFT;
  } else if (side == ST_RIGHT) {
    angle.setG(0.0, 0.0, hip("GHUR"));
    side_type_ = ST_RIGHT;
  } else if (side == ST_ANY) {
    const double left = hip("GHUL");
    const double right = hip("GHUR");
    if (std::fabs(right) < std::fabs(left)) {
      angle.setG(0.0, 0.0, right);
      side_type_ = ST_RIGHT;
    } else {
      angle.setG(0.0, 0.0, left);
      side_type_ = ST_LEFT;
    }
  } else {
    return ED_FALSE;
  }
  CMatrix4D rz = CMatrix4D::identity();
  rz.createRotationMatrix(CAngle3D(0.0, 0.0, angle.getGz()), VHC_Z);
  direction = rz * ani_->getHeading(false);
  return ED_TRUE;
}

CVector3D CAction::getOrientationV(const std::string& name, const CVector3D& v) {
  if (name == "GHUL" || name == "GHUR") return v | CVector3D(0.0, 0.0, 1.0);
  return CVector3D();
}

int CAction::getLastPosture() const {
  const int p = ani_ != nullptr ? ani_->getLastDefinedPosture().getValue() : 0;
  return p == 0 || (p >= 11 && p <= 40) ? static_cast<int>(ASV_STANDING) : p;
}

CEnvObject* CAction::getTopologyObject(const char* name, int number) const {
  CAutonomObjectManager* objects = manager_ != nullptr ? manager_->getObjManager() : nullptr;
  CEnvObjectManager* env = objects != nullptr ? objects->getEnvObjectManager() : nullptr;
  if (env == nullptr) return nullptr;
  return name != nullptr ? env->getEnvObject(name) : env->getEnvObject(number);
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
