#include "misc/autonom/ActionWalkTopology.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/str.h"
#include "misc/autonom/ActionMoveIntoPosture.h"
#include "misc/autonom/ActionTurn.h"
#include "misc/autonom/ActionWalk.h"
#include "misc/autonom/AcvReturnToLastDefinedPosture.h"
#include "misc/autonom/AcvTranslate.h"
#include "misc/autonom/AcvWalkLadder.h"
#include "misc/autonom/AcvWalkStairs.h"
#include "misc/autonom/AutonomCInterface.h"
#include "misc/autonom/KeywordValues.h"
#include "misc/autonom/ObjectAnimationManager.h"
#include "misc/autonom/ObjectBehaviourManager.h"

namespace {
const char kUndefinedName[] = "UNDEFINED_NAME";
constexpr int kWalkLadderUpLeft = 26;
// How far from the climb's start the manikin may stand and start climbing
// without being placed.
constexpr double kStartTolerance = 50.0;
// The room a shoe leaves in front of the longest toe: about 12 mm in a
// shoe that fits (Merriman L.M., in Merriman & Turner, Assessment of the
// Lower Limb, 2nd ed., 2002, p. 257; 10 mm by other foot specialists).
constexpr double kToeAllowance = 12.0;
// How far a foot set down on a stair tread keeps the front of its shoe
// off the next riser: this installation's choice.
constexpr double kRiserClearance = 10.0;
// The side rails of a ladder that gives access to a landing extend at
// least 3 ft (914.4 mm) above it (29 CFR 1926.1053(b)(1)); the hands hold
// no higher on them.
constexpr double kRailExtension = 914.4;

// Every coordinate strictly within d.
bool Within(const CVector3D& a, const CVector3D& b, double d) {
  return std::fabs(a.x - b.x) < d && std::fabs(a.y - b.y) < d && std::fabs(a.z - b.z) < d;
}

CVector3D Side(const CVector3D& facing) {
  CVector3D side = CVector3D(0, 0, 1) | facing;
  side.normalize();
  return side;
}

// 1: a grip of the left hand, 0: of the right.
CHandPoint Grip(bool left, const CVector3D& axis, const CVector3D& at) {
  CHandPoint p;
  p.side = left ? 1 : 0;
  p.normal = CVector3D(0, 1, 0);
  p.direction = axis;
  p.position = at;
  return p;
}
}  // namespace

CActionWalkTopology::CActionWalkTopology(CActionType type, CObjectBehaviourManager* manager)
    : CAction(type, manager) {}

CActionWalkTopology::~CActionWalkTopology() = default;

CVHTime CActionWalkTopology::getApproxDuration() const {
  CVHTime d;
  d.set(2000, 0, 0, 0);
  return d;
}

void CActionWalkTopology::setTargetName(const char* name) {
  target_name_ = name != nullptr ? std::string(name, strnlen(name, 511)) : std::string();
}

CEnvObject* CActionWalkTopology::getTopoObject() const {
  if (target_name_ == kUndefinedName) return nullptr;
  return getTopologyObject(target_name_.c_str(), target_id_);
}

bool CActionWalkTopology::isUpwards() const {
  const int t = type_.getValue();
  return t == ACTION_LADDER_CLIMB_UP || t == ACTION_STAIR_CASE_UP;
}

bool CActionWalkTopology::isStairs() const {
  const int t = type_.getValue();
  return t == ACTION_STAIR_CASE_UP || t == ACTION_STAIR_CASE_DOWN;
}

std::vector<const CFootStep*> CActionWalkTopology::getFootSteps() const {
  std::vector<const CFootStep*> steps;
  for (const auto& s : foot_steps_) steps.push_back(s.get());
  return steps;
}

void CActionWalkTopology::clearFootSteps() {
  anchor_steps_.clear();
  target_steps_.clear();
  foot_steps_.clear();
}

