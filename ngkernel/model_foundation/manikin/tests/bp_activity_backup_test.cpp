#include "ngkernel/model_foundation/manikin/bp_activity_backup.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ngkernel/model_foundation/base_mechanisms/attribute/attribute.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_base_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/inner_model/tests/body_test_support.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/xml_document.h"

using korvel_test::KernelInstallation;
using korvel_test::XmlDocument;
using NSModelFoundation::BodyPoint;
using NSModelFoundation::BPActivityBackup;
using NSModelFoundation::IModelNode;
using NSModelFoundation::IntAttr;
using NSModelFoundation::ModelBaseException;
using NSModelFoundation::ModelFile;
using NSModelFoundation::SkeletonPoint;
using NSModelFoundation::StartBodyPart;
using NSModelFoundation::Storable;
using NSModelFoundation::StringAttr;
using NSModelFoundation::testing_support::Posture;
using NSModelFoundation::testing_support::Recorder;

namespace KORVEL_UNITY_ID {

// The stand-in manikin's exception.
class FakeManikinError : public std::runtime_error {
 public:
  FakeManikinError(const std::string&, int, int error, const std::string& add_info)
      : std::runtime_error(add_info), error(error) {}
  int error;
};

// The inner model or an attached object: finds its points by their own names.
class FakeOwner {
 public:
  explicit FakeOwner(std::string name) : name_(std::move(name)) {}
  const std::string& getName() const { return name_; }
  template <class T>
  T* find(const std::string& local) const {
    auto it = points.find(local);
    return it == points.end() ? nullptr : it->second;
  }
  std::map<std::string, BodyPoint*> points;

 private:
  std::string name_;
};

// A manikin over real body points on one start part.  Points are made with
// add(owner, name), listed in creation order; owner names qualify lookups
// ("InnerModel.A", "Shoe.A"), and an unknown owner throws.
class FakeManikin {
 public:
  FakeManikin()
      : part_("STE", {Posture("Translation-x", -1, 1, 0), Posture("Translation-y", -1, 1, 0),
                      Posture("Translation-z", -1, 1, 0)}) {}

  BodyPoint& add(FakeOwner& owner, const std::string& name, bool active) {
    auto* point = new SkeletonPoint(part_, name);
    point->setActivity(active ? BodyPoint::kActive : BodyPoint::kInactive);
    owner.points[point->getName()] = point;
    all_.push_back(point);
    return *point;
  }
  BodyPoint& add(const std::string& name, bool active) { return add(inner, name, active); }

  std::vector<const BodyPoint*> getActiveBodyPoints() const {
    std::vector<const BodyPoint*> active;
    for (const BodyPoint* p : all_)
      if (p->getActivity() == BodyPoint::kActive) active.push_back(p);
    return active;
  }
  std::string mapNameToGenName(const std::string& name) const {
    auto it = mapped.find(name);
    if (it == mapped.end()) throw FakeManikinError(__FILE__, __LINE__, 1, name);
    return it->second;
  }
  const FakeOwner& getInnerModel() const { return inner; }
  const std::vector<FakeOwner*>& getAttachedObjects() const { return attached; }

  template <class T>
  T* find(const std::string& name) {
    const std::size_t dot = name.find('.');
    const std::string owner = name.substr(0, dot);
    const std::string local = dot == std::string::npos ? name : name.substr(dot + 1);
    if (owner == inner.getName()) return inner.find<T>(local);
    for (FakeOwner* object : attached)
      if (object->getName() == owner) return object->find<T>(local);
    throw FakeManikinError(__FILE__, __LINE__, 1, owner);
  }

  FakeOwner inner{"InnerModel"};
  std::vector<FakeOwner*> attached;
  std::map<std::string, std::string> mapped;

 private:
  StartBodyPart part_;  // owns the points
  std::vector<BodyPoint*> all_;
};

}  // namespace KORVEL_UNITY_ID

template <>
struct NSModelFoundation::ManikinExceptionOf<KORVEL_UNITY_ID::FakeManikin> {
  using type = KORVEL_UNITY_ID::FakeManikinError;
};

