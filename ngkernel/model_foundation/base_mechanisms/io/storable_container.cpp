#include "ngkernel/model_foundation/base_mechanisms/io/storable_container.h"

#include <iostream>

#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"
#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"

namespace NSModelFoundation {

namespace {
const RegisterStorable g_register("StorableContainer", &StorableContainer::create,
                                  typeid(StorableContainer));
}

StorableContainer::StorableContainer(const IModelNode& node, const std::string&)
    : Storable("", "") {
  SaveRestoreRegistry& registry = SaveRestoreRegistry::getInstance();
  for (const IModelNode& member : node.getMemberNodes()) {
    Storable* object = registry.create(member.getNodeName(), member, "");
    // An unnamed object can never be found again and has no owner.
    if (object->getName().empty()) delete object;
  }
}

Storable* StorableContainer::create(const IModelNode& node, const std::string& prefix) {
  return new StorableContainer(node, prefix);
}

void StorableContainer::save(OModelNode& node, OModelNode::SaveType type, bool) const {
  OModelNode element = node.createChild("StorableContainer", type);
  for (const Storable* object : objects_) object->save(element, OModelNode::Member, true);
}

void StorableContainer::restore(const IModelNode&) {
  std::cout << "Method " << getClassNameForObject() << "::"
            << "restore"
            << " not yet implemented in file " << __FILE__ << ", line " << __LINE__ << std::endl;
}

}  // namespace NSModelFoundation