CVector3D CActionWalkTopology::rankPoint(int i, double foot) const {
  CVector3D x = path_start_ + course_ * (i * rank_spacing_);
  if (type_.getValue() == ACTION_STAIR_CASE_DOWN && i > 0 && foot > step_depth_ * 0.5)
    x = x - facing_ * std::fabs(foot - step_depth_ * 0.5);
  return x;
}

CVector3D CActionWalkTopology::rankCentre(int k) const {
  return CVector3D(lowest_rank_->getTranslation()) +
         CVector3D(step_object_->getNormalizedCourseVector()) * (rank_spacing_ * (k - 1));
}

ErrorData CActionWalkTopology::updateStance() {
  CVector3D hip, heel, ball, toe;
  if (ani_->getKorvelRefPointPos("AUTONOM_RP_LEFT_HIP_JOINT", hip) != ED_OK ||
      ani_->getKorvelRefPointPos("AUTONOM_RP_LEFT_HEEL", heel) != ED_OK ||
      ani_->getKorvelRefPointPos("AUTONOM_RP_LEFT_BOF", ball) != ED_OK)
    return ED_FALSE;
  // The tip of the toes (the skin's Acropodion); a body without it has
  // none beyond the ball.
  if (ani_->getKorvelRefPointPos("AcropodionL", toe) != ED_OK) toe = ball;
  heel.z = ball.z = toe.z = hip.z;
  const double hip_to_ball = (hip - ball).length();
  stance_back_ = hip_to_ball;
  if (type_.getValue() == ACTION_STAIR_CASE_UP) {
    // A foot set down on a tread: the shoe (the foot and its toe
    // allowance) centred on the tread where it fits, else its front the
    // clearance short of the next riser, the heel beyond the nosing.
    const double heel_to_ball = (ball - heel).length();
    const double shoe = std::max((toe - heel).length(), heel_to_ball) + kToeAllowance;
    const double heel_at =
        std::min(-0.5 * shoe, 0.5 * step_depth_ - kRiserClearance - shoe);  // from the centre
    stance_back_ = hip_to_ball - (heel_at + heel_to_ball);
  }
  return ED_TRUE;
}

CVector3D CActionWalkTopology::onRank(const CVector3D& at, int k) const {
  const CVector3D stance = rankCentre(k) - facing_ * stance_back_;
  CVector3D level = facing_;
  level.z = 0.0;
  level.normalize();
  return at + level * ((stance - at) * level);
}

