// Registers the point containers that are read from model files.
#include "ngkernel/common_code/misc/h_point.h"
#include "ngkernel/common_code/ref_point/point_container.h"
#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"
#include "ngkernel/model_foundation/inner_model/tamber_point.h"

namespace NSCommonCode {
namespace {

using TamberPointContainer = PointContainer<NSKorvel::TamberPoint, true, true>;
using HPointContainer = PointContainer<HPoint, true, true>;

const NSModelFoundation::RegisterStorable kRegisterTamberPointContainer(
    TamberPointContainer::getClassName(), &TamberPointContainer::create,
    typeid(TamberPointContainer));
const NSModelFoundation::RegisterStorable kRegisterHPointContainer(HPointContainer::getClassName(),
                                                                   &HPointContainer::create,
                                                                   typeid(HPointContainer));

}  // namespace
}  // namespace NSCommonCode
