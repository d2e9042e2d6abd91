#include "misc/autonom/AcvWalkLadder.h"

#include <algorithm>
#include <cmath>

#include "misc/autonom/Action.h"
#include "misc/autonom/AcvWalkStairs.h"
#include "misc/autonom/InterpolationInterface.h"
#include "misc/autonom/ObjectAnimationManager.h"
#include "misc/autonom/ObjectTimeManager.h"
#include "misc/autonom/RoundingFunctions.h"

namespace {

void FreeAll(std::vector<CKeyFrameJointData*>& joints) {
  for (CKeyFrameJointData* j : joints) delete j;
  joints.clear();
}

// An arm's joints, before the side's letter.
constexpr const char* kArmJoints[3] = {"GS", "GEL", "GHA"};

}  // namespace

CAcvWalkLadder::CAcvWalkLadder(CAction* owner, bool left_foot_moves, bool left_hand_holds)
    : CActivityKeyFrame(owner) {
  type_ = ACTIVITY_WALK_LADDER;
  reporting_ = true;
  interpolation_type_ = 2;
  side_ = 2;
  step_setting_ = 4;
  std_duration_.set(500, 0, 0, 0);
  auto leg = [](char s, std::string& hip, std::string& knee, std::string& ankle,
                std::string& ball) {
    hip = std::string("GHU") + s;
    knee = std::string("GKN") + s;
    ankle = std::string("GSP") + s;
    ball = std::string("GFB") + s;
  };
  auto arm = [](char s, std::string& shoulder, std::string& elbow, std::string& hand) {
    shoulder = std::string("GS") + s;
    elbow = std::string("GEL") + s;
    hand = std::string("GHA") + s;
  };
  leg(left_foot_moves ? 'R' : 'L', anchor_hip_, anchor_knee_, anchor_ankle_, anchor_ball_);
  leg(left_foot_moves ? 'L' : 'R', free_hip_, free_knee_, free_ankle_, free_ball_);
  arm(left_hand_holds ? 'L' : 'R', anchor_arm_shoulder_, anchor_arm_elbow_, anchor_arm_hand_);
  arm(left_hand_holds ? 'R' : 'L', free_arm_shoulder_, free_arm_elbow_, free_arm_hand_);
  anchor_link_ = anchor_ball_;
}

void CAcvWalkLadder::setLadderAngle(double angle) { ladder_angle_ = std::fabs(angle); }

ErrorData CAcvWalkLadder::initialize(const CVHTime&) {
  if (ani_ == nullptr) return ED_FALSE;
  ani_->setLastDefinedAnchor(anchor_link_);
  turn_angle_ = StepTurnAngle(CVector3D(anchor_.heading), CVector3D(target_.heading));
  // A foot that could not be set flat on its rung stands on its ball.
  const bool left = anchor_hip_ == "GHUL";
  CVector3D heel, ball;
  anchor_tilt_ = 0.0;
  if (ani_->getKorvelRefPointPos(left ? "AUTONOM_RP_LEFT_HEEL" : "AUTONOM_RP_RIGHT_HEEL", heel) ==
          ED_OK &&
      ani_->getKorvelRefPointPos(left ? "AUTONOM_RP_LEFT_BOF" : "AUTONOM_RP_RIGHT_BOF", ball) ==
          ED_OK) {
    const double length = (ball - heel).length();
    if (length > 0.0) anchor_tilt_ = std::asin((heel.z - ball.z) / length) * 57.29577951308232;
  }
  if (initializeComputedKeyFrames() != ED_TRUE) return ED_FALSE;
  prepareReach();
  return ED_TRUE;
}

