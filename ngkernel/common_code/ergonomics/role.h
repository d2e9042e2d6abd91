// A role: a named bundle of settings that puts a manikin into a typical
// situation at once (posture model, user-defined posture model, range of
// motion, H-point definition, prepositioning point and posture).  All seven
// settings are strings, empty in a new role.  Roles are kept by name in the
// role factory; they can also be saved and read as storable objects.
//
// Stored form: "Role" with the string attributes "Rolename",
// "PostureModel", "UserdefPostureModel", "Flexibility", "HPoint",
// "PrepositioningPoint" and "PrepositioningPosture", in that order.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_ERGONOMICS_ROLE_H
#define KORVEL_NGKERNEL_COMMON_CODE_ERGONOMICS_ROLE_H

#include <map>
#include <string>
#include <vector>

#include "ngkernel/model_foundation/base_mechanisms/io/storable.h"

namespace NSKorvel {

class Role : public NSModelFoundation::Storable {
 public:
  // The posture-model setting that selects the role's user-defined model.
  static constexpr const char* kUserPostureModel = "user";

  // Empty storable name and settings.
  Role();
  // From a "Role" element: the storable name is "Rolename" (with the
  // context as prefix), then the settings are read.
  Role(const NSModelFoundation::IModelNode& node, const std::string& context);
  Role(const Role& other) = default;
  // Copies the settings; the storable name stays.
  Role& operator=(const Role& other) = default;
  ~Role() override = default;

  static std::string getClassName() { return "Role"; }
  static NSModelFoundation::Storable* create(const NSModelFoundation::IModelNode& node,
                                             const std::string& context);
  std::string getClassNameForObject() const override { return getClassName(); }

  void save(NSModelFoundation::OModelNode& node, NSModelFoundation::OModelNode::SaveType type,
            bool qualified) const override;
  // Reads the seven settings (all or none: a missing attribute changes
  // nothing).
  void restore(const NSModelFoundation::IModelNode& node) override;

  const std::string& getRoleName() const { return role_name_; }
  void setRoleName(const std::string& value) { role_name_ = value; }
  const std::string& getPostureModel() const { return posture_model_; }
  void setPostureModel(const std::string& value) { posture_model_ = value; }
  const std::string& getUserdefPostureModel() const { return userdef_posture_model_; }
  void setUserdefPostureModel(const std::string& value) { userdef_posture_model_ = value; }
  const std::string& getFlexibility() const { return flexibility_; }
  void setFlexibility(const std::string& value) { flexibility_ = value; }
  const std::string& getHPoint() const { return h_point_; }
  void setHPoint(const std::string& value) { h_point_ = value; }
  const std::string& getPrepositioningPoint() const { return prepositioning_point_; }
  void setPrepositioningPoint(const std::string& value) { prepositioning_point_ = value; }
  const std::string& getPrepositioningPosture() const { return prepositioning_posture_; }
  void setPrepositioningPosture(const std::string& value) { prepositioning_posture_ = value; }

 private:
  std::string role_name_;
  std::string posture_model_;
  std::string userdef_posture_model_;
  std::string flexibility_;
  std::string h_point_;
  std::string prepositioning_point_;
  std::string prepositioning_posture_;
};

// The roles of the process by name (byte-wise order).  Pointers handed out
// stay valid until their role is deleted.
class RoleFactory {
 public:
  static RoleFactory& instance();

  // The role of the name, created when missing and in any case reset to
  // empty settings with the role name set.
  Role* createRole(const std::string& name);
  Role* findRole(const std::string& name);
  // Nothing when absent.
  void deleteRole(const std::string& name);
  // All roles in name order.
  std::vector<Role*> listRoles();

 private:
  RoleFactory() = default;
  std::map<std::string, Role> roles_;
};

}  // namespace NSKorvel

#endif  // KORVEL_NGKERNEL_COMMON_CODE_ERGONOMICS_ROLE_H
