// The motion phase editor's parameter, its curves and the diagram geometry.
#include "app/motion/motionphaseeditor.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/baseutils.h"
#include "base/str.h"
#include "misc/motion/inbetween.h"
#include "misc/process/mirth/KvsUtilFct.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

// Turns one chosen quantity of a manikin into curves over its key frames and converts the choice
// to and from text. A parameter is picked from the listed joints or skeleton points, or read back
// from its description. Its value is then sampled per key frame, from the posture for points and
// joint angles or from the dynamic parameters for forces and torques. Velocity and acceleration
// are differences of those samples, and the last functions fit a curve to the canvas. State lives
// in the caller's structures and in the manikin, whose posture the sampling changes.
const char* const kUnknown = "[UNKNOWN]";
// The order of these three tables follows the enum values minus one, so a new kind needs its text
// at the matching place and the counts in the callers raised.
const char* const kTypes[] = {"BodyPoint", "Joint", "Joint Force", "Joint Torque"};
const char* const kDofs[] = {"x", "y", "z", "Magnitude"};
const char* const kDynamics[] = {"Value", "Velocity", "Acceleration"};

// Compares exactly, including case, and returns the 1-based index that equals the enum value;
// "Velocity" in kDynamics gives 2. Null or unknown text gives back `keep`.
int FromText(const char* text, const char* const* texts, int count, int keep) {
  if (!text) return keep;
  for (int i = 0; i < count; ++i)
    if (std::strcmp(text, texts[i]) == 0) return i + 1;
  return keep;
}

// Angle, force and torque all refer to a joint, so the three types share one kernel name space.
long MapKind(int type) {
  if (type == MPP_BODYPOINT) return MPM_SKELETON;
  if (type >= MPP_JOINT && type <= MPP_JOINT_TORQUE) return MPM_JOINT;
  return MPM_NO_MAN_PART;
}

// A kernel text taken over into a string and freed.
std::string Take(char** text) {
  // The text is copied before it is freed. Null becomes "", which lets callers use this on failure
  // paths too, whether or not the kernel call left a text.
  std::string s = *text ? *text : "";
  if (*text) StrFreeF2(text, __FILE__, __LINE__);
  return s;
}

// A dof of 1 to 3 picks v[dof - 1]; the magnitude is the vector's length, so (3, 4, 0) gives 5.
// Any other dof gives 0.
double Component(const double v[3], int dof) {
  if (dof >= 1 && dof <= 3) return v[dof - 1];
  if (dof == MPP_DOF_MAGNITUDE) return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  return 0;
}

// Whether the element lies in the link chain of either hand.
bool InHand(long manikin, const std::string& element) {
  for (const char* hand : {"HAL", "HAR"}) {
    tListObject chain{};
    // A hand whose chain cannot be calculated is skipped, and the other hand is still examined.
    if (KVS_CalcChainElements(manikin, ECT_LINKCHAIN, hand, nullptr, &chain.names) != KVSERR_OK)
      continue;
    // The result is held in a flag so that the chain is released before the function returns.
    bool found = false;
    for (int i = 0; i < chain.names.count && !found; ++i)
      found = chain.names.names[i] && element == chain.names.names[i];
    if (chain.names.count > 0) DestroyListObjectCont(&chain, LT_NAMES);
    if (found) return true;
  }
  return false;
}

// Whether a skeleton point belongs to a finger: the element entering the
// start joint of the point's element lies in a hand's chain.  A failing
// kernel call keeps the point.
bool FingerPoint(long manikin, const char* genericName) {
  char* element = nullptr;
  long kind = 0;
  if (KVS_MapElement2Type(manikin, genericName, &element, &kind) != KVSERR_OK || !element) {
    Take(&element);
    return false;
  }
  const std::string own = Take(&element);
  long joint = 0;
  if (KVS_GetStartJoint(manikin, own.c_str(), &joint) != KVSERR_OK) return false;
  char* incoming = nullptr;
  // The test uses the element leading into the joint, not the point's own. An element of the
  // hand's chain that is entered from outside the chain therefore keeps its points.
  if (KVS_GetIncomingElement(manikin, joint, &incoming) != KVSERR_OK || !incoming) {
    Take(&incoming);
    return false;
  }
  return InHand(manikin, Take(&incoming));
}

// MPP_SelectCurve returns a reference to this vector, so it has to outlive the call.
const std::vector<double> kEmpty;

}  // namespace

