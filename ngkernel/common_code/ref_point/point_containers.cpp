// Registers the point containers that are read from model files, and hands
// out the manikin's reference-point container.
#include "ngkernel/common_code/ref_point/point_container.h"
#include "ngkernel/common_code/ref_point/ref_point_container.h"
#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"
#include "ngkernel/model_foundation/inner_model/tamber_point.h"

namespace NSCommonCode {
namespace {

using TamberPointContainer = PointContainer<NSKorvel::TamberPoint, true, true>;

const NSModelFoundation::RegisterStorable kRegisterTamberPointContainer(
    TamberPointContainer::getClassName(), &TamberPointContainer::create,
    typeid(TamberPointContainer));

const NSModelFoundation::RegisterStorable kRegisterRefPointContainer(
    RefPointContainer::getClassName(), &RefPointContainer::create, typeid(RefPointContainer));

}  // namespace
}  // namespace NSCommonCode

namespace NSModelFoundation {

// Another class under the container's name is an inconsistency of the
// manikin's data, reported as such rather than as a failed cast.
BasicManikin::RefPointContainer& BasicManikin::getRefPointContainer() {
  AttachedObject& object = findAttachedObjectRef(kRefPointContainerName);
  auto* container = dynamic_cast<RefPointContainer*>(&object);
  if (!container) {
    throw BasicManikinException("BasicManikin", __LINE__, BasicManikinException::INCONSISTENT_DATA,
                                kRefPointContainerName);
  }
  return *container;
}

const BasicManikin::RefPointContainer& BasicManikin::getRefPointContainer() const {
  return const_cast<BasicManikin*>(this)->getRefPointContainer();
}

}  // namespace NSModelFoundation
