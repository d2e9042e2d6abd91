// Arbitrary bytes as one of the grasp's body-part or joint files in a
// private GRASP_POSTURE_PATH: the first byte picks the file
// ("Joint2DOFToClose.def", "ABPForSelfCollisionTest.def" or
// "ABPForCollisionAvoiding1.def") and the hand.  A grasp is then built on
// the fixture hands (testsupport/fixture_hand.h), which reads the first
// two files, and the body-part file of the first try is read for either
// hand.  Only the kernel's exceptions may leave these calls.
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
  fuzz_support::WriteConfiguration(g_dir,
                                   "NUMERICAL_PARAMS \"$RUNTIME/numerical_params\"\n"
                                   "GRASP_POSTURE_PATH \"" +
                                       g_dir + "\"\n");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int which = data[0] % 3;
  const int hand = (data[0] / 3) % 2;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  fuzz_support::WriteFile(g_dir + "/Joint2DOFToClose.def", which == 0 ? text : kJoints);
  fuzz_support::WriteFile(g_dir + "/ABPForSelfCollisionTest.def", which == 1 ? text : kParts);
  fuzz_support::WriteFile(g_dir + "/ABPForCollisionAvoiding1.def", which == 2 ? text : kParts);

  std::unique_ptr<BasicManikin> manikin = korvel_test::MakeFixtureHands();
  manikin->getAttrList().addAttribute(
      new NSCommonCode::CDApproxFactoryAttr(kAttrCDApproxFactory, new NoApproximations, false),
      true);
  Attempt([&] {
    SemiAutoGrasp grasp(*manikin, hand, nullptr, TriangleMesh());
    fuzz_floor::Reached();
    SemiAutoGrasp::PartList parts;
    Attempt([&] { grasp.loadABP(0, parts, "ABPForCollisionAvoiding1.def"); });
    Attempt([&] { grasp.loadABP(1, parts, "ABPForCollisionAvoiding1.def"); });
  });
  return 0;
}
