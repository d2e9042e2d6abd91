// Arbitrary bytes as a mass definition file of sliced-skin body-part
// volumes, read by a centre-of-gravity container on a fixture manikin with a
// small skin (six parts, three slices of eight points each; slices
// <Part>_<j>, points <Part>_<j>_<k>).  What was read is then used: every
// volume's volume, mass and centre, the whole-body centre and its
// derivatives, before and after a posture change.  Reading must fail with a
// kernel error or give volumes that all of this works on.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/mass_fuzz_support.h"
#include "ngkernel/common_code/anthropometry/body_measure_admin.h"
#include "ngkernel/common_code/mass/body_part_volume.h"
#include "ngkernel/common_code/mass/center_of_gravity.h"
#include "ngkernel/common_code/mass/cog_container.h"
#include "ngkernel/common_code/skin/sliced_skin.h"
#include "ngkernel/model_foundation/base_mechanisms/io/base_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"
#include "ngkernel/model_foundation/manikin/posture.h"
#include "ngkernel/model_foundation/manikin/tests/manikin_test_support.h"
#include "testsupport/fixture_skin.h"
#include "testsupport/mass_test_doubles.h"
#include "testsupport/xml_document.h"

namespace {

using namespace NSModelFoundation;

std::string g_dir;
BasicManikin* g_manikin = nullptr;

void Write(const std::string& name, const std::string& content) {
  std::ofstream(g_dir + "/" + name, std::ios::binary) << content;
}

void Use(const NSCommonCode::COGContainer& container) {
  double sum = 0;
  for (const NSCommonCode::BodyPartVolume* volume : container.getVolumes()) {
    try {
      sum += volume->getVolume() + volume->getCenterOfGravity().x();
      sum += volume->getMass();
    } catch (const BaseException&) {
    }
  }
  try {
    NSCommonCode::CenterOfGravity& cog =
        g_manikin->findRef<NSCommonCode::CenterOfGravity>("STE-COG");
    sum += cog.getMass() + cog.getWorldCoordinates().y();
    for (const auto& entry : cog.getDerivatives(cog.getInfluencingDOFs(DegreeOfFreedom::kPosture)))
      sum += entry.second.z();
  } catch (const BaseException&) {
  }
  if (sum == 12345.678) std::abort();  // keeps the work
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_dir = fuzz_support::UseMassDirectory("volume-def-fuzz");
  g_manikin = new BasicManikin("Fuzz", "Body", manikin_testing::MakeSkeleton());
  manikin_testing::AddMirrorInfo(g_manikin->getInnerModel());
  {
    korvel_test::XmlDocument skin(korvel_test::FixtureSkinXml());
    SaveRestoreRegistry::CreationGuard scope(g_manikin, true);
    SaveRestoreRegistry::getInstance().create("SlicedSkin", skin.root(), "");
  }
  fuzz_support::AddMeasureAdmin(*g_manikin, g_dir);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Write("fuzz.def", std::string(reinterpret_cast<const char*>(data), size));
  // Puts the posture back when the input is done.
  Posture start(*g_manikin, true);
  try {
    std::unique_ptr<NSCommonCode::COGContainer> container(
        new NSCommonCode::COGContainer(*g_manikin, {"fuzz.def"}, "MeasurePosture.pos"));
    Use(*container);
    fuzz_floor::Reached();
    g_manikin->findRef<DegreeOfFreedom>("KneeL-y").setCurrentValue(0.7);
    g_manikin->findRef<DegreeOfFreedom>("HipR-x").setCurrentValue(-0.4);
    Use(*container);
  } catch (const BaseException&) {
  }
  return 0;
}
