/*
 * Yields a single point by reading the world coordinates of one body point on each request, and
 * takes the body part from that same point, as it keeps no parent of its own. The stored form is
 * the material index and the point's name, which the registered factory turns back into an object
 * through the element constructor.
 */
#include "ngkernel/model_foundation/base_mechanisms/render/bp_based_point_render_id.h"

#include <typeinfo>

#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"
#include "ngkernel/model_foundation/base_mechanisms/render/bp_render_id_io.h"
#include "ngkernel/model_foundation/inner_model/body_point.h"
#include "ngkernel/model_foundation/inner_model/inner_model_exception.h"

namespace NSModelFoundation {

namespace {
const RegisterStorable kRegister("BPBasedPointRenderId", &BPBasedPointRenderId::create,
                                 typeid(BPBasedPointRenderId));
}  // namespace

BPBasedPointRenderId::BPBasedPointRenderId(BodyPoint& point, int material_index)
    : RenderId<Point3d>(material_index), Storable("", ""), point_(&point) {}

// The lookup gets an empty prefix because save() writes the name exactly as getName() returns it;
// both sides must change together.
BPBasedPointRenderId::BPBasedPointRenderId(const IModelNode& node, const std::string& /*prefix*/)
    : RenderId<Point3d>(bp_render_id_io::readMaterialIndex(node)),
      Storable("", ""),
      point_(&bp_render_id_io::findBodyPoint(node, "BodyPoint", "")) {}

Point3d BPBasedPointRenderId::get() const { return point_->getWorldCoordinates(); }

const SimpleBodyPart& BPBasedPointRenderId::getBodyPart() const {
  // Asked of the point on each call, so the answer follows the point's present parent.
  const SimpleBodyPart* part = point_->getParentPtr();
  if (!part) {
    throw InnerModelException(__FILE__, __LINE__, InnerModelException::BODY_PART_UNDETERMINED, "");
  }
  return *part;
}

void BPBasedPointRenderId::save(OModelNode& node, OModelNode::SaveType type, bool) const {
  OModelNode own = node.createChild(getClassName(), type);
  bp_render_id_io::writeMaterialIndex(own, getMaterialIndex());
  own.setAttribute("BodyPoint", point_->getName());
}

void BPBasedPointRenderId::restore(const IModelNode&) {
  bp_render_id_io::refuseRestore(__FILE__, __LINE__);
}

Storable* BPBasedPointRenderId::create(const IModelNode& node, const std::string& prefix) {
  return new BPBasedPointRenderId(node, prefix);
}

}  // namespace NSModelFoundation
