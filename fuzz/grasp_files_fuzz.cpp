// Arbitrary bytes as a grasp description file in a private installation:
// the first byte picks the file.  0: a grasp type list, read by its reader
// and then as the installed list by a new grasp; 1: a grasp type
// definition, read by its reader, then its restrictions created through the
// registry for the hand of the second byte and the grip value of the third,
// and finally used by a grasp with every parameter set; 2: a shrink list, used by the shrink
// of a complete grasp on the fixture hands.  Only the kernel's exceptions
// may come out.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_support.h"
#include "ngkernel/common_code/posture_prediction/restrictions/extended_grasp_restriction.h"
#include "ngkernel/model_foundation/base_mechanisms/io/base_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "testsupport/fixture_hand.h"

namespace {

using namespace NSModelFoundation;
using NSCommonCode::NSPosturePrediction::ExtendedGraspRestriction;

std::string g_dir;

const std::string kHead =
    "<KORVELModelNode><VersionInfoNode VERSION=\"0\" REVISION=\"0\" PATCHLVL=\"0\"/>";
const std::string kList = kHead +
                          "<BList TYPE=\"EXTENDEDGRASPTYPELIST\"><MTypeList>"
                          "<MType ID=\"GRIP\" FILE=\"grip.def\"/></MTypeList></BList>"
                          "</KORVELModelNode>";
const std::string kDefinition =
    kHead +
    "<BGrasp TYPE=\"EXTENDEDGRASPTYPE\"><MShrinkInfo SHRINK=\"YES\"/>"
    "<MParameterValue ID=\"VALUE\" LABEL=\"GRIP_DIAMETER\"/>"
    "<MGraspType GRASPTYPE=\"GRIP_WITH_HAND\" ACTIVATE=\"0\"><MSubRestriction PARAMETERID=\"\">"
    "<MLeftHandRestriction><MStiffDOFRestriction Name=\"WristL-x\" Value=\"0.1\">"
    "<BRestriction Condition=\"\" Dispersion=\"0\" State=\"1\"/></MStiffDOFRestriction>"
    "</MLeftHandRestriction><MRightHandRestriction><MStiffDOFRestriction Name=\"WristR-x\" "
    "Value=\"0.1\"><BRestriction Condition=\"\" Dispersion=\"0\" State=\"1\"/>"
    "</MStiffDOFRestriction></MRightHandRestriction></MSubRestriction></MGraspType>"
    "</BGrasp></KORVELModelNode>";
const std::string kShrink =
    kHead +
    "<BShrink><MMode GRASPTYPE=\"GRIP_WITH_HAND\"><MLeftHandData>"
    "<MEntry DOFCOUNT=\"2\" DOF1=\"IndexL1-y\" DOF2=\"IndexL2-y\" SKINPOINT1=\"GHAL\" "
    "SKINPOINT2=\"GD1L\"/></MLeftHandData><MRightHandData>"
    "<MEntry DOFCOUNT=\"2\" DOF1=\"IndexR1-y\" DOF2=\"IndexR2-y\" SKINPOINT1=\"GHAR\" "
    "SKINPOINT2=\"GD1R\"/></MRightHandData></MMode></BShrink></KORVELModelNode>";
const std::string kPosture = kHead +
                             "<BPosture><BDOFBackup-double-><MAttrList/></BDOFBackup-double->"
                             "</BPosture></KORVELModelNode>";

template <class F>
void Attempt(F&& f) {
  try {
    f();
  } catch (const BaseException&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::UseRepositoryInstallation("grasp-files-fuzz");
  g_dir = fuzz_support::UseQuietTempDir("grasp-files-fuzz");
  fuzz_support::WriteConfiguration(
      g_dir, "NUMERICAL_PARAMS \"$RUNTIME/numerical_params\"\nGRASP_POSTURE_PATH \"" + g_dir +
                 "\"\nEXTENDED_GRASP_FILE_PATH \"" + g_dir + "\"\nSHRINK_INFO_PATH \"" + g_dir +
                 "\"\n");
  fuzz_support::WriteFile(g_dir + "/LGP_GripWithHand.RDT", kPosture);
  fuzz_support::WriteFile(g_dir + "/RGP_GripWithHand.RDT", kPosture);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const int kind = data[0] % 3;
  const bool left = data[1] % 2 == 0;
  const double value = static_cast<double>(data[2]) - 20.0;
  const std::string text(reinterpret_cast<const char*>(data + 3), size - 3);
  fuzz_support::WriteFile(g_dir + "/ExtendedGraspTypes.info", kind == 0 ? text : kList);
  fuzz_support::WriteFile(g_dir + "/grip.def", kind == 1 ? text : kDefinition);
  fuzz_support::WriteFile(g_dir + "/ShrinkInfoList.info", kind == 2 ? text : kShrink);

  if (kind != 2) {
    Attempt([&] {
      std::string content = text;
      ModelFile file(content, ModelFile::StringIO);
      const IModelNode top = file.getTopNode();
      if (kind == 0) {
        ExtendedGraspRestriction::getListInfo(top);
        fuzz_floor::Reached();
      } else {
        ExtendedGraspRestriction::getExtendedInfo(top);
        fuzz_floor::Reached();
      }
    });
  }
  std::unique_ptr<BasicManikin> manikin = korvel_test::MakeFixtureHands();
  Attempt([&] {
    ExtendedGraspRestriction grasp(left ? 0 : 1, "GRIP");
    grasp.updateManRef(manikin.get());
    if (kind == 1) {
      Attempt([&] {
        std::string content = text;
        ModelFile file(content, ModelFile::StringIO);
        grasp.createRestrictionsFromFile(file.getTopNode(), left, value);
        fuzz_floor::Reached();
      });
    }
    // Every parameter, by its type.
    int index = 0;
    for (const auto& info : ExtendedGraspRestriction::getParameterInfo("GRIP")) {
      switch (info.first) {
        case ExtendedGraspRestriction::Value:
          Attempt([&] { grasp.setTargetValue(index, value); });
          break;
        case ExtendedGraspRestriction::Direction:
          Attempt([&] { grasp.setTargetVector(index, Vector3d(0, 0, 1)); });
          break;
        case ExtendedGraspRestriction::Geometry:
          Attempt([&] { grasp.setTargetGeometry(index, "G"); });
          break;
      }
      ++index;
    }
    std::unique_ptr<ExtendedGraspRestriction> copy(grasp.clone());
    copy->updateManRef(manikin.get());
    Attempt([&] { copy->isFulfilled(); });
    Attempt([&] { copy->getFixedDOFs(); });
  });
  return 0;
}
