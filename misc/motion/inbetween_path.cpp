// The in-between animation's hands on their way past the body: the skin
// distance, the plan of each section's elbow bends and their application.
#include "misc/motion/inbetween_path.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "misc/motion/inbetween.h"
#include "ngkernel/flat_interface/kvs.h"

namespace NSKorvelMisc {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// The bend's steps and its largest angle, degrees.
constexpr double kBendStep = 10.0;
constexpr double kBendMost = 90.0;
// At most this many frames of a section are checked (evenly spread).
constexpr long kMostSamples = 24;
// How much closer to the body's middle than at either key frame the hand
// may come, millimetres.
constexpr double kSideSlack = 10.0;
// A bent way whose longest step between frames is more than this many
// times its mean step jumps, and is not taken.
constexpr double kJump = 2.0;
// A margin this far below nothing counts as clear (millimetres): rounding.
constexpr double kClear = 0.01;

using Vec = std::array<double, 3>;
Vec V(const t3DPoint& p) { return {p.x, p.y, p.z}; }
Vec Sub(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec Add(const Vec& a, const Vec& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
Vec Mul(const Vec& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
double Dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec Cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double Norm(const Vec& a) { return std::sqrt(Dot(a, a)); }

Vec Centre(const std::vector<t3DPoint>& ring) {
  Vec c{0, 0, 0};
  for (const t3DPoint& p : ring) c = Add(c, V(p));
  return Mul(c, 1.0 / static_cast<double>(ring.size()));
}

// The signed distance of p from the polygon `ring` (lerped from r0 to r1
// by t) in the plane through c across `axis` (a unit vector): negative
// inside.
double RingDistance(const std::vector<t3DPoint>& r0, const std::vector<t3DPoint>& r1, double t,
                    const Vec& c, const Vec& axis, const Vec& p) {
  Vec e1 = Cross(axis, std::fabs(axis[0]) < 0.9 ? Vec{1, 0, 0} : Vec{0, 1, 0});
  e1 = Mul(e1, 1.0 / Norm(e1));
  const Vec e2 = Cross(axis, e1);
  const Vec q = Sub(p, c);
  const double px = Dot(q, e1), py = Dot(q, e2);
  const size_t n = std::min(r0.size(), r1.size());
  std::vector<std::array<double, 2>> poly(n);
  for (size_t k = 0; k < n; ++k) {
    const Vec v = Sub(Add(Mul(V(r0[k]), 1 - t), Mul(V(r1[k]), t)), c);
    poly[k] = {Dot(v, e1), Dot(v, e2)};
  }
  bool inside = false;
  double best = kInfinity;
  for (size_t k = 0, j = n - 1; k < n; j = k++) {
    const auto& a = poly[j];
    const auto& b = poly[k];
    if ((a[1] > py) != (b[1] > py) && px < (b[0] - a[0]) * (py - a[1]) / (b[1] - a[1]) + a[0])
      inside = !inside;
    const double dx = b[0] - a[0], dy = b[1] - a[1];
    const double l2 = dx * dx + dy * dy;
    double s = l2 > 0 ? ((px - a[0]) * dx + (py - a[1]) * dy) / l2 : 0;
    s = std::max(0.0, std::min(1.0, s));
    best = std::min(best, std::hypot(px - a[0] - s * dx, py - a[1] - s * dy));
  }
  return inside ? -best : best;
}

// The names of one arm's points and the hip joints that give the body's
// sideways direction (from the other hip to this arm's).
struct ArmNames {
  const char* shoulder;
  const char* elbow;
  const char* wrist;
  const char* grasp;
  const char* tip;
  const char* ownHip;
  const char* otherHip;
  const char* wristRing;
};
const ArmNames kArms[] = {
    {"GSR", "GELR", "GHAR", "RG1R_0_6", "PMSR", "GHUR", "GHUL", "HAR_0"},
    {"GSL", "GELL", "GHAL", "RG1L_0_6", "PMSL", "GHUL", "GHUR", "HAL_0"},
};
// The body's parts the arms keep clear of: the trunk (its parts from the
// pelvis up, one skin) and each thigh.
const std::vector<std::vector<const char*>> kObstacles = {
    {"BEC", "ULW", "OLW", "UBW", "OBW"}, {"OSR"}, {"OSL"}};
constexpr size_t kPoints = 3;  // wrist, grasp point, fingertip

bool Point(long manikin, const char* name, Vec& out) {
  long id = 0;
  t3DPoint p{};
  if (KVS_MapName2Id(manikin, MPM_BODYPOINT, name, &id) != KVSERR_OK ||
      KVS_GetBodyPointCoords(manikin, id, &p) != KVSERR_OK)
    return false;
  out = V(p);
  return true;
}

bool Ring(long manikin, const char* section, std::vector<t3DPoint>& ring) {
  tIDPointList list{};
  const long code = KVS_MapCrossSection2SkinPoints(manikin, section, &list);
  ring.clear();
  if (code == KVSERR_OK)
    for (int k = 0; k < list.count; ++k) ring.push_back(list.points[k]);
  tListObject object{};
  object.idPoints = list;
  DestroyListObjectCont(&object, LT_POINTS_AND_IDS);
  return code == KVSERR_OK && ring.size() >= 3;
}

// The rings of the parts, in order; empty when a part has none.
std::vector<std::vector<t3DPoint>> Rings(long manikin, const std::vector<const char*>& parts) {
  std::vector<std::vector<t3DPoint>> rings;
  for (const char* part : parts) {
    tNameList names{};
    if (KVS_MapElement2CrossSections(manikin, part, &names) != KVSERR_OK) continue;
    for (int i = 0; i < names.count; ++i) {
      std::vector<t3DPoint> ring;
      if (Ring(manikin, names.names[i], ring)) rings.push_back(std::move(ring));
    }
    tListObject object{};
    object.names = names;
    DestroyListObjectCont(&object, LT_NAMES);
  }
  return rings;
}

// An arm the manikin has: its elbow joint, where it and the shoulder sit in
// the key frames' joint list, and how its elbow bends.
struct Arm {
  const ArmNames* names = nullptr;
  size_t shoulderIndex = 0;
  long elbow = 0;
  size_t elbowIndex = 0;
  size_t bendDof = 0;
  double bendSign = 1.0;
};

// The elbow's bending angle at the current posture: of its angles the one
// that moves the wrist most, bent towards the limit further from where it
// is.  False for an elbow that cannot bend.
bool ElbowBend(long manikin, long elbow, const char* wrist, size_t& dof, double& sign) {
  t3DDof limits{};
  t3DAngle now{};
  Vec from{};
  if (KVS_GetJointAngleLimits(manikin, elbow, &limits) != KVSERR_OK ||
      KVS_GetJointAngles(manikin, elbow, &now) != KVSERR_OK || !Point(manikin, wrist, from))
    return false;
  double most = 0;
  for (size_t d = 0; d < 3; ++d) {
    if (!limits.dofExists[d] || limits.dofLimits[d][1] - limits.dofLimits[d][0] < 1) continue;
    t3DAngle moved{now[0], now[1], now[2]};
    moved[d] += now[d] + 1 <= limits.dofLimits[d][1] ? 1 : -1;
    Vec to{};
    const bool ok = KVS_MoveJoint(manikin, elbow, &moved, AM_ABSOLUTE) == KVSERR_OK &&
                    Point(manikin, wrist, to);
    KVS_MoveJoint(manikin, elbow, &now, AM_ABSOLUTE);
    if (!ok) return false;
    const double shift = Norm(Sub(to, from));
    if (shift > most + 1e-9) {
      most = shift;
      dof = d;
      sign = limits.dofLimits[d][1] - now[d] > now[d] - limits.dofLimits[d][0] ? 1.0 : -1.0;
    }
  }
  return most > 0;
}

// The elbow's angles bent `degrees` further, within its limits.
TwVector Bent(long manikin, long elbow, size_t dof, double sign, const TwVector& angles,
              double degrees) {
  TwVector out = angles;
  t3DDof limits{};
  if (degrees <= 0 || dof > 2 || KVS_GetJointAngleLimits(manikin, elbow, &limits) != KVSERR_OK)
    return out;
  out[dof] = std::max(limits.dofLimits[dof][0],
                      std::min(limits.dofLimits[dof][1], angles[dof] + sign * degrees));
  if (sign * (out[dof] - angles[dof]) < 0) out[dof] = angles[dof];
  return out;
}

// The arms the manikin has, with every point the plan reads; the posture
// of `frame` applied.
std::vector<Arm> Arms(long manikin, const TwKeyFrame& frame) {
  std::vector<Arm> arms;
  for (const ArmNames& names : kArms) {
    long shoulder = 0, elbow = 0;
    if (KVS_MapName2Id(manikin, MPM_JOINT, names.shoulder, &shoulder) != KVSERR_OK ||
        KVS_MapName2Id(manikin, MPM_JOINT, names.elbow, &elbow) != KVSERR_OK)
      continue;
    const auto s = std::find(frame.jointIds.begin(), frame.jointIds.end(), shoulder);
    const auto e = std::find(frame.jointIds.begin(), frame.jointIds.end(), elbow);
    if (s == frame.jointIds.end() || e == frame.jointIds.end()) continue;
    Vec probe{};
    bool all = true;
    for (const char* p : {names.wrist, names.grasp, names.tip, names.ownHip, names.otherHip})
      all = all && Point(manikin, p, probe);
    if (!all) continue;
    Arm arm{&names, static_cast<size_t>(s - frame.jointIds.begin()), elbow,
            static_cast<size_t>(e - frame.jointIds.begin())};
    if (!ElbowBend(manikin, elbow, names.wrist, arm.bendDof, arm.bendSign)) continue;
    arms.push_back(arm);
  }
  return arms;
}

// The body at one posture: the obstacles' skins and the middle between the
// hip joints.
struct Body {
  std::vector<std::vector<std::vector<t3DPoint>>> obstacles;
  Vec middle{};
};

bool ReadBody(long manikin, Body& body) {
  body.obstacles.clear();
  for (const auto& parts : kObstacles) body.obstacles.push_back(Rings(manikin, parts));
  Vec r{}, l{};
  if (!Point(manikin, "GHUR", r) || !Point(manikin, "GHUL", l)) return false;
  body.middle = Mul(Add(r, l), 0.5);
  return true;
}

// An arm's outward direction (unit, from the other hip joint to its own).
Vec Outward(long manikin, const ArmNames& arm) {
  Vec own{}, other{};
  Point(manikin, arm.ownHip, own);
  Point(manikin, arm.otherHip, other);
  const Vec out = Sub(own, other);
  return Mul(out, 1 / std::max(1e-9, Norm(out)));
}

// What the check reads of a hand at one posture: each point's distance
// from each obstacle and how far it is on the arm's own side of the middle.
struct HandState {
  std::array<std::array<double, 3>, kPoints> distance{};
  std::array<double, kPoints> side{};
  Vec wrist{};
};

bool ReadHand(long manikin, const ArmNames& arm, const Body& body, HandState& state) {
  Vec wrist{}, grasp{}, tip{};
  if (!Point(manikin, arm.wrist, wrist) || !Point(manikin, arm.grasp, grasp) ||
      !Point(manikin, arm.tip, tip))
    return false;
  const Vec outward = Outward(manikin, arm);
  const std::array<Vec, kPoints> points = {wrist, grasp, tip};
  for (size_t i = 0; i < kPoints; ++i) {
    const t3DPoint p{points[i][0], points[i][1], points[i][2]};
    for (size_t o = 0; o < 3; ++o)
      state.distance[i][o] =
          o < body.obstacles.size() ? TwSkinDistance(body.obstacles[o], p) : kInfinity;
    state.side[i] = Dot(Sub(points[i], body.middle), outward);
  }
  state.wrist = wrist;
  return true;
}

// How well a hand keeps clear at one frame: the least of its points' room
// beyond what is asked (negative where it comes too close).
double Margin(const HandState& now, const HandState& a, const HandState& b, double clearance) {
  double margin = kInfinity;
  for (size_t i = 0; i < kPoints; ++i) {
    for (size_t o = 0; o < 3; ++o) {
      if (!std::isfinite(now.distance[i][o])) continue;
      // Never closer than the clearance, or than the closer key frame is.
      const double asked = std::min({clearance, a.distance[i][o], b.distance[i][o]});
      margin = std::min(margin, now.distance[i][o] - asked);
    }
    // A hand on its own side at both key frames stays on it.
    const double keys = std::min(a.side[i], b.side[i]);
    if (keys > 0) margin = std::min(margin, now.side[i] - std::min(kSideSlack, keys / 2));
  }
  return margin;
}

// The bend's course over a section: 0 at both key frames, 1 at `peak` (a
// fraction of the way): u^m (1 - u)^n scaled, with m/(m + n) = peak.
double Bump(double u, double peak) {
  if (u <= 0 || u >= 1) return 0;
  const double m = peak <= 0.5 ? 1.0 : peak / (1 - peak);
  const double n = peak <= 0.5 ? (1 - peak) / peak : 1.0;
  return std::pow(u / peak, m) * std::pow((1 - u) / (1 - peak), n);
}
// Where a bend may be largest, in the order tried.
constexpr double kPeaks[] = {0.5, 0.25, 0.75};
constexpr size_t kCourses = sizeof(kPeaks) / sizeof(kPeaks[0]);

// The wrist's way: where it was at the last frame, its longest step and
// the whole way.
struct Way {
  Vec last{};
  double longest = 0, whole = 0;
  void to(const Vec& p) {
    const double step = Norm(Sub(p, last));
    longest = std::max(longest, step);
    whole += step;
    last = p;
  }
};

}  // namespace

double TwSkinDistance(const std::vector<std::vector<t3DPoint>>& rings, const t3DPoint& point) {
  if (rings.size() < 2) return kInfinity;
  const Vec p = V(point);
  double best = kInfinity;
  for (size_t k = 0; k + 1 < rings.size(); ++k) {
    const Vec c0 = Centre(rings[k]), c1 = Centre(rings[k + 1]);
    const Vec along = Sub(c1, c0);
    const double length = Norm(along);
    if (length < 1e-9) continue;
    const Vec axis = Mul(along, 1 / length);
    const double t = Dot(Sub(p, c0), along) / (length * length);
    if (t >= 0 && t <= 1) {
      const Vec c = Add(c0, Mul(along, t));
      best = std::min(best, RingDistance(rings[k], rings[k + 1], t, c, axis, p));
    }
    // Beyond a ring (the caps at the ends, and outside the bends between
    // pieces): the way to the ring's disc.
    for (size_t end = 0; end < 2; ++end) {
      const double axial = end == 0 ? -t * length : (t - 1) * length;
      if (axial <= 0) continue;
      const std::vector<t3DPoint>& ring = rings[k + end];
      const double radial = RingDistance(ring, ring, 0, end == 0 ? c0 : c1, axis, p);
      const bool cap = (end == 0 && k == 0) || (end == 1 && k + 2 == rings.size());
      if (radial > 0)
        best = std::min(best, std::hypot(axial, radial));
      else if (cap)
        best = std::min(best, axial);
    }
  }
  return best;
}

double TwArmClearance(long manikin) {
  for (const ArmNames& arm : kArms) {
    std::vector<t3DPoint> ring;
    if (!Ring(manikin, arm.wristRing, ring)) continue;
    const Vec c = Centre(ring);
    double radius = 0;
    for (const t3DPoint& p : ring) radius += Norm(Sub(V(p), c));
    return radius / static_cast<double>(ring.size()) + 10.0;
  }
  return 0.0;
}

bool TwApplyPosture(long manikin, const TwKeyFrame& posture) {
  std::vector<long> ids(posture.jointIds);
  std::vector<double> flat(posture.angles.size() * 3);
  for (size_t i = 0; i < posture.angles.size(); ++i)
    for (size_t d = 0; d < 3; ++d) flat[i * 3 + d] = posture.angles[i][d];
  tJointAngleList list{};
  list.count = static_cast<int>(ids.size());
  list.ids = ids.data();
  list.angles = reinterpret_cast<t3DAngle*>(flat.data());
  if (KVS_SetJointAngles(manikin, &list, 0, nullptr) != KVSERR_OK) return false;
  long root = -1;
  t3DPoint location = posture.location;
  return KVS_MapName2Id(manikin, MPM_BODYPOINT, "GHZ", &root) == KVSERR_OK &&
         KVS_TranslateManikin(manikin, AM_ABSOLUTE, &location, root) == KVSERR_OK;
}

std::vector<TwArmLift> TwPlanArmLifts(long manikin, const TwKeyFrame& a, const TwKeyFrame& b,
                                      long frames,
                                      const std::function<long(double, TwKeyFrame&)>& blend) {
  std::vector<TwArmLift> lifts;
  if (frames < 1 || a.jointIds != b.jointIds || a.angles.size() != a.jointIds.size() ||
      b.angles.size() != b.jointIds.size())
    return lifts;
  if (!TwApplyPosture(manikin, a)) return lifts;
  const std::vector<Arm> arms = Arms(manikin, a);
  const double clearance = TwArmClearance(manikin);
  if (arms.empty() || clearance <= 0) return lifts;

  // The hands at the two key frames.
  std::vector<HandState> atA(arms.size()), atB(arms.size());
  for (int key = 0; key < 2; ++key) {
    if (key == 1 && !TwApplyPosture(manikin, b)) return lifts;
    Body body;
    if (!ReadBody(manikin, body)) return lifts;
    for (size_t k = 0; k < arms.size(); ++k)
      if (!ReadHand(manikin, *arms[k].names, body, key == 0 ? atA[k] : atB[k])) return lifts;
  }
  // An arm that stays as it is between the key frames keeps it.
  std::vector<bool> moving(arms.size());
  for (size_t k = 0; k < arms.size(); ++k)
    moving[k] = a.angles[arms[k].shoulderIndex] != b.angles[arms[k].shoulderIndex] ||
                a.angles[arms[k].elbowIndex] != b.angles[arms[k].elbowIndex];

  std::vector<double> samples;
  const long count = std::min(frames, kMostSamples);
  for (long j = 1; j <= count; ++j)
    samples.push_back(static_cast<double>(j) / static_cast<double>(count + 1));
  // margins[arm][course][step]: the least margin over the samples;
  // ways[arm][course][step]: the wrist's way.
  const size_t steps = static_cast<size_t>(kBendMost / kBendStep);
  std::vector<std::array<std::vector<double>, kCourses>> margins(arms.size());
  std::vector<std::array<std::vector<Way>, kCourses>> ways(arms.size());
  for (size_t k = 0; k < arms.size(); ++k)
    for (size_t c = 0; c < kCourses; ++c) {
      margins[k][c].assign(steps + 1, kInfinity);
      ways[k][c].assign(steps + 1, Way{atA[k].wrist, 0, 0});
    }
  // First the straight way; the bends only for the arms it does not clear.
  std::vector<bool> bending(arms.size(), false);
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1 && std::find(bending.begin(), bending.end(), true) == bending.end()) break;
    for (double u : samples) {
      TwKeyFrame posture;
      if (blend(u, posture) != 0 || !TwApplyPosture(manikin, posture)) return lifts;
      Body body;
      if (!ReadBody(manikin, body)) return lifts;
      for (size_t k = 0; k < arms.size(); ++k) {
        if (!moving[k] || (pass == 1 && !bending[k])) continue;
        const Arm& arm = arms[k];
        if (pass == 0) {
          HandState state;
          if (!ReadHand(manikin, *arm.names, body, state)) return lifts;
          const double m = Margin(state, atA[k], atB[k], clearance);
          for (size_t c = 0; c < kCourses; ++c) margins[k][c][0] = std::min(margins[k][c][0], m);
          continue;
        }
        const TwVector held = posture.angles[arm.elbowIndex];
        for (size_t c = 0; c < kCourses; ++c)
          for (size_t step = 1; step <= steps; ++step) {
            const double degrees = static_cast<double>(step) * kBendStep * Bump(u, kPeaks[c]);
            const TwVector bent =
                Bent(manikin, arm.elbow, arm.bendDof, arm.bendSign, held, degrees);
            t3DAngle set{bent[0], bent[1], bent[2]};
            if (KVS_MoveJoint(manikin, arm.elbow, &set, AM_ABSOLUTE) != KVSERR_OK) return lifts;
            HandState state;
            if (!ReadHand(manikin, *arm.names, body, state)) return lifts;
            margins[k][c][step] =
                std::min(margins[k][c][step], Margin(state, atA[k], atB[k], clearance));
            ways[k][c][step].to(state.wrist);
          }
        t3DAngle back{held[0], held[1], held[2]};
        if (KVS_MoveJoint(manikin, arm.elbow, &back, AM_ABSOLUTE) != KVSERR_OK) return lifts;
      }
    }
    if (pass == 0)
      for (size_t k = 0; k < arms.size(); ++k) bending[k] = moving[k] && margins[k][0][0] < -kClear;
  }
  for (size_t k = 0; k < arms.size(); ++k) {
    if (!moving[k] || margins[k][0][0] >= -kClear) continue;
    // A way whose longest step is more than kJump times its mean step
    // jumps: it is not taken.
    for (size_t c = 0; c < kCourses; ++c)
      for (size_t step = 1; step <= steps; ++step) {
        Way& way = ways[k][c][step];
        way.to(atB[k].wrist);
        if (way.longest > kJump * way.whole / static_cast<double>(samples.size() + 1))
          margins[k][c][step] = -kInfinity;
      }
    // The smallest bend that clears every frame (at equal angles the
    // courses in their order); else the one that comes nearest, when it
    // does better than none.
    size_t chosen = 0, course = 0, best = 0, bestCourse = 0;
    for (size_t step = 1; step <= steps && chosen == 0; ++step)
      for (size_t c = 0; c < kCourses; ++c) {
        const double m = margins[k][c][step];
        if (chosen == 0 && m >= -kClear) {
          chosen = step;
          course = c;
        }
        if (m > margins[k][bestCourse][best]) {
          best = step;
          bestCourse = c;
        }
      }
    if (chosen == 0) {
      if (margins[k][bestCourse][best] <= margins[k][0][0]) continue;
      chosen = best;
      course = bestCourse;
    }
    TwArmLift lift;
    lift.joint = arms[k].elbow;
    lift.dof = arms[k].bendDof;
    lift.sign = arms[k].bendSign;
    lift.peak = static_cast<double>(chosen) * kBendStep;
    lift.at = kPeaks[course];
    lifts.push_back(lift);
  }
  return lifts;
}

bool TwApplyArmLifts(long manikin, const std::vector<TwArmLift>& lifts, double u,
                     TwKeyFrame& posture) {
  if (u <= 0 || u >= 1) return true;
  for (const TwArmLift& lift : lifts) {
    const auto at = std::find(posture.jointIds.begin(), posture.jointIds.end(), lift.joint);
    if (at == posture.jointIds.end()) return false;
    TwVector& angles = posture.angles[static_cast<size_t>(at - posture.jointIds.begin())];
    angles = Bent(manikin, lift.joint, lift.dof, lift.sign, angles, lift.peak * Bump(u, lift.at));
  }
  return true;
}

}  // namespace NSKorvelMisc
