#include "ngkernel/model_foundation/base_mechanisms/attribute/name_backup.h"

#include <gtest/gtest.h>

#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "ngkernel/model_foundation/base_mechanisms/attribute/attribute.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_base_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "testsupport/kernel_installation.h"

using korvel_test::KernelInstallation;
using NSModelFoundation::IntAttr;
using NSModelFoundation::ModelBaseException;
using NSModelFoundation::ModelFile;
using NSModelFoundation::NameBackup;
using NSModelFoundation::Storable;

namespace KORVEL_UNITY_ID {

struct Point {};

// A lookup failure of the body model.
class LookupError : public ModelBaseException {
 public:
  LookupError() : ModelBaseException(__FILE__, __LINE__, 1, "") {}
};

// A manikin with named body points and a map of user-defined names; every
// set or removal counts as one sending of the name changes.
class FakeManikin {
 public:
  explicit FakeManikin(std::set<std::string> point_names) {
    for (const std::string& n : point_names) points[n];
  }
  NameBackup::NameMap getUserDefNames() const { return user_names; }
  template <class T>
  T* find(const std::string& name) {
    if (name.rfind("Bad.", 0) == 0) throw LookupError();
    auto it = points.find(name);
    if (it != points.end()) return &it->second;
    auto user = user_names.find(name);
    return user == user_names.end() ? nullptr : find<T>(user->second);
  }
  std::list<std::string> getAllNames(const std::string& name) const {
    std::list<std::string> names;
    for (const auto& e : user_names)
      if (e.second == name) names.push_back(e.first);
    return names;
  }
  void removeUserDefName(const std::string& name) {
    user_names.erase(name);
    ++messages;
  }
  void setUserDefName(const std::string& generic, const std::string& user) {
    user_names[user] = generic;
    ++messages;
  }
  std::map<std::string, Point> points;
  NameBackup::NameMap user_names;
  int messages = 0;
};

bool Apply(const NameBackup& backup, FakeManikin& manikin, bool check_existing,
           bool remove_other_names) {
  return backup.restoreNames<FakeManikin, Point>(manikin, check_existing, remove_other_names);
}

TEST(NameBackup, AppliesNamesToAManikin) {
  FakeManikin source({"InnerModel.A", "InnerModel.B", "InnerModel.C"});
  source.user_names = {{"Knee", "InnerModel.A"}, {"Hip", "InnerModel.B"}, {"Toe", "InnerModel.C"}};
  const NameBackup backup(source);
  EXPECT_EQ(backup.getNames(), source.user_names);

  // The target lacks C: the other names are applied, the result is false.
  FakeManikin target({"InnerModel.A", "InnerModel.B"});
  target.user_names = {
      {"Knee", "InnerModel.B"}, {"Hip", "InnerModel.B"}, {"Extra", "InnerModel.A"}};
  EXPECT_FALSE(Apply(backup, target, false, false));
  EXPECT_EQ(target.user_names.at("Knee"), "InnerModel.A");  // moved from B to A
  EXPECT_EQ(target.user_names.at("Hip"), "InnerModel.B");
  EXPECT_EQ(target.user_names.count("Toe"), 0u);
  EXPECT_EQ(target.messages, 2);

  // Checking existing names: nothing is sent for names already in place.
  target.messages = 0;
  EXPECT_FALSE(Apply(backup, target, true, false));
  EXPECT_EQ(target.messages, 0);

  // Removing other names: A keeps only the saved one.
  target.messages = 0;
  EXPECT_FALSE(Apply(backup, target, false, true));
  EXPECT_EQ(target.user_names.count("Extra"), 0u);
  EXPECT_EQ(target.user_names.at("Knee"), "InnerModel.A");
  EXPECT_EQ(target.user_names.size(), 2u);

  // A lookup error counts as an unknown point.
  FakeManikin with_bad({"InnerModel.A"});
  with_bad.user_names = {{"Grip", "Bad.X"}, {"Knee", "InnerModel.A"}};
  const NameBackup bad(with_bad);
  FakeManikin other({"InnerModel.A"});
  EXPECT_FALSE(Apply(bad, other, true, true));
  EXPECT_EQ(other.user_names, (NameBackup::NameMap{{"Knee", "InnerModel.A"}}));
  FakeManikin complete({"InnerModel.A", "InnerModel.B", "InnerModel.C"});
  EXPECT_TRUE(Apply(backup, complete, false, false));
}

TEST(NameBackup, ModelFileRoundTrip) {
  KernelInstallation installation;
  FakeManikin manikin({"InnerModel.A"});
  manikin.user_names = {{"Knee", "InnerModel.A"}, {"Patella", "InnerModel.A"}};
  NameBackup backup(manikin);
  backup.getAttrList().addAttribute(new IntAttr("Version", 2), true);

  std::string content;
  {
    ModelFile out(content, ModelFile::StringIO);
    out.save(backup, ModelFile::Plain);
  }
  EXPECT_NE(content.find("<BNameBackup>"), std::string::npos) << content;
  EXPECT_NE(content.find("UserdefName=\"Patella\""), std::string::npos);
  ModelFile in(content, ModelFile::StringIO);
  std::unique_ptr<Storable> read(in.create(nullptr));
  auto* back = dynamic_cast<NameBackup*>(read.get());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->getNames(), manikin.user_names);
  ASSERT_NE(back->getAttrList().findAttribute("Version"), nullptr);

  // A copy keeps the names but starts with an empty attribute list.
  NameBackup copy(*back);
  EXPECT_EQ(copy.getNames(), manikin.user_names);
  EXPECT_TRUE(copy.getAttrList().getAttributes().empty());

  // Restoring adds to and overwrites the entries held.
  NameBackup more;
  ModelFile again(content, ModelFile::StringIO);
  more.restore(again.getTopNode());
  EXPECT_EQ(more.getNames(), manikin.user_names);
}

}  // namespace KORVEL_UNITY_ID
