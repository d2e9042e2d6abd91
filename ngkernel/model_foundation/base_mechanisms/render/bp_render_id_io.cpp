#include "ngkernel/model_foundation/base_mechanisms/render/bp_render_id_io.h"

#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"
#include "ngkernel/model_foundation/base_mechanisms/io/storable.h"
#include "ngkernel/model_foundation/inner_model/body_point.h"
#include "ngkernel/model_foundation/inner_model/inner_model_exception.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"

namespace NSModelFoundation {
namespace bp_render_id_io {

std::string storedName(const Storable& object, bool qualified) {
  return qualified ? object.getName() : BodyObject::localName(object.getName());
}

void writeMaterialIndex(OModelNode& node, int material_index) {
  if (material_index != -1) node.setAttribute("MaterialIndex", material_index);
}

int readMaterialIndex(const IModelNode& node) {
  return node.attributeExists("MaterialIndex") ? node.getIntAttribute("MaterialIndex") : -1;
}

BodyPoint& findBodyPoint(const IModelNode& node, const std::string& attribute,
                         const std::string& prefix) {
  const std::string name = node.getStringAttribute(attribute);
  // An empty name would match any registered point.
  BodyPoint* point = name.empty()
                         ? nullptr
                         : SaveRestoreRegistry::getInstance().findEntity<BodyPoint>(prefix + name);
  if (!point) {
    throw InnerModelException(__FILE__, __LINE__, InnerModelException::ELEMENT_NOT_FOUND, name);
  }
  return *point;
}

SimpleBodyPart* findParent(const IModelNode& node) {
  if (!node.attributeExists("Parent")) return nullptr;
  const std::string name = node.getStringAttribute("Parent");
  if (name.empty()) return nullptr;
  return SaveRestoreRegistry::getInstance().findEntity<SimpleBodyPart>(name);
}

void refuseRestore(const char* file, int line) {
  throw InnerModelException(file, line, InnerModelException::INVALID_OPERATION, "");
}

}  // namespace bp_render_id_io
}  // namespace NSModelFoundation
