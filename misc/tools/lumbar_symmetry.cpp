// Lumbar curvature, torso angle and joint symmetry on the flat interface.
#include "misc/tools/lumbar_symmetry.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/matfunc.h"
#include "base/str.h"
#include "misc/tools/lumbar_symmetry_internal.h"
#include "ngkernel/flat_interface/kvs.h"

namespace NSKorvelMisc {
namespace Lumbar {
// Bends the lumbar spine, tilts the pelvis and mirrors joint angles through kernel calls.
// KV_LumbarCurvatureDatenInit straightens the pelvis, reads the ranges and stores the curvature
// range that KV_LumbarCurvatureGetDefTL uses later. KV_LumbarCurvatureSet records the eye
// position, moves the spine joints and hands over to KV_LumbarCurvatureSetTorsoAngle, which tilts
// the pelvis and then adjusts hips and neck. The two SYM_Make functions both end in mirrorJoint.
// Pelvis angles are in radians here, while joint angles, curvature and torso angle are in degrees.
double defaultCurvature(double min, double max) {
  // A range of -20 to 40 gives its middle, 10; a range of 10 to 50 gives half its width, 20, and
  // not the middle 30.
  return min >= 0.0 ? (max - min) / 2.0 : min + (max - min) / 2.0;
}
}  // namespace Lumbar
}  // namespace NSKorvelMisc

