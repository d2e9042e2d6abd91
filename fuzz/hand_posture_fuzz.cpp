// Arbitrary bytes as the grasp definitions file (first byte even) or as one
// grasp posture file (first byte odd) in a private GRASP_POSTURE_PATH; the
// second byte picks the grasp type, the third the hand.  Then the fingers,
// the grasping centre in world and hand coordinates and the loading of the
// posture run on the fixture hands (testsupport/fixture_hand.h).  Only the
// kernel's exceptions may leave them, and after the centre operations every
// degree of freedom must hold its earlier value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_support.h"
#include "ngkernel/common_code/posture_models/hand_posture.h"
#include "ngkernel/model_foundation/base_mechanisms/io/base_exception.h"
#include "testsupport/fixture_hand.h"

namespace {

using namespace NSModelFoundation;
using NSCommonCode::HandPosture;

std::string g_dir;

const char* kDefinitions =
    "<KORVELModelNode><VersionInfoNode VERSION=\"0\" REVISION=\"0\" PATCHLVL=\"0\"/>"
    "<BGraspDefinitions><MGraspingType Name=\"GraspFirmly\">"
    "<MGraspingFinger Name=\"Index\"/><MNonGraspingFinger Name=\"Thumb\"/>"
    "<MCenter BodyPoint1=\"GHA\" BodyPoint2=\"GD1\" Weight=\"0.25\"/></MGraspingType>"
    "</BGraspDefinitions></KORVELModelNode>";
const char* kPosture =
    "<KORVELModelNode><VersionInfoNode VERSION=\"0\" REVISION=\"0\" PATCHLVL=\"0\"/>"
    "<BPosture><BDOFBackup-double-><MDOFInfo Name=\"IndexR1-y\" Value=\"1.2\"/>"
    "<MDOFInfo Name=\"IndexL1-y\" Value=\"0.8\"/><MAttrList/></BDOFBackup-double-></BPosture>"
    "</KORVELModelNode>";

std::vector<double> Values(BasicManikin& manikin) {
  std::vector<double> values;
  for (auto it = manikin.begin<DegreeOfFreedom>(); it != manikin.end<DegreeOfFreedom>(); ++it) {
    values.push_back(it->getCurrentValue());
  }
  return values;
}

template <class F>
void Attempt(F&& f) {
  try {
    f();
  } catch (const BaseException&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::UseRepositoryInstallation("hand-posture-fuzz");
  g_dir = fuzz_support::UseQuietTempDir("hand-posture-fuzz");
  fuzz_support::WriteConfiguration(g_dir, "GRASP_POSTURE_PATH \"" + g_dir + "\"\n");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const bool definitions = data[0] % 2 == 0;
  const auto grasp = static_cast<HandPosture::GraspType>(data[1] % 30);  // 29 is out of range
  const int hand = data[2] % 3;                                          // 2 is no hand
  const std::string text(reinterpret_cast<const char*>(data + 3), size - 3);
  const std::string word = grasp < 29 ? HandPosture::graspWord(grasp) : std::string("GraspFirmly");
  fuzz_support::WriteFile(g_dir + "/GraspDefinitions.def", definitions ? text : kDefinitions);
  for (const char* letter : {"L", "R"}) {
    fuzz_support::WriteFile(g_dir + "/" + letter + "GP_" + word + ".RDT",
                            definitions ? kPosture : text);
  }

  std::unique_ptr<BasicManikin> manikin = korvel_test::MakeFixtureHands();
  const HandPosture posture(hand, grasp);
  const std::vector<double> before = Values(*manikin);
  Attempt([&] {
    posture.getFingers(*manikin, HandPosture::GraspingFingers);
    fuzz_floor::Reached();
  });
  Attempt([&] { posture.getFingers(*manikin, HandPosture::NonGraspingFingers); });
  Attempt([&] { posture.getGraspingCenter(*manikin); });
  if (Values(*manikin) != before) std::abort();
  Attempt([&] { posture.getLocalGraspingCenter(*manikin); });
  if (Values(*manikin) != before) std::abort();
  Attempt([&] { posture.getPostureValues(); });
  Attempt([&] { posture.load(*manikin); });
  return 0;
}
