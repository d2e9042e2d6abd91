// The motion library: timing, trajectories and restriction sets of a whole
// motion between two postures; the control-part hook; body point lookup.
#include "app/motion/motionlib.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/core/appcntxt.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/core/manstate.h"
#include "app/geometry/kvlayer.h"
#include "app/motion/animsim.h"
#include "app/motion/traject.h"
#include "app/toolkit/kvprogress.h"
#include "base/fname.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "graphic/bdm.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

// Turns a start and an end posture of the active manikin into trajectories and timed restriction
// sets for the animation simulator. TakePosture stores the two postures; KV_MotionLibComputeMotion
// then runs Compute, which times the body parts, derives finger and head controls from them,
// builds a trajectory per moving part and defines a restriction set per time step. The stages hand
// their results on through the one State object g, so each depends on the earlier ones having run.
// Measuring puts the manikin into the stored postures, and KV_MotionLibClose brings back the saved
// posture and restrictions. Separately, one callback slot links control-part selection to a single
// client.
constexpr const char* kWin = "W_KV_MotionLibrary";
constexpr const char* kModule = "ML";

struct V {
  double x = 0, y = 0, z = 0;
};
V operator+(V a, V b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V operator-(V a, V b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V operator*(double s, V a) { return {s * a.x, s * a.y, s * a.z}; }
double Dot(V a, V b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V Cross(V a, V b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Len(V a) { return std::sqrt(Dot(a, a)); }
// A zero vector comes back unchanged instead of being divided by zero, so callers that scale the
// result get no offset at all.
V Unit(V a) {
  const double l = Len(a);
  return l > 0 ? (1.0 / l) * a : a;
}
V Of(const t3DPoint& p) { return {p.x, p.y, p.z}; }
// The angle in radians, 0 to pi, or 0 when either vector has no length. The cosine is clamped
// because rounding can push it just past 1, where acos gives NaN.
double Angle(V a, V b) {
  const double la = Len(a), lb = Len(b);
  if (!(la > 0) || !(lb > 0)) return 0;
  double c = Dot(a, b) / (la * lb);
  c = c > 1 ? 1 : c < -1 ? -1 : c;
  return std::acos(c);
}
// By-value form of KV_MotionLibAngleLimit: p turned towards q until the angle between them is at
// most L radians, its length kept.
V Limited(V p, V q, double L) {
  double v[3] = {p.x, p.y, p.z};
  const double w[3] = {q.x, q.y, q.z};
  KV_MotionLibAngleLimit(v, w, L);
  return {v[0], v[1], v[2]};
}

enum Kind { kHand = 0, kFoot = 1, kFixation = 2 };

// One tracked body point. The times are in seconds, with 0 the start of the hand and foot
// movements, and have a meaning only while moves is true.
struct Part {
  const char* bodyPointName;
  int kind;
  bool moves;
  double startTime, endTime;
  V s, e;  // the body point in the start and the end posture
};

// What a control does: kOpen blends the fingers from the start posture to the long grip, kClose
// from the long grip to the end posture. The two holds keep the outer end of a linked kOpen or
// kClose, and kHead fixes the head.
enum Apply { kOpen, kClose, kHoldBefore, kHoldAfter, kHead };

// A timed finger or head constraint. An inactive one is skipped both when the motion window is
// widened and when the restriction sets are made.
struct Control {
  long handType;
  int apply;
  bool active;
  double startTime, endTime;
  // An unbounded side has no time limit: the matching time is then neither compared nor used to
  // widen the window.
  bool startUnbounded, endUnbounded;
  int part;    // index into the parts, -1 none
  int linked;  // index into the controls, -1 none
  // The finger joints with their angles in the control's posture (a1) and
  // in the long mitten grip (a2).
  std::vector<long> joints;
  // Both run parallel to joints: entry k holds the three angles of joints[k].
  std::vector<std::array<double, 3>> a1, a2;
};

// The order matters. ResetTables refers to the hands as 2 and 3 and to the fixation as 6, and the
// fixation has to come last because its timing reads the finished results of the hands.
const Part kParts[7] = {
    {"RFOOTCENTER", kFoot, false, 0, 0, {}, {}}, {"LFOOTCENTER", kFoot, false, 0, 0, {}, {}},
    {"RHANDCENTER", kHand, false, 0, 0, {}, {}}, {"LHANDCENTER", kHand, false, 0, 0, {}, {}},
    {"RHEEL", kFoot, false, 0, 0, {}, {}},       {"LHEEL", kFoot, false, 0, 0, {}, {}},
    {"PFIX", kFixation, false, 0, 0, {}, {}}};

// Both menus count from 1 to 3. Frequency 1 gives no eye movement, 2 a short glance, 3 a gaze held
// until the hand arrives. Velocity 1 and 2 lengthen the durations, 3 leaves them as computed.
struct Options {
  int frequency = 1, velocity = 3;
  bool useRestrictions = false, graspRight = false, graspLeft = false;
  double diameterRight = 0, diameterLeft = 0;
};

// Everything that outlives a single call. The postures and the restrictions own memory, which
// KV_MotionLibClose frees; parts, controls and the motion window are rebuilt by each computation.
struct State {
  tKvManState start{}, end{}, saved{};
  bool startTaken = false, endTaken = false;
  // The manikin's restrictions from before the first computation, null when none are held.
  tDataRecord* restrictions = nullptr;
  std::vector<std::pair<std::string, std::string>> names;  // generic, individual
  bool namesLoaded = false;
  // The time window covering all bounded movements and controls; it can begin below 0, since
  // fingers and eyes may start before the hand.
  double motionStart = 0, motionEnd = 0;
  bool registered = false;
  long connectedId = 0;
  tContrPartSelectFunc callback = nullptr;
  Part parts[7];
  std::vector<Control> controls;
  Options options;
  int target = -1;  // the hand part the eyes go to
  long manikin = 0;
} g;

DM_ID Obj(const char* path) { return KV_FindObject((std::string(kWin) + "." + path).c_str()); }

// 0 stands for no active manikin, also when the query itself fails.
long ActiveManikin() {
  long m = 0;
  return KVS_GetActiveManikin(&m) == 0 && m > 0 ? m : 0;
}

// Hands the message number back, so that a caller can show an error and return its code in one
// statement.
int Show(int severity, long number, const char* text = nullptr) {
  if (text)
    KV_MessageModule(kWin, kModule, severity, KV_MB_OK, number, nullptr, MSG_PAR_STRING, text,
                     MSG_PAR_END);
  else
    KV_MessageModule(kWin, kModule, severity, KV_MB_OK, number, nullptr, MSG_PAR_END);
  return static_cast<int>(number);
}

void SetComputeSensitive(bool on) {
  if (const DM_ID b = Obj("PB_Compute")) BdmSetBoolean(b, DMA_sensitive, 0, on ? 1 : 0);
}

// The generic name of a body point name through the skin-point name table.
std::string Generic(const char* name) {
  // Individual names are searched first, so a name that is individual for one point and generic
  // for another resolves as the individual one. A name in neither column is returned as it is.
  for (const auto& n : g.names)
    if (std::strncmp(n.second.c_str(), name, 200) == 0) return n.first;
  for (const auto& n : g.names)
    if (std::strncmp(n.first.c_str(), name, 200) == 0) return n.first;
  return name;
}

// Measures in the manikin's present posture, so the wanted posture has to be restored first. Any
// failure becomes 23, and out is then left untouched.
int Coords(const char* name, V* out) {
  double p[3];
  if (KV_MotionLibGetBodyPointCoords(Generic(name).c_str(), g.manikin, p) != 0) return 23;
  *out = {p[0], p[1], p[2]};
  return 0;
}

void FreeRecord(tDataRecord** record) {
  if (!*record) return;
  DestroyDataRecordCont(*record);
  MemFreeF2(reinterpret_cast<void**>(record), __FILE__, __LINE__);
}

// Fills g.names from the motion skin points that belong to the manikin's gender. That data set is
// loaded into the manikin itself, so its own skin points are saved to memory first and put back at
// the end.
int LoadNames() {
  const long man = g.manikin;
  auto* skin = static_cast<tDataRecord*>(MemAlloc0F2(sizeof(tDataRecord), __FILE__, __LINE__));
  if (!skin) return 8;
  if (KVS_SaveState2Memory(man, 1, TAC_SKINPOINTS, skin) != KVSERR_OK) {
    FreeRecord(&skin);
    return 24;
  }
  tManState state{};
  if (KVS_GetManState(man, &state) != KVSERR_OK) {
    FreeRecord(&skin);
    return 13;
  }
  // Only the gender is needed from the state, but the query also fills in a string that has to be
  // released.
  kvsFreeString(&state.shoeModel);
  const char* file = state.gender == GENDER_MAN     ? "Man_MOTION.skinpoints"
                     : state.gender == GENDER_WOMAN ? "Woman_MOTION.skinpoints"
                     : state.gender == GENDER_CHILD ? "Child_MOTION.skinpoints"
                                                    : nullptr;
  if (!file) {
    FreeRecord(&skin);
    return 23;
  }
  char path[1024];
  std::snprintf(path, sizeof path, "%%KORVEL_RT%%/motion_simulation/%s", file);
  int rc = 0;
  if (FlnEvaluatePath(path, sizeof path) != 0 ||
      KVS_LoadDataSet(man, path, DST_SKINPOINTS) != KVSERR_OK)
    rc = 13;
  // Once the data set has been loaded, a failure no longer returns early but is kept in rc, so
  // that the clean-up below still runs.
  if (rc == 0) {
    g.names.clear();
    tIDList ids{0, nullptr};
    if (KVS_GetNamedBodyPoints(man, &ids) != KVSERR_OK) {
      rc = 89;
    } else {
      for (int i = 0; i < ids.count; ++i) {
        char* generic = nullptr;
        char* individual = nullptr;
        // A pair is stored only when both names were found. Otherwise the loop goes on with 13
        // noted, and whichever string was delivered is still freed.
        if (KVS_MapId2Name(man, MPM_SKINPOINT, ids.ids[i], OF_GENERIC, &generic) == KVSERR_OK &&
            KVS_MapId2Name(man, MPM_SKINPOINT, ids.ids[i], OF_INDIVIDUAL, &individual) ==
                KVSERR_OK &&
            generic && individual)
          g.names.emplace_back(generic, individual);
        else
          rc = 13;
        kvsFreeString(&generic);
        kvsFreeString(&individual);
      }
    }
    DestroyListObjectCont(reinterpret_cast<tListObject*>(&ids), LT_IDS);
    g.namesLoaded = true;
  }
  char empty[1] = "";
  // The motion points are deleted before the saved ones return, so that the two sets do not mix.
  const bool deleted = KVS_ChgSkinPointNames(man, SPAM_ALL, SPO_DELETE, empty, empty) == KVSERR_OK;
  const bool restored = KVS_LoadStateFromMemory(man, skin) == KVSERR_OK;
  FreeRecord(&skin);
  // A failed restore outranks the other errors, then a failed delete, and only then the result of
  // reading the names.
  if (!restored) return 23;
  return deleted ? rc : 91;
}

int Restore(const tKvManState& s) { return KV_RestoreManState(&s, KV_MS_ALL); }

// ---------------------------------------------------------------- timing

int TimePoint(Part& p) {
  if (int rc = Restore(g.start)) return rc;
  if (Coords(p.bodyPointName, &p.s)) return 23;
  if (int rc = Restore(g.end)) return rc;
  if (Coords(p.bodyPointName, &p.e)) return 23;
  const double d = Len(p.s - p.e);
  p.moves = d > 10;
  if (!p.moves) return 0;
  double duration = 0;
  if (p.kind == kFoot) {
    duration = KV_MotionLibFootDuration(d, g.options.velocity);
  } else {
    // The side is read from the first letter of the body point name, which picks the grasp option
    // and diameter of that hand.
    const bool right = p.bodyPointName[0] == 'R';
    const bool grasp = right ? g.options.graspRight : g.options.graspLeft;
    duration = KV_MotionLibHandDuration(
        d, grasp, right ? g.options.diameterRight : g.options.diameterLeft, g.options.velocity);
  }
  p.startTime = 0;
  p.endTime = duration;
  return 0;
}

// Whether the point lies in the field of view of the current posture.
int InView(V point, bool* inside) {
  tEyeCoordInfo eye{};
  long which = 0;
  tVisCircles circles{};
  if (KVS_GetCurEyeCoordInfo(g.manikin, &eye) != KVSERR_OK ||
      KVS_GetCurVisCircles(g.manikin, &which, &circles) != KVSERR_OK)
    return 40;
  const double half = std::atan2(circles.radius[1], circles.distance);
  *inside = Angle(Of(eye.fixation) - Of(eye.eye), point - Of(eye.eye)) <= half;
  return 0;
}

// Picks the first moving hand, right before left, whose end position lies outside the field of
// view of the end posture. Without such a hand the eyes stay still and g.target remains -1.
int TimeFixation(Part& p) {
  p.moves = false;
  g.target = -1;
  if (g.options.frequency == 1) return 0;
  if (int rc = Restore(g.end)) return rc;
  for (int k = 0; k < 7; ++k) {
    const Part& h = g.parts[k];
    if (h.kind != kHand || !h.moves) continue;
    bool inside = false;
    // When the view cannot be determined, the hand is treated as out of sight, so the eyes do move
    // to it.
    if (InView(h.e, &inside) != 0) inside = false;
    if (!inside) {
      g.target = k;
      break;
    }
  }
  if (g.target < 0) return 0;
  p.moves = true;
  // The glance has fixed times, 0.06 to 0.31 s. The held gaze starts 0.2 s before the hand and
  // ends with it, which is why the hand must already be timed.
  if (g.options.frequency == 2) {
    p.startTime = 0.06;
    p.endTime = 0.31;
  } else {
    p.startTime = -0.2;
    p.endTime = g.parts[g.target].endTime;
  }
  return 0;
}

// Collects the start joints of the hand's link chain. Elements without one are skipped, and an
// empty result counts as a failure, so HandShapes can divide by the number of joints.
int FingerJoints(long hand, std::vector<long>* joints) {
  tNameList names{0, nullptr};
  joints->clear();
  if (KVS_CalcChainElements(g.manikin, ECT_LINKCHAIN, hand == HT_RIGHT ? "HAR" : "HAL", "",
                            &names) != KVSERR_OK) {
    DestroyListObjectCont(reinterpret_cast<tListObject*>(&names), LT_NAMES);
    return 1;
  }
  for (int i = 0; i < names.count; ++i) {
    long joint = 0;
    if (KVS_GetStartJoint(g.manikin, names.names[i], &joint) == KVSERR_OK) joints->push_back(joint);
  }
  DestroyListObjectCont(reinterpret_cast<tListObject*>(&names), LT_NAMES);
  return joints->empty() ? 1 : 0;
}

int Angles(const std::vector<long>& joints, std::vector<std::array<double, 3>>* out) {
  out->assign(joints.size(), std::array<double, 3>{});
  for (std::size_t k = 0; k < joints.size(); ++k) {
    t3DAngle a{};
    if (KVS_GetJointAngles(g.manikin, joints[k], &a) != KVSERR_OK) return 1;
    for (int i = 0; i < 3; ++i) (*out)[k][static_cast<std::size_t>(i)] = a[i];
  }
  return 0;
}

// The finger shapes of a hand control: in its posture and in the long grip.
int HandShapes(Control& c, const tKvManState& posture) {
  if (int rc = Restore(posture)) return rc;
  if (FingerJoints(c.handType, &c.joints)) return 1;
  if (Angles(c.joints, &c.a1)) return 1;
  if (KVS_SetGraspingMode2(g.manikin, c.handType, GRIP_MITTEN_LIKE_LONG) != KVSERR_OK) return 60;
  if (Angles(c.joints, &c.a2)) return 1;
  double sum = 0;
  for (std::size_t k = 0; k < c.joints.size(); ++k)
    for (int a = 0; a < 3; ++a) sum += std::fabs(c.a1[k][a] - c.a2[k][a]);
  // The control is worth applying only if the two shapes differ by more than 3 per joint on
  // average, the three angle differences of a joint being added up. With 10 joints the sum must
  // exceed 30.
  c.active = sum / static_cast<double>(c.joints.size()) > 3;
  return 0;
}

// Sets the control's activity and time span. It needs the parts timed and, for a hold, the linked
// control timed before it.
int TimeControl(Control& c) {
  c.active = false;
  c.startUnbounded = c.endUnbounded = false;
  if (c.apply == kOpen || c.apply == kClose) {
    const Part& hand = g.parts[c.part];
    if (!hand.moves) return 0;
    if (int rc = HandShapes(c, c.apply == kOpen ? g.start : g.end)) return rc;
    if (!c.active) return 0;
    // Opening begins shortly before the hand leaves, closing ends shortly after it arrives. For a
    // hand moving from 0 to 0.629 s the fingers open from -0.0615 to 0.0867 s and close from
    // 0.5266 to 0.7266 s; between the two no finger control applies.
    if (c.apply == kOpen) {
      c.startTime = hand.startTime - 0.0615;
      c.endTime = c.startTime + 0.1482;
    } else {
      c.endTime = hand.endTime + 0.0976;
      c.startTime = c.endTime - 0.2;
    }
    return 0;
  }
  if (c.apply == kHoldBefore || c.apply == kHoldAfter) {
    const Control& l = g.controls[static_cast<std::size_t>(c.linked)];
    // A hold applies only together with its linked control. It fills the time before an opening or
    // after a closing, and so keeps the fingers in the start or end posture there.
    c.active = l.active;
    if (c.apply == kHoldBefore) {
      c.startUnbounded = true;
      c.endTime = l.startTime;
    } else {
      c.startTime = l.endTime;
      c.endUnbounded = true;
    }
    return 0;
  }
  // The head stays when the target is nearly in the line of sight.
  const Part& fix = g.parts[c.part];
  // Without an eye movement the head control stays inactive.
  if (!fix.moves || g.target < 0) return 0;
  if (int rc = Restore(g.start)) return rc;
  tAllEyesCoordInfo eyes{};
  if (KVS_GetAllEyesCoordInfo(g.manikin, &eyes) != KVSERR_OK) return 40;
  const V hand = g.parts[g.target].e;
  // The line of sight is that of the start posture, the target the hand's place in the end
  // posture. Within 0.175 rad, about 10 degrees, the head is fixed for as long as the eyes move.
  if (Angle(Of(eyes.fixation) - Of(eyes.rightEye), hand - Of(eyes.rightEye)) <= 0.175) {
    c.active = true;
    c.startTime = fix.startTime;
    c.endTime = fix.endTime;
  }
  return 0;
}

// Blends linearly from a1 at w = 0 to a2 at w = 1: angles 10 and 50 with w = 0.25 give 20. Each
// joint is moved before its restriction is defined, because that call is given no angle of its
// own.
int FixJoints(const Control& c, double w) {
  for (std::size_t k = 0; k < c.joints.size(); ++k) {
    t3DAngle a{};
    for (int i = 0; i < 3; ++i) a[i] = (1 - w) * c.a1[k][i] + w * c.a2[k][i];
    long id = 0;
    if (KVS_MoveJoint(g.manikin, c.joints[k], &a, AM_ABSOLUTE) != KVSERR_OK ||
        KVS_DefineJointFixRestri(g.manikin, c.joints[k], RESTR_ACTIVE, "", &id) != KVSERR_OK)
      return 1;
  }
  return 0;
}

// Defines the control's restrictions for time t, which the caller has checked against its span.
int ApplyControl(const Control& c, double t) {
  switch (c.apply) {
    case kOpen:
    case kClose: {
      const double span = c.endTime - c.startTime;
      // The fraction of the span that has passed. A closing from 0.5266 to 0.7266 s has e = 0.25
      // at 0.5766 s, hence w = 0.75, still three quarters long grip.
      const double e = span > 0 ? (t - c.startTime) / span : 1;
      return FixJoints(c, c.apply == kOpen ? e : 1 - e);
    }
    case kHoldBefore:
    case kHoldAfter: {
      const Control& l = g.controls[static_cast<std::size_t>(c.linked)];
      // Evaluates the linked control at its own start or end time, where e is 0 or 1. The
      // recursion goes one level deep, since holds are linked to openings and closings only.
      return ApplyControl(l, c.apply == kHoldBefore ? l.startTime : l.endTime);
    }
    default: {
      if (Restore(g.start)) return 46;
      long joint = 0, id = 0;
      // The name is tried as a body point first and then as a joint; 46 is returned only when
      // neither way leads to a restriction.
      if ((KVS_MapName2Id(g.manikin, MPM_BODYPOINT, "GKH", &joint) != KVSERR_OK ||
           KVS_DefineJointFixRestri(g.manikin, joint, RESTR_ACTIVE, "", &id) != KVSERR_OK) &&
          (KVS_MapName2Id(g.manikin, MPM_JOINT, "GKH", &joint) != KVSERR_OK ||
           KVS_DefineJointFixRestri(g.manikin, joint, RESTR_ACTIVE, "", &id) != KVSERR_OK))
        return 46;
      return 0;
    }
  }
}

// ---------------------------------------------------------------- trajectories

int ElementAxes(const Part& p, V axes[3]) {
  char* element = nullptr;
  long type = 0, id = 0;
  const std::string generic = Generic(p.bodyPointName);
  bool ok = KVS_MapElement2Type(g.manikin, generic.c_str(), &element, &type) == KVSERR_OK &&
            element && KVS_MapName2Id(g.manikin, MPM_ELEMENT, element, &id) == KVSERR_OK;
  kvsFreeString(&element);
  t3DPoint o{};
  t3DVector x{}, y{}, z{};
  ok = ok && KVS_GetElementCoordSys(g.manikin, id, &o, &x, &y, &z) == KVSERR_OK;
  if (!ok) return 1;
  axes[0] = {x.x, x.y, x.z};
  axes[1] = {y.x, y.y, y.z};
  axes[2] = {z.x, z.y, z.z};
  return 0;
}

// Creates a point object at the position and stores its name in the support point. A call that
// succeeds without delivering a name counts as failure 1.
int SetPoint(tSupportPoint& sp, double time, V at) {
  sp.time = time;
  sp.pointUsed = 1;
  char* name = nullptr;
  const int rc = TrajAdmin_CreatePointObject(KV_GetDefaultLayer(2), at.x, at.y, at.z, &name);
  if (rc != 0 || !name) return rc ? rc : 1;
  sp.name = name;
  return 0;
}
// Stores the axes 0, 1 and 2 as tangent, normal and binormal.
void SetFrame(tSupportPoint& sp, const V axes[3]) {
  const V* a = axes;
  for (int i = 0; i < 3; ++i) {
    const double v[3] = {a[i].x, a[i].y, a[i].z};
    double* out = i == 0 ? sp.tangent : i == 1 ? sp.normal : sp.binormal;
    std::memcpy(out, v, sizeof v);
  }
  sp.specifiedDirections = 7;
}

// A support point at the place of another: the same point object, under a
// copy of its name.
int CopyPoint(const tSupportPoint& from, tSupportPoint* to) {
  if (!from.name) return 23;
  to->pointUsed = 1;
  to->name = StrNewF2(from.name, __FILE__, __LINE__);
  return to->name ? 0 : 8;
}

// Copies of the first and the last support point at the window's ends.
int Extend(tTrajectory* t) {
  // Times closer than 1e-9 s are one time: a copy there would make a
  // segment of no duration.
  const bool before = g.motionStart < t->suppPtList[0].time - 1e-9;
  const bool after = g.motionEnd > t->suppPtList[t->numSupportPoints - 1].time + 1e-9;
  if (!before && !after) return 0;
  const int n = t->numSupportPoints + (before ? 1 : 0) + (after ? 1 : 0);
  auto* list = static_cast<tSupportPoint*>(
      MemAlloc0F2(sizeof(tSupportPoint) * static_cast<std::size_t>(n), __FILE__, __LINE__));
  if (!list) return 8;
  int at = 0, rc = 0;
  auto copy = [&](const tSupportPoint& from, double time) {
    tSupportPoint& c = list[at++];
    c = from;
    // The struct copy has brought along the original's name pointer. It is cleared before the copy
    // gets its own string, so that a failure does not leave two points sharing one name.
    c.name = nullptr;
    if (!rc) rc = CopyPoint(from, &c);
    c.time = time;
    // HandTrajectory stores velocities in this vector; zero means that the point stands still at
    // the added end.
    c.orient[0] = c.orient[1] = c.orient[2] = 0;
    c.orient_specified = 1;
  };
  if (before) copy(t->suppPtList[0], g.motionStart);
  for (int k = 0; k < t->numSupportPoints; ++k) list[at++] = t->suppPtList[k];
  if (after) copy(t->suppPtList[t->numSupportPoints - 1], g.motionEnd);
  // The old points have moved into the new list together with their names, so only the array
  // itself is freed.
  MemFreeF2(reinterpret_cast<void**>(&t->suppPtList), __FILE__, __LINE__);
  t->suppPtList = list;
  const int added = n - t->numSupportPoints;
  t->numSupportPoints = n;
  // The counters must add up to the new total. The ends of a type 3 trajectory carry a frame, so
  // their copies count as 6D points.
  if (t->type == 3)
    t->numSupportPoints6D += added;
  else
    t->numSupportPoints3DPos += added;
  return rc;
}

// Three points: start, a raised middle at half time, and end. On success the caller owns the
// trajectory; on failure it is freed here.
int FootTrajectory(const Part& p, tTrajectory** out) {
  V a1[3], a2[3];
  if (int rc = Restore(g.start)) return rc;
  if (ElementAxes(p, a1)) return 1;
  if (int rc = Restore(g.end)) return rc;
  if (ElementAxes(p, a2)) return 1;
  tTrajectory* t = KV_MotionLibNewTrajectory(p.bodyPointName, 1, 3);
  if (!t) return 8;
  const V q = p.e - p.s;
  // The lifting direction is perpendicular to the path, averaged over the element's first axis in
  // both postures and turned to point upwards. For a path q = (400, 0, 0) and the axis (0, 1, 0)
  // it comes out as (0, 0, -1), is flipped, and puts the middle at (200, 0, 55) from the start.
  V n = Unit(Cross(a1[0], q) + Cross(a2[0], q));
  if (n.z < 0) n = -1.0 * n;
  int rc = SetPoint(t->suppPtList[0], p.startTime, p.s);
  if (!rc) rc = SetPoint(t->suppPtList[1], (p.endTime - p.startTime) * 0.5, p.s + 0.5 * q + 55 * n);
  if (!rc) rc = SetPoint(t->suppPtList[2], p.endTime, p.e);
  t->numSupportPoints3DPos = 3;
  if (!rc) rc = Extend(t);
  if (rc) {
    KV_TrajAdminFreeTrajectory(&t);
    return rc;
  }
  *out = t;
  return 0;
}

// Like the foot path, but with element frames and velocities at both ends, so that the hand also
// turns from one posture to the other. The middle point has a position only.
int HandTrajectory(const Part& p, tTrajectory** out) {
  V a1[3], a2[3];
  if (int rc = Restore(g.start)) return rc;
  if (ElementAxes(p, a1)) return 1;
  if (int rc = Restore(g.end)) return rc;
  if (ElementAxes(p, a2)) return 1;
  tTrajectory* t = KV_MotionLibNewTrajectory(p.bodyPointName, 3, 3);
  if (!t) return 8;
  const bool left = p.bodyPointName[0] == 'L';
  const V q = p.e - p.s;
  // The third axis is mirrored between left and right, and its sign also differs between leaving
  // and arriving.
  const V zs = left ? -1.0 * a1[2] : a1[2];
  const V ze = left ? a2[2] : -1.0 * a2[2];
  const double speed = 300 / (p.endTime - p.startTime);
  int rc = SetPoint(t->suppPtList[0], p.startTime, p.s);
  SetFrame(t->suppPtList[0], a1);
  // The double cross product points away from ze, perpendicular to the path, so the middle is
  // shifted by 42 to the side opposite ze.
  const V m = 0.5 * q + 42 * Unit(Cross(q, Cross(q, ze)));
  if (!rc) rc = SetPoint(t->suppPtList[1], (p.endTime - p.startTime) * 0.5, p.s + m);
  if (!rc) rc = SetPoint(t->suppPtList[2], p.endTime, p.e);
  SetFrame(t->suppPtList[2], a2);
  // The hand arrives within about 29 degrees of ze and leaves within about 44 degrees of zs. Both
  // vectors have the length 300 divided by the duration, for example 477 for 0.629 s.
  const V end = speed * Unit(Limited(q, ze, 0.5057963267948966));
  const V begin = speed * Unit(Limited(m, zs, 0.7677963267948965));
  const double e3[3] = {end.x, end.y, end.z}, b3[3] = {begin.x, begin.y, begin.z};
  std::memcpy(t->suppPtList[2].orient, e3, sizeof e3);
  t->suppPtList[2].orient_specified = 1;
  std::memcpy(t->suppPtList[0].orient, b3, sizeof b3);
  t->suppPtList[0].orient_specified = 1;
  t->numSupportPoints6D = 2;
  t->numSupportPoints3DPos = 1;
  if (!rc) rc = Extend(t);
  if (rc) {
    KV_TrajAdminFreeTrajectory(&t);
    return rc;
  }
  *out = t;
  return 0;
}

// Moves the fixation point towards the target hand; g.target must be a valid index. Eye and
// fixation come from the start posture, the target from the end posture.
int FixationTrajectory(const Part& p, tTrajectory** out) {
  if (int rc = Restore(g.start)) return rc;
  tAllEyesCoordInfo eyes{};
  if (KVS_GetAllEyesCoordInfo(g.manikin, &eyes) != KVSERR_OK) return 40;
  const V eye = Of(eyes.rightEye), fix = Of(eyes.fixation);
  if (int rc = Restore(g.end)) return rc;
  V target{};
  if (Coords(g.parts[g.target].bodyPointName, &target)) return 23;
  tTrajectory* t = KV_MotionLibNewTrajectory(Generic("PFIX").c_str(), 1, 4);
  if (!t) return 8;
  // The gaze turns only until it is within 0.175 rad of the target, and the fixation point keeps
  // its distance from the eye.
  const V gaze = Limited(fix - eye, target - eye, 0.175);
  int rc = SetPoint(t->suppPtList[0], p.startTime, fix);
  if (!rc) rc = SetPoint(t->suppPtList[1], p.startTime + 0.05, eye + gaze);
  tSupportPoint& p3 = t->suppPtList[2];
  tSupportPoint& p4 = t->suppPtList[3];
  if (!rc) {
    // A glance reaches the gaze point after 0.05 s, stays there until 0.2 s and returns to the old
    // fixation point at its end. The held gaze stays on its point up to the last moment.
    p3.time = g.options.frequency == 2 ? p.startTime + 0.2 : p.endTime - 0.05;
    rc = CopyPoint(t->suppPtList[1], &p3);
    p4.time = p.endTime;
    if (!rc) rc = CopyPoint(g.options.frequency == 2 ? t->suppPtList[0] : p3, &p4);
  }
  t->numSupportPoints3DPos = 4;
  if (!rc) rc = Extend(t);
  if (rc) {
    KV_TrajAdminFreeTrajectory(&t);
    return rc;
  }
  *out = t;
  return 0;
}

// ---------------------------------------------------------------- options

bool Checked(const char* path) {
  const DM_ID o = Obj(path);
  return o && BdmGetBoolean(o, DMA_active, 0) != 0;
}
// A missing menu or an item outside 1 to 3 counts as item 1.
int Item(const char* path) {
  const DM_ID o = Obj(path);
  const int item = o ? BdmGetInteger(o, DMA_activeitem, 0) : 0;
  return item >= 1 && item <= 3 ? item : 1;
}
// Without the check mark the diameter is 0 and the field is not read. With it, text that is no
// number, zero or not finite puts the focus into the field and returns 43.
int Diameter(const char* check, const char* field, double* out) {
  *out = 0;
  if (!Checked(check)) return 0;
  const DM_ID f = Obj(field);
  const char* text = f ? BdmGetStringEx(f, DMA_content, 0, 0) : nullptr;
  double v = 0;
  if (!text || StrToDouble(text, &v) != 0 || v == 0 || !std::isfinite(v)) {
    if (f) BdmSetBoolean(f, DMA_focus, 0, 1);
    return 43;
  }
  *out = v;
  return 0;
}
int ReadOptions() {
  // Filled in a local copy first, so that an invalid entry leaves the previous options in force.
  Options o;
  o.frequency = Item("GB_Options.MT_Frequency");
  o.velocity = Item("GB_Options.MT_Velocity");
  o.useRestrictions = Checked("GB_Options.CB_UseRestrictions");
  o.graspRight = Checked("GB_Options.CB_GraspRight");
  o.graspLeft = Checked("GB_Options.CB_GraspLeft");
  if (int rc = Diameter("GB_Options.CB_GraspRight", "GB_Options.ET_GraspDiameterRight",
                        &o.diameterRight))
    return rc;
  if (int rc =
          Diameter("GB_Options.CB_GraspLeft", "GB_Options.ET_GraspDiameterLeft", &o.diameterLeft))
    return rc;
  g.options = o;
  return 0;
}

void ResetTables() {
  for (int k = 0; k < 7; ++k) g.parts[k] = kParts[k];
  g.controls.clear();
  auto add = [](long hand, int apply, int part, int linked) {
    Control c{};
    c.handType = hand;
    c.apply = apply;
    c.part = part;
    c.linked = linked;
    g.controls.push_back(c);
  };
  // The last argument is an index into this same list: the holds refer to entries 0 to 3, which
  // therefore have to come first, both here and when the controls are timed.
  add(HT_RIGHT, kOpen, 2, -1);
  add(HT_RIGHT, kClose, 2, -1);
  add(HT_LEFT, kOpen, 3, -1);
  add(HT_LEFT, kClose, 3, -1);
  add(HT_RIGHT, kHoldBefore, -1, 0);
  add(HT_RIGHT, kHoldAfter, -1, 1);
  add(HT_LEFT, kHoldBefore, -1, 2);
  add(HT_LEFT, kHoldAfter, -1, 3);
  add(0, kHead, 6, -1);
}

void Widen(double start, double end, bool startUnbounded, bool endUnbounded) {
  if (!startUnbounded && start < g.motionStart) g.motionStart = start;
  if (!endUnbounded && end > g.motionEnd) g.motionEnd = end;
}

// Stores the present posture and passes it on to the simulator. The taken flag is set only after
// both succeeded, so a failed second attempt also withdraws the posture taken before.
int TakePosture(tKvManState* state, bool* taken, long message, bool end) {
  if (!ActiveManikin()) return Show(KV_SEV_ERROR, 10);
  KV_FreeManState(state);
  *taken = false;
  if (int rc = KV_SaveManState(state, KV_MS_POSTURE | KV_MS_POSITION))
    return Show(KV_SEV_ERROR, rc);
  Show(KV_SEV_INFO, message);
  if (int rc = end ? KV_AnimSimSetEndPosture(state, 0) : KV_AnimSimSetStartPosture(state, 0))
    return Show(KV_SEV_ERROR, rc);
  *taken = true;
  return 0;
}

// The New callback: ends the session and hides the window.
void ClearAll(void*) {
  KV_MotionLibClose();
  if (const DM_ID w = KV_FindObject(kWin)) BdmSetBoolean(w, DMA_visible, 0, 0);
}

// Steps 3 to 6 of a computation.
int Compute(std::string* summary) {
  BdmUpdateScreen(KV_GetDialogID());
  KV_FreeManState(&g.saved);
  KV_SaveManState(&g.saved, KV_MS_POSTURE | KV_MS_POSITION);
  // Taken only when none are held. A second computation would otherwise save the restrictions the
  // first one left behind instead of the user's own.
  if (!g.restrictions) {
    g.restrictions =
        static_cast<tDataRecord*>(MemAlloc0F2(sizeof(tDataRecord), __FILE__, __LINE__));
    if (g.restrictions &&
        KVS_SaveState2Memory(g.manikin, 1, TAC_RESTRICTIONS, g.restrictions) != KVSERR_OK)
      FreeRecord(&g.restrictions);
  }
  // The names must be there before any body point is measured, since Coords translates through
  // them.
  if (int rc = LoadNames()) return rc;
  if (int rc = ReadOptions()) return rc;
  KV_AnimResSetClear();
  ResetTables();
  g.motionStart = g.motionEnd = 0;
  // All parts and controls are timed before the first trajectory is built, because Extend needs
  // the final window.
  for (Part& p : g.parts) {
    if (int rc = p.kind == kFixation ? TimeFixation(p) : TimePoint(p)) return rc;
    if (p.moves) Widen(p.startTime, p.endTime, false, false);
  }
  for (Control& c : g.controls) {
    if (int rc = TimeControl(c)) return rc;
    if (c.active) Widen(c.startTime, c.endTime, c.startUnbounded, c.endUnbounded);
  }
  for (const Part& p : g.parts) {
    if (!p.moves) continue;
    tTrajectory* t = nullptr;
    const int made = p.kind == kFoot   ? FootTrajectory(p, &t)
                     : p.kind == kHand ? HandTrajectory(p, &t)
                                       : FixationTrajectory(p, &t);
    if (made) return made;
    // The list of names for the closing message stays within 200 characters; names that no longer
    // fit are left out, but their trajectories are still made.
    if (summary->size() + 3 + std::strlen(t->name) <= 200)
      *summary += std::string("\n  ") + t->name;
    // Up to here the trajectory belongs to this loop and is freed if the insertion fails.
    // Afterwards it is no longer freed here.
    if (KV_TrajAdminInsertTrajectory(t) != 0) {
      KV_TrajAdminFreeTrajectory(&t);
      return 1;
    }
    if (int rc = KV_DrawTrajectory(t)) return rc;
    int position = 0, orientation = 0;
    double tolerance = 0;
    if (int rc = KV_AnimSimGetDefaultPosOriInfoForTrajectory(t->name, &position, &tolerance,
                                                             &orientation))
      return rc;
    if (int rc = KV_InsertAnimRestriction(g.manikin, Generic(p.bodyPointName).c_str(), t->name,
                                          position, tolerance, orientation, RESTR_ACTIVE))
      return rc;
  }
  // One restriction set per hundredth of a second, at times counted from the
  // start (not summed step by step).
  const tPelvisDOFs fixed{{JF_FIXED, JF_FIXED, JF_FIXED}, {JF_FIXED, JF_FIXED, JF_FIXED}};
  // The small addition keeps a quotient that rounding leaves just below a whole number from losing
  // a step. A window of 0.7881 s gives 78 steps and so 79 sets, both ends of the count included.
  const long steps = static_cast<long>(std::floor((g.motionEnd - g.motionStart) / 0.01 + 1e-7));
  // The progress window, hidden again on every way out.
  struct Shown {
    Shown() {
      KV_UpdateProgressReset();
      KV_UpdateProgressAbortVisible(1);
      KV_UpdateProgressAbortAllowed(1);
      KV_UpdateProgressSetTitleID("TX_KV_ML_Progress");
      KV_UpdateProgressShow();
    }
    ~Shown() { KV_UpdateProgressHide(); }
  } shown;
  for (long k = 0; k <= steps; ++k) {
    const double t = g.motionStart + k * 0.01;
    if (t > g.motionEnd + 1e-9) break;
    // Each time step starts from a clean base, so that joint fixes of the previous step do not
    // remain: either a fixed pelvis alone or the user's saved restrictions.
    if (!g.options.useRestrictions) {
      if (KVS_DelAllRestrictions(g.manikin) != KVSERR_OK) return 45;
      long ids[2] = {0, 0};
      if (KVS_SetPelvisDOFs(g.manikin, &fixed, "", ids) != KVSERR_OK) return 46;
    } else if (KVS_DelAllRestrictions(g.manikin) == KVSERR_OK && g.restrictions) {
      KVS_LoadStateFromMemory(g.manikin, g.restrictions);
    }
    for (const Control& c : g.controls)
      if (c.active && (c.startUnbounded || c.startTime <= t) && (c.endUnbounded || t <= c.endTime))
        if (int rc = ApplyControl(c, t)) return rc;
    // Comes after the controls, so that the restrictions they define for this time are already in
    // place.
    if (int rc = KV_AnimResSetDefine(t, nullptr)) return rc;
    int aborted = 0;
    KV_UpdateProgress(static_cast<int>(100 * (k + 1) / (steps + 1)), &aborted);
    // An abort leaves the loop but not with an error: the sets defined so far stay, and the caller
    // goes on as after a full run.
    if (aborted) break;
  }
  return 0;
}

}  // namespace

// ---------------------------------------------------------------- shared pieces

tTrajectory* KV_MotionLibNewTrajectory(const char* name, int type, int count) {
  // The caller owns the result until it is inserted. The support points start zeroed, and null is
  // returned when memory or the trajectory ID cannot be had.
  auto* t = static_cast<tTrajectory*>(MemAlloc0F2(sizeof(tTrajectory), __FILE__, __LINE__));
  if (!t) return nullptr;
  std::string free = name ? name : "";
  tTrajectory* found = nullptr;
  // Looks for a free name by numbering the given one: if RHEEL is taken, RHEEL.1 is tried, then
  // RHEEL.2. The suffix is added to the given name each time, cut to 100 characters so that it
  // fits the buffer.
  for (int k = 1; KV_TrajAdminSearchTrajectName(free.c_str(), &found) == 0 && found; ++k) {
    found = nullptr;
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "%.100s.%d", name, k);
    free = buffer;
  }
  t->name = StrNewF2(free.c_str(), __FILE__, __LINE__);
  t->type = type;
  t->format = 0;
  t->suppPtLayerIndex = t->trajectLayerIndex = static_cast<int32_t>(KV_GetDefaultLayer(2));
  if (count > 0)
    t->suppPtList = static_cast<tSupportPoint*>(
        MemAlloc0F2(sizeof(tSupportPoint) * static_cast<std::size_t>(count), __FILE__, __LINE__));
  t->numSupportPoints = count;
  if (!t->name || (count > 0 && !t->suppPtList) || KV_TrajAdminGenerateTrajectoryID(t) != 0) {
    KV_TrajAdminFreeTrajectory(&t);
    return nullptr;
  }
  return t;
}

// Grows linearly with the distance: 500 gives 0.514 s, or 0.771 s for velocity 1 and 2, which are
// treated alike here.
double KV_MotionLibFootDuration(double d, int velocity) {
  const double t = 0.0006 * d + 0.214;
  return velocity == 1 || velocity == 2 ? t * 1.5 : t;
}

double KV_MotionLibHandDuration(double d, bool grasp, double diameter, int velocity) {
  double t = 0.00068 * d + 0.289;
  // Grasping a thin object can take longer than the distance alone requires, and the larger time
  // counts. A distance of 500 gives 0.629 s, but with a diameter of 10 it becomes about 0.709 s.
  // Diameters outside 0 to 15 have no effect.
  if (grasp && diameter > 0 && diameter < 15) {
    const double g2 = 0.155 * std::log2(d / diameter + 1) - 0.17;
    if (g2 > t) t = g2;
  }
  return velocity == 1 ? t * 3.06 : velocity == 2 ? t * 1.7 : t;
}

void KV_MotionLibAngleLimit(double p[3], const double q[3], double L) {
  const V pv{p[0], p[1], p[2]}, qv{q[0], q[1], q[2]};
  const double a = Angle(pv, qv);
  // Nothing changes when p is already within L or when a vector has no length, for which Angle
  // gives 0.
  if (a == 0 || a <= L || !(Len(qv) > 0)) return;
  // The result lies in the plane of p and q, L away from q, with the length of p. For p = (0, 2,
  // 0), q = (1, 0, 0) and L of 30 degrees it is about (1.732, 1, 0).
  const V r = (std::sin(L) / std::sin(a)) * pv +
              ((std::cos(L) - std::sin(L) / std::tan(a)) * (Len(pv) / Len(qv))) * qv;
  p[0] = r.x, p[1] = r.y, p[2] = r.z;
}

void KV_MotionLibResetModule() {
  KV_MotionLibClose();
  g.connectedId = 0;
  g.callback = nullptr;
}

extern "C" {

int KV_MotionLibSetStartPosture() { return TakePosture(&g.start, &g.startTaken, 20, false); }
int KV_MotionLibSetEndPosture() { return TakePosture(&g.end, &g.endTaken, 21, true); }

// The button follows the two taken flags only when this is called; taking a posture does not
// change it.
int KV_MotionLibCheckStart() {
  SetComputeSensitive(g.startTaken && g.endTaken);
  return 0;
}

// Returns 0 also when the user cancels, 1 when a posture has not been taken or the question got no
// usable answer, and otherwise the shown error code.
int KV_MotionLibComputeMotion() {
  g.manikin = ActiveManikin();
  if (!g.manikin) {
    Show(KV_SEV_ERROR, 10);
    g.startTaken = g.endTaken = false;
    SetComputeSensitive(false);
    return 10;
  }
  if (!g.startTaken || !g.endTaken) return 1;
  if (KV_AnimSimTrajectoriesExists() || KV_TrajAdminTrajectoriesExist()) {
    unsigned pressed = 0;
    KV_ExtMessageModule(kWin, kModule, KV_SEV_QUERY, "TX_Replace", "TX_Merge", "TX_Cancel", nullptr,
                        nullptr, nullptr, 300, 3, &pressed, nullptr, MSG_PAR_END);
    // Replace empties the simulator and the trajectories first. Merge falls through and keeps
    // them, with new trajectories getting numbered names where theirs is taken.
    if (pressed == 1) {
      KV_AnimSimClearAll();
      KV_DeleteAllTrajectories(nullptr);
    } else if (pressed == 3) {
      return 0;
    } else if (pressed != 2) {
      return 1;
    }
  }
  KV_SetGUIWaitCursor(1);
  std::string summary;
  const int rc = Compute(&summary);
  if (rc != 0) {
    Show(KV_SEV_ERROR, rc);
    KV_SetGUIWaitCursor(0);
    return rc;
  }
  KV_AnimSimRegisterForNew();
  if (const DM_ID w = KV_FindObject("W_KV_AnimationSimulator")) BdmSetBoolean(w, DMA_visible, 0, 1);
  KV_MessageModule("W_KV_AnimationSimulator", kModule, KV_SEV_INFO, KV_MB_OK, 19, nullptr,
                   MSG_PAR_STRING, summary.c_str(), MSG_PAR_END);
  KV_SetGUIWaitCursor(0);
  return 0;
}

// Can be called at any time, also without a manikin or a computation: what was not saved is not
// restored. The saved restrictions replace those of the last time step, and the screen is updated
// only after the manikin is back.
int KV_MotionLibClose() {
  g.names.clear();
  g.namesLoaded = false;
  const long man = ActiveManikin();
  if (g.restrictions) {
    if (man && KVS_DelAllRestrictions(man) == KVSERR_OK)
      KVS_LoadStateFromMemory(man, g.restrictions);
    FreeRecord(&g.restrictions);
  }
  if (man && g.saved.flags) KV_RestoreManState(&g.saved, KV_MS_ALL);
  g.startTaken = g.endTaken = false;
  KV_FreeManState(&g.start);
  KV_FreeManState(&g.end);
  KV_FreeManState(&g.saved);
  SetComputeSensitive(false);
  UpdateExistingWorkspaces(12);
  KV_UpdateAnalysis(2325);
  KV_Statusline(1, MSG_PAR_END);
  return 0;
}

int KV_MotionLibRegisterForNew() {
  if (g.registered) return 0;
  // Remembered only on success, so that a failed registration is tried again at the next call.
  g.registered = KV_RegisterClearAllCallback(ClearAll, nullptr) == 0;
  return 0;
}

int KV_ConnectToContrPartSelect(long id, tContrPartSelectFunc callback) {
  // 0 is the value for no connection and cannot be used as an ID. A new connection replaces the
  // existing one without notice.
  if (id == 0) return 2;
  g.connectedId = id;
  g.callback = callback;
  return 0;
}

int KV_DisconnectFromPartSelect() {
  g.connectedId = 0;
  g.callback = nullptr;
  return 0;
}

int KV_ContrPartSelectIsConnToID(long id) { return g.callback && id == g.connectedId ? 1 : 0; }

int KV_InvokeContrPartSelCallback() {
  if (!g.callback) return 0;
  // The part lives on the stack, so the callback must not keep the pointer after it returns.
  const ControlPart part{"ZIRP", 3};
  return g.callback(&part);
}

// A null argument returns 3 and writes nothing. An unknown type still sets a usable mode,
// GRIP_FREE, along with the code 23.
int KV_EvaluateContrPartGripMode(const ControlPart* part, long* gripMode) {
  if (!part || !gripMode) return 3;
  switch (part->type) {
    case 0:
      *gripMode = GRIP_MITTEN_LIKE_FIRMLY;
      return 0;
    case 1:
      *gripMode = GRIP_MITTEN_LIKE_PULL;
      return 0;
    case 2:
      *gripMode = GRIP_MITTEN_LIKE_LONG;
      return 0;
    case 3:
      *gripMode = GRIP_MITTEN_LIKE_PUSH;
      return 0;
    default:
      *gripMode = GRIP_FREE;
      return 23;
  }
}

}  // extern "C"
