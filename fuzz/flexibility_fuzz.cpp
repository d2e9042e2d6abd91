// Arbitrary bytes as one of the installed definition files that bound a
// manikin's posture, on the fixture installation with private FLEXIBILITY
// and MODEL_DEFINITION folders; the first byte picks the file, the rest is
// its content:
//   0  the predefined range of motion "Fuzz.flex": set as the fixture
//      manikin's flexibility, and loaded into a user-defined range that is
//      applied to the manikin and deleted again
//   1  the torso-angle limits "Fixture_torsoanglelimits.def"
//   2  the lumbar-curvature limits "Fixture_lumbarcurlimits.def"
//   3  the lumbar joint list "Fixture_lumbarcurjoints.def"
//   4  the upper arm's cone "Fixture_armcone.def": a cone read from it has
//      a unit axis and a half-angle inside (0, pi)
//   5  the coupled limits "Fixture_coupledlimits.def": every limit read
//      from it has terms, an elevation's four points or a deviation's six,
//      finite coefficients
//      and ordered bounds; bound to
//      the manikin, every posture degree of freedom is kept within them
//      and stays within its own limits
// Torso angle and lumbar curvature are then asked for every way there is.
// Only the kernel's exceptions may leave these calls; the manikin must
// still save afterwards.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/save_fuzz_support.h"
#include "ngkernel/common_code/ergonomics/userdef_range_of_motion.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/common_code/posture_prediction/restrictions/arm_cone_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/torso_angle_lumbar_curvature.h"
#include "ngkernel/model_foundation/base_mechanisms/io/base_exception.h"
#include "ngkernel/model_foundation/manikin/coupled_limits.h"
#include "testsupport/mass_test_doubles.h"

