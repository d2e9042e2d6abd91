// Posture settings: H30 value, optimal angles, pre-adjustment, flexibility.
#include <string>
#include <vector>

#include "base/str.h"
#include "ngkernel/flat_interface/kvs_enum.h"
#include "ngkernel/flat_interface/kvs_error.h"
#include "ngkernel/flat_interface/kvs_func_posture.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/flat_interface/kvs_joint_angle.h"
#include "ngkernel/flat_interface/kvs_list.h"
#include "ngkernel/flat_interface/kvs_shared.h"
#include "ngkernel/interface/anthropometry.h"
#include "ngkernel/interface/korvel_factory.h"
#include "ngkernel/interface/posture_models.h"
#include "ngkernel/interface/roles.h"

using namespace NSKorvel::NSInterface;

namespace {

const char* const kModule = "kvsfunc";
#define RAISE(code) KVS_RAISE(kModule, InterfaceException::code)

constexpr double kPi = 3.141592653589793;
const char kH30[] = "h30";
const char kUser[] = "user";  // the model name of PM_USERDEF

KvsInterf& registry() { return KvsInterf::getInstance(); }

KvsMan& manikinOf(long id) {
  registry().checkInitFlag(true);
  return registry().getKvsManikin(id);
}

// The name of the joint's degree of freedom by its letter.
std::string dofName(const IJoint& joint, int index) {
  static const char* const kSuffix[] = {"-x", "-y", "-z"};
  return joint.getName() + kSuffix[index - 1];
}

// The joint's optimal angles in degrees in a probability-based or a
// force-based model (exactly one of them holds a model).
void fillOptimal(const IJoint& joint, const IProbabilityBasedPostureModel& probability,
                 const IForceBasedPostureModel& force, t3DAngle& out) {
  out[0] = out[1] = out[2] = 0;
  for (int i = 0; i < joint.getNumDOFs(); ++i) {
    const int k = KvsJointAngle::getAngleIndex(joint, i);
    if (k == 0) continue;
    const std::string name = dofName(joint, k);
    const double value =
        probability.isValid() ? probability.getOptimalAngle(name) : force.getOptimalAngle(name);
    out[k - 1] = value * 180 / kPi;
  }
}

char* newText(const std::string& text) {
  char* copy = StrNewF2(text.c_str(), __FILE__, __LINE__);
  if (!copy) RAISE(OUT_OF_MEM);
  return copy;
}

}  // namespace

extern "C" long KVS_GetH30Limits(double* lower, double* upper) {
  return kvsFrame("KVS_GetH30Limits", [&] {
    kvsCheckPointers(lower, upper);
    registry().checkInitFlag(true);
    IPostureModelH30::getInstance(kH30).getLimits(*lower, *upper);
  });
}

extern "C" long KVS_GetH30Value(double* value) {
  return kvsFrame("KVS_GetH30Value", [&] {
    kvsCheckPointers(value);
    registry().checkInitFlag(true);
    *value = IPostureModelH30::getInstance(kH30).getH30Value();
  });
}

extern "C" long KVS_SetH30Value(double value) {
  return kvsFrame("KVS_SetH30Value", [&] {
    registry().checkInitFlag(true);
    IPostureModelH30 model = IPostureModelH30::getInstance(kH30);
    if (!model.isValid()) RAISE(UNKNOWN_POSTURE_MODEL);
    model.setH30Value(value);
  });
}

extern "C" long KVS_GetOptimalAngles(long manikinId, long jointId, t3DAngle* optimal,
                                     t3DAngle* baseOptimal) {
  return kvsFrame("KVS_GetOptimalAngles", [&] {
    kvsCheckPointers(optimal, baseOptimal);
    KvsMan& manikin = manikinOf(manikinId);
    const IJoint joint = kvs_joint(manikin, jointId, false);
    const IPostureModel model = IPostureModel::find(manikin.getManikin().getPostureModel());
    const IProbabilityBasedPostureModel probability(model);
    const IForceBasedPostureModel force(model);
    if (!probability.isValid() && !force.isValid()) RAISE(INVALID_POSTURE_MODEL);
    t3DAngle own;
    fillOptimal(joint, probability, force, own);
    t3DAngle base = {own[0], own[1], own[2]};
    const IUserDefinedPostureModel user(model);
    if (user.isValid()) {
      const IPostureModel base_model = IPostureModel::find(user.getBaseModelName());
      const IProbabilityBasedPostureModel base_probability(base_model);
      const IForceBasedPostureModel base_force(base_model);
      if (!base_probability.isValid() && !base_force.isValid()) RAISE(INVALID_POSTURE_MODEL);
      fillOptimal(joint, base_probability, base_force, base);
    }
    for (int i = 0; i < 3; ++i) {
      (*optimal)[i] = own[i];
      (*baseOptimal)[i] = base[i];
    }
  });
}

