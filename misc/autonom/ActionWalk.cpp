/*
 * Walks the manikin along way points. act works in layers, each redone only when its flag is
 * cleared: the way points become a spline, the heading at its start is checked and corrected by a
 * separate turn action, and the spline is cut into alternating foot steps. doStep then starts one
 * activity per call, chosen by the current posture and the front of targets_. Steps already
 * started move to anchors_, whose front is the foot the next step pushes off from. A failed leg
 * solution or a collision stop drops the plan and ends the action by way of the last defined
 * posture.
 */
#include "misc/autonom/ActionWalk.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/memory.h"
#include "base/str.h"
#include "misc/autonom/ActionMoveIntoPosture.h"
#include "misc/autonom/ActionTurn.h"
#include "misc/autonom/AcvEndStepLeft.h"
#include "misc/autonom/AcvEndStepRight.h"
#include "misc/autonom/AcvStartStepLeft.h"
#include "misc/autonom/AcvStartStepRight.h"
#include "misc/autonom/AcvStepLeft.h"
#include "misc/autonom/AcvStepRight.h"
#include "misc/autonom/AcvTranslate.h"
#include "misc/autonom/AutonomCInterface.h"
#include "misc/autonom/HermiteSpline.h"
#include "misc/autonom/KeywordValues.h"
#include "misc/autonom/ObjectAnimationManager.h"
#include "misc/autonom/ObjectBehaviourManager.h"
#include "misc/autonom/RoundingFunctions.h"

namespace {

constexpr int kWalkRight = 13, kWalkLeft = 14;
constexpr double kDegrees = 57.29577951308232;

CVector3D Unit(CVector3D v) {
  v.normalize();
  return v;
}

// The angle in degrees between two unit directions; near-parallel ones
// count as parallel.
double Angle(const CVector3D& a, const CVector3D& b) {
  // Both arguments must have length 1, as the product is taken directly for the cosine. Values
  // above 0.99999, about a quarter of a degree, count as 0. The clamp keeps rounding from pushing
  // the cosine past 1, where acos gives NaN and the comparisons in bend would go wrong.
  double c = a * b;
  if (c > 0.99999 && c < 1.00001) c = 1.0;
  return std::acos(std::max(-1.0, std::min(1.0, c))) * kDegrees;
}

// A number token; false when there is none or it is no number.
bool ReadNumber(FILE* file, double& value) {
  const std::string token = autonom_keyword::ReadTokenOrEnd(file);
  if (token.empty()) return false;
  char* end = nullptr;
  value = std::strtod(token.c_str(), &end);
  // The whole token has to be used up, so "12.5x" is refused. strtod also accepts "inf" and "nan",
  // which the last test turns away before they reach the path.
  return end != nullptr && *end == '\0' && std::isfinite(value);
}

bool ReadPoint(FILE* file, CVector3D& p) {
  return ReadNumber(file, p.x) && ReadNumber(file, p.y) && ReadNumber(file, p.z);
}

}  // namespace

CActionWalk::CActionWalk(CObjectBehaviourManager* manager) : CAction(ACTION_WALK, manager) {
  // -1 milliseconds stands for "no time given"; generateAcv tests for it and then leaves the step
  // duration alone.
  time_factor_.setRaw(0, 0, 0, -1);
}

CActionWalk::~CActionWalk() {
  clearPlan();
  delete spline_;
}

CVHTime CActionWalk::getApproxDuration() const {
  CVHTime d;
  d.set(2000, 0, 0, 0);
  return d;
}

void CActionWalk::setTargetPositionAtBeginningVec(const CVector3D& position) {
  way_points_.insert(way_points_.begin(), position);
}

CVector3D CActionWalk::getTargetPositionVec() const {
  // Without way points the result is a default vector, which by itself does not tell the caller
  // that there is no target.
  return way_points_.empty() ? CVector3D() : way_points_.back();
}

void CActionWalk::clearPlan() {
  // foot_steps_ and standing_ own the steps. anchors_ and targets_ point at the same objects, so
  // they are only emptied here; deleting through them as well would free a step twice.
  for (CFootStep* s : foot_steps_) delete s;
  foot_steps_.clear();
  delete standing_;
  standing_ = nullptr;
  anchors_.clear();
  targets_.clear();
}

