// The render id of the line between two body points.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_RENDER_BP_BASED_LINE_RENDER_ID_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_RENDER_BP_BASED_LINE_RENDER_ID_H

#include <string>

#include "ngkernel/model_foundation/base_mechanisms/io/storable.h"
#include "ngkernel/model_foundation/base_mechanisms/render/abstract_render_id.h"
#include "ngkernel/model_foundation/base_mechanisms/render/render_geometry.h"

namespace NSModelFoundation {

class BodyPoint;

class BPBasedLineRenderId : public RenderId<Line3d>, public Storable {
 public:
  // Points and parent do not belong to the render id and must outlive it.
  // `parent` (may be null) is the part the line is drawn with.
  BPBasedLineRenderId(BodyPoint& first, BodyPoint& second, const SimpleBodyPart* parent,
                      int material_index);
  // From its element: "Vertex1" and "Vertex2" looked up as prefix + name
  // (InnerModelException 2 when not found), the optional "Parent" as read
  // (a name that names no part leaves the parent null) and "MaterialIndex".
  BPBasedLineRenderId(const IModelNode& node, const std::string& prefix);

  // The current world positions of the two points.
  Line3d get() const override;
  // The parent when set, else the part of the first point
  // (InnerModelException 7 when that point has lost its part).
  const SimpleBodyPart& getBodyPart() const override;
  BodyPoint& getBodyPoint1() const { return *first_; }
  BodyPoint& getBodyPoint2() const { return *second_; }
  const SimpleBodyPart* getParent() const { return parent_; }

  // Names of points and parent: full, or (qualified false) without their
  // owner part.
  void save(OModelNode& node, OModelNode::SaveType type, bool qualified) const override;
  // Not provided: InnerModelException 4.
  void restore(const IModelNode& node) override;
  static Storable* create(const IModelNode& node, const std::string& prefix);
  static std::string getClassName() { return "BPBasedLineRenderId"; }
  std::string getClassNameForObject() const override { return getClassName(); }

 private:
  BodyPoint* first_;
  BodyPoint* second_;
  const SimpleBodyPart* parent_;
};

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_RENDER_BP_BASED_LINE_RENDER_ID_H