namespace {

const double kPi = 3.141592653589793;
const double k15 = 0.2617993877991494;   // 15 degrees
const double k165 = 2.8797932657906435;  // 165 degrees
const int kKernelFailed = 390;

// Process-wide state of the lumbar tools.
struct LumbarState {
  // Kernel ids of the restrictions defined here; 0 means none is held, which removeHeld and
  // TLC_LumbarCurvatureOptimize both test.
  long curvatureRestriction = 0;
  long spineFixation = 0;
  // Minimum and maximum curvature in degrees. Until KV_LumbarCurvatureDatenInit has run both are
  // 0, and so is the default curvature.
  double range[2] = {0.0, 0.0};
  double referenceEye[3] = {0.0, 0.0, 0.0};
  // True while referenceEye waits to be used. The neck step of the torso tilt clears it, so the
  // next tilt takes a fresh position.
  bool referenceEyeSet = false;
};
LumbarState state;

// Owns the text behind the pointer that SYM_FindSymmetricalJoint returns, so it has to outlive the
// call.
std::string symmetricName;

bool activeManikin(long* manikin) { return KVS_GetActiveManikin(manikin) == KVSERR_OK; }

// The eye position: the middle between both eyes.
bool eyePosition(long manikin, double eye[3]) {
  tAllEyesCoordInfo info{};
  if (KVS_GetAllEyesCoordInfo(manikin, &info) != KVSERR_OK) return false;
  eye[0] = 0.5 * (info.leftEye.x + info.rightEye.x);
  eye[1] = 0.5 * (info.leftEye.y + info.rightEye.y);
  eye[2] = 0.5 * (info.leftEye.z + info.rightEye.z);
  return true;
}
// The flag is raised only after a successful read, and eyePosition writes nothing on failure, so a
// failed call leaves an earlier reference as it was.
bool takeReferenceEye(long manikin) {
  if (!eyePosition(manikin, state.referenceEye)) return false;
  state.referenceEyeSet = true;
  return true;
}

// Snaps the pelvis upright when its first angle is far from both 0 and 180 degrees or its second
// is beyond 15 degrees. The origin and the third angle, which carries the torso tilt, are written
// back as read.
int checkPelvis(long manikin, int* corrected) {
  *corrected = 0;
  t3DPoint origin{};
  t3DAngle a = {};
  if (KVS_GetStartElementCoordSys(manikin, &origin, &a) != KVSERR_OK) return kKernelFailed;
  const bool turned = (a[0] > k15 && a[0] < k165) || (a[0] > -k165 && a[0] < -k15);
  if (!turned && std::fabs(a[1]) <= k15) return 0;
  // The first angle goes to the nearer of 0 and 180 degrees: 40 becomes 0, 100 and -100 both
  // become 180. A small first angle is also zeroed when only the second one caused the correction.
  a[0] = std::fabs(a[0]) <= kPi / 2.0 ? 0.0 : kPi;
  a[1] = 0.0;
  if (KVS_SetStartElementCoordSys(manikin, &origin, &a) != KVSERR_OK) return kKernelFailed;
  double min = 0, max = 0, value = 0;
  long s = 0;
  // The values read here are dropped; the call only has to succeed before the correction is
  // reported.
  if (KVS_GetTLCData(manikin, &min, &max, &value, &s) != KVSERR_OK) return kKernelFailed;
  *corrected = 1;
  return 0;
}

// Removes the held restriction of a kind from the manikin's list.
template <typename Get, typename Del>
int removeHeld(long manikin, long* held, Get get, Del del) {
  // Nothing held counts as success, so switching off twice does no harm.
  if (*held == 0) return 0;
  tListObject list{};
  if (get(manikin, &list.restrictions) != KVSERR_OK) {
    DestroyListObjectCont(&list, LT_RESTRICTIONS);
    return kKernelFailed;
  }
  // The matching id is copied out because the list is destroyed before the delete call. If the
  // kernel no longer lists the restriction, nothing is deleted and the held id is just forgotten;
  // if a kernel call fails, the id stays held for another try.
  std::vector<long> ids;
  const tLumbarRestri* entries = static_cast<const tLumbarRestri*>(list.restrictions.entries);
  for (int i = 0; i < list.restrictions.count; ++i)
    if (entries[i].id == *held) ids.push_back(entries[i].id);
  DestroyListObjectCont(&list, LT_RESTRICTIONS);
  if (!ids.empty()) {
    tIDList del_list{static_cast<int>(ids.size()), ids.data()};
    if (del(manikin, &del_list) != KVSERR_OK) return kKernelFailed;
  }
  *held = 0;
  return 0;
}

// The angle, in the plane of the joint's first and third axes, between
// the directions from the joint to the reference eye and to the current
// eye (radians); negative when the reference eye lies higher.
bool viewAngle(long manikin, long joint, double* angle) {
  *angle = 0.0;
  double eye[3];
  double m[16];
  if (!eyePosition(manikin, eye) || KVS_GetHomogeneJointTrafo(manikin, joint, m) != KVSERR_OK)
    return false;
  // The matrix is stored by rows, so the joint's position is in elements 3, 7 and 11.
  const double origin[3] = {m[3], m[7], m[11]};
  double second[3];
  MAT_GetColumn(m, 1, second);
  double to_ref[3], to_cur[3];
  MAT_VecSub(to_ref, state.referenceEye, origin);
  MAT_VecSub(to_cur, eye, origin);
  // Taking out the part along the joint's second axis leaves both directions in the plane in which
  // the third angle of a joint is adjusted here.
  MAT_OrthogonalizeVector(to_ref, second);
  MAT_OrthogonalizeVector(to_cur, second);
  // An eye on the second axis has no direction in that plane; the angle then stays 0, which is not
  // an error.
  if (MAT_VectorLen(to_ref) == 0.0 || MAT_VectorLen(to_cur) == 0.0) return true;
  double a = MAT_Angle(to_ref, to_cur);
  if (std::isnan(a) || std::fabs(a) < 1e-9) return true;
  // MAT_Angle gives the size of the turn, and the heights of the two eye positions supply its
  // sign.
  if (state.referenceEye[2] > eye[2]) a = -a;
  *angle = a;
  return true;
}

// Common step of the symmetry tools.
int mirrorJoint(long manikin, long joint) {
  long partner = 0, inv[3] = {0, 0, 0};
  const long rc = KVS_GetSymmetricalJoint(manikin, joint, &partner, &inv[0], &inv[1], &inv[2]);
  // A joint without a partner is an expected case and is mirrored onto itself; other kernel errors
  // end the call.
  const bool middle = rc == KVSERR_NO_SYMMETRICAL_OBJECT;
  if (rc != KVSERR_OK && !middle) return 6;
  if (middle) partner = joint;
  t3DAngle a = {};
  if (KVS_GetJointAngles(manikin, partner, &a) != KVSERR_OK) return 2;
  if (middle) {
    // Only the third angle of a middle joint survives, so (10, 5, 30) becomes (0, 0, 30).
    a[0] = 0.0;
    a[1] = 0.0;
  } else {
    // Partner angles (10, 20, 30) with the first and third flags set give this joint (-10, 20,
    // -30).
    for (int k = 0; k < 3; ++k)
      if (inv[k]) a[k] = -a[k];
  }
  if (KVS_MoveJoint(manikin, joint, &a, AM_ABSOLUTE) != KVSERR_OK) return 5;
  return 0;
}

// Mirrors the start joints of the chain's elements.
int mirrorChain(long manikin, long type, const char* first, const char* last) {
  tListObject list{};
  if (KVS_CalcChainElements(manikin, type, first, last, &list.names) != KVSERR_OK) {
    DestroyListObjectCont(&list, LT_NAMES);
    return 6;
  }
  int result = 0;
  for (int i = 0; i < list.names.count && result == 0; ++i) {
    // An element whose start joint is still -1 after a successful call is skipped.
    long joint = -1;
    if (KVS_GetStartJoint(manikin, list.names.names[i], &joint) != KVSERR_OK) {
      result = 6;
      break;
    }
    if (joint != -1) result = mirrorJoint(manikin, joint);
  }
  DestroyListObjectCont(&list, LT_NAMES);
  return result;
}

}  // namespace