void CActionWalk::resetWayPointVecs() {
  way_points_.clear();
  clearPlan();
}

void CActionWalk::setRedirected(bool redirected) {
  redirected_ = redirected;
  if (redirected) {
    // The path then starts at old_start_ and a walking posture is accepted as it is, for one act
    // call. Passing false clears only redirected_; the other two flags stay as they are.
    continuation_ = true;
    skip_posture_check_ = true;
  }
}

// ---------------------------------------------------------------- deciding

ErrorData CActionWalk::act(const CVHTime& now) {
  act_time_ = now;
  if (ani_ == nullptr || manager_ == nullptr) return ED_FALSE;
  // After a redirection the way ahead may point elsewhere, so the heading has to be checked again
  // before the next step. This must come before skip_posture_check_ is cleared below.
  if (skip_posture_check_) heading_checked_ = false;
  manager_->setActingWalk(this);
  // Either flag: the step activities report a failed leg solution in the
  // action's flag, others in the animation manager's.
  if (ani_->getInverseKinematicsFailed() || ik_failed_ || manager_->getStopCollisionFlag() != 0)
    return fallBack(now);
  if (!skip_posture_check_) {
    if (!checkPosture()) return ED_TRUE;
  } else {
    skip_posture_check_ = false;
  }
  if (!path_valid_ && updatePath() != ED_TRUE) return ED_FALSE;
  if (heading_checked_) {
    if (!foot_steps_valid_ && updateFootSteps() != ED_TRUE) return ED_FALSE;
    // Set by updateFootSteps when the path left is just a hip offset long; no plan exists then,
    // and doStep must not be called.
    if (target_reached_) {
      ani_->setTargetReached(true);
      state_ = AA_TERMINATED;
      return ED_TRUE;
    }
    if (doStep() != ED_TRUE) return ED_FALSE;
    if (state_ != AA_TERMINATED && state_ != AA_ABORTED) {
      // doStep only asked for a turn and started no step, so the front target must stay in the
      // list for the call after the turn.
      if (turn_pending_) {
        turn_pending_ = false;
        return ED_TRUE;
      }
      if (!targets_.empty()) {
        // The step just started becomes the newest anchor, which is what generateAcv hands to the
        // following step. The list holds plain pointers, so moving one does not change who owns
        // it.
        anchors_.insert(anchors_.begin(), targets_.front());
        targets_.erase(targets_.begin());
      }
    }
    turn_pending_ = false;
    return ED_TRUE;
  }
  // The heading before stepping.
  CVector3D p = ani_->getPosition();
  // The height is taken out of both points, so that only the distance on the ground decides
  // whether the way point is near.
  p.z = 0.0;
  CVector3D g;
  // In the middle of a plan the next planned heel gives the direction, so that the turn lines up
  // with the step that follows it.
  if (turn_step_reached_ && !targets_.empty()) {
    g = targets_.front()->heel;
  } else {
    g = first_way_point_;
    g.z = 0.0;
    double foot = 0.0;
    if (ani_->getKorvelLeftFootLength(foot) != ED_OK) return ED_FALSE;
    // A way point within half a foot length gives no usable direction. With a foot of 260,
    // anything closer than 130 is replaced by the point 520 along the spline.
    if (gCirca(p, g, foot / 2)) {
      double x, y, z, dx, dy, dz;
      spline_->getPositionAtDistance(2 * foot, x, y, z, dx, dy, dz);
      g = CVector3D(x, y, z);
    }
  }
  g.z = ani_->getPosition().z;
  CAngle3D heading;
  CVector3D direction;
  calcHeadingValues(g, heading, direction, false, false);
  // Up to 45 degrees either way the first step absorbs the difference; beyond that a turn action
  // is queued first, and the walk waits for it.
  if (heading.getGz() > 45.0 || heading.getGz() < -45.0) {
    auto* turn = new CActionTurn(manager_);
    turn->setTargetPosition(g);
    if (continuation_) turn->setPositionChangeFlag(true);
    turn->setTargetHeading(direction);
    turn->setSpeed(speed_);
    turn->init(now, time_, this);
    setDependencyOnAction(manager_->addAction(turn, true, true, false));
    path_from_current_ = true;
    // After a turn before the first step the path is rebuilt from where the manikin now stands.
    // After a turn step inside the plan the path stays valid, and the remaining targets are used
    // on.
    path_valid_ = turn_step_reached_;
  }
  turn_step_reached_ = false;
  heading_checked_ = true;
  return ED_TRUE;
}