ErrorData CActionWalkTopology::updatePath(bool) {
  if (ani_ == nullptr) return ED_FALSE;
  ani_->resetFloorLevelUpToDate();
  CEnvObject* object = target_name_ == kUndefinedName
                           ? getTopologyObject(nullptr, target_id_)
                           : getTopologyObject(target_name_.c_str(), target_id_);
  if (object == nullptr) return ED_FALSE;
  if (object->getType() != EOT_LADDER && object->getType() != EOT_STAIRS) {
    state_ = AA_TERMINATED;
    return ED_FALSE;
  }
  step_object_ = static_cast<CBaseStepBasedObj*>(object);
  lowest_rank_ = step_object_->getLowestRank();
  if (lowest_rank_ == nullptr) return ED_FALSE;
  const bool stairs = object->getType() == EOT_STAIRS;
  if (stairs) step_depth_ = lowest_rank_->getDepthOfStepArea();
  path_start_ = lowest_rank_->getTranslation();
  facing_ = lowest_rank_->getDownCourse();
  const int n = step_object_->getRanksCountNumber();
  ranks_count_ = n;
  rank_spacing_ = step_object_->getRanksTranslationFactor();
  course_ = step_object_->getNormalizedCourseVector();
  const int k = steps_to_go_ == -1 ? n : steps_to_go_;
  const CVector3D rank_step = course_ * rank_spacing_;
  path_start_ = path_start_ - rank_step;
  if (updateStance() != ED_TRUE) return ED_FALSE;
  if (stairs && !isUpwards()) {
    double foot = 0.0;
    if (ani_->getKorvelLeftFootLength(foot) != ED_OK) return ED_FALSE;
    if (foot > step_depth_ * 0.5) path_start_ = path_start_ - facing_ * (foot - step_depth_ * 0.5);
  } else {
    // Up a staircase the manikin stands back from each step's centre so
    // far that his shoes keep off the next riser; on a ladder so far that
    // his balls stand on the rung, the rank point.
    path_start_ = path_start_ - facing_ * stance_back_;
  }
  path_end_ = path_start_;
  int r = 0;
  getCurrentRanksNr(r);
  if (isUpwards()) {
    path_end_ = path_end_ + rank_step * std::min(r + k, n);
  } else {
    // From the top: a descent of k ranks ends k ranks below the rank the
    // manikin stands on (r taken as n off the object).
    const int from = r == 0 ? n : r;
    if (from - k > 0) path_end_ = path_end_ + rank_step * (from - k);
    path_start_ = path_start_ + rank_step * n;
    if (stairs) {
      facing_ = facing_ * -1.0;
      // On the top step, facing down the stairs, the standing feet's balls
      // lie ahead of the manikin's position by the ball distance: the start
      // lies back from the top step's centre so far that they stay on its
      // tread, however far within the start tolerance he stands.  (The
      // foot's overhang that moves the start of an ascent back from the
      // first riser would move it towards the nosing here.)
      CVector3D hip, ball;
      if (ani_->getKorvelRefPointPos("AUTONOM_RP_LEFT_HIP_JOINT", hip) != ED_OK ||
          ani_->getKorvelRefPointPos("AUTONOM_RP_LEFT_BOF", ball) != ED_OK)
        return ED_FALSE;
      ball.z = hip.z;
      const CVector3D top = CVector3D(lowest_rank_->getTranslation()) + rank_step * (n - 1);
      const double back = (hip - ball).length() + kStartTolerance - step_depth_ * 0.5;
      path_start_ = top - facing_ * std::max(0.0, back);
    }
    course_ = course_ * -1.0;
  }
  const CBaseFloor* start = step_object_->getStartBaseFloor();
  const CBaseFloor* end = step_object_->getEndBaseFloor();
  if (start == nullptr || end == nullptr) return ED_FALSE;
  start_floor_level_ = isUpwards() ? start->getFloorLevel() : end->getFloorLevel();
  start_position_ = path_start_;
  total_ranks_ = n;
  path_valid_ = true;
  foot_steps_valid_ = false;
  return ED_TRUE;
}

ErrorData CActionWalkTopology::getCurrentRanksNr(int& rank) {
  rank = 0;
  double foot = 0.0;
  ani_->getKorvelLeftFootLength(foot);
  CVector3D q = ani_->getPosition();
  q.z = ani_->getFloorLevel();
  for (int i = 0; i <= ranks_count_; ++i)
    if (Within(rankPoint(i, foot), q, 100.0)) {
      rank = i;
      break;
    }
  return ED_TRUE;
}

ErrorData CActionWalkTopology::checkPosition() {
  if (ani_ == nullptr) return ED_FALSE;
  const double floor = ani_->getFloorLevel();
  CVector3D q = ani_->getPosition();
  q.z = floor;
  if (!Within(q, start_position_, 10.0)) {
    approach_position_ = ani_->getPosition();
    approach_position_.z -= floor - start_floor_level_;
    level_correction_ = true;
  }
  position_checked_ = true;
  return ED_TRUE;
}