const char* MPP_TypeText(int type) { return type >= 1 && type <= 4 ? kTypes[type - 1] : kUnknown; }
const char* MPP_DofText(int dof) { return dof >= 1 && dof <= 4 ? kDofs[dof - 1] : kUnknown; }
const char* MPP_DynamicsText(int dynamics) {
  return dynamics >= 1 && dynamics <= 3 ? kDynamics[dynamics - 1] : kUnknown;
}
int MPP_TypeFromText(const char* text, int keep) { return FromText(text, kTypes, 4, keep); }
int MPP_DofFromText(const char* text, int keep) { return FromText(text, kDofs, 4, keep); }
int MPP_DynamicsFromText(const char* text, int keep) { return FromText(text, kDynamics, 3, keep); }

// Base unit and time suffix are looked up separately and joined: type 4 with dynamics 2 gives
// "[Nmm/s]". One value out of range makes the whole text unknown.
std::string MPP_UnitText(int type, int dynamics) {
  static const char* const kBase[] = {"mm", "\xc2\xb0", "N", "Nmm"};
  static const char* const kPer[] = {"", "/s", "/s\xc2\xb2"};
  if (type < 1 || type > 4 || dynamics < 1 || dynamics > 3) return kUnknown;
  return std::string("[") + kBase[type - 1] + kPer[dynamics - 1] + "]";
}

std::string MPP_AxisLabel(const MotionPhaseParameter& p) {
  return std::string(MPP_DynamicsText(p.dynamics)) + " " + MPP_UnitText(p.type, p.dynamics);
}

int MPP_Decimals(int type) { return type == MPP_JOINT ? 2 : 1; }

std::string MPP_Description(const MotionPhaseParameter& p) {
  std::string d = p.name + " (";
  std::vector<std::string> parts;
  if (p.type >= 1 && p.type <= 4) parts.push_back(std::string(1, "sjft"[p.type - 1]));
  if (p.dof >= 1 && p.dof <= 4) parts.push_back(std::string(1, "xyzm"[p.dof - 1]));
  if (p.dynamics >= 1 && p.dynamics <= 3) parts.push_back(std::to_string(p.dynamics - 1));
  // The dash goes only before the second and later parts. With an invalid dof the result is like
  // "knee (j-1)", which MPP_ParseDescription refuses because it needs all four items.
  for (std::size_t i = 0; i < parts.size(); ++i) d += (i ? "-" : "") + parts[i];
  return d + ")";
}

bool MPP_ParseDescription(long manikin, const char* text, MotionPhaseParameter* p) {
  if (!text || !p) return false;
  // The name ends at the first white space; a longer one than the bound is
  // refused rather than cut.
  const char* start = text + std::strspn(text, " \t\r\n");
  if (std::strcspn(start, " \t\r\n") > MPP_NAME_MAX) return false;
  char name[MPP_NAME_MAX + 1] = {0};
  char typeLetter = 0, dofLetter = 0;
  int digit = -1;
  // The width 255 has to stay equal to MPP_NAME_MAX, since the buffer holds that many bytes plus
  // the terminating zero. Nothing in *p is written before this check passes.
  if (std::sscanf(text, "%255s (%c-%c-%d)", name, &typeLetter, &dofLetter, &digit) != 4)
    return false;
  const char* typeAt = std::strchr("sjft", typeLetter);
  if (typeLetter && typeAt) p->type = static_cast<int>(typeAt - "sjft") + 1;
  p->name = name;
  long id = 0;
  // The type is stored before this lookup because MapKind(p->type) decides whether the name is
  // sought among joints or skeleton points. If the lookup fails, the earlier objectId stays.
  if (KVS_MapName2Id(manikin, MapKind(p->type), name, &id) == KVSERR_OK) p->objectId = id;
  p->genericName = MPP_GenericName(manikin, p->type, p->objectId);
  const char* dofAt = std::strchr("xyzm", dofLetter);
  if (dofLetter && dofAt) p->dof = static_cast<int>(dofAt - "xyzm") + 1;
  // The text counts dynamics from 0 and the enum from 1, so the digit 1 becomes MPP_VELOCITY (2).
  // Another digit leaves the field as it was.
  if (digit >= 0 && digit <= 2) p->dynamics = digit + 1;
  return true;
}

std::string MPP_GenericName(long manikin, int type, long id) {
  char* name = nullptr;
  if (KVS_MapId2Name(manikin, MapKind(type), id, OF_GENERIC, &name) != KVSERR_OK) {
    Take(&name);
    return "";
  }
  return Take(&name);
}