ErrorData CActionWalk::fallBack(const CVHTime& now) {
  // The three failure marks tested in act are all cleared in this method; one left set would send
  // the next act call straight back here.
  manager_->setStopCollisionFlag(0);
  // Library code shows no box: the warning goes to standard error.
  std::fprintf(stderr, "InverseKinematicsFail...: Return to last defined posture....\n");
  ReturnToLastDefinedPosture(*this, now, speed_, false);
  ik_failed_ = false;
  foot_steps_valid_ = false;
  manager_->setStepRangeFactor(step_range_factor_);
  // Makes the next plan count from the distances the manager has kept, rather than from the start
  // of the path.
  resume_ = true;
  state_ = AA_TERMINATED;
  ani_->setInverseKinematicsFailed(false);
  return ED_TRUE;
}

bool CActionWalk::checkPosture() {
  const int p = ani_->getCurrentPosture().getValue();
  if (p == ASV_STANDING || p == kWalkLeft || p == kWalkRight) return true;
  // act returns without touching path or plan and looks at the posture again on a later call.
  QueueMoveIntoPosture(*this, act_time_, ASV_STANDING, speed_);
  return false;
}

// ---------------------------------------------------------------- the path

ErrorData CActionWalk::updatePath() {
  // A walk that is being continued keeps the floor level already found.
  if (!continuation_) ani_->resetFloorLevelUpToDate();
  std::vector<double> points, tangents;
  if (generateWayPointList(points, tangents) != ED_TRUE) return ED_FALSE;
  delete spline_;
  spline_ = new CHermiteSpline;
  if (spline_->initialize(tangents, points) != HS_OK) return ED_FALSE;
  path_valid_ = true;
  // The steps were measured along the old spline, so a new path makes the plan stale.
  foot_steps_valid_ = false;
  return ED_TRUE;
}

ErrorData CActionWalk::generateWayPointList(std::vector<double>& points,
                                            std::vector<double>& tangents) {
  if (way_points_.empty()) return ED_FALSE;
  points.clear();
  tangents.clear();
  CVector3D s;
  // A continued walk starts at the path point stored in old_start_, not at the body position.
  // path_from_current_ overrides this once after a turn and is then cleared.
  if (continuation_ && !path_from_current_) {
    s = old_start_.path;
  } else {
    s = ani_->getPosition();
    path_from_current_ = false;
  }
  const double floor = ani_->getFloorLevel();
  const CVector3D h = ani_->getHeading(false) * 0.1;
  // The path is flat: heights of the way points are ignored and the floor level is used
  // throughout. The two lists must stay the same length, three numbers per point, and so the start
  // adds a short tangent along the heading and each way point a zero one.
  points.insert(points.end(), {s.x, s.y, floor});
  tangents.insert(tangents.end(), {h.x, h.y, h.z});
  for (const CVector3D& w : way_points_) {
    points.insert(points.end(), {w.x, w.y, floor});
    tangents.insert(tangents.end(), {0.0, 0.0, 0.0});
  }
  first_way_point_ = way_points_.front();
  return ED_TRUE;
}

// ---------------------------------------------------------------- the plan

CVector3D CActionWalk::beside(const CVector3D& point, const CVector3D& direction, bool left) const {
  // Up crossed with the walking direction points to the left: walking along x, the left foot is
  // placed hip_ towards +y and the right foot as far towards -y.
  CVector3D n = Unit(CVector3D(0, 0, 1) | direction);
  if (!left) n = -n;
  return point + n * hip_;
}