namespace KORVEL_UNITY_ID {

using Names = BPActivityBackup::NameSet;

TEST(BPActivityBackup, RecordsActivePointsUnderTheirGenericNames) {
  FakeManikin manikin;
  FakeOwner shoe("Shoe"), skin("Skin");
  manikin.attached = {&skin, &shoe};
  manikin.add("A", true);
  manikin.add("Off", false);
  // A point the name maps know is recorded under its mapped name.
  manikin.add("Mapped", true);
  manikin.mapped["Mapped"] = "InnerModel.Renamed";
  // Attached points; the inner model's "Heel" is another point, so the
  // shoe's is recorded under the shoe.  Attached objects are tried in order.
  manikin.add("Heel", false);
  manikin.add(shoe, "Heel", true);
  BodyPoint& both = manikin.add(skin, "Both", true);
  shoe.points["Both"] = &both;

  const BPActivityBackup backup(manikin);
  EXPECT_EQ(backup.getNames(),
            (Names{"InnerModel.A", "InnerModel.Renamed", "Shoe.Heel", "Skin.Both"}));
  EXPECT_TRUE(backup.getAttrList().getAttributes().empty());

  // A point that no owner claims fails the construction with error 3.
  FakeOwner stray("Stray");
  manikin.add(stray, "Lost", true);
  try {
    BPActivityBackup failed(manikin);
    ADD_FAILURE() << "no error for an unclaimed point";
  } catch (const FakeManikinError& e) {
    EXPECT_EQ(e.error, BPActivityBackup::kNoGenericName);
    EXPECT_EQ(e.error, 3);
    EXPECT_STREQ(e.what(), "");
  }
}

TEST(BPActivityBackup, RestoreActivityMakesRecordedPointsActiveAgain) {
  Recorder on_a, on_b;  // outlive the points, which announce their end
  FakeManikin manikin;
  BodyPoint& a = manikin.add("A", true);
  BodyPoint& b = manikin.add("B", true);
  BodyPoint& c = manikin.add("C", false);
  const BPActivityBackup backup(manikin);
  ASSERT_EQ(backup.getNames(), (Names{"InnerModel.A", "InnerModel.B"}));

  b.setActivity(BodyPoint::kInactive);
  c.setActivity(BodyPoint::kActive);
  on_a.listenTo(a, {&BodyPoint::kActivationChanged});
  on_b.listenTo(b, {&BodyPoint::kActivationChanged});

  EXPECT_TRUE(backup.restoreActivity(manikin));
  EXPECT_EQ(a.getActivity(), BodyPoint::kActive);
  EXPECT_EQ(b.getActivity(), BodyPoint::kActive);
  EXPECT_EQ(c.getActivity(), BodyPoint::kActive);  // not recorded: kept
  // Only the point that changed announces it.
  EXPECT_EQ(on_a.count(BodyPoint::kActivationChanged), 0);
  EXPECT_EQ(on_b.count(BodyPoint::kActivationChanged), 1);
}

TEST(BPActivityBackup, BackupOutlivesItsManikinAndAppliesToAnotherByName) {
  std::unique_ptr<BPActivityBackup> backup;
  FakeOwner source_shoe("Shoe");
  {
    FakeManikin source;
    source.attached = {&source_shoe};
    source.add("A", true);
    source.add("B", true);
    source.add(source_shoe, "Toe", true);
    // A name whose owner is unknown to the target throws on lookup there.
    FakeOwner gone("Gone");
    source.attached.push_back(&gone);
    source.add(gone, "X", true);
    backup = std::make_unique<BPActivityBackup>(source);
    // Later changes of the manikin do not reach the backup.
    source.add("Later", true);
  }
  ASSERT_EQ(backup->getNames(), (Names{"Gone.X", "InnerModel.A", "InnerModel.B", "Shoe.Toe"}));

  // The target lacks B and the owner "Gone": the known points are still
  // made active and the result is false.
  FakeManikin target;
  FakeOwner target_shoe("Shoe");
  target.attached = {&target_shoe};
  BodyPoint& a = target.add("A", false);
  BodyPoint& toe = target.add(target_shoe, "Toe", false);
  BodyPoint& other = target.add("Other", false);
  EXPECT_FALSE(backup->restoreActivity(target));
  EXPECT_EQ(a.getActivity(), BodyPoint::kActive);
  EXPECT_EQ(toe.getActivity(), BodyPoint::kActive);
  EXPECT_EQ(other.getActivity(), BodyPoint::kInactive);

  // An empty backup applies to any manikin.
  EXPECT_TRUE(BPActivityBackup().restoreActivity(target));
}

std::string SaveToString(const Storable& object) {
  std::string content;
  ModelFile out(content, ModelFile::StringIO);
  out.save(object, ModelFile::Plain);
  return content;
}

TEST(BPActivityBackup, ModelFileRoundTrip) {
  KernelInstallation installation;
  FakeManikin manikin;
  manikin.add("A", true);
  manikin.add("B", true);
  BPActivityBackup backup(manikin);
  backup.getAttrList().addAttribute(new IntAttr("Version", 2), true);

  std::string content = SaveToString(backup);
  const std::size_t a = content.find("<MNameEntry GenericName=\"InnerModel.A\"");
  const std::size_t b = content.find("<MNameEntry GenericName=\"InnerModel.B\"");
  const std::size_t attrs = content.find("<MAttrList");
  EXPECT_NE(content.find("<BBPActivityBackup>"), std::string::npos) << content;
  EXPECT_TRUE(a < b && b < attrs && attrs != std::string::npos) << content;

  ModelFile in(content, ModelFile::StringIO);
  std::unique_ptr<Storable> read(in.create(nullptr));
  auto* back = dynamic_cast<BPActivityBackup*>(read.get());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->getNames(), backup.getNames());
  EXPECT_EQ(back->getName(), "");
  auto* version = dynamic_cast<IntAttr*>(back->getAttrList().findAttribute("Version"));
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(version->get(), 2);

