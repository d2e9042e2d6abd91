/*
 * Writes and reads the model file parts that belong to the abstract skin and its points. Both save
 * methods open a child node for their own class and put the base class inside it as a base-class
 * node, which restore fetches by the base's name.
 */
#include "ngkernel/common_code/skin/skin.h"

namespace NSCommonCode {
namespace NSSkin {

void Skin::save(OModelNode& node, OModelNode::SaveType type, bool full_name) const {
  OModelNode own = node.createChild("Skin", type);
  AttachedObject::save(own, OModelNode::BaseClass, full_name);
}

void Skin::restore(const IModelNode& node) {
  AttachedObject::restore(node.getBaseClassNode("AttachedObject"));
}

SkinPoint::SkinPoint(const IModelNode& node, const std::string& prefix)
    : BodyPoint(node.getBaseClassNode("BodyPoint"), prefix) {
  readDisplaySwitch(node);
}

void SkinPoint::readDisplaySwitch(const IModelNode& node) {
  to_be_displayed_ =
      !node.attributeExists("toBeDisplayed") || node.getStringAttribute("toBeDisplayed") == "true";
}

void SkinPoint::save(OModelNode& node, OModelNode::SaveType type, bool full_name) const {
  OModelNode own = node.createChild("SkinPoint", type);
  BodyPoint::save(own, OModelNode::BaseClass, full_name);
  // The switch is written just for a hidden point, since readDisplaySwitch takes a missing
  // attribute as true.
  if (!to_be_displayed_) own.setAttribute("toBeDisplayed", std::string("false"));
}

void SkinPoint::restore(const IModelNode& node) {
  BodyPoint::restore(node.getBaseClassNode("BodyPoint"));
  readDisplaySwitch(node);
}

}  // namespace NSSkin
}  // namespace NSCommonCode