CFootStep* CActionWalk::createFootStep(double distance, double step_length, CVector3D& centre) {
  double x, y, z, dx, dy, dz;
  spline_->getPositionAtDistance(distance, x, y, z, dx, dy, dz);
  const CVector3D p(x, y, z);
  const CVector3D t = Unit(CVector3D(dx, dy, dz));
  // The side comes from next_left_, which is not switched here; the caller does that after each
  // step. The new step belongs to the caller until append stores it, or it becomes standing_.
  centre = beside(p, t, next_left_);
  auto* s = new CFootStep;
  s->left = next_left_;
  s->up = CVector3D(0, 0, 1);
  s->heel = centre - t * heel_;
  s->ball = centre + t * ball_;
  s->heading = t;
  s->tangent = t;
  s->path = p;
  s->path_distance = distance;
  s->length = step_length;
  s->turning = false;
  return s;
}

void CActionWalk::append(CFootStep* step) {
  // Both lists get the pointer: foot_steps_ to delete it later, targets_ to work it off.
  foot_steps_.push_back(step);
  targets_.push_back(step);
}

void CActionWalk::makeTurnStep(CFootStep* s, const CFootStep* q, const CVector3D& tangent) const {
  const CVector3D d = q->heading;
  // The step is moved beside q and given the heading of q, so the feet stand together before the
  // turn. Its own path point and distance are kept, while tangent remembers the direction to turn
  // to.
  const CVector3D centre = beside(q->path, d, s->left);
  s->heading = d;
  s->heel = centre - d * heel_;
  s->ball = centre + d * ball_;
  s->tangent = tangent;
  s->turning = true;
}

// Handles a step s whose path direction differs from the foot heading of q, the step before it.
// True means s and the extra steps were appended here; false leaves s to the caller. On return
// next_left_ is the side of the last step appended, so the caller's usual switch still gives the
// right next foot.
bool CActionWalk::bend(CFootStep* s, const CVector3D& centre, const CFootStep* q) {
  const CVector3D d = Unit(q->heading);
  const CVector3D v = Unit(s->tangent);
  // Below 50 degrees the feet can follow the curve without help. After a turn step no second one
  // is needed, because the manikin turns there anyway.
  if (Angle(d, v) < 50.0 || q->turning) return false;
  const CVector3D u = Unit(centre + d * ball_ - q->ball);
  if (Angle(d, u) > 90.0) {
    // The step would land behind Q: a turn step, then the step as planned.
    auto* kept = new CFootStep(*s);
    makeTurnStep(s, q, v);
    append(s);
    append(kept);
    return true;
  }
  makeTurnStep(s, q, v);
  append(s);
  next_left_ = !next_left_;
  CVector3D n_centre;
  // The other foot lands at the same path distance, pointing from the ball of q to its new place,
  // which is a direction between the old and the new one.
  CFootStep* n = createFootStep(s->path_distance, s->length, n_centre);
  const CVector3D nd = Unit(n_centre - q->ball);
  n->heading = nd;
  n->tangent = nd;
  n->heel = n_centre - nd * heel_;
  n->ball = n_centre + nd * ball_;
  append(n);
  // If that intermediate direction is still more than 45 degrees off the path, the feet are closed
  // up again as a second turn step. With a path at 90 degrees and an intermediate direction of 30,
  // the 60 left over brings one in.
  if (Angle(v, nd) > 45.0) {
    next_left_ = !next_left_;
    CVector3D m_centre;
    CFootStep* m = createFootStep(s->path_distance, s->length, m_centre);
    m_centre = beside(n->path, nd, m->left);
    m->heading = nd;
    m->heel = m_centre - nd * heel_;
    m->ball = m_centre + nd * ball_;
    m->tangent = v;
    m->turning = true;
    append(m);
  }
  return true;
}