  // A copy clones the attributes.
  BPActivityBackup copy(*back);
  EXPECT_EQ(copy.getNames(), backup.getNames());
  const auto* copied = dynamic_cast<IntAttr*>(copy.getAttrList().findAttribute("Version"));
  ASSERT_NE(copied, nullptr);
  EXPECT_NE(copied, version);
  EXPECT_EQ(copied->get(), 2);

  // The restored backup applies to a newly built manikin.
  FakeManikin fresh;
  BodyPoint& fresh_a = fresh.add("A", false);
  BodyPoint& fresh_b = fresh.add("B", false);
  EXPECT_TRUE(back->restoreActivity(fresh));
  EXPECT_EQ(fresh_a.getActivity(), BodyPoint::kActive);
  EXPECT_EQ(fresh_b.getActivity(), BodyPoint::kActive);

  // Restoring replaces the names held.
  BPActivityBackup other;
  std::string empty = SaveToString(BPActivityBackup());
  ModelFile again(empty, ModelFile::StringIO);
  other.restore(in.getTopNode());
  other.restore(again.getTopNode());
  EXPECT_TRUE(other.getNames().empty());
}

TEST(BPActivityBackup, RestoreFromNodes) {
  KernelInstallation installation;
  // A name stored twice is held, and saved, once.
  {
    XmlDocument xml(
        "<BBPActivityBackup><MNameEntry GenericName='InnerModel.A'/>"
        "<MNameEntry GenericName='Shoe.Toe'/><MNameEntry GenericName='InnerModel.A'/>"
        "<MAttrList/></BBPActivityBackup>");
    const BPActivityBackup backup(IModelNode(xml.element()), "ignored.");
    EXPECT_EQ(backup.getNames(), (Names{"InnerModel.A", "Shoe.Toe"}));
    std::string content = SaveToString(backup);
    EXPECT_EQ(content.find("InnerModel.A"), content.rfind("InnerModel.A")) << content;
  }
  // Missing parts give the node lookup's errors.
  const struct {
    const char* xml;
    long error;
  } kBroken[] = {
      {"<BBPActivityBackup><MNameEntry GenericName='A'/></BBPActivityBackup>", 14},
      {"<BBPActivityBackup><MNameEntry Name='A'/><MAttrList/></BBPActivityBackup>", 33},
  };
  for (const auto& c : kBroken) {
    XmlDocument xml(c.xml);
    try {
      BPActivityBackup backup(IModelNode(xml.element()), "");
      ADD_FAILURE() << "no error for " << c.xml;
    } catch (const ModelBaseException& e) {
      EXPECT_EQ(e.getErrorNum(), c.error) << c.xml;
    }
  }
}

}  // namespace KORVEL_UNITY_ID
