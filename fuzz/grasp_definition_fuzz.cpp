// Arbitrary bytes as one of the grasp's body-part, joint or posture files in
// a private GRASP_POSTURE_PATH: the first byte picks the file
// ("Joint2DOFToClose.def", "ABPForSelfCollisionTest.def",
// "ABPForCollisionAvoiding1.def" or the open hand "LGP_TotalOpenHand.RDT" /
// "RGP_TotalOpenHand.RDT" of the hand) and the hand.  A grasp is then built
// on the fixture hands (testsupport/fixture_hand.h), which reads the first
// two files, the body-part file of the first try is read for either hand,
// and the hand is closed to a firm grasp, which opens it first.  Only the
// kernel's exceptions may leave these calls.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_support.h"
#include "ngkernel/common_code/collision/korvel_cd_approx_factory.h"
#include "ngkernel/common_code/posture_prediction/semi_auto_grasp.h"
#include "ngkernel/model_foundation/base_mechanisms/io/base_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "testsupport/fixture_hand.h"

namespace {

using namespace NSModelFoundation;
using NSCommonCode::NSPosturePrediction::SemiAutoGrasp;

std::string g_dir;

const std::string kHeader =
    "<KORVELModelNode><VersionInfoNode VERSION=\"0\" REVISION=\"0\" PATCHLVL=\"0\"/>";
const std::string kJoints = kHeader +
                            "<BJoints><MJoint2DOFToClose DOF=\"0\" JointName=\"Index1\"/>"
                            "</BJoints></KORVELModelNode>";
const std::string kParts =
    kHeader + "<BParts><MAbstractBodyPart Name=\"HAL\"/></BParts></KORVELModelNode>";
// The firm grasp closes the index finger; the thumb stays as it is.
const std::string kDefinitions =
    kHeader +
    "<BGraspDefinitions><MGraspingType Name=\"GraspFirmly\">"
    "<MGraspingFinger Name=\"Index\"/><MNonGraspingFinger Name=\"Thumb\"/>"
    "<MCenter BodyPoint1=\"GHA\" BodyPoint2=\"GD1\" Weight=\"0.25\"/></MGraspingType>"
    "</BGraspDefinitions></KORVELModelNode>";
std::string Posture(const char* side, double index) {
  return kHeader + "<BPosture><BDOFBackup-double-><MDOFInfo Name=\"Index" + side +
         "1-y\" Value=\"" + std::to_string(index) +
         "\"/><MAttrList/></BDOFBackup-double-></BPosture></KORVELModelNode>";
}

// A factory that makes no approximations: the files are what is tried here.
class NoApproximations : public NSCommonCode::CDApproxFactory {
 public:
  ApproxList createApproximations(const BasicManikin&, bool) const override { return {}; }
  CDApproxFactory* clone() const override { return new NoApproximations; }
};

template <class F>
void Attempt(F&& f) {
  try {
    f();
  } catch (const BaseException&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::UseRepositoryInstallation("grasp-definition-fuzz");
  g_dir = fuzz_support::UseQuietTempDir("grasp-definition-fuzz");
  // The grasp's fixed-point restriction reads its tolerance from the
  // installation's numerical parameters.
  fuzz_support::WriteFile(g_dir + "/GraspDefinitions.def", kDefinitions);
  for (const char* side : {"L", "R"})
    fuzz_support::WriteFile(g_dir + "/" + side + "GP_GraspFirmly.RDT", Posture(side, 0.8));
  fuzz_support::WriteConfiguration(g_dir,
                                   "NUMERICAL_PARAMS \"$RUNTIME/numerical_params\"\n"
                                   "GRASP_POSTURE_PATH \"" +
                                       g_dir + "\"\n");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int which = data[0] % 4;
  const int hand = (data[0] / 4) % 2;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  fuzz_support::WriteFile(g_dir + "/Joint2DOFToClose.def", which == 0 ? text : kJoints);
  fuzz_support::WriteFile(g_dir + "/ABPForSelfCollisionTest.def", which == 1 ? text : kParts);
  fuzz_support::WriteFile(g_dir + "/ABPForCollisionAvoiding1.def", which == 2 ? text : kParts);
  for (const char* side : {"L", "R"}) {
    const bool fuzzed = which == 3 && (hand == 0) == (side[0] == 'L');
    fuzz_support::WriteFile(g_dir + "/" + side + "GP_TotalOpenHand.RDT",
                            fuzzed ? text : Posture(side, 0.0));
  }

  std::unique_ptr<BasicManikin> manikin = korvel_test::MakeFixtureHands();
  manikin->getAttrList().addAttribute(
      new NSCommonCode::CDApproxFactoryAttr(kAttrCDApproxFactory, new NoApproximations, false),
      true);
  Attempt([&] {
    SemiAutoGrasp grasp(*manikin, hand, nullptr, TriangleMesh());
    if (which != 3) fuzz_floor::Reached();
    SemiAutoGrasp::PartList parts;
    Attempt([&] { grasp.loadABP(0, parts, "ABPForCollisionAvoiding1.def"); });
    Attempt([&] { grasp.loadABP(1, parts, "ABPForCollisionAvoiding1.def"); });
    // Closing opens the hand first: the open-hand file is read there.
    Attempt([&] {
      grasp.closeHand(NSCommonCode::HandPosture::GraspFirmly);
      if (which == 3) fuzz_floor::Reached();
    });
  });
  return 0;
}
