// The abstract bases of a manikin's skin: the skin, an attached object made
// of skin points that can place reference points on its surface, and the
// skin point, a named body point of the skin with a display switch.  The
// sliced skin and its slice points are the concrete classes.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_SKIN_SKIN_H
#define KORVEL_NGKERNEL_COMMON_CODE_SKIN_SKIN_H

#include <string>

#include "ngkernel/model_foundation/inner_model/body_point.h"
#include "ngkernel/model_foundation/manikin/attached_object.h"

namespace NSCommonCode {
namespace NSRefPoint {
class RefPoint;
}  // namespace NSRefPoint

namespace NSSkin {

using NSRefPoint::RefPoint;

class Skin : public NSModelFoundation::AttachedObject {
 public:
  using BasicManikin = NSModelFoundation::BasicManikin;
  using IModelNode = NSModelFoundation::IModelNode;
  using OModelNode = NSModelFoundation::OModelNode;
  using SimpleBodyPart = NSModelFoundation::SimpleBodyPart;

  // A new reference point on the skin near `position` (the caller owns it).
  // The three texts are the point's name, its kind and a name prefix.
  virtual RefPoint* createReferencePoint(const Point3d& position, const std::string& name,
                                         const std::string& kind, SimpleBodyPart* part,
                                         const std::string& prefix) = 0;

  // Child "Skin" (save type `type`) with the attached-object part as base
  // class node.  Pure, with a body that the derived class calls.
  void save(OModelNode& node, OModelNode::SaveType type, bool full_name) const override = 0;
  // Restores the attached-object part from the base-class node
  // "AttachedObject" of the "Skin" node.
  void restore(const IModelNode& node) override = 0;
  std::string getClassNameForObject() const override { return "Skin"; }

 protected:
  Skin(const std::string& name, BasicManikin& manikin) : AttachedObject(name, manikin) {}
  // From the "Skin" node: its base-class node "AttachedObject".
  explicit Skin(const IModelNode& node) : AttachedObject(node.getBaseClassNode("AttachedObject")) {}
  Skin(const Skin& other) : AttachedObject(other) {}
};

class SkinPoint : public NSModelFoundation::BodyPoint {
 public:
  using IModelNode = NSModelFoundation::IModelNode;
  using OModelNode = NSModelFoundation::OModelNode;

  SkinPoint* clone() const override = 0;

  // Child "SkinPoint" with the body-point part as base class node and, only
  // for a point that is not displayed, "toBeDisplayed" = "false".
  void save(OModelNode& node, OModelNode::SaveType type, bool full_name) const override = 0;
  // The body-point part, then the display switch as the constructor reads
  // it (absent: true).
  void restore(const IModelNode& node) override = 0;
  std::string getClassNameForObject() const override { return "SkinPoint"; }

  bool isToBeDisplayed() const { return to_be_displayed_; }

 protected:
  SkinPoint(NSModelFoundation::SimpleBodyPart& part, const std::string& name)
      : BodyPoint(part, name, "") {}
  // From the "SkinPoint" node: base-class node "BodyPoint"; the point is
  // displayed unless "toBeDisplayed" is there with another text than
  // "true".
  SkinPoint(const IModelNode& node, const std::string& prefix);
  SkinPoint(const SkinPoint& other) = default;

 private:
  void readDisplaySwitch(const IModelNode& node);

  bool to_be_displayed_ = true;
};

}  // namespace NSSkin
}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_SKIN_SKIN_H
