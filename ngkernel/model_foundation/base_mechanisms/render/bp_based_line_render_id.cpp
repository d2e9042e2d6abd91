/*
 * Yields a line by keeping pointers to two body points and reading their world coordinates on each
 * request, so no geometry is cached here. An object starts either from live points or, through the
 * registered factory, from a stored element whose names are resolved to points. Saving writes the
 * names under the same attributes that the element constructor reads; that constructor, not
 * restore(), brings a stored line back.
 */
#include "ngkernel/model_foundation/base_mechanisms/render/bp_based_line_render_id.h"

#include <typeinfo>

#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"
#include "ngkernel/model_foundation/base_mechanisms/render/bp_render_id_io.h"
#include "ngkernel/model_foundation/inner_model/body_point.h"
#include "ngkernel/model_foundation/inner_model/inner_model_exception.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"

namespace NSModelFoundation {

namespace {
// The same text as getClassName(), which names the element that save() writes. Changing one alone
// would make the stored and the registered names differ.
const RegisterStorable kRegister("BPBasedLineRenderId", &BPBasedLineRenderId::create,
                                 typeid(BPBasedLineRenderId));
}  // namespace

BPBasedLineRenderId::BPBasedLineRenderId(BodyPoint& first, BodyPoint& second,
                                         const SimpleBodyPart* parent, int material_index)
    : RenderId<Line3d>(material_index),
      Storable("", ""),
      first_(&first),
      second_(&second),
      parent_(parent) {}

BPBasedLineRenderId::BPBasedLineRenderId(const IModelNode& node, const std::string& prefix)
    : RenderId<Line3d>(bp_render_id_io::readMaterialIndex(node)),
      Storable("", ""),
      first_(&bp_render_id_io::findBodyPoint(node, "Vertex1", prefix)),
      second_(&bp_render_id_io::findBodyPoint(node, "Vertex2", prefix)),
      parent_(bp_render_id_io::findParent(node)) {}

Line3d BPBasedLineRenderId::get() const {
  return Line3d(first_->getWorldCoordinates(), second_->getWorldCoordinates());
}

const SimpleBodyPart& BPBasedLineRenderId::getBodyPart() const {
  // Without an explicit parent the first point decides, so for a line that joins two parts the
  // order of the points selects the part.
  const SimpleBodyPart* part = parent_ ? parent_ : first_->getParentPtr();
  if (!part) {
    throw InnerModelException(__FILE__, __LINE__, InnerModelException::BODY_PART_UNDETERMINED, "");
  }
  return *part;
}

void BPBasedLineRenderId::save(OModelNode& node, OModelNode::SaveType type, bool qualified) const {
  OModelNode own = node.createChild(getClassName(), type);
  bp_render_id_io::writeMaterialIndex(own, getMaterialIndex());
  own.setAttribute("Vertex1", bp_render_id_io::storedName(*first_, qualified));
  own.setAttribute("Vertex2", bp_render_id_io::storedName(*second_, qualified));
  // Written only when set, so a line that relies on its first point's part still does so once it
  // is read back.
  if (parent_) own.setAttribute("Parent", bp_render_id_io::storedName(*parent_, qualified));
}

void BPBasedLineRenderId::restore(const IModelNode&) {
  bp_render_id_io::refuseRestore(__FILE__, __LINE__);
}

Storable* BPBasedLineRenderId::create(const IModelNode& node, const std::string& prefix) {
  return new BPBasedLineRenderId(node, prefix);
}

}  // namespace NSModelFoundation
