#include "ngkernel/common_code/ergonomics/role.h"

#include <typeinfo>

#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"

namespace NSKorvel {

using NSModelFoundation::IModelNode;
using NSModelFoundation::OModelNode;

namespace {

const NSModelFoundation::RegisterStorable kRegisterRole(Role::getClassName(), &Role::create,
                                                        typeid(Role));

constexpr char kRolename[] = "Rolename";
constexpr char kPostureModel[] = "PostureModel";
constexpr char kUserdefPostureModel[] = "UserdefPostureModel";
constexpr char kFlexibility[] = "Flexibility";
constexpr char kHPoint[] = "HPoint";
constexpr char kPrepositioningPoint[] = "PrepositioningPoint";
constexpr char kPrepositioningPosture[] = "PrepositioningPosture";

}  // namespace

Role::Role() : Storable("", "") {}

Role::Role(const IModelNode& node, const std::string& context)
    : Storable(node.getStringAttribute(kRolename), context) {
  Role::restore(node);
}

NSModelFoundation::Storable* Role::create(const IModelNode& node, const std::string& context) {
  return new Role(node, context);
}

void Role::save(OModelNode& node, OModelNode::SaveType type, bool) const {
  OModelNode self = node.createChild(getClassName(), type);
  self.setAttribute(kRolename, role_name_);
  self.setAttribute(kPostureModel, posture_model_);
  self.setAttribute(kUserdefPostureModel, userdef_posture_model_);
  self.setAttribute(kFlexibility, flexibility_);
  self.setAttribute(kHPoint, h_point_);
  self.setAttribute(kPrepositioningPoint, prepositioning_point_);
  self.setAttribute(kPrepositioningPosture, prepositioning_posture_);
}

void Role::restore(const IModelNode& node) {
  // Everything is read before anything changes.
  std::string values[] = {
      node.getStringAttribute(kRolename),
      node.getStringAttribute(kPostureModel),
      node.getStringAttribute(kUserdefPostureModel),
      node.getStringAttribute(kFlexibility),
      node.getStringAttribute(kHPoint),
      node.getStringAttribute(kPrepositioningPoint),
      node.getStringAttribute(kPrepositioningPosture),
  };
  role_name_.swap(values[0]);
  posture_model_.swap(values[1]);
  userdef_posture_model_.swap(values[2]);
  flexibility_.swap(values[3]);
  h_point_.swap(values[4]);
  prepositioning_point_.swap(values[5]);
  prepositioning_posture_.swap(values[6]);
}

RoleFactory& RoleFactory::instance() {
  static RoleFactory factory;
  return factory;
}

Role* RoleFactory::createRole(const std::string& name) {
  Role& role = roles_[name];
  role = Role();
  role.setRoleName(name);
  return &role;
}

Role* RoleFactory::findRole(const std::string& name) {
  auto found = roles_.find(name);
  return found == roles_.end() ? nullptr : &found->second;
}

void RoleFactory::deleteRole(const std::string& name) { roles_.erase(name); }

std::vector<Role*> RoleFactory::listRoles() {
  std::vector<Role*> roles;
  roles.reserve(roles_.size());
  for (auto& entry : roles_) roles.push_back(&entry.second);
  return roles;
}

}  // namespace NSKorvel