ErrorData CActionWalkTopology::checkObjectAreaPosition() {
  if (ani_ == nullptr) return ED_FALSE;
  double foot = 0.0;
  if (ani_->getKorvelLeftFootLength(foot) != ED_OK) return ED_FALSE;
  path_start_ = start_position_;
  const double floor = ani_->getFloorLevel();
  CVector3D q = ani_->getPosition();
  q.z = floor;
  on_object_ = false;
  if (ranks_count_ < 0) return ED_FALSE;
  int i = 0;
  CVector3D x;
  for (; i <= ranks_count_; ++i) {
    x = rankPoint(i, foot);
    if (Within(x, q, 100.0)) break;
  }
  if (i > ranks_count_) return ED_FALSE;
  path_start_ = CVector3D(x.x, x.y, floor);
  current_rank_ = i;
  foot_steps_valid_ = false;
  hand_points_valid_ = false;
  approach_position_ = ani_->getPosition() + CVector3D(0, 0, x.z - floor);
  on_object_ = true;
  return level_correction_ && i == 0 ? ED_FALSE : ED_TRUE;
}

void CActionWalkTopology::applyStepsToPlan() {
  const int left = total_ranks_ - current_rank_;
  ranks_count_ = steps_to_go_ == -1 ? left : std::min(steps_to_go_, left);
}

ErrorData CActionWalkTopology::updateFootSteps() {
  if (ani_ == nullptr) return ED_FALSE;
  CVector3D hip_r, hip_l, heel, ball;
  double foot = 0.0;
  if (ani_->getKorvelRefPointPos("AUTONOM_RP_RIGHT_HIP_JOINT", hip_r) != ED_OK ||
      ani_->getKorvelRefPointPos("AUTONOM_RP_LEFT_HIP_JOINT", hip_l) != ED_OK ||
      ani_->getKorvelRefPointPos("AUTONOM_RP_LEFT_HEEL", heel) != ED_OK ||
      ani_->getKorvelRefPointPos("AUTONOM_RP_LEFT_BOF", ball) != ED_OK ||
      ani_->getKorvelLeftFootLength(foot) != ED_OK)
    return ED_FALSE;
  CVector3D b = ani_->getKorvelPosition();
  b.z = hip_r.z;
  const double d_right = (b - hip_r).length(), d_left = (b - hip_l).length();
  heel.z = ball.z = hip_l.z;
  const double d_heel = (hip_l - heel).length(), d_ball = (hip_l - ball).length();
  current_step_left_ = ani_->getCurrentPosture().getValue() == kWalkLadderUpLeft;
  step_length_ = (course_ * rank_spacing_).length();
  CVector3D p = ani_->getPosition();
  p.z = ani_->getFloorLevel();
  clearFootSteps();
  applyStepsToPlan();
  const CVector3D side = Side(facing_);
  auto make = [&](const CVector3D& at) {
    const double h = current_step_left_ ? d_left : -d_right;
    const CVector3D r = at + side * h;
    auto step = std::make_unique<CFootStep>();
    step->left = current_step_left_;
    step->up = CVector3D(0, 0, 1);
    step->heel = r - facing_ * d_heel;
    step->ball = r + facing_ * d_ball;
    step->heading = facing_;
    step->length = step_length_;
    foot_steps_.push_back(std::move(step));
    return foot_steps_.back().get();
  };
  // Down a staircase each foot set down stands on the tread of its step,
  // heel and ball each on it: the foot centred along the facing on the
  // step's centre, one going from the last (the points planned from the
  // manikin's position carry his offset from the path, and a foot set
  // ahead of the hip by its ball distance from such a point put the ball
  // beyond the nosing, in the air above the tread below).  The floor below
  // counts as a tread one going beyond the lowest step.
  const bool stairs_down = type_.getValue() == ACTION_STAIR_CASE_DOWN && lowest_rank_ != nullptr;
  const auto on_tread = [&](const CVector3D& at, int from_top) {
    const CVector3D centre = CVector3D(lowest_rank_->getTranslation()) -
                             course_ * (rank_spacing_ * (total_ranks_ - 1 - from_top));
    return at + facing_ * ((centre - at) * facing_ + 0.5 * (d_heel - d_ball));
  };
  // Up a staircase and on a ladder each foot set down stands on its rank
  // as the object gives it, whatever the manikin's offset from the path's
  // start within the start tolerance: the rank of a step from the start
  // floor.
  const bool ladder =
      type_.getValue() == ACTION_LADDER_CLIMB_UP || type_.getValue() == ACTION_LADDER_CLIMB_DOWN;
  const bool placed = lowest_rank_ != nullptr && step_object_ != nullptr &&
                      (ladder || type_.getValue() == ACTION_STAIR_CASE_UP);
  const auto rank_of = [&](int i) {
    return isUpwards() ? current_rank_ + i : total_ranks_ - (current_rank_ + i);
  };
  const auto set_down = [&](const CVector3D& at, int i) {
    if (stairs_down) return on_tread(at, current_rank_ + i);
    if (placed) return onRank(at, rank_of(i));
    return at;
  };
  for (int i = 0; i <= ranks_count_; ++i) {
    if (i + current_rank_ == total_ranks_) p = path_end_;
    CFootStep* step = make(i > 0 ? set_down(p, i) : p);
    if (i == 0)
      anchor_steps_.insert(anchor_steps_.begin(), step);
    else
      target_steps_.push_back(step);
    current_step_left_ = !current_step_left_;
    p = p + course_ * rank_spacing_;
  }
  // The closing step beside the last.
  target_steps_.push_back(make(set_down(path_end_, ranks_count_)));
  foot_steps_valid_ = true;
  return ED_TRUE;
}

