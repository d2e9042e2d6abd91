// The render id of a point given by one body point.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_RENDER_BP_BASED_POINT_RENDER_ID_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_RENDER_BP_BASED_POINT_RENDER_ID_H

#include <string>

#include "base/vector.h"
#include "ngkernel/model_foundation/base_mechanisms/io/storable.h"
#include "ngkernel/model_foundation/base_mechanisms/render/abstract_render_id.h"

namespace NSModelFoundation {

class BodyPoint;

class BPBasedPointRenderId : public RenderId<Point3d>, public Storable {
 public:
  // The point does not belong to the render id and must outlive it.
  BPBasedPointRenderId(BodyPoint& point, int material_index);
  // From its element: "BodyPoint" (the full name, looked up as read, the
  // prefix is not used) and the optional "MaterialIndex".
  // InnerModelException 2 for a name that names no body point.
  BPBasedPointRenderId(const IModelNode& node, const std::string& prefix);

  // The point's current world position.
  Point3d get() const override;
  // The part that carries the point; InnerModelException 7 for a point that
  // has lost its part.
  const SimpleBodyPart& getBodyPart() const override;
  BodyPoint& getBodyPoint() const { return *point_; }

  // Always the full name of the point, whatever `qualified` says.
  void save(OModelNode& node, OModelNode::SaveType type, bool qualified) const override;
  // Not provided: InnerModelException 4.
  void restore(const IModelNode& node) override;
  static Storable* create(const IModelNode& node, const std::string& prefix);
  static std::string getClassName() { return "BPBasedPointRenderId"; }
  std::string getClassNameForObject() const override { return getClassName(); }

 private:
  BodyPoint* point_;
};

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_RENDER_BP_BASED_POINT_RENDER_ID_H