void CAcvWalkLadder::prepareReach() {
  reaching_ = false;
  if (start_posture_.getValue() != ASV_STANDING || !handsReachUp() || interpolator_ == nullptr ||
      (owner_ != nullptr && owner_->getImmediate()))
    return;
  forward_ = CVector3D(target_.heading);
  forward_.z = 0.0;
  if (!(forward_.length() > 0.0)) return;
  forward_.normalize();
  const double lean = ladder_angle_ / 57.29577951308232;
  plane_normal_ = forward_ * std::cos(lean) - CVector3D(0, 0, 1) * std::sin(lean);
  plane_ = CVector3D(target_hand_.position) * plane_normal_;
  std::vector<CKeyFrameJointData*> end;
  interpolator_->getValueAt(1.0, end);
  CAngle3D rotation;
  CVector3D shift;
  const bool placed =
      calcPelvisTransformationUsingAnchor(anchor_link_, &end, rotation, shift) == ED_TRUE;
  const CVector3D left = CVector3D(0, 0, 1) | forward_;
  for (int i = 0; placed && i < 2; ++i) {
    const CHandPoint& point = i == 0 ? anchor_hand_ : target_hand_;
    const std::string shoulder = point.side == 1 ? "GSL" : "GSR";
    Reach& r = reach_[i];
    const std::string side = point.side == 1 ? "L" : "R";
    for (int k = 0; k < 3; ++k) r.arm[k] = ani_->getKorvelJointAngles(kArmJoints[k] + side);
    r.out = point.side == 1 ? left : left * -1.0;
    r.shoulder[0] = ani_->getKorvelAbsJointPosition(shoulder);
    r.shoulder[1] = ani_->getKorvelAbsJointPositionWith(shoulder, rotation, shift, end);
    const CVector3D hand = ani_->getKorvelAbsJointPosition(point.side == 1 ? "GM1L" : "GM1R");
    r.start_behind = plane_ - hand * plane_normal_;
    const CVector3D way[2] = {hand - r.shoulder[0], CVector3D(point.position) - r.shoulder[1]};
    for (int k = 0; k < 2; ++k) {
      r.length[k] = way[k].length();
      if (!(r.length[k] > 0.0)) {
        FreeAll(end);
        return;
      }
      r.down[k] = std::acos(std::max(-1.0, std::min(1.0, -way[k].z / r.length[k])));
      r.round[k] = std::atan2(way[k] * r.out, way[k] * forward_);
    }
  }
  FreeAll(end);
  if (!placed) return;
  reaching_ = true;
  // The hands' ways, with the shoulders taken along the straight line
  // between their places at the start and the end, and the step at least
  // as long as a reaching hand needs for the longer, in whole tenths of a
  // second as the standard duration.
  double way = 0.0;
  for (int i = 0; i < 2; ++i) {
    double length = 0.0;
    CVector3D last = reachTarget(i, 0.0, reach_[i].shoulder[0]);
    for (int k = 1; k <= 64; ++k) {
      const double u = k / 64.0;
      const CVector3D at = reachTarget(
          i, u, reach_[i].shoulder[0] + (reach_[i].shoulder[1] - reach_[i].shoulder[0]) * u);
      length += (at - last).length();
      last = at;
    }
    way = std::max(way, length);
  }
  lengthenFor(way);
}

void CAcvWalkLadder::lengthenFor(double way) { lengthenTo(reachingPaceMs(way)); }

CVector3D CAcvWalkLadder::reachTarget(int i, double u, const CVector3D& shoulder) const {
  const Reach& r = reach_[i];
  const auto blend = [u](const double* v) { return v[0] + (v[1] - v[0]) * u; };
  // The arm bent halfway: its reach a fifth shorter than the straight
  // blend's.
  const double length = blend(r.length) * (1.0 - 0.2 * std::sin(M_PI * u));
  const double down = blend(r.down);
  const double round = blend(r.round);
  const double across = length * std::sin(down), up = -length * std::cos(down);
  // No nearer the plane than the start, less so towards the grip, which
  // lies in it: a hand that would come nearer keeps that far behind it,
  // its arm the more bent.
  const CVector3D up_axis(0, 0, 1);
  const double ahead = forward_ * plane_normal_;
  double forward = across * std::cos(round);
  if (ahead > 0.0)
    forward = std::min(forward, (plane_ - r.start_behind * (1.0 - u) - shoulder * plane_normal_ -
                                 up * (up_axis * plane_normal_)) /
                                    ahead);
  return shoulder + forward_ * forward + r.out * (across * std::sin(round)) + up_axis * up;
}

ErrorData CAcvWalkLadder::calcTimeRange() {
  const ErrorData done = CActivityKeyFrame::calcTimeRange();
  if (ani_ == nullptr || start_posture_.getValue() != ASV_STANDING || !handsReachUp() ||
      (owner_ != nullptr && owner_->getImmediate()))
    return done;
  // Going up from standing, the hands reach from the sides to their grips:
  // the step lasts at least as long as a reaching hand needs for the
  // longer straight way, in whole tenths of a second as the standard
  // duration.
  double way = 0.0;
  for (const CHandPoint* grip : {&anchor_hand_, &target_hand_})
    way = std::max(way, (CVector3D(grip->position) -
                         ani_->getKorvelAbsJointPosition(grip->side == 1 ? "GM1L" : "GM1R"))
                            .length());
  lengthenFor(way);
  return done;
}

