// Abstract base of every attribute: a named, typed property that a kernel
// object keeps in its attribute list besides its fixed fields.  The name is
// the storable name (no prefix).  Only persistent attributes are written by
// save and read by restore.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_ATTRIBUTE_BASE_ATTR_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_ATTRIBUTE_BASE_ATTR_H

#include <string>

#include "ngkernel/model_foundation/base_mechanisms/io/storable.h"

namespace NSModelFoundation {

class BaseAttr : public Storable {
 public:
  ~BaseAttr() override;

  // Adds a child "BaseAttr" (save type `type`) holding the attribute "Name".
  // Derived attributes call it for their base part.
  void save(OModelNode& node, OModelNode::SaveType type, bool qualified) const override = 0;
  // Marks the attribute persistent; reads nothing else.
  void restore(const IModelNode& node) override = 0;
  // "BaseAttr" for every attribute, whatever its type (the element name is
  // the attribute's own class name).
  std::string getClassNameForObject() const override;
  // A new copy; the caller owns it.
  virtual BaseAttr* clone() const = 0;

  bool isPersistent() const { return persistent_; }

 protected:
  BaseAttr(const std::string& name, bool persistent);
  // The name is the node's "Name" (the BaseAttr element); persistent.
  explicit BaseAttr(const IModelNode& node);
  BaseAttr(const BaseAttr& other) = default;

 private:
  bool persistent_;
};

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_ATTRIBUTE_BASE_ATTR_H
