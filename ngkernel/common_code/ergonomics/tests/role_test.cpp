// Roles: their model-file form and the role factory.
#include "ngkernel/common_code/ergonomics/role.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/model_error.h"

namespace KORVEL_UNITY_ID {

using NSKorvel::Role;
using NSKorvel::RoleFactory;
using NSModelFoundation::ModelFile;

std::vector<std::string> Settings(const Role& role) {
  return {role.getRoleName(),
          role.getPostureModel(),
          role.getUserdefPostureModel(),
          role.getFlexibility(),
          role.getHPoint(),
          role.getPrepositioningPoint(),
          role.getPrepositioningPosture()};
}

Role Driver() {
  Role role;
  role.setRoleName("Driver");
  role.setPostureModel(Role::kUserPostureModel);
  role.setUserdefPostureModel("My model");
  role.setFlexibility("Stiff");
  role.setHPoint("0012.50");
  role.setPrepositioningPoint("PHPT");
  role.setPrepositioningPosture("auto");
  return role;
}

class RoleFactoryTest : public ::testing::Test {
 protected:
  RoleFactoryTest() { clear(); }
  ~RoleFactoryTest() override { clear(); }
  static void clear() {
    for (Role* role : RoleFactory::instance().listRoles()) {
      const std::string name = role->getRoleName();
      RoleFactory::instance().deleteRole(name);
    }
  }
};

// Saved and read back as a registered class: all seven settings as text,
// the storable name from "Rolename"; a node that lacks a setting changes
// nothing.
TEST(Role, SavedAndRestoredKeepsAllSettings) {
  korvel_test::KernelInstallation installation;
  std::string text;
  ModelFile(text, ModelFile::StringIO).save(Driver(), ModelFile::Plain);
  EXPECT_NE(text.find("HPoint=\"0012.50\""), std::string::npos) << text;

  ModelFile file(text, ModelFile::StringIO);
  std::unique_ptr<NSModelFoundation::Storable> back(file.create(nullptr));
  auto* role = dynamic_cast<Role*>(back.get());
  ASSERT_NE(role, nullptr);
  EXPECT_EQ(Settings(*role), Settings(Driver()));
  EXPECT_EQ(role->getName(), "Driver");
  EXPECT_EQ(role->getClassNameForObject(), "Role");

  Role other;
  other.restore(file.getTopNode());
  EXPECT_EQ(Settings(other), Settings(Driver()));
  EXPECT_EQ(other.getName(), "");

  std::string without = text;
  without.replace(without.find("Flexibility="), 12, "Flexibilit_=");
  ModelFile broken(without, ModelFile::StringIO);
  Role kept = Driver();
  kept.setHPoint("kept");
  EXPECT_GT(korvel_test::AnyErrorOf([&] { kept.restore(broken.getTopNode()); }), 0);
  EXPECT_EQ(kept.getHPoint(), "kept");
  EXPECT_EQ(kept.getFlexibility(), "Stiff");
}

TEST_F(RoleFactoryTest, CreateFindListAndDelete) {
  RoleFactory& factory = RoleFactory::instance();
  Role* b = factory.createRole("b");
  Role* a = factory.createRole("a");
  factory.createRole("B");
  *a = Driver();
  a->setRoleName("a");
  EXPECT_EQ(factory.findRole("a"), a);
  EXPECT_EQ(factory.findRole("c"), nullptr);

  // Byte-wise name order.
  std::vector<std::string> names;
  for (Role* role : factory.listRoles()) names.push_back(role->getRoleName());
  EXPECT_EQ(names, (std::vector<std::string>{"B", "a", "b"}));

  // Creating an existing role resets it in place.
  EXPECT_EQ(factory.createRole("a"), a);
  EXPECT_EQ(Settings(*a), (std::vector<std::string>{"a", "", "", "", "", "", ""}));

  factory.deleteRole("unknown");
  EXPECT_EQ(factory.listRoles().size(), 3u);
  factory.deleteRole("a");
  EXPECT_EQ(factory.findRole("a"), nullptr);
  // Other roles' pointers stay valid.
  EXPECT_EQ(factory.findRole("b"), b);
  EXPECT_EQ(b->getRoleName(), "b");
}

}  // namespace KORVEL_UNITY_ID