ErrorData CActionWalkTopology::updateHandPoints() {
  if (ani_ == nullptr || lowest_rank_ == nullptr || step_object_ == nullptr) return ED_FALSE;
  applyStepsToPlan();
  const double floor = ani_->getFloorLevel();
  path_start_ = ani_->getPosition();
  path_start_.z = floor;
  const CVector3D sl = ani_->getKorvelAbsJointPosition("GSL");
  const double w = lowest_rank_->getWideOfStepArea() * 0.5;
  double arm = 0.0;
  if (ani_->getKorvelLeftArmLength(arm) != ED_OK) return ED_FALSE;
  const double a = arm * 0.8;
  const double reach = std::sqrt((sl.z - floor) * (sl.z - floor) + a * a);
  const CVector3D base = path_start_;
  const CVector3D rank_step = course_ * rank_spacing_;
  const bool ladder_down = type_.getValue() == ACTION_LADDER_CLIMB_DOWN;
  const bool upwards = isUpwards();
  CVector3D q =
      ladder_down ? base - course_ * reach + rank_step * 2.5 : base + course_ * (reach * 0.75);
  // The rung (or rank) a grip holds, counted from the start floor, and the
  // highest: on a ladder the hands hold its rungs and, above the top one,
  // the rails as far as they extend above the landing.
  int first = 1, highest = INT_MAX;
  const bool rungs = rank_spacing_ > 0.0 && !isStairs();
  if (rungs) {
    const double rise = std::fabs(CVector3D(step_object_->getNormalizedCourseVector()).z);
    highest = total_ranks_ +
              (rise * rank_spacing_ > 0.0
                   ? static_cast<int>(std::floor(kRailExtension / (rise * rank_spacing_) + 1e-9))
                   : 0);
    // The rank the manikin stands on.
    const int here = upwards ? current_rank_ : total_ranks_ - current_rank_;
    const CVector3D out = Side(facing_) * w;
    if (ladder_down) {
      // Down from the top rank the first grips lie above it, on the rung
      // spacing carried up the rails: on the rung nearest the point above
      // (the one that crouching down the first step keeps within the
      // arm's reach).
      first = here - static_cast<int>(std::lround((q - base) * course_ / rank_spacing_));
    } else {
      // Up a ladder the first grips are on the rung nearest three quarters
      // of the arm's length from the shoulder.
      double miss = 0.0;
      for (int k = here + 1; k <= highest; ++k) {
        const double m = std::fabs((rankCentre(k) + out - sl).length() - 0.75 * arm);
        if (k == here + 1 || m < miss) {
          miss = m;
          first = k;
        }
      }
    }
    first = std::min(first, highest);
  }
  const auto grip_line = [&](int k) {
    return rungs ? rankCentre(std::min(k, highest)) : q + rank_step * (k - first);
  };
  // A grip above the top rung holds the rail, down to the top rung.
  const auto grip = [&](bool left, const CVector3D& axis, int k, double across) {
    CHandPoint g = Grip(left, axis, grip_line(k) + Side(facing_) * across);
    if (rungs && k > total_ranks_) g.slide = rankCentre(total_ranks_) - grip_line(k);
    return g;
  };
  const int next = upwards ? 1 : -1;
  CVector3D side = Side(facing_);
  next_hand_left_ = true;
  int k = first;
  hand_points_.push_back(grip(true, side, k, w));
  hand_points_.push_back(grip(false, side * -1.0, k, -w));
  k += next;
  for (int i = 0; i <= ranks_count_; ++i) {
    hand_points_.push_back(grip(next_hand_left_, side, k, next_hand_left_ ? w : -w));
    next_hand_left_ = !next_hand_left_;
    side = side * -1.0;
    k += next;
  }
  const double u = ladder_down ? -1.0 : 1.0;
  ladder_angle_ = std::acos(course_ * CVector3D(0, 0, u)) * 57.29577951308232;
  hand_points_valid_ = true;
  return ED_TRUE;
}