double CAcvWalkLadder::standingAnkleOffset() const {
  return ani_->getKorvelAnkleOffset() - anchor_tilt_;
}

ErrorData CAcvWalkLadder::getKeyFrames() {
  if (generateEndKeyFrame() != ED_TRUE) return ED_FALSE;
  return getCurrentPosture();
}

bool CAcvWalkLadder::tryEndKeyFrame(double lean_back, bool trying,
                                    std::vector<CKeyFrameJointData*>& joints) {
  lean_back_ = lean_back;
  trying_ = trying;
  const bool ok = generateEndKeyAnchorLegPosture(joints) == ED_TRUE &&
                  generateEndKeyFreeLegPosture(joints) == ED_TRUE &&
                  generateEndKeyFreeArmPosture(joints) == ED_TRUE &&
                  (!endHoldsAnchorArm() || generateEndKeyAnchorArmPosture(joints) == ED_TRUE);
  trying_ = false;
  if (!ok) {
    FreeAll(joints);
    return false;
  }
  // Unless the step starts from standing, the holding hand keeps its grip
  // on every tick: it must reach it halfway too, the joints there taken
  // halfway between their angles now and at the end.
  if (start_posture_.getValue() == ASV_STANDING || !(lean_back > 0.0)) return true;
  std::vector<CKeyFrameJointData*> half;
  for (const CKeyFrameJointData* j : joints) {
    const CAngle3D now = ani_->getKorvelJointAngles(j->name);
    half.push_back(newJointEntry(j->name, CAngle3D(0.5 * (now.getGx() + j->angles.getGx()),
                                                   0.5 * (now.getGy() + j->angles.getGy()),
                                                   0.5 * (now.getGz() + j->angles.getGz()))));
  }
  CAngle3D rotation, s, e, h;
  CVector3D shift;
  const bool reached =
      calcPelvisTransformationUsingAnchor(anchor_link_, &half, rotation, shift) == ED_TRUE &&
      solveArm(anchor_hand_, rotation, shift, s, e, h);
  FreeAll(half);
  if (!reached) FreeAll(joints);
  return reached;
}

ErrorData CAcvWalkLadder::generateEndKeyFrame() {
  std::vector<CKeyFrameJointData*> best;
  // The posture of hanging back, where the ladder has one and it reaches.
  hanging_ = hangingLeanBack() > 0.0;
  if (hanging_ && tryEndKeyFrame(hangingLeanBack(), true, best)) {
    appendComputedKeyFrame(1.0, best);
    return ED_TRUE;
  }
  hanging_ = false;
  // Else the most tilt back that reaches: the largest, else none, else the
  // largest found by halving the range between them four times (to a
  // sixteenth of it).
  const double most = standingLeanBack();
  if (!(most > 0.0) || !tryEndKeyFrame(most, true, best)) {
    if (!tryEndKeyFrame(0.0, false, best)) return ED_FALSE;
    double reached = 0.0, missed = most;
    for (int i = 0; most > 0.0 && i < 4; ++i) {
      const double mid = 0.5 * (reached + missed);
      std::vector<CKeyFrameJointData*> joints;
      if (tryEndKeyFrame(mid, true, joints)) {
        FreeAll(best);
        best.swap(joints);
        reached = mid;
      } else {
        missed = mid;
      }
    }
  }
  appendComputedKeyFrame(1.0, best);
  return ED_TRUE;
}

ErrorData CAcvWalkLadder::generateEndKeyFreeLegPosture(std::vector<CKeyFrameJointData*>& j) {
  // Without a pelvis for the standing leg's end posture there is nothing to
  // solve from.
  if (calcPelvisTransformationUsingAnchor(anchor_link_, &j, pelvis_rotation_, pelvis_shift_) !=
      ED_TRUE)
    return ED_FALSE;
  CAngle3D hip, knee, ankle;
  if (ani_->calcKorvelLegValues(target_.left, CVector3D(target_.ball), CVector3D(target_.heel),
                                pelvis_rotation_, pelvis_shift_, hip, knee, ankle, true, false,
                                false) != ED_TRUE) {
    if (owner_ != nullptr && !trying_) owner_->setInverseKinematicsFailed(true);
    return ED_FALSE;
  }
  j.push_back(newJointEntry(free_hip_, hip));
  j.push_back(newJointEntry(free_knee_, knee));
  j.push_back(newJointEntry(free_ankle_, ankle));
  j.push_back(newJointEntry(free_ball_, CAngle3D()));
  return ED_TRUE;
}