ErrorData CActionWalk::updateFootSteps() {
  if (ani_->getKorvelFootInfos(heel_, ball_, hip_) != ED_OK) return ED_FALSE;
  step_count_ = 0;
  const int posture = ani_->getCurrentPosture().getValue();
  // This is the side of the foot already on the ground, since the first step built below becomes
  // standing_. From STANDING it is the left one, so the first real step is a right one.
  const bool next_left = continuation_ ? posture != kWalkRight : posture != kWalkLeft;
  // A failed or non-positive leg length would give a step length of 0 and
  // a plan without end.
  double leg = 0.0;
  if (ani_->getKorvelRightLegLength(leg) != ED_OK || !(leg > 0.0)) return ED_FALSE;
  double length = step_range_factor_ * leg;
  if (!(length > 0.0) || !std::isfinite(length)) return ED_FALSE;
  next_left_ = next_left;
  double remaining = spline_->getSplineLength();
  if (resume_) remaining -= manager_->getDistance();
  clearPlan();
  // The number of full steps, rounded down: 2000 left at a step length of 600 gives 3.
  long n = remaining > 0.0 ? static_cast<long>(remaining / length) : 0;
  if (n == 0) {
    // The path left is no longer than the sideways offset of a foot, so the target counts as
    // reached and no plan is built.
    if (std::fabs(hip_) - 1e-7 < remaining && remaining < std::fabs(hip_) + 1e-7) {
      target_reached_ = true;
      return ED_TRUE;
    }
    length = remaining;
    n = 1;
  }
  const double previous = resume_ ? manager_->getOldDistance() : 0.0;
  double d = 0.0;
  CFootStep* last = nullptr;
  // Index 0 is the foot already standing, 1 to n are full steps, and n + 1 covers the rest. For
  // 2000 and 600 the steps lie at 600, 1200, 1800 and finally 2000 with a length of 200.
  for (long i = 0; i <= n + 1; ++i) {
    if (i <= n) {
      d = static_cast<double>(i) * length + previous;
    } else {
      const double before = d;
      if (resume_) {
        length = (remaining + previous) - before;
        d = spline_->getSplineLength();
      } else {
        length = remaining - before;
        d = remaining;
      }
    }
    CVector3D centre;
    CFootStep* s = createFootStep(d, length, centre);
    last = s;
    if (i == 0) {
      // standing_ is kept out of foot_steps_ and targets_, as this foot is not to be moved; it
      // only serves as the first anchor.
      standing_ = s;
      anchors_.insert(anchors_.begin(), s);
    } else if (foot_steps_.empty() || !bend(s, centre, foot_steps_.back())) {
      append(s);
    }
    next_left_ = !next_left_;
  }
  // Both feet together at the path's end.
  auto* closing = new CFootStep;
  const CVector3D t = last->tangent;
  const CVector3D x = beside(last->path, t, next_left_);
  closing->left = next_left_;
  closing->up = CVector3D(0, 0, 1);
  closing->heel = x - t * heel_;
  closing->ball = x + t * ball_;
  closing->heading = t;
  closing->path = last->path;
  closing->path_distance = d;
  closing->length = length;
  append(closing);
  ani_->setInverseKinematicsFailed(false);
  foot_steps_valid_ = true;
  resume_ = false;
  // Counts the steps of the loop only, not the closing step or those added by bend: 4 in the
  // example of 2000 and 600. generateAcv divides the given time by it.
  step_count_ = static_cast<int>(n + 1);
  return ED_TRUE;
}

// ---------------------------------------------------------------- stepping