extern "C" long KVS_SetOptimalAngle(long manikinId, long jointId, long dof, double angle) {
  return kvsFrame("KVS_SetOptimalAngle", [&] {
    KvsMan& manikin = manikinOf(manikinId);
    const IJoint joint = kvs_joint(manikin, jointId, false);
    // The degree of freedom is checked before the manikin may be switched
    // to the user-defined model, so that a refused call changes nothing.
    const int k = KvsJointAngle::getAngleIndex(dof);
    if (k == 0) RAISE(INVALID_DOF);
    const std::string name = dofName(joint, k);

    Manikin facade = manikin.getManikin();
    const IPostureModel model = IPostureModel::find(facade.getPostureModel());
    IUserDefinedPostureModel user(model);
    if (!user.isValid()) {
      IProbabilityBasedPostureModel probability(model);
      if (!probability.isValid()) RAISE(INVALID_POSTURE_MODEL);
      // The optimum must exist in the model before anything is switched.
      probability.getOptimalAngle(name);
      IUserDefinedPostureModel derived = IUserDefinedPostureModel(IPostureModel::find(kUser));
      if (derived.isValid()) {
        derived.setBaseModel(probability);
      } else {
        derived = KorvelFactory::getInstance()->createUserDefinedPostureModel(kUser, probability);
      }
      if (!derived.isValid()) RAISE(NO_MAPPING);
      facade.setPostureModel(kUser);
      user = derived;
    }
    user.setOptimalAngle(name, angle * kPi / 180);
  });
}

extern "C" long KVS_ResetOptimalAngles(long manikinId) {
  return kvsFrame("KVS_ResetOptimalAngles", [&] {
    Manikin manikin = manikinOf(manikinId).getManikin();
    try {
      manikin.resetOptimalAngles();
    } catch (const InterfaceException& e) {
      if (e.getErrorcode() != InterfaceException::INVALID_POSTURE_MODEL) throw;
    }
  });
}

extern "C" long KVS_GetPreAdjustmentPoint(long manikinId, char** name) {
  return kvsFrame("KVS_GetPreAdjustmentPoint", [&] {
    kvsCheckPointers(name);
    *name = newText(manikinOf(manikinId).getManikin().getPreadjustmentPoint());
  });
}

extern "C" long KVS_SetPreAdjustmentPoint(long manikinId, const char* name) {
  return kvsFrame("KVS_SetPreAdjustmentPoint", [&] {
    kvsCheckPointers(name);
    manikinOf(manikinId).getManikin().setPreadjustmentPoint(name);
  });
}

extern "C" long KVS_GetPreAdjustmentPosture(long manikinId, char** name) {
  return kvsFrame("KVS_GetPreAdjustmentPosture", [&] {
    kvsCheckPointers(name);
    *name = newText(manikinOf(manikinId).getManikin().getPreadjustmentPosture());
  });
}

extern "C" long KVS_SetPreAdjustmentPosture(long manikinId, const char* name) {
  return kvsFrame("KVS_SetPreAdjustmentPosture", [&] {
    kvsCheckPointers(name);
    manikinOf(manikinId).getManikin().setPreadjustmentPosture(name);
  });
}

extern "C" long KVS_GetPreAdjustmentPostures(tNameList* names) {
  return kvsFrame("KVS_GetPreAdjustmentPostures", [&] {
    kvsCheckPointers(names);
    registry().checkInitFlag(true);
    const std::vector<std::string> postures = IPostureModel::getPreAdjustmentPostures();
    tNameList filled{};
    KvsList::allocNameListContent(filled, static_cast<long>(postures.size()));
    try {
      for (std::size_t i = 0; i < postures.size(); ++i) filled.names[i] = newText(postures[i]);
    } catch (...) {
      tListObject object{};
      object.names = filled;
      DestroyListObjectCont(&object, LT_NAMES);
      throw;
    }
    *names = filled;
  });
}

extern "C" long KVS_GetFlexibilityPercentile(long manikinId, long* flexibility) {
  return kvsFrame("KVS_GetFlexibilityPercentile", [&] {
    kvsCheckPointers(flexibility);
    const std::string name = manikinOf(manikinId).getManikin().getFlexibility();
    *flexibility = name.empty() ? long{FLEX_NONE} : long{KvsEnum::mapFlexibility(name)};
  });
}

extern "C" long KVS_SetFlexibilityPercentile(long manikinId, long flexibility) {
  return kvsFrame("KVS_SetFlexibilityPercentile", [&] {
    Manikin manikin = manikinOf(manikinId).getManikin();
    const bool named = flexibility >= FLEX_USERDEFINED && flexibility <= FLEX_DAMON_5TH_PERCENTILE;
    const std::string name = named ? KvsEnum::mapFlexibility(flexibility) : std::string();
    if (name.empty()) RAISE(UNKNOWN_NAME);
    if (flexibility == FLEX_USERDEFINED && !IPostureLimits::isUserDefinedPostureLimits(name)) {
      IUserdefRangeOfMotionFactory::instance().createNew(name);
    }
    manikin.setFlexibility(name);
  });
}
