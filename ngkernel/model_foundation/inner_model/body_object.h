// Everything of a manikin's body that has a name: body parts and body points.
// A body object sends change messages, is storable under its name and keeps
// a list of named attributes.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_BODY_OBJECT_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_BODY_OBJECT_H

#include <string>

#include "ngkernel/model_foundation/base_mechanisms/attribute/attr_list.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/change_sender.h"
#include "ngkernel/model_foundation/base_mechanisms/io/storable.h"

namespace NSModelFoundation {

class BodyObject : public ChangeSender, public Storable {
 public:
  ~BodyObject() override;

  // A new copy that the caller owns.
  virtual BodyObject* clone() const = 0;

  // Writes the class node "BodyObject" with `type`: the attribute "Name"
  // (only the part after the first "." unless `full_name`) and the
  // attribute list as member "AttrList".
  void save(OModelNode& node, OModelNode::SaveType type, bool full_name) const override = 0;
  // Restores the attribute list from the member node "AttrList" of the
  // "BodyObject" node; the name stays.
  void restore(const IModelNode& node) override = 0;
  std::string getClassNameForObject() const override { return getClassName(); }
  static std::string getClassName() { return "BodyObject"; }

  AttrList& getAttrList() { return attr_list_; }
  const AttrList& getAttrList() const { return attr_list_; }

  // The name without an owner prefix: the part after the first ".".
  static std::string localName(const std::string& name);

 protected:
  BodyObject(const std::string& name, const std::string& prefix);
  // From the "BodyObject" node: "Name" (with the prefix) and "AttrList".
  BodyObject(const IModelNode& node, const std::string& prefix);
  BodyObject(const BodyObject& other);

 private:
  BodyObject& operator=(const BodyObject&) = delete;

  AttrList attr_list_;
};

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_BODY_OBJECT_H
