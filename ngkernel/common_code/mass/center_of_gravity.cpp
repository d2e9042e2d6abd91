/*
 * Supplies what all centres of gravity share: they attach to a body part as body points, write
 * nothing when saved, refuse to be restored, and can put a manikin into the measure posture read
 * from a file.
 */
#include "ngkernel/common_code/mass/center_of_gravity.h"

#include <memory>

#include "ngkernel/common_code/mass/mass_calculation_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/path_map.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"
#include "ngkernel/model_foundation/manikin/posture.h"

namespace NSCommonCode {

using NSModelFoundation::BasicManikin;

CenterOfGravity::CenterOfGravity(NSModelFoundation::SimpleBodyPart& parent, const std::string& name)
    : BodyPoint(parent, name, "") {}

void CenterOfGravity::save(NSModelFoundation::OModelNode&, NSModelFoundation::OModelNode::SaveType,
                           bool) const {}

void CenterOfGravity::restore(const NSModelFoundation::IModelNode&) {
  throw MassCalculationException("CenterOfGravity", __LINE__, 2, "");
}

// The directory and the file name are joined with no separator added. The posture object lives
// only for this call; what stays is its effect on the manikin, which this method does not undo.
void CenterOfGravity::loadMeasurePosture(BasicManikin& manikin, const std::string& file_name) {
  const std::string path =
      NSModelFoundation::PathMap::getFile("MEASURE_POSTURE_PATH", "") + file_name;
  NSModelFoundation::ModelFile file(path);
  std::unique_ptr<NSModelFoundation::Storable> object(file.create(nullptr));
  auto* posture = dynamic_cast<NSModelFoundation::Posture*>(object.get());
  // The cast gives null both for an object of another type and for no object, so either one is
  // reported with the file name.
  if (!posture) throw MassCalculationException("CenterOfGravity", __LINE__, 25, file_name);
  posture->reset(manikin);
}

}  // namespace NSCommonCode
