// The in-between animation's arms on their way past the body: the skin
// distance, the plan of each section's way round the body and its
// application.
#include "misc/motion/inbetween_path.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "misc/motion/inbetween.h"
#include "ngkernel/flat_interface/kvs.h"

namespace NSKorvelMisc {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kPi = 3.14159265358979323846;
// At most this many frames of a section are checked (evenly spread).
constexpr long kMostSamples = 24;
// How much closer to the body's middle than at either key frame the hand
// may come, millimetres.
constexpr double kSideSlack = 10.0;
// A way whose longest step of the hand between frames is more than this
// many times its mean step jumps, and is not taken (unless the straight
// blend's own steps are that uneven: then no more than those).
constexpr double kJump = 1.5;
// A margin this far below nothing counts as clear (millimetres): rounding.
constexpr double kClear = 0.01;
// The search for a way round the body: the largest change of an angle
// (degrees; the elbow bends at most kBendMost), the first and the last
// size of a step, and the most rounds.
constexpr double kChangeMost = 60.0;
constexpr double kBendMost = 90.0;
constexpr double kFirstStep = 20.0;
constexpr double kLastStep = 5.0;
constexpr int kMostRounds = 40;
// The pace of a way round keeps each step of the hand within this share
// of its mean step where it can, and the last search of a way (see Calm)
// seeks a way whose hand, elbow and wrist all step so (the aim of the ways
// round: steps between 0.75 and 1.25 times the mean).
constexpr double kHandSpread = 0.25;
// The last search (see Calm) goes on until the hand, the elbow and the
// wrist each step within this multiple of their mean where the frames are
// paced as they will be: short of the aim by a margin, as the frames are
// paced along the way more finely than the search follows it.  Nor does it
// make the hand's way longer than kCalmLongest times the straight line
// between the key frames' hands (or than it is already).
constexpr double kCalmAim = 1.15;
constexpr double kCalmLongest = 1.45;
// How many times the ways are searched again where the frames are paced.
constexpr int kMostRepaces = 3;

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
  // The polygon's room, kept from call to call (the search measures often).
  thread_local std::vector<std::array<double, 2>> poly;
  poly.resize(n);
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

// A part's skin ready for measuring: its rings, their centres and radii
// (the farthest point from the centre).
struct Skin {
  std::vector<std::vector<t3DPoint>> rings;
  std::vector<Vec> centres;
  std::vector<double> radii;
};

Skin MakeSkin(std::vector<std::vector<t3DPoint>> rings) {
  Skin skin;
  skin.rings = std::move(rings);
  skin.centres.reserve(skin.rings.size());
  skin.radii.reserve(skin.rings.size());
  for (const auto& ring : skin.rings) {
    const Vec c = Centre(ring);
    double r = 0;
    for (const t3DPoint& q : ring) r = std::max(r, Norm(Sub(V(q), c)));
    skin.centres.push_back(c);
    skin.radii.push_back(r);
  }
  return skin;
}

// The distance of p from the segment from a to b.
double SegmentDistance(const Vec& a, const Vec& b, const Vec& p) {
  const Vec ab = Sub(b, a);
  const double l2 = Dot(ab, ab);
  const double t = l2 > 0 ? std::max(0.0, std::min(1.0, Dot(Sub(p, a), ab) / l2)) : 0.0;
  return Norm(Sub(p, Add(a, Mul(ab, t))));
}

// See TwSkinDistance.  A piece between two rings lies within the larger
// radius of its axis: a piece that cannot come nearer than the nearest so
// far is not measured, and where none can come nearer than `enough`, the
// least that they can is the answer.
double SkinDistance(const Skin& skin, const Vec& p, double enough = kInfinity) {
  const auto& rings = skin.rings;
  if (rings.size() < 2) return kInfinity;
  // The pieces' room, kept from call to call (the search measures often).
  thread_local std::vector<std::pair<double, size_t>> pieces;
  pieces.clear();
  for (size_t k = 0; k + 1 < rings.size(); ++k)
    pieces.emplace_back(SegmentDistance(skin.centres[k], skin.centres[k + 1], p) -
                            std::max(skin.radii[k], skin.radii[k + 1]),
                        k);
  // The nearest a piece can come, before the pieces are put in order.
  const double nearest = std::min_element(pieces.begin(), pieces.end())->first;
  if (nearest >= enough) return nearest;
  std::sort(pieces.begin(), pieces.end());
  double best = kInfinity;
  for (const auto& [bound, k] : pieces) {
    if (bound >= best) break;
    const Vec c0 = skin.centres[k], c1 = skin.centres[k + 1];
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

// The names of one arm's joints and points, and the hip joints that give
// the body's sideways direction (from the other hip to this arm's).
struct ArmNames {
  const char* collar;  // the shoulder girdle's joint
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
    {"GSBR", "GSR", "GELR", "GHAR", "RG1R_0_6", "PMSR", "GHUR", "GHUL", "HAR_0"},
    {"GSBL", "GSL", "GELL", "GHAL", "RG1L_0_6", "PMSL", "GHUL", "GHUR", "HAL_0"},
};
// The body's parts the arms keep clear of: the trunk (its parts from the
// pelvis up, one skin) and each thigh.
const std::vector<std::vector<const char*>> kObstacles = {
    {"BEC", "ULW", "OLW", "UBW", "OBW"}, {"OSR"}, {"OSL"}};
// The arm's points checked: the elbow, three along the forearm (a quarter,
// half and three quarters of the way to the wrist), the wrist, the grasp
// point and the middle fingertip; the last three are the hand's.
constexpr size_t kPoints = 7;
constexpr size_t kFirstHand = 4;
constexpr size_t kGrasp = 5;
constexpr double kAlong[] = {0.25, 0.5, 0.75};

bool Point(long manikin, long id, Vec& out) {
  t3DPoint p{};
  if (KVS_GetBodyPointCoords(manikin, id, &p) != KVSERR_OK) return false;
  out = V(p);
  return true;
}

bool Point(long manikin, const char* name, Vec& out) {
  long id = 0;
  return KVS_MapName2Id(manikin, MPM_BODYPOINT, name, &id) == KVSERR_OK && Point(manikin, id, out);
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

// The names of the parts' cross sections, in order; none for a part that
// has none.
std::vector<std::string> Sections(long manikin, const std::vector<const char*>& parts) {
  std::vector<std::string> sections;
  for (const char* part : parts) {
    tNameList names{};
    if (KVS_MapElement2CrossSections(manikin, part, &names) != KVSERR_OK) continue;
    for (int i = 0; i < names.count; ++i) sections.emplace_back(names.names[i]);
    tListObject object{};
    object.names = names;
    DestroyListObjectCont(&object, LT_NAMES);
  }
  return sections;
}

// The rings of the cross sections, in order, of those that have one.
std::vector<std::vector<t3DPoint>> Rings(long manikin, const std::vector<std::string>& sections) {
  std::vector<std::vector<t3DPoint>> rings;
  for (const std::string& section : sections) {
    std::vector<t3DPoint> ring;
    if (Ring(manikin, section.c_str(), ring)) rings.push_back(std::move(ring));
  }
  return rings;
}

// A joint's limits, read once: moving a joint leaves them as they are.
// `read` is false where they cannot be read.
struct Limits {
  bool read = false;
  t3DDof dof{};
};

Limits LimitsOf(long manikin, long joint) {
  Limits limits;
  limits.read = KVS_GetJointAngleLimits(manikin, joint, &limits.dof) == KVSERR_OK;
  return limits;
}

// The angles moved by `change` (degrees, each angle its own), within the
// joint's limits; an angle beyond a limit is not moved further out.
TwVector Shifted(const Limits& joint, const TwVector& angles, const std::array<double, 3>& change) {
  TwVector out = angles;
  if (!joint.read) return out;
  const t3DDof& limits = joint.dof;
  for (size_t d = 0; d < 3; ++d) {
    if (!limits.dofExists[d] || change[d] == 0) continue;
    const double to = std::max(limits.dofLimits[d][0],
                               std::min(limits.dofLimits[d][1], angles[d] + change[d]));
    if (change[d] * (to - angles[d]) > 0) out[d] = to;
  }
  return out;
}

TwVector Shifted(long manikin, long joint, const TwVector& angles,
                 const std::array<double, 3>& change) {
  return Shifted(LimitsOf(manikin, joint), angles, change);
}

// Where the changes of a section are largest (see Bump): each angle may
// change on an early and on a late course at once.
constexpr double kCourses[] = {0.4, 0.75};
constexpr size_t kCourseCount = sizeof(kCourses) / sizeof(kCourses[0]);

// One angle the way round the body may change: its joint, where the joint
// sits in the key frames' joint list, the angle and the ways it may go
// (+1 and -1, or only `only`).
struct Freedom {
  long joint = 0;
  size_t index = 0;
  size_t dof = 0;
  double only = 0;  // 0: either way
  double most = kChangeMost;
  size_t course = 0;  // in kCourses
  // A lead (see TwArmLift): the joint's whole blend taken ahead or behind,
  // by a hundredth of the change; its angles at the key frames.
  bool lead = false;
  TwVector from{}, to{};
  // Where the joint sits among the arm's moving joints, and its limits.
  size_t slot = 0;
  Limits limits;
};

Freedom FreedomOf(long joint, size_t index, size_t dof, double only, double most, size_t course,
                  const Limits& limits) {
  Freedom freedom;
  freedom.joint = joint;
  freedom.index = index;
  freedom.dof = dof;
  freedom.only = only;
  freedom.most = most;
  freedom.course = course;
  freedom.limits = limits;
  return freedom;
}

// A lead moves a joint's blend at most this far ahead or behind (in
// hundredths of the section; at more the joint would turn back on its way).
constexpr double kLeadMost = 25.0;

// A joint's own blend from `from` to `to` at w, as the section's blend
// turns it: the shortest way for a joint that turns about three axes, each
// angle on its own otherwise.
TwVector KeyBlend(long manikin, long joint, const Limits& limits, const TwVector& from,
                  const TwVector& to, double w) {
  TwVector out = from;
  if (!limits.read) return out;
  const t3DDof& dof = limits.dof;
  if (dof.dofExists[0] && dof.dofExists[1] && dof.dofExists[2]) {
    const t3DAngle a{from[0], from[1], from[2]}, b{to[0], to[1], to[2]};
    t3DAngle blended{};
    if (KVS_BlendJointRotation(manikin, joint, &a, &b, w, &blended) == KVSERR_OK)
      return {blended[0], blended[1], blended[2]};
  }
  for (size_t d = 0; d < 3; ++d)
    out[d] = dof.dofExists[d] ? TW_InterpolateJointAngle(from[d], to[d], 1 - w, w,
                                                         dof.dofLimits[d][0], dof.dofLimits[d][1])
                              : (1 - w) * from[d] + w * to[d];
  return out;
}

TwVector KeyBlend(long manikin, long joint, const TwVector& from, const TwVector& to, double w) {
  return KeyBlend(manikin, joint, LimitsOf(manikin, joint), from, to, w);
}

// The arm's body points the plan reads, looked up once.
struct ArmPoints {
  long elbow = 0, wrist = 0, grasp = 0, tip = 0, ownHip = 0, otherHip = 0;
};

// The most joints an arm's way round moves: the shoulder, the elbow and the
// shoulder girdle.
constexpr size_t kMostMoving = 3;

// An arm the manikin has: its angles that may change (the elbow's bend
// first) and its points.
struct Arm {
  ArmPoints points;
  std::vector<Freedom> freedoms;
  std::vector<size_t> moving;      // joint-list indices of its joints
  std::vector<long> movingJoints;  // and the joints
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

// The shoulder girdle's angle that draws the shoulder forward and back
// (its protraction and retraction).
constexpr size_t kProtraction = 2;

// The arms the manikin has, with every point the plan reads; the posture
// of `frame` applied.  An arm's angles that may change: the elbow's bend,
// then each angle of the shoulder and of the shoulder girdle that moves
// (but for the girdle's protraction where `protraction` is false).
std::vector<Arm> Arms(long manikin, const TwKeyFrame& frame, bool protraction = true,
                      const TwKeyFrame* next = nullptr) {
  std::vector<Arm> arms;
  auto indexOf = [&](long joint, size_t& index) {
    const auto at = std::find(frame.jointIds.begin(), frame.jointIds.end(), joint);
    index = static_cast<size_t>(at - frame.jointIds.begin());
    return at != frame.jointIds.end();
  };
  for (const ArmNames& names : kArms) {
    long shoulder = 0, elbow = 0;
    size_t shoulderIndex = 0, elbowIndex = 0;
    if (KVS_MapName2Id(manikin, MPM_JOINT, names.shoulder, &shoulder) != KVSERR_OK ||
        KVS_MapName2Id(manikin, MPM_JOINT, names.elbow, &elbow) != KVSERR_OK ||
        !indexOf(shoulder, shoulderIndex) || !indexOf(elbow, elbowIndex))
      continue;
    Arm arm;
    Vec probe{};
    bool all = true;
    for (const auto& [name, id] : {std::pair<const char*, long*>{names.elbow, &arm.points.elbow},
                                   {names.wrist, &arm.points.wrist},
                                   {names.grasp, &arm.points.grasp},
                                   {names.tip, &arm.points.tip},
                                   {names.ownHip, &arm.points.ownHip},
                                   {names.otherHip, &arm.points.otherHip}})
      all = all && KVS_MapName2Id(manikin, MPM_BODYPOINT, name, id) == KVSERR_OK &&
            Point(manikin, *id, probe);
    size_t dof = 0;
    double sign = 1;
    if (!all || !ElbowBend(manikin, elbow, names.wrist, dof, sign)) continue;
    const Limits elbowLimits = LimitsOf(manikin, elbow);
    for (size_t c = 0; c < kCourseCount; ++c)
      arm.freedoms.push_back(FreedomOf(elbow, elbowIndex, dof, sign, kBendMost, c, elbowLimits));
    arm.moving = {shoulderIndex, elbowIndex};
    long collar = 0;
    size_t collarIndex = 0;
    const bool hasCollar = KVS_MapName2Id(manikin, MPM_JOINT, names.collar, &collar) == KVSERR_OK &&
                           indexOf(collar, collarIndex);
    for (int j = 0; j < 2; ++j) {
      if (j == 1 && !hasCollar) continue;
      const long joint = j == 0 ? shoulder : collar;
      const size_t index = j == 0 ? shoulderIndex : collarIndex;
      const Limits read = LimitsOf(manikin, joint);
      if (!read.read) continue;
      const t3DDof& limits = read.dof;
      for (size_t d = 0; d < 3; ++d)
        if (limits.dofExists[d] && limits.dofLimits[d][1] - limits.dofLimits[d][0] >= 1 &&
            (j == 0 || d != kProtraction || protraction))
          for (size_t c = 0; c < kCourseCount; ++c)
            arm.freedoms.push_back(FreedomOf(joint, index, d, 0, kChangeMost, c, read));
      if (j == 1) arm.moving.push_back(collarIndex);
    }
    // The shoulder's and the elbow's leads, where the next key frame is given.
    if (next && next->angles.size() == frame.angles.size())
      for (size_t index : {shoulderIndex, elbowIndex}) {
        const Limits limits = LimitsOf(manikin, frame.jointIds[index]);
        for (size_t c = 0; c < kCourseCount; ++c) {
          Freedom lead = FreedomOf(frame.jointIds[index], index, 0, 0, kLeadMost, c, limits);
          lead.lead = true;
          lead.from = frame.angles[index];
          lead.to = next->angles[index];
          arm.freedoms.push_back(lead);
        }
      }
    for (size_t index : arm.moving) arm.movingJoints.push_back(frame.jointIds[index]);
    for (Freedom& freedom : arm.freedoms)
      freedom.slot = static_cast<size_t>(
          std::find(arm.moving.begin(), arm.moving.end(), freedom.index) - arm.moving.begin());
    arms.push_back(arm);
  }
  return arms;
}

// What the plan reads of the manikin by name, looked up once: the root
// point the postures are placed by, the hip joints' points and the
// obstacles' cross sections.
struct Figure {
  long manikin = 0;
  bool rooted = false;
  long root = 0;
  bool hips = false;
  long rightHip = 0, leftHip = 0;
  std::vector<std::vector<std::string>> sections;  // of each obstacle
};

Figure FigureOf(long manikin) {
  Figure figure;
  figure.manikin = manikin;
  figure.rooted = KVS_MapName2Id(manikin, MPM_BODYPOINT, "GHZ", &figure.root) == KVSERR_OK;
  figure.hips = KVS_MapName2Id(manikin, MPM_BODYPOINT, "GHUR", &figure.rightHip) == KVSERR_OK &&
                KVS_MapName2Id(manikin, MPM_BODYPOINT, "GHUL", &figure.leftHip) == KVSERR_OK;
  for (const auto& parts : kObstacles) figure.sections.push_back(Sections(manikin, parts));
  return figure;
}

// Sets the manikin's joint angles to the posture's; false where that fails.
bool SetAngles(long manikin, const TwKeyFrame& posture) {
  // Room for the list, kept from call to call (the plan sets postures often).
  thread_local std::vector<long> ids;
  thread_local std::vector<double> flat;
  ids.assign(posture.jointIds.begin(), posture.jointIds.end());
  flat.resize(posture.angles.size() * 3);
  for (size_t i = 0; i < posture.angles.size(); ++i)
    for (size_t d = 0; d < 3; ++d) flat[i * 3 + d] = posture.angles[i][d];
  tJointAngleList list{};
  list.count = static_cast<int>(ids.size());
  list.ids = ids.empty() ? nullptr : ids.data();
  list.angles = flat.empty() ? nullptr : reinterpret_cast<t3DAngle*>(flat.data());
  return KVS_SetJointAngles(manikin, &list, 0, nullptr) == KVSERR_OK;
}

// TwApplyPosture with the root point looked up.
bool ApplyPosture(const Figure& figure, const TwKeyFrame& posture) {
  if (!SetAngles(figure.manikin, posture)) return false;
  t3DPoint location = posture.location;
  return figure.rooted &&
         KVS_TranslateManikin(figure.manikin, AM_ABSOLUTE, &location, figure.root) == KVSERR_OK;
}

// The body at one posture: the obstacles' skins and the middle between the
// hip joints.
struct Body {
  std::vector<Skin> obstacles;
  Vec middle{};
};

bool ReadBody(const Figure& figure, Body& body) {
  body.obstacles.clear();
  for (const auto& sections : figure.sections)
    body.obstacles.push_back(MakeSkin(Rings(figure.manikin, sections)));
  Vec r{}, l{};
  if (!figure.hips || !Point(figure.manikin, figure.rightHip, r) ||
      !Point(figure.manikin, figure.leftHip, l))
    return false;
  body.middle = Mul(Add(r, l), 0.5);
  return true;
}

// An arm's outward direction (unit, from the other hip joint to its own).
Vec Outward(long manikin, const ArmPoints& arm) {
  Vec own{}, other{};
  Point(manikin, arm.ownHip, own);
  Point(manikin, arm.otherHip, other);
  const Vec out = Sub(own, other);
  return Mul(out, 1 / std::max(1e-9, Norm(out)));
}

// The arm's joint centres: the elbow and the wrist.
using Centres = std::array<Vec, 2>;

// What the check reads of an arm at one posture: each point's distance
// from each obstacle and how far it is on the arm's own side of the middle.
struct ArmState {
  std::array<std::array<double, 3>, kPoints> distance{};
  std::array<double, kPoints> side{};
  Vec grasp{};
  Centres centres{};
};

// Distances beyond `enough` are not measured exactly (see SkinDistance).
// `outward`, where given, is the arm's outward direction as Outward reads
// it at this posture (the arm's joints do not move the hips).
bool ReadArm(long manikin, const ArmPoints& arm, const Body& body, ArmState& state,
             double enough = kInfinity, const Vec* outwardRead = nullptr) {
  Vec elbow{}, wrist{}, grasp{}, tip{};
  if (!Point(manikin, arm.elbow, elbow) || !Point(manikin, arm.wrist, wrist) ||
      !Point(manikin, arm.grasp, grasp) || !Point(manikin, arm.tip, tip))
    return false;
  const Vec outward = outwardRead ? *outwardRead : Outward(manikin, arm);
  std::array<Vec, kPoints> points{};
  points[0] = elbow;
  for (size_t i = 0; i < 3; ++i) points[1 + i] = Add(elbow, Mul(Sub(wrist, elbow), kAlong[i]));
  points[kFirstHand] = wrist;
  points[kGrasp] = grasp;
  points[kGrasp + 1] = tip;
  for (size_t i = 0; i < kPoints; ++i) {
    for (size_t o = 0; o < 3; ++o)
      state.distance[i][o] =
          o < body.obstacles.size() ? SkinDistance(body.obstacles[o], points[i], enough) : kInfinity;
    state.side[i] = Dot(Sub(points[i], body.middle), outward);
  }
  state.grasp = grasp;
  state.centres = {elbow, wrist};
  return true;
}

// How well an arm keeps clear at one frame: the least of its points' room
// beyond what is asked (negative where it comes too close).
double Margin(const ArmState& now, const ArmState& a, const ArmState& b, double clearance) {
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
    if (i >= kFirstHand && keys > 0)
      margin = std::min(margin, now.side[i] - std::min(kSideSlack, keys / 2));
  }
  return margin;
}

// Whether the straight blend needs no way round at one frame: none of the
// arm's points comes nearer to a part than the clearance, than it is at
// the closer key frame, and than the whole arm comes to that part at either
// key frame.  (A hand turning beside the thigh it hangs by comes a little
// nearer to it between the keys than at either, where its forearm is
// nearer still: that is no reason to take it round.)  A hand on its own
// side at both key frames stays on it.
bool StraightKeepsClear(const ArmState& now, const ArmState& a, const ArmState& b,
                        double clearance) {
  std::array<double, 3> nearest{};
  for (size_t o = 0; o < 3; ++o) {
    nearest[o] = kInfinity;
    for (size_t i = 0; i < kPoints; ++i)
      nearest[o] = std::min({nearest[o], a.distance[i][o], b.distance[i][o]});
  }
  for (size_t i = 0; i < kPoints; ++i) {
    for (size_t o = 0; o < 3; ++o) {
      const double asked = std::min({clearance, a.distance[i][o], b.distance[i][o], nearest[o]});
      if (now.distance[i][o] < asked - kClear) return false;
    }
    const double keys = std::min(a.side[i], b.side[i]);
    if (i >= kFirstHand && keys > 0 && now.side[i] < std::min(kSideSlack, keys / 2) - kClear)
      return false;
  }
  return true;
}

// The course of a change over a section: 0 at both key frames, 1 at
// `peak` (a fraction of the way), starting and ending with no speed:
// sin^2(pi w) with w = u^k, k chosen so that w is 1/2 at the peak (a peak
// before the middle runs the same course backwards).
double Bump(double u, double peak) {
  if (u <= 0 || u >= 1 || peak <= 0 || peak >= 1) return 0;
  if (peak < 0.5) return Bump(1 - u, 1 - peak);
  const double s = std::sin(kPi * std::pow(u, std::log(0.5) / std::log(peak)));
  return s * s;
}
// The hand's longest step over its mean step along a way: from the first
// key frame through the frames checked to the next.
double Unevenness(const Vec& from, const std::vector<Vec>& frames, const Vec& to) {
  double longest = 0, whole = 0;
  Vec last = from;
  for (size_t k = 0; k <= frames.size(); ++k) {
    const Vec& next = k < frames.size() ? frames[k] : to;
    const double step = Norm(Sub(next, last));
    longest = std::max(longest, step);
    whole += step;
    last = next;
  }
  return whole > 0 ? longest * static_cast<double>(frames.size() + 1) / whole : 1.0;
}

// The hand's length of way from the first key frame through the frames
// checked to the next.
double PathLength(const Vec& from, const std::vector<Vec>& frames, const Vec& to) {
  double whole = 0;
  Vec last = from;
  for (const Vec& next : frames) {
    whole += Norm(Sub(next, last));
    last = next;
  }
  return whole + Norm(Sub(to, last));
}

// Points along a way, sampled: at each sample the same points in the same
// order (each hand's grasp point, or an arm's hand, elbow and wrist), one
// sample's row after the other.
struct Track {
  size_t width = 0;
  size_t rows = 0;
  std::vector<Vec> points;
  Track() = default;
  Track(size_t rowCount, size_t rowWidth)
      : width(rowWidth), rows(rowCount), points(rowCount * rowWidth) {}
  const Vec* row(size_t i) const { return points.data() + i * width; }
  Vec* row(size_t i) { return points.data() + i * width; }
  const Vec* front() const { return row(0); }
  const Vec* back() const { return row(rows - 1); }
};

// The points at `p` samples along the track (between two, on the straight
// line between them), into `out` (the track's width of them).
void TrackAt(const Track& track, double p, Vec* out) {
  const size_t last = track.rows - 1;
  if (p <= 0 || p >= static_cast<double>(last)) {
    const Vec* end = p <= 0 ? track.front() : track.back();
    std::copy(end, end + track.width, out);
    return;
  }
  const size_t i = static_cast<size_t>(p);
  const double t = p - static_cast<double>(i);
  const Vec* a = track.row(i);
  const Vec* b = track.row(i + 1);
  for (size_t h = 0; h < track.width; ++h) out[h] = Add(a[h], Mul(Sub(b[h], a[h]), t));
}

// How far the points are from where they were: the sum of their distances.
double Step(const Vec* from, const Vec* to, size_t width) {
  double step = 0;
  for (size_t h = 0; h < width; ++h) step += Norm(Sub(to[h], from[h]));
  return step;
}

// Walks the track from its start in `frames` steps of `step` each: a step
// ends where the hands first come that far from the last frame.  Along a
// straight piece of the track that distance is largest at the piece's
// ends, so the first piece whose end is that far holds the place, and the
// place is found by halving.  The frames' places (in samples) go to `at`;
// returns the rest of the way to the end, or -1 where the track ends first.
// `from` and `probe` are room for a row each.
double Walk(const Track& track, long frames, double step, std::vector<double>& at, Vec* from,
            Vec* probe) {
  at.clear();
  const size_t last = track.rows - 1;
  const size_t width = track.width;
  double p = 0;
  std::copy(track.front(), track.front() + width, from);
  for (long k = 0; k < frames; ++k) {
    size_t i = static_cast<size_t>(p);
    while (i < last && Step(from, track.row(i + 1), width) < step) ++i;
    if (i >= last) return -1;
    double lo = std::max(p, static_cast<double>(i)), hi = static_cast<double>(i + 1);
    for (int n = 0; n < 40; ++n) {
      const double mid = (lo + hi) / 2;
      TrackAt(track, mid, probe);
      (Step(from, probe, width) < step ? lo : hi) = mid;
    }
    p = hi;
    TrackAt(track, p, from);
    at.push_back(p);
  }
  return Step(from, track.back(), width);
}

// The frames' places (in samples) along the track that take even steps of
// it: it is walked in steps of one length, found by halving, that end at
// the next key frame; where no length does (the rest of the way more than
// a tenth of a step off), the frames go where its length of way reaches
// k / (frames + 1) of the whole instead.  False where the track has no
// length.  Where not `walk`, the frames go by the lengths of way alone.
bool EvenPlaces(const Track& track, long frames, bool walk, std::vector<double>& at) {
  std::vector<double> length(track.rows, 0.0);
  for (size_t i = 1; i < track.rows; ++i)
    length[i] = length[i - 1] + Step(track.row(i - 1), track.row(i), track.width);
  const double whole = length.back();
  if (!(whole > 0)) return false;
  if (walk) {
    std::vector<Vec> rooms(2 * track.width);
    Vec* from = rooms.data();
    Vec* probe = rooms.data() + track.width;
    double lo = 0, hi = whole;
    for (int n = 0; n < 60; ++n) {
      const double mid = (lo + hi) / 2;
      const double rest = Walk(track, frames, mid, at, from, probe);
      (rest >= mid ? lo : hi) = mid;
    }
    const double rest = Walk(track, frames, lo, at, from, probe);
    if (rest >= 0 && std::fabs(rest - lo) <= 0.1 * lo) return true;
  }
  at.clear();
  for (long k = 1; k <= frames; ++k) {
    const double want = whole * static_cast<double>(k) / static_cast<double>(frames + 1);
    const size_t i = static_cast<size_t>(std::upper_bound(length.begin(), length.end(), want) -
                                         length.begin());
    if (i == 0 || i >= length.size()) return false;
    const double piece = length[i] - length[i - 1];
    at.push_back(static_cast<double>(i - 1) + (piece > 0 ? (want - length[i - 1]) / piece : 0));
  }
  return true;
}

// How unevenly the points of the track step between the frames at `at`
// (in samples): of each point, its step farthest from its mean step, as a
// fraction of the mean; the largest of the hands', the elbows' and the
// wrists' (the track holds each arm's hand, elbow and wrist in turn).  An
// elbow or wrist that hardly moves is measured against a quarter of its
// hand's mean step instead of its own.
std::array<double, 3> StepSpread(const Track& track, const std::vector<double>& at) {
  const size_t width = track.width;
  Track frames(at.size() + 2, width);
  std::copy(track.front(), track.front() + width, frames.row(0));
  for (size_t k = 0; k < at.size(); ++k) TrackAt(track, at[k], frames.row(k + 1));
  std::copy(track.back(), track.back() + width, frames.row(frames.rows - 1));
  std::array<double, 3> spread{0, 0, 0};
  double handMean = 0;
  std::vector<double> steps;
  for (size_t c = 0; c < width; ++c) {
    steps.clear();
    double sum = 0;
    for (size_t k = 1; k < frames.rows; ++k) {
      steps.push_back(Norm(Sub(frames.row(k)[c], frames.row(k - 1)[c])));
      sum += steps.back();
    }
    double mean = sum / static_cast<double>(steps.size());
    if (c % 3 == 0)
      handMean = mean;
    else
      mean = std::max(mean, handMean / 4);
    if (!(mean > 1e-6)) continue;
    for (double step : steps) spread[c % 3] = std::max(spread[c % 3], std::fabs(step / mean - 1));
  }
  return spread;
}

// The frames' places (in samples) along the track (each arm's hand, elbow
// and wrist) that step the hand and the elbow evenly.  One parameter of
// the way cannot even both out where they do not move in proportion, so
// the frames take even steps of a common measure of their progress: each
// point's length of way as a share of its whole way, the hands' weighted
// by w and the elbows' by 1 - w (the wrists' by nothing); of w from 1 (the
// hand alone) down to 0 by tenths, the one whose frames leave the hand's
// or the elbow's steps least far from their mean (see StepSpread; the
// first of equals) of those that keep each hand step within kHandSpread of
// the hand's mean step, or where none does, the one whose hand steps most
// evenly.  `spread` gets its StepSpread.  Where not `walk`, the frames go
// by the lengths of way alone (see EvenPlaces).  False where no w gives
// places.
bool PacedPlaces(const Track& track, long frames, bool walk, std::vector<double>& at,
                 std::array<double, 3>& spread) {
  const size_t points = track.width;
  std::vector<double> own(points, 0.0);
  for (size_t i = 1; i < track.rows; ++i)
    for (size_t c = 0; c < points; ++c)
      own[c] += Norm(Sub(track.row(i)[c], track.row(i - 1)[c]));
  at.clear();
  double best = kInfinity;
  bool handEven = false;
  Track shares(track.rows, points);
  std::vector<double> tried;
  for (int tenth = 10; tenth >= 0; --tenth) {
    const double w = tenth / 10.0;
    for (size_t i = 0; i < track.rows; ++i)
      for (size_t c = 0; c < points; ++c) {
        const double weight = c % 3 == 0 ? w : c % 3 == 1 ? 1 - w : 0.0;
        shares.row(i)[c] = Mul(track.row(i)[c], own[c] > 1e-6 ? weight / own[c] : 0.0);
      }
    if (!EvenPlaces(shares, frames, walk, tried)) continue;
    const std::array<double, 3> s = StepSpread(track, tried);
    const bool even = s[0] <= kHandSpread;
    const double worst = even ? std::max(s[0], s[1]) : s[0];
    if ((even && !handEven) || (even == handEven && worst < best - 1e-9)) {
      best = worst;
      handEven = even;
      at = tried;
      spread = s;
    }
  }
  return at.size() == static_cast<size_t>(frames);
}

// How the arm's joints rush where the frames are paced for even steps of
// the hand: the hand's way through the frames checked is walked in as many
// even steps as there are of them, each joint centre taken at the same
// place of each piece between two frames checked, and of each joint its
// longest step over its mean, the largest of them (at least 1).  A joint
// that hardly moves is measured against a quarter of the hand's mean step
// instead of its own.
double HandPacedRush(const Vec& fromHand, const Centres& fromCentres,
                     const std::vector<Vec>& hands, const std::vector<Centres>& centres,
                     const Vec& toHand, const Centres& toCentres) {
  std::vector<Vec> hand = {fromHand};
  hand.insert(hand.end(), hands.begin(), hands.end());
  hand.push_back(toHand);
  std::vector<Centres> joint = {fromCentres};
  joint.insert(joint.end(), centres.begin(), centres.end());
  joint.push_back(toCentres);
  std::vector<double> length(hand.size(), 0.0);
  for (size_t i = 1; i < hand.size(); ++i)
    length[i] = length[i - 1] + Norm(Sub(hand[i], hand[i - 1]));
  const double whole = length.back();
  const size_t steps = hand.size() - 1;
  if (!(whole > 0) || steps < 2) return 1.0;
  std::vector<Centres> paced = {joint.front()};
  size_t i = 1;
  for (size_t k = 1; k < steps; ++k) {
    const double want = whole * static_cast<double>(k) / static_cast<double>(steps);
    while (i + 1 < length.size() && length[i] < want) ++i;
    const double piece = length[i] - length[i - 1];
    const double t = piece > 0 ? std::max(0.0, std::min(1.0, (want - length[i - 1]) / piece)) : 0;
    Centres c{};
    for (size_t j = 0; j < c.size(); ++j)
      c[j] = Add(joint[i - 1][j], Mul(Sub(joint[i][j], joint[i - 1][j]), t));
    paced.push_back(c);
  }
  paced.push_back(joint.back());
  const double floor = whole / static_cast<double>(steps) / 4;
  double rush = 1.0;
  for (size_t j = 0; j < fromCentres.size(); ++j) {
    double longest = 0, sum = 0;
    for (size_t k = 1; k < paced.size(); ++k) {
      const double step = Norm(Sub(paced[k][j], paced[k - 1][j]));
      longest = std::max(longest, step);
      sum += step;
    }
    rush = std::max(rush, longest / std::max(floor, sum / static_cast<double>(steps)));
  }
  return rush;
}

// How the arm's joints rush along a way: the more of HandPacedRush and of
// the step farthest from its mean step, as a multiple of the mean, of its
// hand, elbow and wrist where the way through the frames checked (each of
// them straight between those) is paced by the lengths of way for as many
// frames as there are of them (see PacedPlaces).
double Rush(const Vec& fromHand, const Centres& fromCentres, const std::vector<Vec>& hands,
            const std::vector<Centres>& centres, const Vec& toHand, const Centres& toCentres) {
  const double handPaced = HandPacedRush(fromHand, fromCentres, hands, centres, toHand, toCentres);
  if (hands.size() < 2) return handPaced;
  Track track(hands.size() + 2, 3);
  auto put = [&](size_t row, const Vec& hand, const Centres& joints) {
    Vec* at = track.row(row);
    at[0] = hand;
    at[1] = joints[0];
    at[2] = joints[1];
  };
  put(0, fromHand, fromCentres);
  for (size_t k = 0; k < hands.size(); ++k) put(k + 1, hands[k], centres[k]);
  put(track.rows - 1, toHand, toCentres);
  std::vector<double> at;
  std::array<double, 3> spread{};
  if (!PacedPlaces(track, static_cast<long>(hands.size()), false, at, spread)) return handPaced;
  return std::max(handPaced, 1.0 + std::max({spread[0], spread[1], spread[2]}));
}

}  // namespace

double TwSkinDistance(const std::vector<std::vector<t3DPoint>>& rings, const t3DPoint& point) {
  return SkinDistance(MakeSkin(rings), V(point));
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
  if (!SetAngles(manikin, posture)) return false;
  long root = -1;
  t3DPoint location = posture.location;
  return KVS_MapName2Id(manikin, MPM_BODYPOINT, "GHZ", &root) == KVSERR_OK &&
         KVS_TranslateManikin(manikin, AM_ABSOLUTE, &location, root) == KVSERR_OK;
}

namespace {

// The section's straight blend at the frames checked, each with the
// manikin's body there.
struct Sample {
  double u = 0;
  TwKeyFrame posture;
  Body body;
};

// What one arm's plan works on: the arm, the samples (the worst of the
// straight blend first), the arm at the key frames and the clearance.
struct Search {
  long manikin = 0;
  const Figure* figure = nullptr;
  const Arm* arm = nullptr;
  std::vector<Sample>* samples = nullptr;
  const ArmState* atA = nullptr;
  const ArmState* atB = nullptr;
  double clearance = 0;
  std::vector<size_t> order;
  // Which samples are the frames shown (the others are checked only).
  const std::vector<bool>* shown = nullptr;
  // The straight blend more finely sampled (postures only), and the
  // section's frames: the pace the frames will take is judged there.
  const std::vector<Sample>* fine = nullptr;
  long frames = 0;
};

// The hand at the samples that are frames shown.
template <typename T>
std::vector<T> Shown(const Search& s, const std::vector<T>& hands) {
  std::vector<T> out;
  for (size_t j = 0; j < hands.size(); ++j)
    if (!s.shown || (*s.shown)[j]) out.push_back(hands[j]);
  return out;
}

// How the arm's joints rush along a way at its frames shown (see Rush).
double RushOf(const Search& s, const std::vector<Vec>& hands,
              const std::vector<Centres>& centres) {
  return Rush(s.atA->grasp, s.atA->centres, Shown(s, hands), Shown(s, centres), s.atB->grasp,
              s.atB->centres);
}

// A way round: the change of each of the arm's freedoms at its course's
// peak, degrees.
using Way = std::vector<double>;

using MovingAngles = std::array<TwVector, kMostMoving>;

bool Same(const TwVector& a, const TwVector& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The leads' blends at one frame of the straight blend, as the ways tried
// there took them.  A joint's blend turns it within the frame of the limb
// it hangs from, and so depends on the angles the joints above it have at
// the moment (the girdle's above the shoulder's, both above the elbow's)
// besides the frame's posture and its own share of the way: a way whose
// joints above a led one stand as the last way left them takes its blend
// again.
struct LeadBlends {
  struct Entry {
    size_t slot = 0;
    double w = 0;
    MovingAngles above{};
    TwVector angles{};
  };
  std::vector<Entry> entries;
  // The arm's joints as the manikin has them.
  MovingAngles current{};
  size_t moving = 0;

  // Forgets them: the manikin now stands at `posture`.
  void Reset(const Arm& arm, const TwKeyFrame& posture) {
    entries.clear();
    moving = std::min(arm.moving.size(), kMostMoving);
    for (size_t m = 0; m < moving; ++m) current[m] = posture.angles[arm.moving[m]];
  }
  // The angles of the joints above slot `m`'s (the moving joints are the
  // shoulder, the elbow and the girdle, in that order); the others as none.
  MovingAngles Above(size_t m) const {
    MovingAngles above{};
    for (size_t k = 0; k < moving; ++k)
      if ((m == 0 && k == 2) || (m == 1 && k != 1)) above[k] = current[k];
    return above;
  }
  const TwVector* Find(size_t m, double w, const MovingAngles& above) const {
    for (const Entry& e : entries)
      if (e.slot == m && std::memcmp(&e.w, &w, sizeof w) == 0 &&
          Same(e.above[0], above[0]) && Same(e.above[1], above[1]) && Same(e.above[2], above[2]))
        return &e.angles;
    return nullptr;
  }
};

// The arm's joints of `posture` changed by `way` at u, set so on the
// manikin.  `leads`, where given, holds the leads' blends taken at this
// posture so far.  False where a step fails.
bool Change(long manikin, const Arm& arm, const Way& way, double u, const TwKeyFrame& posture,
            LeadBlends* leads = nullptr) {
  MovingAngles angles{};
  const size_t moving = std::min(arm.moving.size(), kMostMoving);
  for (size_t m = 0; m < moving; ++m) angles[m] = posture.angles[arm.moving[m]];
  for (size_t m = 0; m < moving; ++m) {
    double ahead = 0;
    const Freedom* led = nullptr;
    for (size_t f = 0; f < arm.freedoms.size(); ++f)
      if (arm.freedoms[f].lead && arm.freedoms[f].slot == m && way[f] != 0) {
        led = &arm.freedoms[f];
        ahead += way[f] / 100 * Bump(u, kCourses[led->course]);
      }
    if (!led) continue;
    const double w = std::max(0.0, std::min(1.0, u + ahead));
    if (!leads) {
      angles[m] = KeyBlend(manikin, led->joint, led->limits, led->from, led->to, w);
      continue;
    }
    const MovingAngles above = leads->Above(m);
    if (const TwVector* taken = leads->Find(m, w, above)) {
      angles[m] = *taken;
      continue;
    }
    angles[m] = KeyBlend(manikin, led->joint, led->limits, led->from, led->to, w);
    leads->entries.push_back({m, w, above, angles[m]});
  }
  for (size_t f = 0; f < arm.freedoms.size(); ++f) {
    if (way[f] == 0 || arm.freedoms[f].lead) continue;
    const Freedom& freedom = arm.freedoms[f];
    std::array<double, 3> change{};
    change[freedom.dof] = way[f] * (freedom.only != 0 ? freedom.only : 1.0) *
                          Bump(u, kCourses[freedom.course]);
    angles[freedom.slot] = Shifted(freedom.limits, angles[freedom.slot], change);
  }
  for (size_t m = 0; m < moving; ++m) {
    const TwVector& v = angles[m];
    const t3DAngle set{v[0], v[1], v[2]};
    if (KVS_MoveJoint(manikin, arm.movingJoints[m], &set, AM_ABSOLUTE) != KVSERR_OK) return false;
    if (leads) leads->current[m] = v;
  }
  return true;
}

// How far each way falls short over the samples (the sum of the margins
// below nothing, 0 for a way that clears), and the hand at each; a way is
// given up (-infinity) once it falls shorter than `floor`.  False where a
// step fails.
bool Evaluate(const Search& s, const std::vector<Way>& ways, double floor,
              std::vector<double>& margins, std::vector<std::vector<Vec>>& hands,
              std::vector<std::vector<Centres>>* centres = nullptr) {
  margins.assign(ways.size(), 0.0);
  hands.assign(ways.size(), std::vector<Vec>(s.samples->size()));
  if (centres) centres->assign(ways.size(), std::vector<Centres>(s.samples->size()));
  LeadBlends leads;
  for (size_t index : s.order) {
    const Sample& sample = (*s.samples)[index];
    if (!ApplyPosture(*s.figure, sample.posture)) return false;
    leads.Reset(*s.arm, sample.posture);
    const Vec outward = Outward(s.manikin, s.arm->points);
    for (size_t w = 0; w < ways.size(); ++w) {
      if (margins[w] < floor) continue;
      ArmState state;
      if (!Change(s.manikin, *s.arm, ways[w], sample.u, sample.posture, &leads) ||
          !ReadArm(s.manikin, s.arm->points, sample.body, state, s.clearance, &outward))
        return false;
      margins[w] += std::min(0.0, Margin(state, *s.atA, *s.atB, s.clearance) + kClear);
      hands[w][index] = state.grasp;
      if (centres) (*centres)[w][index] = state.centres;
      if (margins[w] < floor) margins[w] = -kInfinity;
    }
  }
  return true;
}

// The section's frame at u of the way round: the straight blend there with
// the arms' ways added, set on the manikin.  The body it passes is read
// from the straight blend (as the plan reads it) when `body` is given.
bool FrameAt(const Figure& figure, const std::function<long(double, TwKeyFrame&)>& blend,
             const std::vector<TwArmLift>& lifts, double u, Body* body) {
  TwKeyFrame posture;
  if (blend(u, posture) != 0) return false;
  if (body && (!ApplyPosture(figure, posture) || !ReadBody(figure, *body))) return false;
  return TwApplyArmLifts(figure.manikin, lifts, u, posture) && ApplyPosture(figure, posture);
}

// The pace of a section's frames along its way round the body: the frames
// are spread so that the hand and the elbow of each arm on a way round
// both take even steps from one to the next (see PacedPlaces).  The way is
// sampled eight times as finely as its frames (at most 24 of them).  The
// frames checked (at most 24, evenly spread) are checked again there;
// where they keep less clear of the body than evenly spread in u, the
// frames stay so (false).  `pace` gets the fraction of the way of each
// frame, the key frames' 0 and 1 included.
bool Pace(const Figure& figure, long frames,
          const std::function<long(double, TwKeyFrame&)>& blend,
          const std::vector<TwArmLift>& lifts, const std::vector<Arm>& arms,
          const std::vector<ArmState>& atA, const std::vector<ArmState>& atB,
          const std::vector<bool>& lifted, double clearance, std::vector<double>& pace) {
  pace.clear();
  const long count = std::min(frames, kMostSamples);
  const long fine = 8 * (count + 1);
  // Each lifted arm's grasp point, elbow and wrist.
  const size_t width = 3 * static_cast<size_t>(std::count(lifted.begin(), lifted.end(), true));
  Track track(static_cast<size_t>(fine) + 1, width);
  for (long i = 0; i <= fine; ++i) {
    Vec* row = track.row(static_cast<size_t>(i));
    if (i > 0 && i < fine &&
        !FrameAt(figure, blend, lifts, static_cast<double>(i) / static_cast<double>(fine),
                 nullptr))
      return false;
    for (size_t k = 0; k < arms.size(); ++k) {
      if (!lifted[k]) continue;
      const ArmPoints& points = arms[k].points;
      Vec grasp = i == 0 ? atA[k].grasp : atB[k].grasp;
      Vec elbow = i == 0 ? atA[k].centres[0] : atB[k].centres[0];
      Vec wrist = i == 0 ? atA[k].centres[1] : atB[k].centres[1];
      if (i > 0 && i < fine &&
          (!Point(figure.manikin, points.grasp, grasp) ||
           !Point(figure.manikin, points.elbow, elbow) ||
           !Point(figure.manikin, points.wrist, wrist)))
        return false;
      *row++ = grasp;
      *row++ = elbow;
      *row++ = wrist;
    }
  }
  std::vector<double> at;
  std::array<double, 3> spread{};
  if (!PacedPlaces(track, frames, true, at, spread)) return false;
  pace.assign(1, 0.0);
  for (double p : at) pace.push_back(std::min(1.0, p / static_cast<double>(fine)));
  pace.push_back(1.0);

  // Each arm's shortfall over the frames checked, paced or evenly spread.
  auto shortfall = [&](bool paced, std::vector<double>& out) {
    out.assign(arms.size(), 0.0);
    for (long j = 1; j <= count; ++j) {
      const long k = (j * (frames + 1) + (count + 1) / 2) / (count + 1);
      const double u = paced ? pace[static_cast<size_t>(k)]
                             : static_cast<double>(k) / static_cast<double>(frames + 1);
      Body body;
      if (!FrameAt(figure, blend, lifts, u, &body)) return false;
      for (size_t m = 0; m < arms.size(); ++m) {
        ArmState state;
        if (!ReadArm(figure.manikin, arms[m].points, body, state, clearance)) return false;
        out[m] += std::min(0.0, Margin(state, atA[m], atB[m], clearance) + kClear);
      }
    }
    return true;
  };
  std::vector<double> even, paced;
  if (!shortfall(false, even) || !shortfall(true, paced)) return false;
  for (size_t m = 0; m < arms.size(); ++m)
    if (paced[m] < even[m] - 1e-9) return false;
  return true;
}

// The ways one step from `way`: each freedom moved by `step` either way,
// kept within its reach; a one-sided freedom only grows unless
// `backOnOneSided`, and the leads are moved only where `leads`.
std::vector<Way> StepsEitherWay(const Arm& arm, const Way& way, double step, bool backOnOneSided,
                                bool leads = false) {
  std::vector<Way> tries;
  for (size_t f = 0; f < arm.freedoms.size(); ++f)
    for (double sign : {1.0, -1.0}) {
      const Freedom& freedom = arm.freedoms[f];
      if (freedom.lead && !leads) continue;
      if (freedom.only != 0 && sign != 1.0 && !backOnOneSided) continue;
      Way next = way;
      next[f] = std::max(freedom.only != 0 ? 0.0 : -freedom.most,
                         std::min(freedom.most, next[f] + sign * step));
      if (next[f] != way[f]) tries.push_back(next);
    }
  return tries;
}

// From `way` on, each round tries every freedom a step either way and
// takes the change that gains most without a jump; where none gains, the
// step halves.  It ends once the arm clears (or comes nearest).  `margin`
// is the way's shortfall over the samples.  False where a step fails.
bool Climb(const Search& s, double even, Way& way, double& margin) {
  const Arm& arm = *s.arm;
  double step = kFirstStep;
  for (int round = 0; round < kMostRounds && margin < 0 && step >= kLastStep; ++round) {
    const std::vector<Way> tries = StepsEitherWay(arm, way, step, false);
    std::vector<double> margins;
    std::vector<std::vector<Vec>> hands;
    if (!Evaluate(s, tries, margin, margins, hands)) return false;
    size_t chosen = tries.size();
    double gained = margin;
    for (size_t t = 0; t < tries.size(); ++t)
      if (margins[t] > gained &&
          Unevenness(s.atA->grasp, Shown(s, hands[t]), s.atB->grasp) <= even + 1e-9) {
        gained = margins[t];
        chosen = t;
      }
    if (chosen == tries.size()) {
      step /= 2;
    } else {
      way = tries[chosen];
      margin = gained;
    }
  }
  return true;
}

// Then the shortest way that keeps as clear: each round tries every
// freedom a step either way and takes the change that shortens the hand's
// way most without coming nearer the body, a jump, or the arm's joints
// rushing beyond `calm` or beyond the way's own rush where that is more
// (infinity: any); where none does, the step halves.  False where a step
// fails.
bool Shorten(const Search& s, double even, double calm, Way& way, double& margin) {
  const Arm& arm = *s.arm;
  std::vector<double> margins;
  std::vector<std::vector<Vec>> hands;
  std::vector<std::vector<Centres>> centres;
  if (!Evaluate(s, {way}, -kInfinity, margins, hands, &centres)) return false;
  double length = PathLength(s.atA->grasp, hands[0], s.atB->grasp);
  const double rush = std::max(calm, RushOf(s, hands[0], centres[0]));
  double step = kFirstStep;
  for (int round = 0; round < kMostRounds && step >= kLastStep / 4; ++round) {
    const std::vector<Way> tries = StepsEitherWay(arm, way, step, true);
    if (!Evaluate(s, tries, margin - kClear, margins, hands, &centres)) return false;
    size_t chosen = tries.size();
    double shortest = length;
    for (size_t t = 0; t < tries.size(); ++t) {
      if (margins[t] < margin - 1e-9) continue;
      const double l = PathLength(s.atA->grasp, hands[t], s.atB->grasp);
      if (l < shortest - 1e-6 &&
          Unevenness(s.atA->grasp, Shown(s, hands[t]), s.atB->grasp) <= even + 1e-9 &&
          RushOf(s, hands[t], centres[t]) <= rush + 1e-9) {
        shortest = l;
        chosen = t;
      }
    }
    if (chosen == tries.size()) {
      step /= 2;
    } else {
      way = tries[chosen];
      margin = std::max(margin, margins[chosen]);
      length = shortest;
    }
  }
  return true;
}

// How unevenly the arm's hand, elbow and wrist step along each way where
// its frames are paced as they will be (see PacedPlaces): each way is
// followed through the finer samples, and of the three points the step
// farthest from its mean, as a multiple of the mean (at least 1);
// infinity where the way gives no places.  A way round that stalls over
// part of the section and hurries over the rest puts its frames far from
// the samples checked, and the joints' steps there are only seen so.
// False where a step fails.
bool FineRush(const Search& s, const std::vector<Way>& ways, std::vector<double>& rushes) {
  rushes.assign(ways.size(), 0.0);
  if (!s.fine || s.fine->empty() || s.frames < 1) return true;
  rushes.assign(ways.size(), kInfinity);
  std::vector<Track> tracks(ways.size(), Track(s.fine->size() + 2, 3));
  for (Track& track : tracks) {
    Vec* first = track.row(0);
    Vec* last = track.row(track.rows - 1);
    first[0] = s.atA->grasp;
    first[1] = s.atA->centres[0];
    first[2] = s.atA->centres[1];
    last[0] = s.atB->grasp;
    last[1] = s.atB->centres[0];
    last[2] = s.atB->centres[1];
  }
  LeadBlends leads;
  for (size_t i = 0; i < s.fine->size(); ++i) {
    const Sample& sample = (*s.fine)[i];
    if (!ApplyPosture(*s.figure, sample.posture)) return false;
    leads.Reset(*s.arm, sample.posture);
    for (size_t w = 0; w < ways.size(); ++w) {
      Vec grasp{}, elbow{}, wrist{};
      if (!Change(s.manikin, *s.arm, ways[w], sample.u, sample.posture, &leads) ||
          !Point(s.manikin, s.arm->points.grasp, grasp) ||
          !Point(s.manikin, s.arm->points.elbow, elbow) ||
          !Point(s.manikin, s.arm->points.wrist, wrist))
        return false;
      Vec* row = tracks[w].row(i + 1);
      row[0] = grasp;
      row[1] = elbow;
      row[2] = wrist;
    }
  }
  for (size_t w = 0; w < ways.size(); ++w) {
    std::vector<double> at;
    std::array<double, 3> spread{};
    if (!PacedPlaces(tracks[w], s.frames, false, at, spread)) continue;
    rushes[w] = 1.0 + std::max({spread[0], spread[1], spread[2]});
  }
  return true;
}

// Last the way whose hand, elbow and wrist step most evenly where the
// frames are paced as they will be (see FineRush): each round tries every
// freedom, the shoulder's and the elbow's leads among them, a step either
// way and takes the change that lessens the farthest step most without
// coming nearer the body, a jump of the hand, or a hand's way more than a
// tenth longer than the shortened one (or than kCalmLongest times the
// straight line); where none does, the step halves.  It ends once no step
// strays beyond `calm` times its mean.  False where a step fails.
bool Calm(const Search& s, double even, double calm, Way& way, double& margin) {
  const Arm& arm = *s.arm;
  std::vector<double> margins;
  std::vector<std::vector<Vec>> hands;
  std::vector<std::vector<Centres>> centres;
  if (!Evaluate(s, {way}, -kInfinity, margins, hands, &centres)) return false;
  const double shortened = PathLength(s.atA->grasp, hands[0], s.atB->grasp);
  const double farthest =
      std::min(1.1 * shortened,
               std::max(shortened, kCalmLongest * Norm(Sub(s.atB->grasp, s.atA->grasp))));
  std::vector<double> rushes;
  if (!FineRush(s, {way}, rushes)) return false;
  double rush = rushes[0];
  double step = kFirstStep;
  for (int round = 0; round < kMostRounds && step >= kLastStep / 4 && rush > calm; ++round) {
    const std::vector<Way> tries = StepsEitherWay(arm, way, step, true, true);
    if (!Evaluate(s, tries, margin - kClear, margins, hands, &centres)) return false;
    std::vector<size_t> kept;
    std::vector<Way> keptWays;
    for (size_t t = 0; t < tries.size(); ++t) {
      if (margins[t] < margin - 1e-9 ||
          PathLength(s.atA->grasp, hands[t], s.atB->grasp) > farthest ||
          Unevenness(s.atA->grasp, Shown(s, hands[t]), s.atB->grasp) > even + 1e-9)
        continue;
      kept.push_back(t);
      keptWays.push_back(tries[t]);
    }
    if (!FineRush(s, keptWays, rushes)) return false;
    size_t chosen = tries.size();
    double least = rush - 1e-3;
    for (size_t k = 0; k < kept.size(); ++k)
      if (rushes[k] < least) {
        least = rushes[k];
        chosen = kept[k];
      }
    if (chosen == tries.size()) {
      step /= 2;
    } else {
      way = tries[chosen];
      margin = std::max(margin, margins[chosen]);
      rush = least;
    }
  }
  return true;
}

// The samples' order for the search (the worst for `way` first) and the
// way's shortfall over them.  False where a step fails.
bool Order(Search& s, const Way& way, double& margin) {
  std::vector<double> each(s.samples->size());
  for (size_t j = 0; j < each.size(); ++j) {
    s.order = {j};
    std::vector<double> m;
    std::vector<std::vector<Vec>> hand;
    if (!Evaluate(s, {way}, -kInfinity, m, hand)) return false;
    each[j] = m[0];
  }
  margin = 0;
  for (double m : each) margin += m;
  s.order.clear();
  for (size_t j = 0; j < each.size(); ++j) s.order.push_back(j);
  std::stable_sort(s.order.begin(), s.order.end(),
                   [&](size_t x, size_t y) { return each[x] < each[y]; });
  return true;
}

// The straight blend at `us`, each with the body there.  False where a
// step fails.
bool MakeSamples(const Figure& figure, const std::function<long(double, TwKeyFrame&)>& blend,
                 const std::vector<double>& us, std::vector<Sample>& samples) {
  samples.clear();
  for (double u : us) {
    Sample sample;
    sample.u = u;
    if (blend(u, sample.posture) != 0 || !ApplyPosture(figure, sample.posture) ||
        !ReadBody(figure, sample.body))
      return false;
    samples.push_back(std::move(sample));
  }
  return true;
}

// The arms' ways as lifts: each joint's share, by course.
std::vector<TwArmLift> LiftsOf(const std::vector<Arm>& arms, const std::vector<Way>& ways,
                               const std::vector<bool>& lifted) {
  std::vector<TwArmLift> lifts;
  for (size_t k = 0; k < arms.size(); ++k) {
    if (!lifted[k]) continue;
    const Arm& arm = arms[k];
    for (size_t f = 0; f < arm.freedoms.size(); ++f) {
      if (ways[k][f] == 0) continue;
      const Freedom& freedom = arm.freedoms[f];
      const double peak = kCourses[freedom.course];
      if (freedom.lead) {
        TwArmLift lead;
        lead.joint = freedom.joint;
        lead.at = peak;
        lead.lead = ways[k][f] / 100;
        lead.from = freedom.from;
        lead.to = freedom.to;
        lifts.push_back(lead);
        continue;
      }
      auto lift = std::find_if(lifts.begin(), lifts.end(), [&](const TwArmLift& l) {
        return l.joint == freedom.joint && l.at == peak && l.lead == 0;
      });
      if (lift == lifts.end()) {
        TwArmLift fresh;
        fresh.joint = freedom.joint;
        fresh.at = peak;
        lift = lifts.insert(lifts.end(), fresh);
      }
      lift->change[freedom.dof] += ways[k][f] * (freedom.only != 0 ? freedom.only : 1.0);
    }
  }
  return lifts;
}

// See TwPlanArmLifts; where `calm`, the way's joints are also kept from
// rushing (see Calm): the girdle's protraction is left as blended.
std::vector<TwArmLift> PlanArmLifts(long manikin, const TwKeyFrame& a, const TwKeyFrame& b,
                                    long frames,
                                    const std::function<long(double, TwKeyFrame&)>& blend,
                                    bool calm, std::vector<double>* pace) {
  if (pace) pace->clear();
  std::vector<TwArmLift> lifts;
  if (frames < 1 || a.jointIds != b.jointIds || a.angles.size() != a.jointIds.size() ||
      b.angles.size() != b.jointIds.size())
    return lifts;
  const Figure figure = FigureOf(manikin);
  if (!ApplyPosture(figure, a)) return lifts;
  const std::vector<Arm> arms = Arms(manikin, a, !calm, &b);
  const double clearance = TwArmClearance(manikin);
  if (arms.empty() || clearance <= 0) return lifts;

  // The arms at the two key frames.
  std::vector<ArmState> atA(arms.size()), atB(arms.size());
  for (int key = 0; key < 2; ++key) {
    if (key == 1 && !ApplyPosture(figure, b)) return lifts;
    Body body;
    if (!ReadBody(figure, body)) return lifts;
    for (size_t k = 0; k < arms.size(); ++k)
      if (!ReadArm(manikin, arms[k].points, body, key == 0 ? atA[k] : atB[k])) return lifts;
  }
  // The straight blend at the frames checked.
  std::vector<Sample> samples;
  const long count = std::min(frames, kMostSamples);
  {
    std::vector<double> us;
    for (long j = 1; j <= count; ++j)
      us.push_back(static_cast<double>(j) / static_cast<double>(count + 1));
    if (!MakeSamples(figure, blend, us, samples)) return lifts;
  }

  // The straight blend more finely (four samples for each frame checked),
  // where the calm search judges the pace of the frames.
  std::vector<Sample> fine;
  for (long j = 1; j < 4 * (count + 1); ++j) {
    Sample sample;
    sample.u = static_cast<double>(j) / static_cast<double>(4 * (count + 1));
    if (blend(sample.u, sample.posture) != 0) return lifts;
    fine.push_back(std::move(sample));
  }
  std::vector<bool> lifted(arms.size(), false);
  std::vector<bool> shown(samples.size(), true);
  std::vector<Way> ways(arms.size());
  // Ways whose hand steps no more unevenly than this do not jump.
  std::vector<double> evens(arms.size(), kJump);
  // Nor do their joints rush more than this where the hand is paced.
  std::vector<double> rushes(arms.size(), kJump);
  auto searchOf = [&](size_t k) {
    Search s;
    s.manikin = manikin;
    s.figure = &figure;
    s.arm = &arms[k];
    s.samples = &samples;
    s.atA = &atA[k];
    s.atB = &atB[k];
    s.clearance = clearance;
    s.shown = &shown;
    s.fine = &fine;
    s.frames = frames;
    return s;
  };
  for (size_t k = 0; k < arms.size(); ++k) {
    const Arm& arm = arms[k];
    // An arm that stays as it is between the key frames keeps it.
    if (std::all_of(arm.moving.begin(), arm.moving.end(),
                    [&](size_t i) { return a.angles[i] == b.angles[i]; }))
      continue;
    Search s = searchOf(k);
    // The straight blend, each sample by itself: the worst come first.
    const Way none(arm.freedoms.size(), 0.0);
    std::vector<double> each(samples.size());
    std::vector<Vec> straightHand(samples.size());
    std::vector<Centres> straightCentres(samples.size());
    for (size_t j = 0; j < samples.size(); ++j) {
      s.order = {j};
      std::vector<double> m;
      std::vector<std::vector<Vec>> hand;
      std::vector<std::vector<Centres>> centres;
      if (!Evaluate(s, {none}, -kInfinity, m, hand, &centres)) return lifts;
      each[j] = m[0];
      straightHand[j] = hand[0][j];
      straightCentres[j] = centres[0][j];
    }
    double straight = 0;
    for (double m : each) straight += m;
    if (straight >= 0) continue;
    // A straight blend that comes no nearer to the body than the arm does
    // at the key frames stays as it is.
    bool clear = true;
    for (size_t j = 0; j < samples.size() && clear; ++j) {
      ArmState state;
      if (!ApplyPosture(figure, samples[j].posture) ||
          !ReadArm(manikin, arm.points, samples[j].body, state, clearance))
        return lifts;
      clear = StraightKeepsClear(state, atA[k], atB[k], clearance);
    }
    if (clear) continue;
    s.order.clear();
    for (size_t j = 0; j < samples.size(); ++j) s.order.push_back(j);
    std::stable_sort(s.order.begin(), s.order.end(),
                     [&](size_t x, size_t y) { return each[x] < each[y]; });
    evens[k] = std::max(kJump, Unevenness(atA[k].grasp, straightHand, atB[k].grasp));
    rushes[k] = std::max(kJump, Rush(atA[k].grasp, atA[k].centres, straightHand, straightCentres,
                                     atB[k].grasp, atB[k].centres));

    Way way = none;
    double margin = straight;
    if (!Climb(s, evens[k], way, margin)) return lifts;
    if (way == none) continue;
    if (!Shorten(s, evens[k], calm ? rushes[k] : kInfinity, way, margin) ||
        !Calm(s, evens[k], kCalmAim, way, margin))
      return lifts;
    if (std::all_of(way.begin(), way.end(), [](double c) { return c == 0; })) continue;
    lifted[k] = true;
    ways[k] = way;
  }
  lifts = LiftsOf(arms, ways, lifted);
  if (!pace || lifts.empty()) return lifts;

  // The frames are paced along the way.  Where they would keep less clear
  // there than evenly spread in u (the way was searched at the frames
  // evenly spread, and a joint held at its limit on part of its course
  // bends the way between them), the ways are searched on from where they
  // are, checked at the frames where the pace puts them and at the even
  // ones (so that nothing goes unchecked between the paced frames), their
  // jumps judged at the paced ones, and paced again.  Where that never
  // keeps as clear, the first ways stay, evenly spread in u.
  const std::vector<TwArmLift> first = lifts;
  for (int again = 0;; ++again) {
    std::vector<double> tried;
    if (Pace(figure, frames, blend, lifts, arms, atA, atB, lifted, clearance, tried)) {
      *pace = tried;
      return lifts;
    }
    if (again == kMostRepaces || tried.size() != static_cast<size_t>(frames) + 2) break;
    std::vector<std::pair<double, bool>> places;
    for (long j = 1; j <= count; ++j) {
      places.emplace_back(static_cast<double>(j) / static_cast<double>(count + 1), false);
      places.emplace_back(
          tried[static_cast<size_t>((j * (frames + 1) + (count + 1) / 2) / (count + 1))], true);
    }
    std::sort(places.begin(), places.end());
    std::vector<double> us;
    shown.clear();
    for (const auto& [u, paced] : places) {
      if (!us.empty() && us.back() == u) {
        shown.back() = shown.back() || paced;
        continue;
      }
      us.push_back(u);
      shown.push_back(paced);
    }
    if (!MakeSamples(figure, blend, us, samples)) break;
    bool failed = false;
    for (size_t k = 0; k < arms.size() && !failed; ++k) {
      if (!lifted[k]) continue;
      Search s = searchOf(k);
      double margin = 0;
      failed = !Order(s, ways[k], margin) || !Climb(s, evens[k], ways[k], margin) ||
               !Shorten(s, evens[k], calm ? rushes[k] : kInfinity, ways[k], margin) ||
               !Calm(s, evens[k], kCalmAim, ways[k], margin);
    }
    if (failed) break;
    lifts = LiftsOf(arms, ways, lifted);
  }
  return first;
}

// How the arms' joints rush at a section's frames shown (at `pace`, or
// evenly spread where it is empty): of each arm's elbow and wrist, its
// longest step over its mean (or over a quarter of the hand's mean step
// where that is more), summed.  Infinity where a step fails.
double FramesRush(long manikin, long frames, const std::function<long(double, TwKeyFrame&)>& blend,
                  const std::vector<TwArmLift>& lifts, const std::vector<double>& pace) {
  const Figure figure = FigureOf(manikin);
  std::vector<long> points;  // each arm's grasp point, elbow and wrist
  for (const ArmNames& arm : kArms)
    for (const char* name : {arm.grasp, arm.elbow, arm.wrist}) {
      long id = 0;
      if (KVS_MapName2Id(manikin, MPM_BODYPOINT, name, &id) == KVSERR_OK) points.push_back(id);
    }
  const size_t count = static_cast<size_t>(frames) + 2;
  std::vector<std::vector<Vec>> at(count);
  for (size_t k = 0; k < count; ++k) {
    const double u = pace.size() == count ? pace[k]
                                          : static_cast<double>(k) / static_cast<double>(count - 1);
    if (!FrameAt(figure, blend, lifts, u, nullptr)) return kInfinity;
    for (long id : points) {
      Vec p{};
      if (Point(manikin, id, p)) at[k].push_back(p);
    }
  }
  double rush = 0;
  for (size_t arm = 0; arm + 2 < at[0].size(); arm += 3) {
    std::array<double, 3> longest{}, sum{};
    for (size_t k = 1; k < count; ++k) {
      if (at[k].size() != at[0].size()) return kInfinity;
      for (size_t j = 0; j < 3; ++j) {
        const double step = Norm(Sub(at[k][arm + j], at[k - 1][arm + j]));
        longest[j] = std::max(longest[j], step);
        sum[j] += step;
      }
    }
    const double steps = static_cast<double>(count - 1);
    for (size_t j = 1; j < 3; ++j) {
      const double mean = std::max(sum[0] / steps / 4, sum[j] / steps);
      if (mean > 1e-9) rush += longest[j] / mean;
    }
  }
  return rush;
}

// How far the arms fall short of keeping clear at a section's frames shown
// (at `pace`, or evenly spread where it is empty): the sum of the margins
// below nothing, 0 where they keep clear.  -Infinity where a step fails.
double FramesShortfall(long manikin, const TwKeyFrame& a, const TwKeyFrame& b, long frames,
                       const std::function<long(double, TwKeyFrame&)>& blend,
                       const std::vector<TwArmLift>& lifts, const std::vector<double>& pace) {
  const Figure figure = FigureOf(manikin);
  if (!ApplyPosture(figure, a)) return -kInfinity;
  const std::vector<Arm> arms = Arms(manikin, a);
  const double clearance = TwArmClearance(manikin);
  std::vector<ArmState> atA(arms.size()), atB(arms.size());
  for (int key = 0; key < 2; ++key) {
    if (key == 1 && !ApplyPosture(figure, b)) return -kInfinity;
    Body body;
    if (!ReadBody(figure, body)) return -kInfinity;
    for (size_t k = 0; k < arms.size(); ++k)
      if (!ReadArm(manikin, arms[k].points, body, key == 0 ? atA[k] : atB[k])) return -kInfinity;
  }
  const size_t count = static_cast<size_t>(frames) + 2;
  double shortfall = 0;
  for (size_t k = 1; k + 1 < count; ++k) {
    const double u =
        pace.size() == count ? pace[k] : static_cast<double>(k) / static_cast<double>(count - 1);
    Body body;
    if (!FrameAt(figure, blend, lifts, u, &body)) return -kInfinity;
    for (size_t m = 0; m < arms.size(); ++m) {
      ArmState state;
      if (!ReadArm(manikin, arms[m].points, body, state, clearance)) return -kInfinity;
      shortfall += std::min(0.0, Margin(state, atA[m], atB[m], clearance) + kClear);
    }
  }
  return shortfall;
}

}  // namespace

std::vector<TwArmLift> TwPlanArmLifts(long manikin, const TwKeyFrame& a, const TwKeyFrame& b,
                                      long frames,
                                      const std::function<long(double, TwKeyFrame&)>& blend,
                                      std::vector<double>* pace) {
  // The ways are searched for the hand alone, and again keeping the elbow
  // and the wrist from rushing (the girdle's protraction as blended); the
  // second is taken where its frames keep clearer of the body, or as clear
  // and step more evenly (and are paced wherever the first ones are).
  std::vector<double> plainPace, calmPace;
  const std::vector<TwArmLift> plain =
      PlanArmLifts(manikin, a, b, frames, blend, false, pace ? &plainPace : nullptr);
  if (pace) *pace = plainPace;
  if (plain.empty()) return plain;
  const std::vector<TwArmLift> calm =
      PlanArmLifts(manikin, a, b, frames, blend, true, pace ? &calmPace : nullptr);
  if (calm.empty() || (!plainPace.empty() && calmPace.empty())) return plain;
  const double calmShort = FramesShortfall(manikin, a, b, frames, blend, calm, calmPace);
  const double plainShort = FramesShortfall(manikin, a, b, frames, blend, plain, plainPace);
  if (calmShort < plainShort - 1e-6) return plain;
  if (calmShort <= plainShort + 1e-6 &&
      FramesRush(manikin, frames, blend, calm, calmPace) >=
          FramesRush(manikin, frames, blend, plain, plainPace) - 1e-6)
    return plain;
  if (pace) *pace = calmPace;
  return calm;
}

bool TwApplyArmLifts(long manikin, const std::vector<TwArmLift>& lifts, double u,
                     TwKeyFrame& posture) {
  if (u <= 0 || u >= 1) return true;
  // The leads first: each led joint's blend taken ahead or behind by all
  // of its leads together.
  for (size_t l = 0; l < lifts.size(); ++l) {
    if (lifts[l].lead == 0) continue;
    bool first = true;
    double ahead = 0;
    for (size_t m = 0; m < lifts.size(); ++m)
      if (lifts[m].lead != 0 && lifts[m].joint == lifts[l].joint) {
        first = first && m >= l;
        ahead += lifts[m].lead * Bump(u, lifts[m].at);
      }
    if (!first) continue;
    const auto at = std::find(posture.jointIds.begin(), posture.jointIds.end(), lifts[l].joint);
    if (at == posture.jointIds.end()) return false;
    posture.angles[static_cast<size_t>(at - posture.jointIds.begin())] =
        KeyBlend(manikin, lifts[l].joint, lifts[l].from, lifts[l].to,
                 std::max(0.0, std::min(1.0, u + ahead)));
  }
  for (const TwArmLift& lift : lifts) {
    if (lift.lead != 0) continue;
    const auto at = std::find(posture.jointIds.begin(), posture.jointIds.end(), lift.joint);
    if (at == posture.jointIds.end()) return false;
    const double bump = Bump(u, lift.at);
    TwVector& angles = posture.angles[static_cast<size_t>(at - posture.jointIds.begin())];
    angles = Shifted(manikin, lift.joint, angles,
                     {lift.change[0] * bump, lift.change[1] * bump, lift.change[2] * bump});
  }
  return true;
}

}  // namespace NSKorvelMisc
