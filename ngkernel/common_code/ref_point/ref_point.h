// The base of every reference point: a named point that users, tasks and
// imported objects place on a manikin, on the skin, fixed in a body part or
// on an existing body point.  A reference point is a body point of its
// parent simple body part (name, local coordinates, cached world position)
// and a derivable point for the posture prediction.  It lives in the
// manikin's reference-point container, which owns it.
//
// Model file: a derived reference point writes its own element and inside
// it the base-class part "RefPoint", which holds the base-class part
// "BodyPoint".  "RefPoint" itself is not registered for restoring.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_REF_POINT_REF_POINT_H
#define KORVEL_NGKERNEL_COMMON_CODE_REF_POINT_REF_POINT_H

#include <string>

#include "base/vector.h"
#include "ngkernel/model_foundation/inner_model/body_point.h"

namespace NSCommonCode {
namespace NSRefPoint {

class RefPoint : public NSModelFoundation::BodyPoint {
 public:
  using IModelNode = NSModelFoundation::IModelNode;
  using OModelNode = NSModelFoundation::OModelNode;

  ~RefPoint() override = default;

  RefPoint* clone() const override = 0;

  // Re-attaches the point so that it lies at `world`.
  virtual void updateConnection(const Point3d& world) = 0;

  // Child "RefPoint" of `node` with `type`, holding the body-point part as
  // base-class part.  Pure, with the body that derived classes call.
  void save(OModelNode& node, OModelNode::SaveType type, bool full_name) const override = 0;
  // Restores the body-point part from the base-class node "BodyPoint" of
  // `node`.  The reference points of this system refuse it; they are
  // rebuilt by their restoring constructors.
  void restore(const IModelNode& node) override = 0;
  std::string getClassNameForObject() const override { return getClassName(); }
  static std::string getClassName() { return "RefPoint"; }

 protected:
  // `prefix` is passed empty by the derived classes.
  RefPoint(NSModelFoundation::SimpleBodyPart& parent, const std::string& name,
           const std::string& prefix)
      : BodyPoint(parent, name, prefix) {}
  // From the "RefPoint" node: its base-class node "BodyPoint".
  RefPoint(const IModelNode& node, const std::string& prefix)
      : BodyPoint(node.getBaseClassNode("BodyPoint"), prefix) {}
  RefPoint(const RefPoint& other) = default;
};

}  // namespace NSRefPoint
}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_REF_POINT_REF_POINT_H