ErrorData CActionWalk::doStep() {
  if (!targets_.empty()) {
    // The manager keeps the last two distances, so that a plan made after a fall-back knows how
    // far the walk had come.
    manager_->setOldDistance(manager_->getDistance());
    manager_->setDistance(targets_.front()->path_distance);
  }
  const CFootStep* next = targets_.empty() ? nullptr : targets_.front();
  switch (ani_->getCurrentPosture().getValue()) {
    case kWalkRight:
    case kWalkLeft: {
      // The feet must alternate: in the right walking posture only a left step can follow, and a
      // plan that disagrees gives ED_FALSE.
      const bool want_left = ani_->getCurrentPosture().getValue() == kWalkRight;
      if (next == nullptr) return ED_FALSE;
      if (next->turning) turn_step_reached_ = true;
      // The last target and turn steps both bring the manikin to a stand, so they use an end step;
      // the others keep it walking.
      if ((targets_.size() == 1 || next->turning) && next->left == want_left) {
        end_step_started_ = true;
        return generateAcv(want_left ? ASE_WALK_END_LEFT : ASE_WALK_END_RIGHT);
      }
      if (targets_.size() > 1 && next->left == want_left)
        return generateAcv(want_left ? ASE_WALK_LEFT : ASE_WALK_RIGHT);
      return ED_FALSE;
    }
    case ASV_STANDING:
      break;
    default:
      return ED_FALSE;
  }
  if (next != nullptr && turn_step_reached_) {
    // Sends act back to the heading check on its next call, with this target still at the front.
    heading_checked_ = false;
    turn_pending_ = true;
    return ED_TRUE;
  }
  if (targets_.size() > 1)
    return generateAcv(next->left ? ASE_WALK_START_LEFT : ASE_WALK_START_RIGHT);
  if (targets_.size() == 1) return ED_FALSE;
  if (!end_step_started_ || anchors_.empty()) {
    state_ = AA_TERMINATED;
    return ED_TRUE;
  }
  end_step_started_ = false;
  // Once the closing step is done, the rotation about y is set to zero and the body is put over
  // the last path point, at leg length above the floor. end_step_started_ was cleared first, so
  // the next call ends the walk.
  CAngle3D r = ani_->getKorvelRotation();
  r.y = 0.0;
  ani_->setKorvelRotation(r);
  CVector3D q = anchors_.front()->path;
  q.z = ani_->getPosition().z;
  if ((ani_->getPosition() - q).length() > 0.0) {
    double leg = 0.0;
    if (ani_->getKorvelLeftLegLength(leg) != ED_OK) return ED_FALSE;
    auto* place = new CAcvTranslate(this);
    place->setTargetPosition(CVector3D(q.x, q.y, ani_->getFloorLevel() + leg));
    place->setBeamFactor(true);
    initAcv(place, act_time_);
    setDependencyOnActivity(addActivity(place));
    return ED_TRUE;
  }
  return ED_FALSE;
}

ErrorData CActionWalk::generateAcv(CAniStateEdgeType edge) {
  CActivityKeyFrame* activity = nullptr;
  CAcvWalk* step = nullptr;
  switch (edge.getValue()) {
    case ASE_WALK_START_LEFT:
      activity = step = new CAcvStartStepLeft(this);
      break;
    case ASE_WALK_START_RIGHT:
      activity = step = new CAcvStartStepRight(this);
      break;
    case ASE_WALK_LEFT:
      activity = step = new CAcvStepLeft(this);
      break;
    case ASE_WALK_RIGHT:
      activity = step = new CAcvStepRight(this);
      break;
    case ASE_WALK_END_LEFT:
      activity = new CAcvEndStepLeft(this);
      break;
    case ASE_WALK_END_RIGHT:
      activity = new CAcvEndStepRight(this);
      break;
    default:
      return ED_FALSE;
  }
  activity->setSpeed(speed_);
  // The time given for the whole walk is shared out evenly: 6000 over 4 steps makes 1500
  // milliseconds each. The test on step_count_ prevents a division by zero.
  if (time_factor_.getMilliseconds() != -1 && step_count_ > 0) {
    CVHTime each;
    each.set(static_cast<int32_t>(time_factor_.getDouble() / step_count_), 0, 0, 0);
    activity->setTimeFactor(each);
  }
  // End steps leave step null and get no foot steps; the special posture reaches them only if an
  // end posture type is set.
  if (step != nullptr) {
    if (!targets_.empty()) step->setTargetFootStep(*targets_.front());
    if (!anchors_.empty()) step->setAnchorFootStep(*anchors_.front());
    step->setSpecialPosture(special_posture_);
  } else if (end_posture_type_.getValue() != 0) {
    activity->setSpecialPosture(special_posture_);
  }
  initAcv(activity, act_time_);
  setDependencyOnActivity(addActivity(activity));
  return ED_TRUE;
}

// ---------------------------------------------------------------- targets