namespace {

using NSKorvel::KorvelManikin;

std::string g_dir;
// Lives until the process ends and is never destroyed: the kernel's own
// process-wide tables may go before a global object would.
KorvelManikin* g_manikin = nullptr;

const char* const kFiles[] = {"FLEXIBILITY/Fuzz.flex",
                              "MODEL_DEFINITION/Fixture_torsoanglelimits.def",
                              "MODEL_DEFINITION/Fixture_lumbarcurlimits.def",
                              "MODEL_DEFINITION/Fixture_lumbarcurjoints.def",
                              "MODEL_DEFINITION/Fixture_armcone.def",
                              "MODEL_DEFINITION/Fixture_coupledlimits.def"};

const std::string kHeader =
    "<KORVELModelNode><VersionInfoNode VERSION=\"0\" REVISION=\"0\" PATCHLVL=\"0\"/>";
const std::string kValid[] = {
    kHeader +
        "<BPostureLimits><BDOFBackup-DOFInterval-><MDOFInfo Lower=\"-0.5\" Name=\"KneeL-y\" "
        "Upper=\"1.5\"/><MAttrList/></BDOFBackup-DOFInterval-></BPostureLimits>"
        "</KORVELModelNode>",
    kHeader + "<BTorsoAngleLimits MinimumDegrees=\"-60\" MaximumDegrees=\"60\"/></KORVELModelNode>",
    kHeader +
        "<BLumbarCurvatureLimits MinimumDegrees=\"-32\" MaximumDegrees=\"47\"/>"
        "</KORVELModelNode>",
    kHeader +
        "<BLumbarCurvatureJoints><MTLCJoint DOFName=\"LWS-y\" ConstantCoefficient=\"0\" "
        "LinearCoefficient=\"1\"/></BLumbarCurvatureJoints></KORVELModelNode>",
    kHeader +
        "<BArmCone AxisLateral=\"-0.88\" AxisForward=\"-0.42\" AxisUp=\"0.22\" "
        "HalfAngleDegrees=\"75.6\" Source=\"s\"/></KORVELModelNode>",
    kHeader +
        "<BCoupledLimits><MLimit Name=\"n\" Source=\"s\" MaximumDegrees=\"20\">"
        "<MTerm DOFName=\"KneeL-y\" Coefficient=\"1\"/><MTerm DOFName=\"LWS-y\" "
        "Coefficient=\"-0.5\"/></MLimit></BCoupledLimits></KORVELModelNode>"};

template <class F>
bool Attempt(F&& f) {
  try {
    f();
    return true;
  } catch (const NSModelFoundation::BaseException&) {
    return false;
  }
}

void AskTorsoAndLumbar(KorvelManikin& manikin) {
  double lower = 0, upper = 0, value = 0;
  Attempt([&] { NSKorvel::TorsoAngleGetLimits(manikin, lower, upper); });
  Attempt([&] { NSKorvel::TorsoAngleCalcValue(manikin, value); });
  Attempt([&] { NSKorvel::TotalLumbarCurvatureGetJoints(manikin); });
  for (double t : {-1.0, 0.0, 0.25})
    Attempt([&] {
      NSKorvel::TotalLumbarCurvatureGetDOFValues(manikin, t);
      NSKorvel::TotalLumbarCurvatureGetDOFDerivatives(manikin, t);
    });
  Attempt([&] { NSKorvel::TotalLumbarCurvatureGetLimits(manikin, lower, upper); });
  Attempt([&] { NSKorvel::TotalLumbarCurvatureCalcValue(manikin, value); });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_dir =
      fuzz_support::UseFixtureInstallation("flexibility-fuzz", {"FLEXIBILITY", "MODEL_DEFINITION"});
  // The fixture's definitions and the installation's predefined ranges
  // with their list, beside the files of the input.
  const std::string root = fuzz_support::RepositoryRoot();
  std::filesystem::copy(root + "/testsupport/installation/model_definition",
                        g_dir + "/MODEL_DEFINITION", std::filesystem::copy_options::recursive);
  std::filesystem::copy(root + "/runtime/data/flexibility", g_dir + "/FLEXIBILITY",
                        std::filesystem::copy_options::recursive);
  g_manikin = new KorvelManikin("M", "Fixture");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int which = data[0] % 6;
  for (int k = 0; k < 6; ++k) {
    fuzz_support::WriteFile(
        g_dir + "/" + kFiles[k],
        k == which ? std::string(reinterpret_cast<const char*>(data + 1), size - 1) : kValid[k]);
  }
  NSKorvel::TorsoAngleLumbarCurvatureResetCaches();
  KorvelManikin& manikin = *g_manikin;
  if (which == 0) {
    if (Attempt([&] { manikin.setFlexibility("Fuzz"); })) fuzz_floor::Reached();
    auto& factory = NSKorvel::UserdefRangeOfMotionFactory::instance();
    Attempt([&] {
      NSKorvel::UserdefRangeOfMotion& range = factory.createNew("FuzzRange");
      Attempt([&] {
        range.loadFromPredefinedModel("Fuzz");
        fuzz_floor::Reached();
        range.applyToManikin(manikin);
        fuzz_support::SaveToDocument(range);
      });
      factory.deleteRange("FuzzRange");
    });
  } else if (which == 4) {
    using NSCommonCode::NSPosturePrediction::ArmConeRestriction;
    std::optional<ArmConeRestriction::Cone> cone;
    if (Attempt([&] { cone = ArmConeRestriction::read(g_dir + "/" + kFiles[4]); }) && cone) {
      fuzz_floor::Reached();
      const double length = std::sqrt(cone->lateral * cone->lateral +
                                      cone->forward * cone->forward + cone->up * cone->up);
      if (!(std::fabs(length - 1.0) < 1e-9) || !(cone->halfAngle > 0.0) ||
          !(cone->halfAngle < 3.14159265358979323846))
        std::abort();
    }
  } else if (which == 5) {
    using NSModelFoundation::CoupledLimits;
    std::optional<std::vector<NSModelFoundation::CoupledLimit>> limits;
    if (Attempt([&] { limits = CoupledLimits::read(g_dir + "/" + kFiles[5]); }) && limits) {
      fuzz_floor::Reached();
      for (const auto& limit : *limits) {
        if (limit.terms.empty() == limit.points.empty() || !(limit.lower <= limit.upper))
          std::abort();
        using Kind = NSModelFoundation::CoupledLimit::Kind;
        const std::size_t points = limit.kind == Kind::kDeviation   ? 6
                                   : limit.kind == Kind::kElevation ? 4
                                                                    : 0;
        if (limit.points.size() != points) std::abort();
        for (const auto& term : limit.terms)
          if (!std::isfinite(term.second)) std::abort();
      }
      CoupledLimits::resetCache();
      std::vector<NSModelFoundation::DegreeOfFreedom> dofs;
      for (auto it = manikin.begin<NSModelFoundation::DegreeOfFreedom>();
           it != manikin.end<NSModelFoundation::DegreeOfFreedom>(); ++it)
        if (it->getType() == NSModelFoundation::DegreeOfFreedom::kPosture) dofs.push_back(*it);
      if (Attempt([&] { CoupledLimits::keepWithin(manikin, dofs); })) {
        for (const auto& dof : dofs) {
          double lo = 0, hi = 0;
          dof.getLimits(lo, hi);
          const double v = dof.getCurrentValue();
          if (!(v >= lo && v <= hi)) std::abort();
        }
      }
      CoupledLimits::resetCache();
    }
  } else {
    double lower = 0, upper = 0;
    const bool read =
        which == 1 ? Attempt([&] { NSKorvel::TorsoAngleGetLimits(manikin, lower, upper); })
        : which == 2
            ? Attempt([&] { NSKorvel::TotalLumbarCurvatureGetLimits(manikin, lower, upper); })
            : Attempt([&] { NSKorvel::TotalLumbarCurvatureGetJoints(manikin); });
    if (read) fuzz_floor::Reached();
  }
  AskTorsoAndLumbar(manikin);
  // Whatever was read, the manikin still saves.
  if (!Attempt([&] { fuzz_support::SaveToDocument(manikin); })) std::abort();
  return 0;
}