bool CAcvWalkLadder::trunkChain(bool left, std::vector<CKeyFrameJointData*>& chain) const {
  std::string name = left ? "GSBL" : "GSBR";
  for (int guard = 0; name != "GHZ"; ++guard) {
    if (name.empty() || guard > 64) {
      FreeAll(chain);
      return false;
    }
    chain.insert(chain.begin(), newJointEntry(name, ani_->getKorvelJointAngles(name)));
    name = ani_->getFatherOf(name);
  }
  return true;
}

bool CAcvWalkLadder::solveArm(const CHandPoint& point, const CAngle3D& rotation,
                              const CVector3D& shift, CAngle3D& shoulder, CAngle3D& elbow,
                              CAngle3D& hand) const {
  const bool left = point.side == 1;
  std::vector<CKeyFrameJointData*> chain;
  if (!trunkChain(left, chain)) return false;
  const auto solve = [&](const CVector3D& at) {
    return ani_->calcKorvelArmValues(left, at, CVector3D(point.normal), CVector3D(point.direction),
                                     rotation, shift, chain, shoulder, elbow, hand) == ED_OK;
  };
  const CVector3D grip(point.position), slide(point.slide);
  bool ok = solve(grip);
  if (!ok && slide.length() > 0.0) {
    // A hand on a rail that cannot hold it where it gripped (the body
    // risen past it) slides down the rail: to the highest point of the
    // rail it reaches, the first of eight points down the rail that it
    // reaches and then by bisection to within a 512th of the rail's length.
    double reached = 0.0, missed = 0.0;
    for (int i = 1; !ok && i <= 8; ++i) {
      missed = reached;
      reached = i / 8.0;
      ok = solve(grip + slide * reached);
    }
    if (ok) missed = reached - 1.0 / 8.0;
    for (int i = 0; ok && i < 6; ++i) {
      const double mid = 0.5 * (reached + missed);
      (solve(grip + slide * mid) ? reached : missed) = mid;
    }
    if (ok) ok = solve(grip + slide * reached);
  }
  FreeAll(chain);
  return ok;
}

bool CAcvWalkLadder::solveArmAlongReach(int i, double u, const CVector3D& shoulder,
                                        const CAngle3D& rotation, const CVector3D& shift,
                                        CAngle3D& s, CAngle3D& e, CAngle3D& h) const {
  const CHandPoint& point = i == 0 ? anchor_hand_ : target_hand_;
  const bool left = point.side == 1;
  std::vector<CKeyFrameJointData*> chain;
  if (!trunkChain(left, chain)) return false;
  const std::string side = left ? "L" : "R";
  CKeyFrameJointData* arm[3];
  for (int k = 0; k < 3; ++k) {
    arm[k] = newJointEntry(kArmJoints[k] + side, reach_[i].arm[k]);
    chain.push_back(arm[k]);
  }
  // The steps counted from the start, so that a share is always reached
  // through the same ones; a step whose solution fails leaves the arm as
  // it was.
  constexpr int kSteps = 32;
  const int last = static_cast<int>(std::ceil(u * kSteps - 1e-9));
  bool ok = false;
  for (int k = 1; k <= std::max(1, last); ++k) {
    const double at = std::min(u, static_cast<double>(k) / kSteps);
    std::vector<CKeyFrameJointData*> blend;
    interpolator_->getValueAt(at, blend);
    ok = ani_->calcKorvelArmValues(left, reachTarget(i, at, shoulder), CVector3D(point.normal),
                                   CVector3D(point.direction), rotation, shift, chain, s, e, h,
                                   nullptr, &blend) == ED_OK;
    FreeAll(blend);
    if (!ok) continue;
    arm[0]->angles = s;
    arm[1]->angles = e;
    arm[2]->angles = h;
  }
  FreeAll(chain);
  return ok;
}

ErrorData CAcvWalkLadder::generateEndKeyFreeArmPosture(std::vector<CKeyFrameJointData*>& j) {
  CAngle3D s, e, h;
  if (!solveArm(target_hand_, pelvis_rotation_, pelvis_shift_, s, e, h)) return ED_FALSE;
  j.push_back(newJointEntry(free_arm_shoulder_, s));
  j.push_back(newJointEntry(free_arm_elbow_, e));
  j.push_back(newJointEntry(free_arm_hand_, h));
  return ED_TRUE;
}