CVector3D CActionWalkTopology::getStartPosition() {
  if (lowest_rank_ == nullptr || ani_ == nullptr) return CVector3D();
  CVector3D p = lowest_rank_->getTranslation();
  if (!isUpwards()) p = p - course_ * (ranks_count_ * rank_spacing_);
  p.z = ani_->getPosition().z;
  return p;
}

CVector3D CActionWalkTopology::getEndPosition() {
  CVector3D e = start_position_ + course_ * (ranks_count_ * rank_spacing_);
  double leg = 0.0;
  if (ani_ != nullptr) ani_->getKorvelLeftLegLength(leg);
  e.z += leg;
  return e;
}

ErrorData CActionWalkTopology::initData(const CAction& other) {
  const auto& o = static_cast<const CActionWalkTopology&>(other);
  target_name_ = o.target_name_;
  target_id_ = o.target_id_;
  steps_to_go_ = o.ranks_count_;
  return ED_TRUE;
}

ErrorData CActionWalkTopology::getCIDataOwn(tAutonomBehaviour* record) const {
  tAutonomClimbData& d = record->data.climb;
  d.value = behaviour_value_;
  d.step_count = ranks_count_;
  d.name = StrNewF2(target_name_.c_str(), __FILE__, __LINE__);
  return d.name != nullptr ? ED_TRUE : ED_FALSE;
}

ErrorData CActionWalkTopology::setVHBOwn(const tAutonomBehaviour* record) {
  const tAutonomClimbData& d = record->data.climb;
  if (d.name == nullptr) return ED_FALSE;
  behaviour_value_ = d.value;
  setTargetName(d.name);
  ranks_count_ = d.step_count;
  return ED_TRUE;
}

void CActionWalkTopology::writeOwn(FILE* file) const {
  std::fprintf(file, "TargetName\t%s\n", autonom_keyword::WrittenName(target_name_));
  std::fprintf(file, "StepCount\t%d\n", ranks_count_);
}

ErrorData CActionWalkTopology::readOwn(FILE* file) {
  using autonom_keyword::ReadTokenOrEnd;
  auto integer = [](const std::string& text, int& value) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || v < INT_MIN || v > INT_MAX) return false;
    value = static_cast<int>(v);
    return true;
  };
  const std::string key = ReadTokenOrEnd(file);
  const std::string value = ReadTokenOrEnd(file);
  if (key == "TargetName" && !value.empty()) {
    setTargetName(autonom_keyword::NameRead(value).c_str());
  } else if (key == "TargetID") {
    int id = 0;
    if (!integer(value, id)) return ED_FALSE;
    target_id_ = id;
    target_name_ = kUndefinedName;
  } else {
    return ED_FALSE;
  }
  int count = 0;
  if (ReadTokenOrEnd(file) != "StepCount" || !integer(ReadTokenOrEnd(file), count)) return ED_FALSE;
  ranks_count_ = count;
  return ED_TRUE;
}