// The list is emptied first, so a failing kernel query leaves no entries of an earlier type.
// Entries that cannot be named or mapped are skipped without an error.
int MPP_ParameterList(long manikin, int type, std::vector<MotionPhaseItem>* items) {
  items->clear();
  if (type >= MPP_JOINT && type <= MPP_JOINT_TORQUE) {
    tListObject list{};
    if (KVS_GetJointAngleList(manikin, &list.joints) != KVSERR_OK) return 1;
    for (int k = 0; k < list.joints.count; ++k) {
      char* shown = nullptr;
      if (KVS_MapId2Name(manikin, MPM_JOINT, list.joints.ids[k], OF_INDIVIDUAL_PREFERED, &shown) !=
              KVSERR_OK ||
          !shown) {
        Take(&shown);
        continue;
      }
      const std::string name = Take(&shown);
      // Joints of the left and right hand are left out, tested by the display name just fetched.
      if (JointBelongsToElement(manikin, name.c_str(), "HAL") ||
          JointBelongsToElement(manikin, name.c_str(), "HAR"))
        continue;
      items->push_back({name, list.joints.ids[k]});
    }
    DestroyListObjectCont(&list, LT_JOINTS);
    return 0;
  }
  if (type != MPP_BODYPOINT) return 0;
  tListObject list{};
  if (KVS_GetBodyPoints(manikin, &list.pointNames) != KVSERR_OK) return 23;
  for (int k = 0; k < list.pointNames.count; ++k) {
    const char* generic = list.pointNames.genericNames[k];
    const char* individual = list.pointNames.individualNames[k];
    // An individual name that is null or empty falls back to the generic one. The finger test
    // below still uses the generic name.
    const char* shown = individual && *individual ? individual : generic;
    if (!shown || !generic || FingerPoint(manikin, generic)) continue;
    long id = 0;
    // The point list supplies names only, so the id comes from mapping the shown name back; a
    // point without an id is not offered.
    if (KVS_MapName2Id(manikin, MPM_SKELETON, shown, &id) != KVSERR_OK) continue;
    items->push_back({shown, id});
  }
  if (list.pointNames.count > 0) DestroyListObjectCont(&list, LT_POINT_NAMES);
  return 0;
}

// Reads whatever posture the manikin has now, so a caller wanting a certain frame must set that
// posture first, as MPP_ComputeCurves does with TW_CalcPosture.
double MPP_ValueInPosture(long manikin, const MotionPhaseParameter& p) {
  double v[3] = {0, 0, 0};
  if (p.type == MPP_BODYPOINT) {
    t3DPoint at{};
    if (KVS_GetBodyPointCoords(manikin, p.objectId, &at) != KVSERR_OK) return 0;
    v[0] = at.x, v[1] = at.y, v[2] = at.z;
  } else if (p.type == MPP_JOINT) {
    t3DAngle a = {0, 0, 0};
    if (KVS_GetJointAngles(manikin, p.objectId, &a) != KVSERR_OK) return 0;
    v[0] = a[0], v[1] = a[1], v[2] = a[2];
  } else {
    return 0;
  }
  return Component(v, p.dof);
}

double MPP_ValueAtFrame(long manikin, long frame, const MotionPhaseParameter& p) {
  if (p.type != MPP_JOINT_FORCE && p.type != MPP_JOINT_TORQUE) return 0;
  tTWDynamicParameter dyn;
  // Initialised before the query because the delete below runs on every path, also when the query
  // fails. A joint missing from the frame's list yields 0.
  TW_InitDynamicParameter(&dyn);
  double value = 0;
  if (TW_GetDynamicParameter(manikin, frame, &dyn) == 0)
    for (long i = 0; i < dyn.count; ++i)
      if (dyn.jointIds[i] == p.objectId) {
        value = Component(p.type == MPP_JOINT_FORCE ? dyn.forces[i] : dyn.torques[i], p.dof);
        break;
      }
  TW_DeleteDynamicParameter(&dyn);
  return value;
}

// For the values 0, 1, 4 with dt 1 the velocity is 1, 2, 3 and the acceleration 2, 2, 2. `v` may
// be the value curve of the same `c`, since only the other two vectors are changed; dt must not be
// 0.
void MPP_Derivatives(const std::vector<double>& v, double dt, MotionPhaseCurves* c) {
  c->velocity.clear();
  c->acceleration.clear();
  const std::size_t n = v.size();
  if (n < 3) return;
  c->velocity.resize(n);
  c->acceleration.resize(n);
  c->velocity[0] = (v[1] - v[0]) / dt;
  c->velocity[n - 1] = (v[n - 1] - v[n - 2]) / dt;
  for (std::size_t i = 1; i + 1 < n; ++i) {
    c->velocity[i] = (v[i + 1] - v[i - 1]) / (2 * dt);
    c->acceleration[i] = (v[i + 1] - 2 * v[i] + v[i - 1]) / (dt * dt);
  }
  // Copied after the loop, which fills the inner elements; at least 3 values guarantee that one
  // exists.
  c->acceleration[0] = c->acceleration[1];
  c->acceleration[n - 1] = c->acceleration[n - 2];
}

