#include "misc/autonom/ActionWalkTopology.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/str.h"
#include "misc/autonom/AutonomCInterface.h"
#include "misc/autonom/KeywordValues.h"
#include "misc/autonom/ObjectAnimationManager.h"

namespace {
const char kUndefinedName[] = "UNDEFINED_NAME";
constexpr int kWalkLadderUpLeft = 26;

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
  const int t = type_.getValue();
  if ((t == ACTION_STAIR_CASE_UP || (t == ACTION_STAIR_CASE_DOWN && i > 0)) &&
      foot > step_depth_ * 0.5)
    x = x - facing_ * std::fabs(foot - step_depth_ * 0.5);
  return x;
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
  if (stairs) {
    double foot = 0.0;
    if (ani_->getKorvelLeftFootLength(foot) != ED_OK) return ED_FALSE;
    if (foot > step_depth_ * 0.5) path_start_ = path_start_ - facing_ * (foot - step_depth_ * 0.5);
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
    if (stairs) facing_ = facing_ * -1.0;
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
  for (int i = 0; i <= ranks_count_; ++i) {
    if (i + current_rank_ == total_ranks_) p = path_end_;
    CFootStep* step = make(p);
    if (i == 0)
      anchor_steps_.insert(anchor_steps_.begin(), step);
    else
      target_steps_.push_back(step);
    current_step_left_ = !current_step_left_;
    p = p + course_ * rank_spacing_;
  }
  target_steps_.push_back(make(path_end_));
  foot_steps_valid_ = true;
  return ED_TRUE;
}

ErrorData CActionWalkTopology::updateHandPoints() {
  if (ani_ == nullptr || lowest_rank_ == nullptr) return ED_FALSE;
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
  CVector3D q = ladder_down ? base - course_ * reach + rank_step * 2.5 : base + course_ * (reach * 0.75);
  CVector3D side = Side(facing_);
  next_hand_left_ = true;
  hand_points_.push_back(Grip(true, side, q + side * w));
  hand_points_.push_back(Grip(false, side * -1.0, q - side * w));
  q = q + rank_step;
  CVector3D g = q + side * w;
  for (int i = 0; i <= ranks_count_; ++i) {
    hand_points_.push_back(Grip(next_hand_left_, side, g));
    next_hand_left_ = !next_hand_left_;
    side = side * -1.0;
    q = q + rank_step;
    g = q + side * w;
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
  std::fprintf(file, "TargetName\t%s\n", target_name_.c_str());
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
    setTargetName(value.c_str());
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
