#include "ngkernel/model_foundation/base_mechanisms/render/bp_based_triangle_render_id.h"

#include <typeinfo>
#include <utility>

#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"
#include "ngkernel/model_foundation/base_mechanisms/render/bp_render_id_io.h"
#include "ngkernel/model_foundation/inner_model/body_point.h"
#include "ngkernel/model_foundation/inner_model/inner_model_exception.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"

namespace NSModelFoundation {

namespace {
const RegisterStorable kRegister("BPBasedTriangleRenderId", &BPBasedTriangleRenderId::create,
                                 typeid(BPBasedTriangleRenderId));

int readTexture(const IModelNode& node, const char* name) {
  return node.attributeExists("TexIndex1") ? node.getIntAttribute(name) : -1;
}
}  // namespace

BPBasedTriangleRenderId::BPBasedTriangleRenderId(BodyPoint& p1, BodyPoint& p2, BodyPoint& p3,
                                                 const SimpleBodyPart* parent, int material_index,
                                                 bool flip, int texture1, int texture2,
                                                 int texture3)
    : RenderId<Triangle3d>(material_index),
      Storable("", ""),
      p1_(&p1),
      p2_(&p2),
      p3_(&p3),
      parent_(parent),
      texture1_(texture1),
      texture2_(texture2),
      texture3_(texture3) {
  if (flip) std::swap(p2_, p3_);
}

BPBasedTriangleRenderId::BPBasedTriangleRenderId(const IModelNode& node, const std::string& prefix,
                                                 bool flip)
    : RenderId<Triangle3d>(bp_render_id_io::readMaterialIndex(node)),
      Storable("", ""),
      p1_(&bp_render_id_io::findBodyPoint(node, "Vertex1", prefix)),
      p2_(&bp_render_id_io::findBodyPoint(node, "Vertex2", prefix)),
      p3_(&bp_render_id_io::findBodyPoint(node, "Vertex3", prefix)),
      parent_(bp_render_id_io::findParent(node)),
      texture1_(readTexture(node, "TexIndex1")),
      texture2_(readTexture(node, "TexIndex2")),
      texture3_(readTexture(node, "TexIndex3")) {
  if (flip) std::swap(p2_, p3_);
}

Triangle3d BPBasedTriangleRenderId::get() const {
  return Triangle3d(p1_->getWorldCoordinates(), p2_->getWorldCoordinates(),
                    p3_->getWorldCoordinates());
}

const SimpleBodyPart& BPBasedTriangleRenderId::getBodyPart() const {
  const SimpleBodyPart* part = parent_ ? parent_ : p1_->getParentPtr();
  if (!part) {
    throw InnerModelException(__FILE__, __LINE__, InnerModelException::BODY_PART_UNDETERMINED, "");
  }
  return *part;
}

void BPBasedTriangleRenderId::save(OModelNode& node, OModelNode::SaveType type,
                                   bool qualified) const {
  OModelNode own = node.createChild(getClassName(), type);
  bp_render_id_io::writeMaterialIndex(own, getMaterialIndex());
  own.setAttribute("Vertex1", bp_render_id_io::storedName(*p1_, qualified));
  own.setAttribute("Vertex2", bp_render_id_io::storedName(*p2_, qualified));
  own.setAttribute("Vertex3", bp_render_id_io::storedName(*p3_, qualified));
  if (parent_) own.setAttribute("Parent", bp_render_id_io::storedName(*parent_, qualified));
  if (texture1_ >= 0 && texture2_ >= 0 && texture3_ >= 0) {
    own.setAttribute("TexIndex1", texture1_);
    own.setAttribute("TexIndex2", texture2_);
    own.setAttribute("TexIndex3", texture3_);
  }
}

void BPBasedTriangleRenderId::restore(const IModelNode&) {
  bp_render_id_io::refuseRestore(__FILE__, __LINE__);
}

Storable* BPBasedTriangleRenderId::create(const IModelNode& node, const std::string& prefix) {
  return new BPBasedTriangleRenderId(node, prefix, false);
}

}  // namespace NSModelFoundation