bool CActionWalk::getObjectPosition(const char* name, int id) {
  CEnvObject* object = getTopologyObject(name, id);
  if (object == nullptr || ani_ == nullptr) return false;
  CVector3D t;
  switch (object->getType()) {
    case EOT_LADDER:
    case EOT_STAIRS: {
      const auto* ranks = static_cast<CBaseStepBasedObj*>(object);
      const CBaseRanks* lowest = ranks->getLowestRank();
      if (lowest == nullptr) return false;
      // One rank distance before the lowest rank, against the course, so that the manikin stops in
      // front of the first step and not on it.
      t = CVector3D(lowest->getTranslation()) -
          CVector3D(ranks->getNormalizedCourseVector()) * ranks->getRanksTranslationFactor();
      t.z = ani_->getKorvelAbsJointPosition("GHZ").z;
      break;
    }
    case EOT_SEAT: {
      const auto* seat = static_cast<CBaseSeat*>(object);
      t = seat->getTranslation();
      t.z = ani_->getKorvelAbsJointPosition("GHZ").z;
      double thigh = 0.0, lower = 0.0, foot = 0.0;
      CVector3D o;
      if (ani_->getKorvelLeftThighLength(thigh) != ED_OK ||
          ani_->getKorvelLeftLowerLegLength(lower) != ED_OK ||
          ani_->getKorvelLeftFootHeight(foot) != ED_OK ||
          ani_->getKorvelHPointGHZOffset(o) != ED_OK)
        return false;
      const CVector3D s = seat->getSitOnPosition();
      const CVector3D q = t + s;
      const double floor = ani_->getFloorLevel();
      // How high the knee end of the thigh sits against the seat: for a seat at 450, a foot height
      // of 80 and a lower leg of 400, h is -30. With floor 0 and o.z 20, e becomes 50.
      const double h = s.z - (foot + lower);
      const double e = std::fabs(h - floor) + o.z;
      // Pythagoras with the thigh as the long side: a thigh of 430 and e of 50 reach about 427
      // forward. A negative value means the thigh cannot bridge the height, and the seat is
      // refused.
      const double r = thigh * thigh - e * e;
      if (r < 0.0) return false;
      t = q + CVector3D(seat->getNormalizedSitOnOrientation()) * (std::sqrt(r) + o.x);
      t.z = floor;
      break;
    }
    case EOT_STEP:
      t = object->getTranslation();
      t.z = ani_->getKorvelAbsJointPosition("GHZ").z;
      break;
    default:
      state_ = AA_TERMINATED;
      return false;
  }
  target_rotation_ = object->getRotation();
  target_position_ = t;
  // The point is appended, not set, so a caller that wants it as the only target has to empty the
  // list first, as setVHBOwn does.
  way_points_.push_back(t);
  return true;
}

// ---------------------------------------------------------------- records

ErrorData CActionWalk::initData(const CAction& other) {
  const auto& o = static_cast<const CActionWalk&>(other);
  way_points_ = o.way_points_;
  time_factor_ = o.time_factor_;
  special_posture_ = o.special_posture_;
  immediate_ = o.immediate_;
  // The foot step plan and the spline are left out on purpose: they are held by plain pointers,
  // and two actions sharing them would both delete them.
  target_reached_ = o.target_reached_;
  return ED_TRUE;
}

ErrorData WayPointsToRecord(const std::vector<CVector3D>& points, double (**out)[3],
                            int32_t* count) {
  // Never leave the record pointing at points it does not own.
  *count = 0;
  *out = nullptr;
  if (points.empty()) return ED_TRUE;
  // The points are copied into memory that goes with the record, so the record stays usable after
  // the action is gone.
  auto* copy = static_cast<tAutonomPosition*>(
      MemAllocF2(points.size() * sizeof(tAutonomPosition), __FILE__, __LINE__));
  if (copy == nullptr) return ED_FALSE;
  for (size_t i = 0; i < points.size(); ++i) {
    copy[i][0] = points[i].x;
    copy[i][1] = points[i].y;
    copy[i][2] = points[i].z;
  }
  *out = copy;
  *count = static_cast<int32_t>(points.size());
  return ED_TRUE;
}