ErrorData CAcvWalkLadder::generateEndKeyAnchorArmPosture(std::vector<CKeyFrameJointData*>& j) {
  CAngle3D s, e, h;
  if (!solveArm(anchor_hand_, pelvis_rotation_, pelvis_shift_, s, e, h)) return ED_FALSE;
  j.push_back(newJointEntry(anchor_arm_shoulder_, s));
  j.push_back(newJointEntry(anchor_arm_elbow_, e));
  j.push_back(newJointEntry(anchor_arm_hand_, h));
  return ED_TRUE;
}

ErrorData CAcvWalkLadder::getMovement(const CVHTime& now, std::vector<CMovement*>& movements,
                                      bool) {
  if (interpolator_ == nullptr || ani_ == nullptr) return ED_FALSE;
  std::vector<CKeyFrameJointData*> joints;
  interpolator_->getValueAt(fraction(now), joints);
  if (reaching_ && hanging_) {
    // Stepping up from standing to hang back, the standing leg runs ahead
    // of the moving one: at its pace at the start, ahead by up to 4/27 of
    // the step's course (at two thirds of its time), coming to rest at the
    // end.  The body is already back as the rising thigh passes the second
    // rung; the moving foot still leaves the ground as it did.
    const double t = std::max(0.0, std::min(1.0, fraction(now)));
    std::vector<CKeyFrameJointData*> ahead;
    interpolator_->getValueAt(t + t * t * (1.0 - t), ahead);
    for (CKeyFrameJointData* j : joints)
      if (j->name == anchor_hip_ || j->name == anchor_knee_ || j->name == anchor_ankle_)
        for (const CKeyFrameJointData* a : ahead)
          if (a->name == j->name) j->angles = a->angles;
    FreeAll(ahead);
  }
  appendMovements(joints, false, movements, false);
  CAngle3D rotation;
  CVector3D shift;
  const bool placed =
      calcPelvisTransformationUsingAnchor(anchor_link_, &joints, rotation, shift) == ED_TRUE;
  // Without a pelvis transformation the root stays as it is (a zero
  // rotation would turn the manikin to face along x), and so does the
  // holding arm, which would be solved from that wrong pelvis.
  if (!placed) {
    FreeAll(joints);
    return ED_TRUE;
  }
  auto rotate = [&](const std::string& link, const CAngle3D& angles) {
    auto* m = new CMovement;
    m->link = link;
    m->rotation = true;
    m->relative = false;
    m->angles = angles;
    movements.push_back(m);
  };
  if (reaching_) {
    // Each hand on its way about its shoulder; an arm that does not reach
    // its point keeps the blended angles of the key frames.
    const double t = std::max(0.0, std::min(1.0, fraction(now)));
    const double u = t * t * t * (10.0 - 15.0 * t + 6.0 * t * t);
    for (int i = 0; i < 2; ++i) {
      const bool left = (i == 0 ? anchor_hand_ : target_hand_).side == 1;
      const CVector3D shoulder =
          ani_->getKorvelAbsJointPositionWith(left ? "GSL" : "GSR", rotation, shift, joints);
      CAngle3D s, e, h;
      if (!solveArmAlongReach(i, u, shoulder, rotation, shift, s, e, h)) continue;
      rotate(left ? "GSL" : "GSR", s);
      rotate(left ? "GELL" : "GELR", e);
      rotate(left ? "GHAL" : "GHAR", h);
    }
  }
  FreeAll(joints);
  if (start_posture_.getValue() != ASV_STANDING) {
    CAngle3D s, e, h;
    if (!solveArm(anchor_hand_, rotation, shift, s, e, h)) return ED_FALSE;
    rotate(anchor_arm_shoulder_, s);
    rotate(anchor_arm_elbow_, e);
    rotate(anchor_arm_hand_, h);
  }
  // The shift is a displacement: none when it is zero.
  if (!(gCirca(shift.x, 0.0, 1e-7) && gCirca(shift.y, 0.0, 1e-7) && gCirca(shift.z, 0.0, 1e-7))) {
    auto* t = new CMovement;
    t->link = "GHZ";
    t->translation_valid = true;
    t->relative = true;
    t->translation = shift;
    movements.push_back(t);
  }
  rotate("GHZ", rotation);
  return ED_TRUE;
}
