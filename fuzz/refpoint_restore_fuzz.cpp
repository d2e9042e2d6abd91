// Arbitrary bytes as a model file whose object element is read as a
// "PointContainer-RefPoint-" of a fuzz manikin (the test skeleton) with the
// fixture skin: sliced-skin reference points with each implementation,
// body-part and body-point reference points.  What was read is then used:
// positions, normals and derivatives of every point by every degree of
// freedom, a re-attachment, and a save.  Reading must fail cleanly or give
// a container that all of this works on; whatever it made goes with the
// manikin.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/save_fuzz_support.h"
#include "ngkernel/common_code/ref_point/ref_point_container.h"
#include "ngkernel/common_code/skin/sliced_skin.h"
#include "ngkernel/common_code/skin/tests/skin_test_support.h"
#include "ngkernel/model_foundation/base_mechanisms/io/base_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"
#include "ngkernel/model_foundation/base_mechanisms/io/xml_text.h"

namespace {

using namespace NSModelFoundation;
using NSCommonCode::RefPointContainer;
using NSCommonCode::NSRefPoint::RefPoint;

void Use(BasicManikin& manikin, RefPointContainer& container) {
  DOFSet dofs;
  for (auto it = manikin.begin<DegreeOfFreedom>(); it != manikin.end<DegreeOfFreedom>(); ++it) {
    if (dofs.size() < 64) dofs.insert(*it);
  }
  double sum = 0;
  for (RefPoint* point : container.getPoints()) {
    // A point whose skin geometry has no direction in this posture says so
    // with an exception; the others answer.
    try {
      sum += point->getWorldCoordinates().x() + point->getNormal().y();
      for (const auto& entry : point->getDerivatives(dofs)) sum += entry.second.z();
      for (const auto& entry : point->getNormalDerivatives(dofs)) sum += entry.second.x();
      for (DegreeOfFreedom::Type type :
           {DegreeOfFreedom::kPosture, DegreeOfFreedom::kAnthropometry}) {
        sum += static_cast<double>(point->getInfluencingDOFs(type).size());
      }
      point->updateConnection(point->getWorldCoordinates());
      sum += point->getWorldCoordinates().z();
    } catch (const BaseException&) {
    }
  }
  if (sum == 12345.678) std::abort();  // keeps the work
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::UseRepositoryInstallation("refpoint_restore_fuzz");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string content(reinterpret_cast<const char*>(data), size);
  // The parts the seeds use; a smaller skin keeps each run short.
  korvel_test::FixtureSkinOptions options;
  options.parts = {"BEC", "Trunk", "RThigh"};
  NSCommonCode::NSSkin::skin_testing::SkinFixture fixture(options);
  if (!fixture.skin) std::abort();
  BasicManikin& manikin = *fixture.manikin;
  try {
    ModelFile file(content, ModelFile::StringIO);
    const IModelNode top = file.getTopNode();
    RefPointContainer* container = nullptr;
    {
      SaveRestoreRegistry::CreationGuard scope(&manikin, true);
      container = dynamic_cast<RefPointContainer*>(
          SaveRestoreRegistry::getInstance().create(RefPointContainer::getClassName(), top, ""));
    }
    if (container) {
      fuzz_floor::Reached();
      Use(manikin, *container);
      fuzz_support::SaveToDocument(*container);
    }
  } catch (const BaseException&) {
  } catch (const std::runtime_error&) {
    // A singular frame (Matrix3x4::inverse) of a posed body part.
  }
  return 0;
}
