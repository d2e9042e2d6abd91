// Arbitrary bytes as a mass definition file (read by a centre-of-gravity
// container on a fixture manikin, whose masses and centres are then asked
// for) or, when the first byte is odd, as a measure definition file of a
// body measure administration (whose values are then asked for).  Box
// volumes and distance measures are the registered test doubles.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/mass_fuzz_support.h"
#include "ngkernel/common_code/anthropometry/body_measure_admin.h"
#include "ngkernel/common_code/mass/center_of_gravity.h"
#include "ngkernel/common_code/mass/cog_container.h"
#include "ngkernel/model_foundation/base_mechanisms/io/base_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/inner_model/tests/skeleton_test_support.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"
#include "ngkernel/model_foundation/manikin/posture.h"
#include "testsupport/mass_test_doubles.h"

namespace {

using namespace NSModelFoundation;

std::string g_dir;
BasicManikin* g_manikin = nullptr;

void Write(const std::string& name, const std::string& content) {
  std::ofstream(g_dir + "/" + name, std::ios::binary) << content;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_dir = fuzz_support::UseMassDirectory("massdef-fuzz");
  g_manikin = new BasicManikin("Fuzz", "Body", manikin_testing::MakeSkeleton());
  fuzz_support::AddMeasureAdmin(*g_manikin, g_dir);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool measures = data[0] & 1;
  const std::string content(reinterpret_cast<const char*>(data) + 1, size - 1);
  try {
    if (measures) {
      Write("fuzz.def", content);
      NSCommonCode::BodyMeasureAdmin admin(*g_manikin, g_dir + "/fuzz.def");
      for (const NSCommonCode::BodyMeasureAdmin::BodyMeasure* measure : admin) {
        try {
          admin.getBodyMeasureValue(measure->getName(), true);
          admin.getInfluencingDOFsForMeasure(measure->getName(), DegreeOfFreedom::kAnthropometry);
          fuzz_floor::Reached();
        } catch (const BaseException&) {
        }
      }
    } else {
      Write("fuzz.def", content);
      std::unique_ptr<NSCommonCode::COGContainer> container(
          new NSCommonCode::COGContainer(*g_manikin, {"fuzz.def"}, "MeasurePosture.pos"));
      try {
        NSCommonCode::CenterOfGravity& cog =
            g_manikin->findRef<NSCommonCode::CenterOfGravity>("STE-COG");
        cog.getMass();
        fuzz_floor::Reached();
        cog.getWorldCoordinates();
        cog.getDerivatives(cog.getInfluencingDOFs(DegreeOfFreedom::kPosture));
      } catch (const BaseException&) {
      }
    }
  } catch (const BaseException&) {
  }
  return 0;
}