// ---------------------------------------------------------------- climbing

void CActionWalkTopology::standUp() {
  QueueMoveIntoPosture(*this, act_time_, ASV_STANDING, speed_);
}

void CActionWalkTopology::turnToFacing() {
  auto* turn = new CActionTurn(manager_);
  turn->setTargetPosition(path_start_);
  turn->setTargetHeading(facing_);
  turn->setHeadingFlag(true);
  turn->setSpeed(speed_);
  turn->init(act_time_, time_, this);
  setDependencyOnAction(manager_->addAction(turn, true, true, false));
}

void CActionWalkTopology::placeAt(const CVector3D& target, bool wait) {
  auto* place = new CAcvTranslate(this);
  place->setTargetPosition(target);
  place->setBeamFactor(true);
  initAcv(place, act_time_);
  const int id = addActivity(place);
  if (wait) setDependencyOnActivity(id);
}

bool CActionWalkTopology::checkPostureS() {
  if (ani_->getCurrentPosture().getValue() == ASV_STANDING) return true;
  standUp();
  return false;
}

bool CActionWalkTopology::checkPosture() {
  const int p = ani_->getCurrentPosture().getValue();
  if (p == ASV_STANDING || p == right_posture_ || p == left_posture_) return true;
  standUp();
  return false;
}

ErrorData CActionWalkTopology::act(const CVHTime& now) {
  act_time_ = now;
  if (ani_ == nullptr || manager_ == nullptr) return ED_FALSE;
  const CVector3D p = ani_->getPosition();
  if (ani_->getTargetReached()) {
    if (!manager_->headingFor(facing_)) {
      turnToFacing();
      return ED_TRUE;
    }
    ani_->setTargetReached(false);
    path_valid_ = true;
  }
  if (!path_valid_) {
    if (updatePath() != ED_TRUE) return ED_FALSE;
    if (!position_checked_) {
      checkPosition();
      if (Within(p, getEndPosition(), 100.0)) {
        state_ = AA_TERMINATED;
        return ED_TRUE;
      }
      if (!checkPostureS()) {
        path_valid_ = false;
        return ED_TRUE;
      }
      const ErrorData area = checkObjectAreaPosition();
      if ((area != ED_TRUE && level_correction_) || on_object_) {
        placeAt(approach_position_);
        path_valid_ = false;
        position_checked_ = true;
        on_object_ = false;
        return ED_TRUE;
      }
    }
    path_start_.z = p.z;
    const double d = (path_start_ - p).length();
    if (d > kStartTolerance) {
      if (!checkPostureS()) {
        path_valid_ = false;
        return ED_TRUE;
      }
      if (d < 100.0) {
        placeAt((p + path_start_) * 0.5);
        path_valid_ = false;
        position_checked_ = true;
        on_object_ = false;
        return ED_TRUE;
      }
      if (checkObjectAreaPosition() != ED_TRUE) {
        auto* walk = new CActionWalk(manager_);
        walk->setTargetPositionVec(path_start_);
        walk->setSpeed(speed_);
        walk->init(act_time_, time_, this);
        setDependencyOnAction(manager_->addAction(walk, true, true, false));
        path_valid_ = false;
        return ED_TRUE;
      }
    }
    if (!manager_->headingFor(facing_)) {
      turnToFacing();
      return ED_TRUE;
    }
  }
  // Either flag: the step activities report a failed limb solution in the
  // action's flag, others in the animation manager's.  The manikin goes
  // back to its last defined posture where it stands, and the climb ends
  // as failed: aborted, its own flag kept, the decision failing.  (Placing
  // it at the climb's far end would report a climb never made as done.)
  // The animation manager's flag is cleared, or every action after would
  // take the failure for its own.
  if (ani_->getInverseKinematicsFailed() || ik_failed_) {
    ani_->setActionState(AA_WAITING);  // 2: finished
    ani_->setLastDefinedPosture(getLastPosture());
    ani_->setCurrentPosture(ani_->getLastDefinedPosture());
    ik_failed_ = true;
    ani_->setInverseKinematicsFailed(false);
    if (!return_started_) {
      auto* back = new CAcvReturnToLastDefinedPosture(this);
      back->setSpeed(speed_);
      initAcv(back, act_time_);
      setDependencyOnActivity(addActivity(back));
      return_started_ = true;
      return ED_TRUE;
    }
    state_ = AA_ABORTED;
    return ED_FALSE;
  }
  if (!checkPosture()) return ED_FALSE;
  if (!path_valid_ && updatePath() != ED_TRUE) return ED_FALSE;
  if (!foot_steps_valid_ && updateFootSteps() != ED_TRUE) return ED_FALSE;
  if (!hand_points_valid_ && updateHandPoints() != ED_TRUE) return ED_FALSE;
  if (doStep() != ED_TRUE) return ED_FALSE;
  if (state_ != AA_TERMINATED && state_ != AA_ABORTED && !target_steps_.empty()) {
    anchor_steps_.insert(anchor_steps_.begin(), target_steps_.front());
    target_steps_.erase(target_steps_.begin());
  }
  return ED_TRUE;
}

