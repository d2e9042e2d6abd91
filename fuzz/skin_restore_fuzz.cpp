// Arbitrary bytes as a model file whose object element is read as the
// "SlicedSkin" of the fuzz manikin (the test skeleton); what was read is
// then used: positions and normals of every point, derivatives of some
// points by every degree of freedom, a posture change, a copy of the whole
// manikin and a save.  Reading must fail cleanly or give a skin that all of
// this works on; whatever it made goes with the manikin.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/save_fuzz_support.h"
#include "ngkernel/common_code/skin/skin_slice.h"
#include "ngkernel/common_code/skin/skin_slice_point.h"
#include "ngkernel/common_code/skin/sliced_skin.h"
#include "ngkernel/model_foundation/base_mechanisms/io/base_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"
#include "ngkernel/model_foundation/base_mechanisms/io/xml_text.h"
#include "ngkernel/model_foundation/manikin/tests/manikin_test_support.h"

namespace {

using namespace NSModelFoundation;
using NSCommonCode::NSSkin::SkinSlicePoint;
using NSCommonCode::NSSkin::SlicedSkin;

void Use(BasicManikin& manikin, SlicedSkin& skin) {
  DOFSet dofs;
  for (auto it = manikin.begin<DegreeOfFreedom>(); it != manikin.end<DegreeOfFreedom>(); ++it) {
    if (dofs.size() < 64) dofs.insert(*it);
  }
  double sum = 0;
  int derived = 0;
  for (const SkinSlicePoint* point : skin.getSkinPoints()) {
    sum += point->getWorldCoordinates().x() + point->getNormal().y();
    if (derived++ < 16) {
      for (const auto& entry : point->getDerivatives(dofs)) sum += entry.second.z();
      for (const auto& entry : point->getNormalDerivatives(dofs)) sum += entry.second.x();
      const auto& slice = point->getSlice();
      for (const auto& entry : slice.getRigidDerivatives(point->getLocalCoordinates(), dofs)) {
        sum += entry.second.y();
      }
      sum += slice.localToWorldRigid(point->getLocalCoordinates()).z();
    }
  }
  manikin.getInnerModel().find<Joint>("KneeL")->setCurrentValue(0, 0.7);
  for (const SkinSlicePoint* point : skin.getSkinPoints()) sum += point->getWorldCoordinates().x();
  if (sum == 12345.678) std::abort();  // keeps the work
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::UseRepositoryInstallation("skin_restore_fuzz");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string content(reinterpret_cast<const char*>(data), size);
  // A copy has a registry scope of its own: what is read finds this
  // manikin's parts and joints.
  std::unique_ptr<BasicManikin> manikin(manikin_testing::MakeManikin("FuzzManikin")->clone());
  try {
    ModelFile file(content, ModelFile::StringIO);
    const IModelNode top = file.getTopNode();
    SlicedSkin* skin = nullptr;
    {
      SaveRestoreRegistry::CreationGuard scope(manikin.get(), true);
      skin = dynamic_cast<SlicedSkin*>(
          SaveRestoreRegistry::getInstance().create("SlicedSkin", top, ""));
    }
    if (skin) {
      fuzz_floor::Reached();
      Use(*manikin, *skin);
      fuzz_support::SaveToDocument(*skin);
      std::unique_ptr<BasicManikin> copy(manikin->clone());
      if (auto* copied = copy->find<SlicedSkin>("")) Use(*copy, *copied);
    }
  } catch (const BaseException&) {
  } catch (const std::runtime_error&) {
    // A singular frame (Matrix3x4::inverse) or a mesh the generator refuses.
  }
  return 0;
}
