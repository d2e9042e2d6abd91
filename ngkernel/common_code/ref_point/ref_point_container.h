// The containers of reference points: the manikin's drawn and saved
// container "RefPointContainer" (class name "PointContainer-RefPoint-") and
// a container that is neither drawn nor saved, for reference points that
// belong to a manikin only for a while.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_REF_POINT_REF_POINT_CONTAINER_H
#define KORVEL_NGKERNEL_COMMON_CODE_REF_POINT_REF_POINT_CONTAINER_H

#include "ngkernel/common_code/ref_point/point_container.h"
#include "ngkernel/common_code/ref_point/ref_point.h"

namespace NSCommonCode {

using RefPointContainer = PointContainer<NSRefPoint::RefPoint, true, true>;
using TransientRefPointContainer = PointContainer<NSRefPoint::RefPoint, false, false>;

}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_REF_POINT_REF_POINT_CONTAINER_H
