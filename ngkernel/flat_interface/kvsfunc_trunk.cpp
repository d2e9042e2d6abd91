// The trunk measures: total lumbar curvature and torso angle.
#include <map>
#include <string>

#include "ngkernel/flat_interface/kvs_error.h"
#include "ngkernel/flat_interface/kvs_func_mapping.h"
#include "ngkernel/flat_interface/kvs_func_trunk.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/interface/kernel_misc.h"

using NSKorvel::NSInterface::InterfaceException;
using NSKorvel::NSInterface::Manikin;

namespace {

constexpr double kPi = 3.141592653589793;
// Degrees per radian. The kernel's angles are multiplied by it on the way out, so 0.5 becomes
// about 28.65, and a caller's angle is divided by it on the way in.
constexpr double kToDeg = 180 / kPi;

// The initialisation check comes first, so an uninitialised kernel is reported before the id is
// looked up.
Manikin manikinOf(long id) {
  KvsInterf::getInstance().checkInitFlag(true);
  return KvsInterf::getInstance().getKvsManikin(id).getManikin();
}

}  // namespace

extern "C" long KVS_GetTLCData(long manikinId, double* min, double* max, double* value,
                               long* state) {
  return kvsFrame("KVS_GetTLCData", [&] {
    kvsCheckPointers(min, max, value, state);
    Manikin manikin = manikinOf(manikinId);
    // The kernel fills locals, so the caller's outputs stay untouched if either call raises. The
    // state, set at the end, is -1 outside the range and 0 inside; a value equal to a bound counts
    // as inside.
    double lo = 0, hi = 0, now = 0;
    NSKorvel::NSInterface::TotalLumbarCurvatureGetRange(manikin, lo, hi);
    NSKorvel::NSInterface::TotalLumbarCurvatureGetValue(manikin, now);
    *min = lo * kToDeg;
    *max = hi * kToDeg;
    *value = now * kToDeg;
    *state = *value < *min || *value > *max ? -1 : 0;
  });
}

extern "C" long KVS_GetTorsoAngleData(long manikinId, double* min, double* max, double* value,
                                      long* state) {
  return kvsFrame("KVS_GetTorsoAngleData", [&] {
    kvsCheckPointers(min, max, value, state);
    Manikin manikin = manikinOf(manikinId);
    // Same steps as for the curvature, but the state is 0 whatever the value, so a caller has to
    // compare with the range itself.
    double lo = 0, hi = 0, now = 0;
    NSKorvel::NSInterface::TorsoAngleGetRange(manikin, lo, hi);
    NSKorvel::NSInterface::TorsoAngleGetValue(manikin, now);
    *min = lo * kToDeg;
    *max = hi * kToDeg;
    *value = now * kToDeg;
    *state = 0;
  });
}

extern "C" long KVS_CalcTLCJointZAngles(long manikinId, double curvature, long* jointIds,
                                        double* zAngles) {
  return kvsFrame("KVS_CalcTLCJointZAngles", [&] {
    kvsCheckPointers(jointIds, zAngles);
    Manikin manikin = manikinOf(manikinId);
    const std::map<std::string, double> values =
        NSKorvel::NSInterface::TotalLumbarCurvatureCalcDOFValues(manikin, curvature / kToDeg);
    // The caller's arrays hold four entries.  A model whose curvature
    // rests on fewer lumbar joints fills the first ones and leaves the
    // others -1 and 0; more would not fit.
    if (values.empty() || values.size() > 4) KVS_RAISE("kvsfunc", InterfaceException::NO_MAPPING);
    // Runs after the size check, so a refused model leaves both arrays as they were.
    for (int i = 0; i < 4; ++i) {
      jointIds[i] = -1;
      zAngles[i] = 0;
    }
    int i = 0;
    // The map is sorted by its keys, so the joints come out in the string order of their DOF
    // names.
    for (const auto& entry : values) {
      const std::string& dof = entry.first;
      // The joint name is the DOF name without its last two characters: "ab_z" gives "ab". A name
      // shorter than two characters gives an empty one instead of a wrapped length.
      const std::string joint = dof.size() >= 2 ? dof.substr(0, dof.size() - 2) : std::string();
      KVS_MapName2Id(manikinId, MPM_JOINT, joint.c_str(), &jointIds[i]);
      zAngles[i] = entry.second * kToDeg;
      ++i;
    }
  });
}