extern "C" {

int TLC_LumbarCurvatureCheckPelvis(int* corrected) {
  *corrected = 0;
  long manikin = 0;
  if (!activeManikin(&manikin)) return 10;
  return checkPelvis(manikin, corrected);
}

int KV_LumbarCurvatureDatenInit(long manikin, double min[2], double max[2], double value[2]) {
  int corrected = 0;
  int rc = checkPelvis(manikin, &corrected);
  if (rc != 0) return rc;
  long s0 = 0, s1 = 0;
  if (KVS_GetTLCData(manikin, &min[0], &max[0], &value[0], &s0) != KVSERR_OK ||
      KVS_GetTorsoAngleData(manikin, &min[1], &max[1], &value[1], &s1) != KVSERR_OK)
    return kKernelFailed;
  // Merges both states into one code: -1 curvature outside, -2 torso angle outside, -3 both. A
  // corrected pelvis flips the sign, so a curvature outside its range gives 381 without a
  // correction and 384 with one.
  long c = s0;
  if (s0 == -1 && s1 == -2) c = -3;
  if (s0 == 0 && s1 != 0) c = s1;
  if (corrected) c = -c;
  state.range[0] = min[0];
  state.range[1] = max[0];
  // Picks the minimum for a value below it and the maximum otherwise. With a range of 10 to 50, 5
  // becomes 10 and 60 becomes 50, but 30 would also become 50, so it must run only for values
  // known to lie outside.
  auto clampCurvature = [&] { value[0] = min[0] > value[0] ? min[0] : max[0]; };
  auto clampTorso = [&] { value[1] = min[1] > value[1] ? min[1] : max[1]; };
  switch (c) {
    case 0:
      return corrected ? 387 : 0;
    case -1:
    case 1:
      clampCurvature();
      return c == -1 ? 381 : 384;
    case -2:
    case 2:
      clampTorso();
      return c == -2 ? 382 : 385;
    case -3:
    case 3:
      clampCurvature();
      clampTorso();
      return c == -3 ? 383 : 386;
    case 4:
      return 387;
    case 5:
      return 388;
    default:
      return kKernelFailed;
  }
}

int KV_LumbarCurvatureGetDefTL(double* curvature) {
  *curvature = NSKorvelMisc::Lumbar::defaultCurvature(state.range[0], state.range[1]);
  return 0;
}

int KV_LumbarCurvatureSet(long manikin, double curvature, double torso_angle) {
  long joints[4] = {-1, -1, -1, -1};
  double z[4] = {0, 0, 0, 0};
  if (KVS_CalcTLCJointZAngles(manikin, curvature, joints, z) != KVSERR_OK) return kKernelFailed;
  // The eye position must be taken before the first joint moves; the neck then makes up for the
  // bending of the spine as well as for the tilt.
  if (!takeReferenceEye(manikin)) return kKernelFailed;
  for (int i = 0; i < 4; ++i) {
    // Unused slots of the four hold -1. For the others only the third angle is replaced.
    if (joints[i] == -1) continue;
    t3DAngle a = {};
    if (KVS_GetJointAngles(manikin, joints[i], &a) != KVSERR_OK) return kKernelFailed;
    a[2] = z[i];
    if (KVS_MoveJoint(manikin, joints[i], &a, AM_ABSOLUTE) != KVSERR_OK) return kKernelFailed;
  }
  return KV_LumbarCurvatureSetTorsoAngle(manikin, torso_angle);
}

int KV_LumbarCurvatureSetTorsoAngle(long manikin, double torso_angle) {
  double min = 0, max = 0, c = 0;
  long s = 0;
  if (KVS_GetTorsoAngleData(manikin, &min, &max, &c, &s) != KVSERR_OK) return kKernelFailed;
  // A reference left by KV_LumbarCurvatureSet is kept; a direct call takes the eye position now,
  // before the pelvis moves.
  if (!state.referenceEyeSet && !takeReferenceEye(manikin)) return kKernelFailed;
  t3DPoint origin{};
  t3DAngle a = {};
  if (KVS_GetStartElementCoordSys(manikin, &origin, &a) != KVSERR_OK) return kKernelFailed;
  double t = torso_angle;
  // The kernel's torso angle grows with the pelvis's third angle while the
  // pelvis stands upright; a pelvis turned about its first axis counts the
  // other way.
  if (std::fabs(a[0]) > kPi / 2.0) {
    c = -c;
    t = -t;
  }
  const double old = a[2];
  // Replaces the current torso angle by the wanted one. With a third angle of 10 degrees, a torso
  // angle of 20 and a target of 35 the result is 25; for a turned pelvis both signs flip and it is
  // -5.
  double next = old - c * kPi / 180.0 + t * kPi / 180.0;
  if (next > kPi)
    next -= 2.0 * kPi;
  else if (next < -kPi)
    next += 2.0 * kPi;
  a[2] = next;
  if (KVS_SetStartElementCoordSys(manikin, &origin, &a) != KVSERR_OK) return kKernelFailed;
  const double change = next - old;

  // The neck entry comes last and measures the view from the eye position after the pelvis has
  // moved, so it cannot be handled before the pelvis is set.
  static const struct {
    const char* name;
    bool view;
  } kJoints[3] = {{"GHUL", false}, {"GHUR", false}, {"GKH", true}};
  for (const auto& j : kJoints) {
    long joint = 0;
    t3DDof limits{};
    t3DAngle angles = {};
    if (KVS_MapName2Id(manikin, MPM_JOINT, j.name, &joint) != KVSERR_OK ||
        KVS_GetJointAngleLimits(manikin, joint, &limits) != KVSERR_OK ||
        KVS_GetJointAngles(manikin, joint, &angles) != KVSERR_OK)
      return kKernelFailed;
    long partner = 0, inv[3] = {0, 0, 0};
    const long rc = KVS_GetSymmetricalJoint(manikin, joint, &partner, &inv[0], &inv[1], &inv[2]);
    if (rc != KVSERR_OK && rc != KVSERR_NO_SYMMETRICAL_OBJECT) return kKernelFailed;
    const double sign = inv[2] ? -1.0 : 1.0;
    double delta = change;
    if (j.view) {
      if (!viewAngle(manikin, joint, &delta)) return kKernelFailed;
      state.referenceEyeSet = false;
    }
    // In the mirrored sense the change turns the same way on both sides;
    // the angle goes back into the joint's own sense.
    double third = sign * angles[2] + delta * 180.0 / kPi;
    // The net effect is the old angle plus sign times delta: 30 degrees with an inverted third
    // angle and a delta of 10 gives -30 + 10 = -20, turned back to 20.
    third *= sign;
    // The limit wins over the full compensation, so hips or neck at their stop follow the pelvis
    // for the rest.
    if (limits.dofExists[2])
      third = std::min(std::max(third, limits.dofLimits[2][0]), limits.dofLimits[2][1]);
    angles[2] = third;
    if (KVS_MoveJoint(manikin, joint, &angles, AM_ABSOLUTE) != KVSERR_OK) return kKernelFailed;
  }
  return 0;
}

int KV_LumbarCurvatureFixJoints(long manikin, int flag) {
  // The old fixation goes first for either flag, so setting it again replaces it and at most one
  // is held.
  int rc = removeHeld(manikin, &state.spineFixation, KVS_GetLumbSpineFixRestri,
                      KVS_DelLumbSpineFixRestri);
  if (rc != 0) return rc;
  if (flag) {
    long id = 0;
    if (KVS_DefineLumbSpineFixRestri(manikin, "", &id) != KVSERR_OK) return kKernelFailed;
    state.spineFixation = id;
  }
  return 0;
}

int TLC_LumbarCurvatureOptimize(int flag) {
  long manikin = 0;
  if (!activeManikin(&manikin)) return 10;
  if (!flag)
    return removeHeld(manikin, &state.curvatureRestriction, KVS_GetLumbCurvRestri,
                      KVS_DelLumbCurvRestri);
  // A second switch-on keeps the restriction already held.
  if (state.curvatureRestriction != 0) return 0;
  long id = 0;
  if (KVS_DefineLumbCurvRestri(manikin, "", &id) != KVSERR_OK) return kKernelFailed;
  state.curvatureRestriction = id;
  return 0;
}

int TLC_LumbarCurvatureAsOptimalPosture(void) {
  long manikin = 0;
  if (!activeManikin(&manikin)) return 10;
  double min = 0, max = 0, value = 0;
  long s = 0;
  long joints[4] = {-1, -1, -1, -1};
  double z[4] = {0, 0, 0, 0};
  if (KVS_GetTLCData(manikin, &min, &max, &value, &s) != KVSERR_OK ||
      KVS_CalcTLCJointZAngles(manikin, value, joints, z) != KVSERR_OK)
    return kKernelFailed;
  tListObject list{};
  if (KVS_GetJointAngleList(manikin, &list.joints) != KVSERR_OK) {
    DestroyListObjectCont(&list, LT_JOINTS);
    return kKernelFailed;
  }
  int result = 0;
  for (int i = 0; i < 4 && result == 0; ++i) {
    if (joints[i] == -1) continue;
    const long* begin = list.joints.ids;
    const long* end = begin + list.joints.count;
    // Joints the kernel does not list among the manikin's joint angles are passed over without an
    // error.
    if (std::find(begin, end, joints[i]) == end) continue;
    if (KVS_SetOptimalAngle(manikin, joints[i], DOF_Z, z[i]) != KVSERR_OK) result = kKernelFailed;
  }
  DestroyListObjectCont(&list, LT_JOINTS);
  return result;
}

const char* SYM_FindSymmetricalJoint(long manikin, const char* joint) {
  symmetricName.clear();
  long id = 0, partner = 0;
  if (joint == nullptr || KVS_MapName2Id(manikin, MPM_JOINT, joint, &id) != KVSERR_OK ||
      KVS_GetSymmetrical(manikin, MPM_JOINT, id, &partner) != KVSERR_OK)
    return nullptr;
  char* name = nullptr;
  if (KVS_MapId2Name(manikin, MPM_JOINT, partner, OF_GENERIC, &name) != KVSERR_OK ||
      name == nullptr) {
    StrFreeF2(&name, __FILE__, __LINE__);
    return nullptr;
  }
  // The name is copied before the kernel's string is freed; the returned pointer refers to the
  // copy.
  symmetricName = name;
  StrFreeF2(&name, __FILE__, __LINE__);
  return symmetricName.c_str();
}

int SYM_GetSymmetricalInfo(long manikin, const char* joint, int flags[3]) {
  flags[0] = flags[1] = flags[2] = 0;
  long id = 0;
  if (joint == nullptr || KVS_MapName2Id(manikin, MPM_JOINT, joint, &id) != KVSERR_OK) return 1;
  long partner = 0, inv[3] = {0, 0, 0};
  // Unlike mirrorJoint, this treats a joint without a partner as a failure: 6, with the flags left
  // at 0.
  if (KVS_GetSymmetricalJoint(manikin, id, &partner, &inv[0], &inv[1], &inv[2]) != KVSERR_OK)
    return 6;
  for (int k = 0; k < 3; ++k) flags[k] = inv[k] ? 1 : 0;
  return 0;
}

int SYM_MakeSingleSymmetricalJoint(long manikin, const char* joint) {
  long id = 0;
  if (joint == nullptr || KVS_MapName2Id(manikin, MPM_JOINT, joint, &id) != KVSERR_OK) return 1;
  return mirrorJoint(manikin, id);
}

int SYM_MakeAllSymmetricalJoints(long manikin, int side) {
  int rc = mirrorChain(manikin, ECT_2_ELEM_CHAIN, "ULW", "SEH");
  if (rc != 0) return rc;
  // The side is checked only after the middle chain, so an invalid side still leaves the middle
  // joints mirrored.
  if (side != 1 && side != 2) return 3;
  static const char* const kRight[2] = {"SBR", "OSR"};
  static const char* const kLeft[2] = {"SBL", "OSL"};
  const char* const* starts = side == 1 ? kRight : kLeft;
  for (int i = 0; i < 2; ++i) {
    rc = mirrorChain(manikin, ECT_LINKCHAIN, starts[i], nullptr);
    if (rc != 0) return rc;
  }
  return 0;
}

}  // extern "C"
