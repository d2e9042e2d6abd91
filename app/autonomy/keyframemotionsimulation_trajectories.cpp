// The key-frame motion simulation's end-effector trajectories: the frames of
// the end effectors in the key postures, the motion times, the points and
// tangents of each segment's trajectories, and their records, drawings and
// animation restrictions.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/autonomy/keyframemotionsimulation.h"
#include "app/geometry/kvlayer.h"
#include "app/motion/animsim.h"
#include "app/motion/simulator.h"
#include "app/motion/traject.h"
#include "base/memory.h"
#include "base/str.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

// Turns the key postures into trajectories that guide the end effectors through one segment.
// computeEndEffectorFrames must run first, because buildSegmentPoints reads frames k and k + 1
// from the endEffectorFrames member that its caller fills. From these it builds timed point lists
// and the hand timing without touching the trajectory store. computeSegmentTrajectories then
// makes, stores and draws a record for each list, and insertTrajectoryRestrictions ties the
// resulting names to the animation. An end effector that fails at some step is left out and the
// others go on.
t3DVector Sub(const t3DVector& a, const t3DVector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
t3DVector Add(const t3DVector& a, const t3DVector& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
t3DVector Scale(const t3DVector& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(const t3DVector& a, const t3DVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Length(const t3DVector& a) { return std::sqrt(Dot(a, a)); }
t3DVector Cross(const t3DVector& a, const t3DVector& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// A zero vector comes back unchanged, so callers may get a zero direction but no division by zero.
t3DVector Normalised(const t3DVector& a) {
  const double l = Length(a);
  return l > 0 ? Scale(a, 1 / l) : a;
}

// The pointer leads into the set itself and is null when there is no match; it stays valid as long
// as that element does.
const KFMSEndEffector* Find(const std::set<KFMSEndEffector>& set, const std::string& name) {
  auto it = set.find(KFMSEndEffector(name, 2, false, 0, 0, 0));
  return it == set.end() ? nullptr : &*it;
}

// A zero tangent marked as given means standing still at this point; the axes stay zero, so no
// orientation is asked for.
KFMSTrajectoryPoint RestPoint(const t3DPoint& at, double time) {
  KFMSTrajectoryPoint p;
  p.frame.point = at;
  p.tangentGiven = true;
  p.time = time;
  return p;
}

}  // namespace

// The result has one map per posture, even an empty one, so that index k means posture k. The
// manikin is left in the last posture; putting it back is up to the caller.
std::vector<KFMSFrameMap> KeyFrameMotionSimulation::computeEndEffectorFrames(long manikin) {
  std::vector<KFMSFrameMap> all;
  for (const KFMSPosture& posture : postures) {
    applyPosture(manikin, posture.values);
    KFMSFrameMap frames;
    for (const KFMSEndEffector& e : endEffectors) {
      KFMSBodyPointFrame f;
      // A missing frame is no error here: the end effector then gets no trajectory in the segments
      // that touch this posture.
      if (getBodyPointFrame(manikin, e.name, &f)) frames.emplace(e, f);
    }
    all.push_back(std::move(frames));
  }
  return all;
}

bool KeyFrameMotionSimulation::getBodyPointFrame(long manikin, const std::string& name,
                                                 KFMSBodyPointFrame* frame) {
  long point = 0;
  if (KVS_MapName2Id(manikin, MPM_BODYPOINT, name.c_str(), &point) != KVSERR_OK) return false;
  // Filled locally and copied out at the end, so *frame is unchanged whenever false is returned.
  KFMSBodyPointFrame f;
  if (KVS_GetBodyPointCoords(manikin, point, &f.point) != KVSERR_OK) return false;
  char* element = nullptr;
  long kind = 0;
  const bool found = KVS_MapElement2Type(manikin, name.c_str(), &element, &kind) == KVSERR_OK &&
                     element && *element;
  long id = 0;
  const bool mapped = found && KVS_MapName2Id(manikin, MPM_ELEMENT, element, &id) == KVSERR_OK;
  // Freed before the checks below can return, and also when the lookup failed but still set a
  // string.
  if (element) StrFreeF2(&element, __FILE__, __LINE__);
  t3DPoint origin{};
  if (!mapped ||
      KVS_GetElementCoordSys(manikin, id, &origin, &f.xAxis, &f.yAxis, &f.zAxis) != KVSERR_OK)
    return false;
  *frame = f;
  return true;
}

double KeyFrameMotionSimulation::estimateMotionTime(int kind, const t3DPoint& start,
                                                    const t3DPoint& end, int velocity) const {
  // The time is linear in the straight distance. With the default values a foot over a distance of
  // 400 takes 400 * 0.0006 + 0.214 = 0.454 s at quick and 0.454 * 1.5 = 0.681 s at normal
  // velocity. Kinds other than 0 and 1 give -1, which buildSegmentPoints later replaces.
  const double l = Length(Sub(end, start));
  const KFMSParameters& p = parameters;
  if (kind == 1) {
    double t = l * p.footQuickMotionTimeA + p.footQuickMotionTimeB;
    if (velocity == 0) t *= p.footMotionSlowSlowdown;
    if (velocity == 1) t *= p.footMotionNormalSlowdown;
    return t;
  }
  if (kind == 0) {
    double t = l * p.handQuickMotionTimeA + p.handQuickMotionTimeB;
    if (velocity == 0) t *= p.handMotionSlowSlowdown;
    if (velocity == 1) t *= p.handMotionNormalSlowdown;
    return t;
  }
  return -1;
}

// Turns a by the given angle towards b, in their common plane, and gives the result the length of
// b. For a = (1,0,0), b = (0,2,0) and 30 degrees this is about (1.73, 1, 0), of length 2. If the
// angle between them is no larger than the turn, the result is b, so it never passes b.
t3DVector KeyFrameMotionSimulation::turnTowards(const t3DVector& a, const t3DVector& b,
                                                double degrees) {
  const double la = Length(a), lb = Length(b);
  if (la <= 0 || lb <= 0) return b;
  // Rounding can push the quotient slightly past 1, where acos would give no number.
  const double c = std::max(-1.0, std::min(1.0, Dot(a, b) / (la * lb)));
  const double theta = std::acos(c), phi = degrees * M_PI / 180.0;
  // The test for 0 also covers a negative turn, where the second test would not stop the division
  // by sin(theta).
  if (theta == 0 || theta <= phi) return b;
  const double s = (std::cos(phi) - std::sin(phi) / std::tan(theta)) * lb / la;
  return Add(Scale(a, s), Scale(b, std::sin(phi) / std::sin(theta)));
}

KFMSPointLists KeyFrameMotionSimulation::buildSegmentPoints(int k, int velocity,
                                                            KFMSHandTiming* timing,
                                                            double* duration) const {
  KFMSPointLists lists;
  KFMSHandTiming h{};
  // Both hands count as linear until a curved hand trajectory is built for them below.
  h.leftLinear = h.rightLinear = 1;
  double T = 0;
  // A segment needs frames at k and k + 1. Otherwise the lists are empty and the duration is 0,
  // but both outputs are still set.
  if (k < 0 || k + 1 >= static_cast<int>(endEffectorFrames.size())) {
    if (timing) *timing = h;
    if (duration) *duration = 0;
    return lists;
  }
  const KFMSFrameMap& from = endEffectorFrames[static_cast<size_t>(k)];
  const KFMSFrameMap& to = endEffectorFrames[static_cast<size_t>(k) + 1];
  // 1. Start points.
  for (const auto& [e, f] : from) {
    KFMSTrajectoryPoint p;
    p.frame = f;
    lists[e.name].push_back(p);
  }
  // 3. End points with the estimated times.
  double leftArrival = 0, rightArrival = 0;
  for (const auto& [e, f] : to) {
    auto it = lists.find(e.name);
    if (it == lists.end()) continue;  // no start frame: no trajectory
    double d = estimateMotionTime(e.kind, it->second.front().frame.point, f.point, velocity);
    // With a single end effector of another kind nothing else sets a duration, so 1 second is used
    // instead of leaving T at 0.
    if (to.size() == 1 && d < 0) d = 1;
    // T is the longest estimate; a -1 cannot lower it because T starts at 0.
    T = std::max(T, d);
    // The first letter of the name tells the hands apart.
    if (e.kind == 0 && !e.name.empty() && e.name[0] == 'L') leftArrival = d;
    if (e.kind == 0 && !e.name.empty() && e.name[0] == 'R') rightArrival = d;
    KFMSTrajectoryPoint p;
    p.frame = f;
    p.time = d;
    it->second.push_back(p);
  }
  // A start without an end frame: no trajectory either.
  for (auto it = lists.begin(); it != lists.end();)
    it = it->second.size() < 2 ? lists.erase(it) : std::next(it);
  // 4.
  if (leftArrival == 0) leftArrival = T;
  // A hand without an arrival time of its own is timed as if it arrived at the end of the segment.
  if (rightArrival == 0) rightArrival = T;
  // 5., 6. Times by definition; estimated "other" ends at T.
  for (auto& [name, points] : lists) {
    const KFMSEndEffector* e = Find(endEffectors, name);
    // Definition 1 gives seconds, definition 2 fractions of T: with T = 2, start 0.25 and duration
    // 0.5 the movement runs from 0.5 to 1.5. Other values keep the estimate.
    if (e && e->timeDefinition == 1) {
      points.front().time = e->startTime;
      points.back().time = e->startTime + e->duration;
    } else if (e && e->timeDefinition == 2) {
      points.front().time = T * e->startTime;
      points.back().time = T * (e->startTime + e->duration);
    }
    // Still the -1 of estimateMotionTime, as no time definition replaced it.
    if (points.back().time == -1) points.back().time = T;
  }
  // 7. Via points.
  const KFMSParameters& p = parameters;
  for (auto& [name, points] : lists) {
    const KFMSEndEffector* e = Find(endEffectors, name);
    if (!e || !e->parabolicTrajectory) continue;
    // These references point into the vector and become invalid at the insert below, so they must
    // not be used after it.
    KFMSTrajectoryPoint& first = points.front();
    KFMSTrajectoryPoint& last = points.back();
    const t3DVector D = Sub(last.frame.point, first.frame.point);
    // Too short a movement for a via point: the start and end points alone remain, and a hand
    // stays linear.
    if (Length(D) < p.minDistanceCriteria) continue;
    const double t0 = first.time, t1 = last.time;
    KFMSTrajectoryPoint via;
    via.time = (t0 + t1) / 2;
    if (e->kind == 1) {
      // n is perpendicular to the path and to the summed x axes of both ends, and is flipped if it
      // points down. For D = (200,0,0) and a sum of (0,2,0) it comes out as (0,0,-1) and is turned
      // to (0,0,1), so the via point lies at the middle of the path, raised by 55 with the default
      // value.
      t3DVector n = Normalised(Cross(Add(first.frame.xAxis, last.frame.xAxis), D));
      if (n.z < 0) n = Scale(n, -1);
      via.frame.point =
          Add(Add(first.frame.point, Scale(D, 0.5)), Scale(n, p.securityDistanceFoot));
    } else if (e->kind == 0) {
      const double tau = t1 - t0;
      // The z axes are mirrored between the hands: for the left one the start axis is reversed,
      // for the right one the end axis.
      t3DVector s = first.frame.zAxis, end = last.frame.zAxis;
      if (name[0] == 'L') {
        s = Scale(s, -1);
        h.leftLinear = 0;
      }
      if (name[0] == 'R') {
        end = Scale(end, -1);
        h.rightLinear = 0;
      }
      // The double cross product leaves the part of the end axis perpendicular to D, reversed. For
      // D = (300,0,0) and end = (0,1,0), n is (0,-1,0) and with the default offset m =
      // (150,-42,0), the step from the start to the via point.
      const t3DVector n = Normalised(Cross(D, Cross(D, end)));
      const t3DVector m = Add(Scale(n, p.handOffset), Scale(D, 0.5));
      const double speed = tau != 0 ? 300 / tau : 0;
      // turnTowards returns the length of its second vector, hence the normalising before the
      // speed is applied. With the defaults the start direction turns 90 - 46 = 44 degrees from s
      // towards m, the end direction 90 - 61 = 29 degrees from the end axis towards D.
      first.tangent = Scale(Normalised(turnTowards(s, m, 90 - p.handAwayAngle)), speed);
      first.tangentGiven = true;
      last.tangent = Scale(Normalised(turnTowards(end, D, 90 - p.handApproxAngle)), speed);
      last.tangentGiven = true;
      via.frame.point = Add(first.frame.point, m);
    } else {
      continue;
    }
    points.insert(points.begin() + 1, via);
  }
  // 8. Rest points.
  for (auto& [name, points] : lists) {
    // Fills the list out so that it covers 0 to T. A movement from 0.5 to 1.5 with T = 2 gets rest
    // points at 0 and at 2; the small tolerance avoids a second point at practically the same
    // time.
    if (points.front().time > 0.000001)
      points.insert(points.begin(), RestPoint(points.front().frame.point, 0));
    if (points.back().time < T - 0.000001)
      points.push_back(RestPoint(points.back().frame.point, T));
  }
  h.leftRelease = p.startOpeningHandTimeOffset;
  h.rightRelease = p.startOpeningHandTimeOffset;
  h.releaseDuration = p.openingHandDuration;
  // The closing starts early enough to finish at the arrival plus the offset: arrival 0.95,
  // duration 0.2 and offset 0 give a start at 0.75.
  h.leftGrasp = p.endClosingHandTimeOffset + leftArrival - p.closingHandDuration;
  h.rightGrasp = p.endClosingHandTimeOffset + rightArrival - p.closingHandDuration;
  h.graspDuration = p.closingHandDuration;
  if (timing) *timing = h;
  if (duration) *duration = T;
  return lists;
}

tTrajectory* KeyFrameMotionSimulation::createTrajectory(
    const std::string& endEffector, const std::vector<KFMSTrajectoryPoint>& points) {
  const std::string base = ("KFMS-TRAJ-" + endEffector).substr(0, 49);
  std::string name = base;
  tTrajectory* taken = nullptr;
  // Tries "-1", "-2" and so on while the name is in use. The search looks only at the store, so a
  // record must be inserted before the next one for the same end effector is made.
  for (int k = 1; KV_TrajAdminSearchTrajectName(name.c_str(), &taken) == 0 && taken; ++k) {
    taken = nullptr;
    name = (base + "-" + std::to_string(k)).substr(0, 49);
  }
  const long layer = KV_GetDefaultLayer(2);
  auto* t = static_cast<tTrajectory*>(MemAlloc0F2(sizeof(tTrajectory), __FILE__, __LINE__));
  if (!t) return nullptr;
  t->name = StrNewF2(name.c_str(), __FILE__, __LINE__);
  t->type = 1;
  t->numSupportPoints = static_cast<int32_t>(points.size());
  t->numSupportPoints3DPos = static_cast<int32_t>(points.size());
  t->suppPtLayerIndex = static_cast<int32_t>(layer);
  t->trajectLayerIndex = static_cast<int32_t>(layer);
  // At least one element is requested, so an empty list does not ask for a block of size 0 whose
  // null result would look like a failure.
  t->suppPtList = static_cast<tSupportPoint*>(
      MemAlloc0F2(sizeof(tSupportPoint) * std::max<size_t>(points.size(), 1), __FILE__, __LINE__));
  if (!t->suppPtList || KV_TrajAdminGenerateTrajectoryID(t) != 0) {
    KV_TrajAdminFreeTrajectory(&t);
    return nullptr;
  }
  for (size_t i = 0; i < points.size(); ++i) {
    const KFMSTrajectoryPoint& p = points[i];
    tSupportPoint& s = t->suppPtList[i];
    s.time = p.time;
    s.pointUsed = 1;
    // On failure the point objects made so far are deleted before the record that lists them; the
    // zeroed list leaves the later entries without a name.
    if (TrajAdmin_CreatePointObject(layer, p.frame.point.x, p.frame.point.y, p.frame.point.z,
                                    &s.name) != 0) {
      KV_DeleteTrajectorySupportPoints(t);
      KV_TrajAdminFreeTrajectory(&t);
      return nullptr;
    }
    // The names cross over here: orient takes the direction of the path, while the record's
    // tangent, normal and binormal take the x, y and z axes of the frame.
    s.orient[0] = p.tangent.x;
    s.orient[1] = p.tangent.y;
    s.orient[2] = p.tangent.z;
    s.orient_specified = p.tangentGiven ? 1 : 0;
    const t3DVector* axes[3] = {&p.frame.xAxis, &p.frame.yAxis, &p.frame.zAxis};
    double* out[3] = {s.tangent, s.normal, s.binormal};
    for (int a = 0; a < 3; ++a) {
      out[a][0] = axes[a]->x;
      out[a][1] = axes[a]->y;
      out[a][2] = axes[a]->z;
      // One bit per axis that is really there: 7 for a full frame, 0 for via and rest points with
      // their zero axes.
      if (Length(*axes[a]) > 0.00001) s.specifiedDirections |= static_cast<uint8_t>(1 << a);
    }
  }
  return t;
}

KFMSTrajectoryPairs KeyFrameMotionSimulation::computeSegmentTrajectories(long manikin, int k,
                                                                         int velocity,
                                                                         KFMSHandTiming* timing) {
  (void)manikin;
  KFMSTrajectoryPairs pairs;
  // The timing is filled from the point lists, so it is set even if no trajectory can be made
  // afterwards.
  const KFMSPointLists lists = buildSegmentPoints(k, velocity, timing);
  for (const auto& [name, points] : lists) {
    tTrajectory* t = createTrajectory(name, points);
    if (!t) continue;
    if (KV_TrajAdminInsertTrajectory(t) != 0) {
      KV_DeleteTrajectorySupportPoints(t);
      KV_TrajAdminFreeTrajectory(&t);
      continue;
    }
    // The record is already in the store, so it has to be taken out by its ID before it is freed.
    if (KV_DrawTrajectory(t) != 0) {
      KV_TrajAdminRemoveTrajectory(t->trajectID);
      KV_DeleteTrajectorySupportPoints(t);
      KV_TrajAdminFreeTrajectory(&t);
      continue;
    }
    // The name is copied into the pair, so it outlives the record and serves to find the
    // trajectory again when it is removed.
    pairs.emplace_back(name, t->name);
  }
  return pairs;
}

void KeyFrameMotionSimulation::insertTrajectoryRestrictions(long manikin,
                                                            const KFMSTrajectoryPairs& pairs) {
  // Position, tolerance and orientation come from the simulator's defaults for the trajectory. If
  // there are none, no restriction is added, but the pair stays in the caller's list and its
  // trajectory can still be removed.
  for (const auto& [point, trajectory] : pairs) {
    int position = 0, orientation = 0;
    double tolerance = 0;
    if (KV_AnimSimGetDefaultPosOriInfoForTrajectory(trajectory.c_str(), &position, &tolerance,
                                                    &orientation) != 0)
      continue;
    KV_InsertAnimRestriction(manikin, point.c_str(), trajectory.c_str(), position, tolerance,
                             orientation, RESTR_ACTIVE);
  }
}