ErrorData CActionWalk::getCIDataOwn(tAutonomBehaviour* record) const {
  tAutonomWalkData& d = record->data.walk;
  d.option = behaviour_value_;
  if (!target_name_.empty()) {
    d.target_name = StrNewF2(target_name_.c_str(), __FILE__, __LINE__);
    // A record carries a name or points, not both; setVHBOwn looks at the name first.
    d.count = 0;
    d.way_points = nullptr;
    return d.target_name != nullptr ? ED_TRUE : ED_FALSE;
  }
  d.target_name = nullptr;
  return WayPointsToRecord(way_points_, &d.way_points, &d.count);
}

ErrorData CActionWalk::setVHBOwn(const tAutonomBehaviour* record) {
  const tAutonomWalkData& d = record->data.walk;
  behaviour_value_ = d.option;
  // Emptied before the name is looked up, so a lookup that fails leaves the walk without way
  // points.
  way_points_.clear();
  if (d.target_name == nullptr) {
    // getCIDataOwn stores a null pointer for a walk without way points, so such a record is
    // refused here.
    if (d.way_points == nullptr) return ED_FALSE;
    for (int32_t i = 0; i < d.count; ++i)
      way_points_.emplace_back(d.way_points[i][0], d.way_points[i][1], d.way_points[i][2]);
    target_name_.clear();
    return ED_TRUE;
  }
  if (!getObjectPosition(d.target_name, 0)) return ED_FALSE;
  target_name_ = d.target_name;
  return ED_TRUE;
}

void CActionWalk::writeOwn(FILE* file) const {
  // The name goes before the points, because a named target has also left its resolved point in
  // way_points_.
  if (!target_name_.empty()) {
    std::fprintf(file, "TargetName\t%s\n", target_name_.c_str());
  } else if (way_points_.size() == 1) {
    const CVector3D& p = way_points_.front();
    std::fprintf(file, "TargetPosition\t%.1f %.1f %.1f\n", p.x, p.y, p.z);
  } else if (!way_points_.empty()) {
    std::fprintf(file, "WayPoints[\n");
    for (const CVector3D& p : way_points_)
      std::fprintf(file, "WayPoint %.1f %.1f %.1f\n", p.x, p.y, p.z);
    std::fprintf(file, "]WayPoints\n");
  } else {
    return;  // no target: nothing
  }
  std::fprintf(file, "TimeFactor\t%d %d %d %d\n", time_factor_.getDays(), time_factor_.getHours(),
               time_factor_.getMinutes(), time_factor_.getMilliseconds());
}

ErrorData CActionWalk::readOwn(FILE* file) {
  using autonom_keyword::ReadTokenOrEnd;
  const std::string token = ReadTokenOrEnd(file);
  std::string name;
  if (token == "TargetPosition") {
    CVector3D p;
    if (!ReadPoint(file, p)) return ED_FALSE;
    way_points_.push_back(p);
  } else if (token == "WayPoints[") {
    for (std::string word = ReadTokenOrEnd(file); word != "]WayPoints";
         word = ReadTokenOrEnd(file)) {
      if (word.empty()) return ED_FALSE;  // the end of the file first
      // Other words inside the block are skipped.
      if (word != "WayPoint") continue;
      CVector3D p;
      if (!ReadPoint(file, p)) return ED_FALSE;
      way_points_.push_back(p);
    }
    // A block without a way point gives a walk without a target, which is
    // never written.
    if (way_points_.empty()) return ED_FALSE;
  } else if (token == "TargetName") {
    name = ReadTokenOrEnd(file);
    if (name.empty() || !getObjectPosition(name.c_str(), 0)) return ED_FALSE;
  } else if (token == "TargetID") {
    double id = 0.0;
    if (!ReadNumber(file, id) || !getObjectPosition(nullptr, static_cast<int>(id))) return ED_FALSE;
  } else {
    // A walk written without a target ends at once: the entry's end was
    // read already.
    if (token == "]Behaviour" && manager_ != nullptr) manager_->setEndOfBehaviour(true);
    return ED_FALSE;
  }
  // Only the "TargetName" branch fills name; after the others it is empty, which clears an older
  // name so that the points are what gets written.
  target_name_ = name;
  return time_factor_.readP(file, "TimeFactor");
}
