/*
 * Nests the body-point part: save opens a "RefPoint" child under its node, while restore expects
 * that child itself and looks up "BodyPoint" inside.
 */
#include "ngkernel/common_code/ref_point/ref_point.h"

namespace NSCommonCode {
namespace NSRefPoint {

void RefPoint::save(OModelNode& node, OModelNode::SaveType type, bool full_name) const {
  OModelNode own = node.createChild(getClassName(), type);
  BodyPoint::save(own, OModelNode::BaseClass, full_name);
}

void RefPoint::restore(const IModelNode& node) {
  BodyPoint::restore(node.getBaseClassNode("BodyPoint"));
}

}  // namespace NSRefPoint
}  // namespace NSCommonCode
