// Test and benchmark helper: a seated reach of the Man with the force-based
// model "kraft" of the installation, in an installation with strength files
// (man_force_installation.h).  The Man starts upright (the degrees of
// freedom of the pre-adjustment posture "auto" at zero, four of them at a
// right angle), the pelvis point "BEC_0_1" is held, the right hand point
// "HAR_0_1" reaches 200 mm along x and 100 mm up under a downward 50 N,
// and free support forces act at both heels and under the pelvis (skin
// points "FUL_3_6", "FUR_3_6", "BEC_0_1").
#ifndef KORVEL_NGKERNEL_COMMON_CODE_ERGONOMICS_TESTS_SEATED_REACH_H
#define KORVEL_NGKERNEL_COMMON_CODE_ERGONOMICS_TESTS_SEATED_REACH_H

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ngkernel/common_code/ergonomics/force_based_posture_model.h"
#include "ngkernel/common_code/ergonomics/tests/man_force_installation.h"
#include "ngkernel/common_code/posture_models/posture_model.h"
#include "ngkernel/common_code/posture_prediction/posture_prediction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/fixed_point_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/force_coupling_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/restr_set.h"
#include "ngkernel/model_foundation/manikin/posture.h"

namespace ergonomics_testing {

struct SeatedReach {
  struct Result {
    int code = -1;
    std::vector<double> posture;  // every degree of freedom, manikin order
    NSCommonCode::NSPosturePrediction::PosturePrediction::EquilibrationInfo equilibration;
    std::map<std::string, double> loads;
  };

  SeatedReach() : man(ManForceInstallation::makeMan()) {
    using namespace NSCommonCode::NSPosturePrediction;
    // The start the reach is tuned from: the degrees of freedom of the
    // pre-adjustment posture "auto" at the anatomical zero, but for the four
    // at a right angle, whatever the installation's posture holds.
    NSModelFoundation::Posture* seated =
        NSCommonCode::PostureModel::findPreAdjustmentPosture("auto");
    if (seated == nullptr) throw std::runtime_error("no pre-adjustment posture \"auto\"");
    for (const auto& entry : seated->getIndirectValues()) {
      const bool right_angle = entry.first == "GSL-y" || entry.first == "GSR-y" ||
                               entry.first == "GSPL-z" || entry.first == "GSPR-z";
      man->findRef<NSModelFoundation::DegreeOfFreedom>(entry.first)
          .setCurrentValue(right_angle ? 1.5707963267948966 : 0.0);
    }
    task.setManikin(man.get());
    task.addRestriction(new FixedPointRestriction("BEC_0_1", man->getWorldCoordinates("BEC_0_1")));
    const Point3d hand = man->getWorldCoordinates("HAR_0_1");
    auto* reach = new FixedPointRestriction("HAR_0_1", hand + Vector3d(200, 0, 100));
    reach->setTolerance(1.0);
    task.addRestriction(reach);
    task.addRestriction(new ForceCouplingRestriction(
        "HAR_0_1", "", ForceCouplingDefinition(Vector3d(0, 0, -1), 50.0)));
    for (const char* support : {"FUL_3_6", "FUR_3_6", "BEC_0_1"}) {
      task.addRestriction(new ForceCouplingRestriction(support, "", ForceCouplingDefinition(1)));
    }
    kraft = dynamic_cast<NSCommonCode::ForceBasedPostureModel*>(
        NSCommonCode::PostureModel::find("kraft"));
    if (kraft == nullptr) throw std::runtime_error("\"kraft\" is not a force-based model");
  }

  // As the object interface prepares a force-based calculation: the
  // parameters reread, the task's couplings handed to the model.
  Result run() {
    kraft->readParameters();
    kraft->collectForceCouplings(task);
    NSCommonCode::NSPosturePrediction::PosturePrediction prediction(&task, kraft);
    prediction.enablePreadjustment(false);
    Result out;
    out.code = prediction.computeCompletePosture();
    for (auto it = man->begin<NSModelFoundation::DegreeOfFreedom>();
         it != man->end<NSModelFoundation::DegreeOfFreedom>(); ++it) {
      out.posture.push_back(it->getCurrentValue());
    }
    out.equilibration = prediction.getEquilibrationInfo();
    out.loads = prediction.getRelativeJointLoads();
    return out;
  }

  std::unique_ptr<NSKorvel::KorvelManikin> man;
  NSCommonCode::NSPosturePrediction::RestrSet task;
  NSCommonCode::ForceBasedPostureModel* kraft = nullptr;
};

}  // namespace ergonomics_testing

#endif  // KORVEL_NGKERNEL_COMMON_CODE_ERGONOMICS_TESTS_SEATED_REACH_H
