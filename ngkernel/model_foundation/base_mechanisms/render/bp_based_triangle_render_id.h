// The render id of a triangle given by three body points, with a texture
// index per corner (-1: none).
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_RENDER_BP_BASED_TRIANGLE_RENDER_ID_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_RENDER_BP_BASED_TRIANGLE_RENDER_ID_H

#include <string>

#include "ngkernel/model_foundation/base_mechanisms/io/storable.h"
#include "ngkernel/model_foundation/base_mechanisms/render/abstract_render_id.h"
#include "ngkernel/model_foundation/base_mechanisms/render/render_geometry.h"

namespace NSModelFoundation {

class BodyPoint;

class BPBasedTriangleRenderId : public RenderId<Triangle3d>, public Storable {
 public:
  // Points and parent do not belong to the render id and must outlive it.
  // `flip` reverses the orientation by exchanging the second and the third
  // point; the texture indices stay in their slots.
  BPBasedTriangleRenderId(BodyPoint& p1, BodyPoint& p2, BodyPoint& p3, const SimpleBodyPart* parent,
                          int material_index, bool flip, int texture1 = -1, int texture2 = -1,
                          int texture3 = -1);
  // From its element, with the same flip rule: "Vertex1" to "Vertex3" looked
  // up as prefix + name (InnerModelException 2 when not found), the optional
  // "Parent" as read, "MaterialIndex", and "TexIndex1" to "TexIndex3" when
  // "TexIndex1" is present (all -1 otherwise).
  BPBasedTriangleRenderId(const IModelNode& node, const std::string& prefix, bool flip);

  // The current world positions of the three points, in order.
  Triangle3d get() const override;
  // The parent when set, else the part of the first point
  // (InnerModelException 7 when that point has lost its part).
  const SimpleBodyPart& getBodyPart() const override;
  BodyPoint& getBodyPoint1() const { return *p1_; }
  BodyPoint& getBodyPoint2() const { return *p2_; }
  BodyPoint& getBodyPoint3() const { return *p3_; }
  const SimpleBodyPart* getParent() const { return parent_; }
  int getTextureIndex1() const { return texture1_; }
  int getTextureIndex2() const { return texture2_; }
  int getTextureIndex3() const { return texture3_; }

  // Names as the line render id writes them; the texture indices only when
  // all three are 0 or more.
  void save(OModelNode& node, OModelNode::SaveType type, bool qualified) const override;
  // Not provided: InnerModelException 4.
  void restore(const IModelNode& node) override;
  // From an element, without flipping.
  static Storable* create(const IModelNode& node, const std::string& prefix);
  static std::string getClassName() { return "BPBasedTriangleRenderId"; }
  std::string getClassNameForObject() const override { return getClassName(); }

 private:
  BodyPoint* p1_;
  BodyPoint* p2_;
  BodyPoint* p3_;
  const SimpleBodyPart* parent_;
  int texture1_;
  int texture2_;
  int texture3_;
};

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_RENDER_BP_BASED_TRIANGLE_RENDER_ID_H