void MPP_ComputeCurves(long manikin, const MotionPhaseParameter& p, MotionPhaseCurves* c) {
  c->value.clear();
  c->velocity.clear();
  c->acceleration.clear();
  if (manikin == 0) return;
  if (p.type == MPP_JOINT) {
    t3DDof limits{};
    if (KVS_GetJointAngleLimits(manikin, p.objectId, &limits) != KVSERR_OK) return;
    // Only a single angle is checked for existence; the magnitude passes and uses all three
    // components.
    if (p.dof >= 1 && p.dof <= 3 && !limits.dofExists[p.dof - 1]) return;
  }
  const long n = TW_GetNumOfKeyFrames(manikin);
  if (n <= 2) return;
  c->value.assign(static_cast<std::size_t>(n), 0.0);
  // Key frames count from 1 and vector elements from 0, hence k - 1 below. Each key frame is
  // mapped to its animation frame before anything is read.
  for (long k = 1; k <= n; ++k) {
    const long frame = TW_MapKeyFrameNumToFrameNum(manikin, k);
    if (p.type == MPP_BODYPOINT || p.type == MPP_JOINT) {
      TW_CalcPosture(manikin, frame);
      c->value[static_cast<std::size_t>(k - 1)] = MPP_ValueInPosture(manikin, p);
    } else if (p.type == MPP_JOINT_FORCE || p.type == MPP_JOINT_TORQUE) {
      c->value[static_cast<std::size_t>(k - 1)] = MPP_ValueAtFrame(manikin, frame, p);
    }
  }
  double rate = 0;
  TW_GetTimeInformation(manikin, nullptr, &rate, nullptr);
  // A rate of 25 gives a step of 0.04; a rate of 0 falls back to a step of 1, which avoids the
  // division by zero.
  const double dt = rate != 0 ? 1.0 / rate : 1.0;
  MPP_Derivatives(c->value, dt, c);
}

// The reference points into `c`, so it is valid only while `c` exists, and its contents change
// when the curves are computed again.
const std::vector<double>& MPP_SelectCurve(const MotionPhaseCurves& c, int dynamics) {
  if (dynamics == MPP_VALUE) return c.value;
  if (dynamics == MPP_VELOCITY) return c.velocity;
  if (dynamics == MPP_ACCELERATION) return c.acceleration;
  return kEmpty;
}

// An empty curve gives 0 to 1 and a constant 5 gives 4 to 6, so the diagram's height never
// collapses to nothing.
void MPP_ValueRange(const std::vector<double>& values, double* minimum, double* maximum) {
  double lo = 0, hi = 1;
  if (!values.empty()) {
    lo = hi = values[0];
    for (double v : values) lo = v < lo ? v : lo, hi = v > hi ? v : hi;
    if (hi - lo < 0.001) lo -= 1, hi += 1;
  }
  *minimum = lo;
  *maximum = hi;
}

// The frames 1 to n span width - 105 pixels, leaving 75 on the left and 30 on the right. With n 11
// and width 1105 a pixel is 0.01 frames, so the window runs from 0.25 to 11.3. Vertically, height
// 400 widens the range 0 to 8 to -1 to 9. The width must differ from 105 and the height from 0.
MPP_Window MPP_DiagramWindow(int n, double minimum, double maximum, int width, int height) {
  const double span = std::fabs(maximum - minimum);
  const double w = width - 105;
  MPP_Window win{};
  win.left = 1 - (n - 1) * 75.0 / w;
  win.right = n + (n - 1) * 30.0 / w;
  win.bottom = minimum - span * 50.0 / height;
  win.top = maximum + span * 50.0 / height;
  return win;
}

// Adding 0.5 before the truncating cast rounds positive positions: 2.4 gives 2 and 2.5 gives 3.
// Positions in the left margin give 1; there is no upper limit here, so the caller has to compare
// with the number of key frames.
int MPP_FrameAtX(double x) {
  const int f = static_cast<int>(x + 0.5);
  return f < 1 ? 1 : f;
}