ErrorData CActionWalkTopology::doStep() {
  const size_t t = target_steps_.size();
  const bool left = t > 0 && target_steps_.front()->left;
  const int posture = ani_->getCurrentPosture().getValue();
  if (posture == ASV_STANDING) {
    if (t > 1) return generateAcv(left ? 0 : 1);
    if (t == 0) state_ = AA_TERMINATED;
    return ED_TRUE;
  }
  if (posture == right_posture_ && left && t >= 1) return generateAcv(t > 1 ? 2 : 4);
  if (posture == left_posture_ && !left && t >= 1) return generateAcv(t > 1 ? 3 : 5);
  if (posture == right_posture_ || posture == left_posture_) {
    if (type_.getValue() == ACTION_LADDER_CLIMB_DOWN) state_ = AA_TERMINATED;
    return ED_TRUE;
  }
  return ED_FALSE;
}

ErrorData CActionWalkTopology::generateAcv(int edge) {
  CActivityKeyFrame* activity = edge >= 0 && edge < 6 ? makeStepActivity(edge) : nullptr;
  if (activity == nullptr) return ED_FALSE;
  activity->setSpeed(speed_);
  if (edge < 4 && !target_steps_.empty() && !anchor_steps_.empty()) {
    const CFootStep& target = *target_steps_.front();
    const CFootStep& anchor = *anchor_steps_.front();
    if (auto* ladder = dynamic_cast<CAcvWalkLadder*>(activity)) {
      // A ladder step takes two grips: none left fails.
      if (hand_points_.size() < 2) {
        delete activity;
        return ED_FALSE;
      }
      ladder->setTargetFootStep(target);
      ladder->setAnchorFootStep(anchor);
      ladder->setAnchorHandPoint(hand_points_[0]);
      ladder->setTargetHandPoint(hand_points_[1]);
      ladder->setLadderAngle(ladder_angle_);
      hand_points_.erase(hand_points_.begin());
    } else if (auto* stairs = dynamic_cast<CAcvWalkStairs*>(activity)) {
      stairs->setTargetFootStep(target);
      stairs->setAnchorFootStep(anchor);
    }
  }
  initAcv(activity, act_time_);
  setDependencyOnActivity(addActivity(activity));
  return ED_TRUE;
}
