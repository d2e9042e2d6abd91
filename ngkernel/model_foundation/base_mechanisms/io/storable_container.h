// A storable that saves a set of other storables together in one model
// file.  It does not own them; restoring creates them through the registry
// (findable by name in the creation's scope) and leaves the container empty;
// restored objects without a name are deleted at once (no one could reach
// them).  The caller owns the restored objects and deletes only those the
// container held directly, in reverse order (a later one may refer to an
// earlier one); the objects they own are in the same scope but are deleted
// by their owners.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_STORABLE_CONTAINER_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_STORABLE_CONTAINER_H

#include <string>
#include <vector>

#include "ngkernel/model_foundation/base_mechanisms/io/storable.h"

namespace NSModelFoundation {

class StorableContainer : public Storable {
 public:
  StorableContainer() : Storable("", "") {}
  StorableContainer(const IModelNode& node, const std::string& prefix);
  static Storable* create(const IModelNode& node, const std::string& prefix);

  void addStorable(const Storable& object) { objects_.push_back(&object); }
  const std::vector<const Storable*>& getStorables() const { return objects_; }

  void save(OModelNode& node, OModelNode::SaveType type, bool qualified) const override;
  // Not supported: prints the kernel's "not implemented" notice.
  void restore(const IModelNode& node) override;
  std::string getClassNameForObject() const override { return "StorableContainer"; }

 private:
  std::vector<const Storable*> objects_;
};

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_STORABLE_CONTAINER_H
