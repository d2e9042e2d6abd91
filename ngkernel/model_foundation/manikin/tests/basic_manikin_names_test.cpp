// Manikin names: resolution of short, qualified, user-defined and mapped
// names, owner aliases, the errors for unknown and ambiguous names, cycles,
// renames, and the mirror look-ups by name.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ngkernel/model_foundation/manikin/basic_manikin.h"
#include "ngkernel/model_foundation/manikin/tests/manikin_test_support.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/scoped_env.h"

namespace NSModelFoundation {
namespace KORVEL_UNITY_ID {

using manikin_testing::MakeManikin;
using manikin_testing::ManikinError;
using manikin_testing::PointBag;

// A manikin with a bag of points: "LHand" on LShank (unique), "Head" (also
// in the inner model), "Bag.Tip" (found by its local name "Tip").
struct NamedManikin {
  NamedManikin() : manikin(MakeManikin()) {
    bag = new PointBag("Bag", *manikin);
    hand = &bag->add("LHand", "LShank");
    head2 = &bag->add("Head", "Trunk");
    tip = &bag->add("Bag.Tip", "Trunk");
  }
  BodyPoint* inner(const std::string& name) {
    return manikin->getInnerModel().find<BodyPoint>(name);
  }
  std::unique_ptr<BasicManikin> manikin;
  PointBag* bag;
  BodyPoint* hand;
  BodyPoint* head2;
  BodyPoint* tip;
};

TEST(BasicManikinNamesTest, ResolvesShortQualifiedUserDefinedAndMappedNames) {
  NamedManikin m;
  BasicManikin& manikin = *m.manikin;
  manikin.setUserDefName("InnerModel.LAnkle", "LeftFoot");
  manikin.setUserDefName("LeftFoot", "Foot");  // resolved again until qualified
  manikin.setOwnerAlias("Bag", "Pouch");
  const struct {
    const char* name;
    BodyPoint* expected;
  } cases[] = {
      {"LAnkle", m.inner("LAnkle")},             // own name, unique in the manikin
      {"InnerModel.LAnkle", m.inner("LAnkle")},  // qualified
      {"LeftFoot", m.inner("LAnkle")},           // user-defined
      {"Foot", m.inner("LAnkle")},               // user-defined, two steps
      {"LHand", m.hand},                         // own name of an attached object's point
      {"Bag.LHand", m.hand},
      {"Pouch.LHand", m.hand},  // owner alias
      {"Bag.Tip", m.tip},       // local name of "Bag.Tip"
      {"Bag.Head", m.head2},
      {"InnerModel.Head", m.inner("Head")},
      {"InnerModel.Nose", nullptr},  // known owner, unknown element
      {"Nose", nullptr},             // unknown short name
      {"Head", nullptr},             // in the inner model and in Bag: ambiguous
      {".LAnkle", nullptr},          // empty owner (non-const form)
  };
  for (const auto& c : cases) {
    EXPECT_EQ(manikin.find<BodyPoint>(c.name), c.expected) << c.name;
  }
  EXPECT_EQ(manikin.findRef<BodyPoint>("Foot").getName(), "LAnkle");
  EXPECT_EQ(manikin.mapNameToGenName("Foot"), "InnerModel.LAnkle");
  EXPECT_EQ(manikin.mapNameToGenName("Pouch.LHand"), "Pouch.LHand");
  std::string owner, local;
  manikin.splitQualifiedName("LHand", owner, local);
  EXPECT_EQ(owner + "|" + local, "Bag|LHand");

  // Other element kinds resolve through the same names.
  EXPECT_EQ(manikin.find<SimpleBodyPart>("LThigh"),
            manikin.getInnerModel().find<SimpleBodyPart>("LThigh"));
  EXPECT_EQ(manikin.find<Joint>("KneeL"), manikin.getInnerModel().find<Joint>("KneeL"));
  EXPECT_EQ(manikin.find<DegreeOfFreedom>("KneeL-y"),
            manikin.getInnerModel().find<DegreeOfFreedom>("KneeL-y"));
  EXPECT_EQ(manikin.find<CompoundBodyPart>("InnerModel.LeftLeg"),
            manikin.getInnerModel().find<CompoundBodyPart>("LeftLeg"));
  EXPECT_EQ(manikin.find<SimpleBodyPart>("Bag.LShank"), nullptr);  // objects hold no parts
  EXPECT_EQ(manikin.find<PointBag>("Pouch"), m.bag);               // attached objects by name
  EXPECT_EQ(manikin.find<PointBag>(""), m.bag);                    // the first of its type
}

TEST(BasicManikinNamesTest, ErrorsForUnknownAndAmbiguousNames) {
  NamedManikin m;
  BasicManikin& manikin = *m.manikin;
  const BasicManikin& cmanikin = manikin;
  std::string owner, local;
  const struct {
    const char* what;
    std::function<void()> call;
    long number;
    const char* info;
  } cases[] = {
      {"unknown short name", [&] { manikin.splitQualifiedName("Nose", owner, local); }, 20001,
       "Nose"},
      {"ambiguous short name", [&] { manikin.mapNameToGenName("Head"); }, 20001, "Head"},
      {"findRef of an unknown name", [&] { manikin.findRef<BodyPoint>("Nose"); }, 20001, "Nose"},
      {"unknown owner", [&] { manikin.find<BodyPoint>("Cup.Handle"); }, 20001, "Cup"},
      {"unknown owner, const", [&] { cmanikin.find<BodyPoint>("Cup.Handle"); }, 20001, "Cup"},
      {"empty owner, const", [&] { cmanikin.find<BodyPoint>(".LAnkle"); }, 20001, ""},
      {"world position of nothing", [&] { cmanikin.getWorldCoordinates("Nose"); }, 20001, ""},
      {"attached object", [&] { manikin.findAttachedObjectRef("Cup"); }, 20001, "Cup"},
      {"symmetry of an unknown owner", [&] { cmanikin.findSymmetryInfo<BodyPoint>("Cup.X"); },
       20003, ""},
      {"mirror of nothing", [&] { manikin.findSymmetricItem<BodyPoint>("Nose"); }, 20001, "Nose"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ManikinError(c.call), std::make_pair(c.number, std::string(c.info))) << c.what;
  }
  // A user-defined name settles the ambiguity.
  manikin.setUserDefName("Bag.Head", "Head");
  EXPECT_EQ(manikin.find<BodyPoint>("Head"), m.head2);
  manikin.setUserDefName("InnerModel.Head", "Crown");
  EXPECT_EQ(manikin.find<BodyPoint>("Crown"), m.inner("Head"));
}

TEST(BasicManikinNamesTest, CyclesOfUserDefinedOrMappedNamesResolveToNothing) {
  korvel_test::KernelInstallation installation;
  NamedManikin m;
  BasicManikin& manikin = *m.manikin;
  manikin.setUserDefName("B", "A");
  manikin.setUserDefName("C", "B");
  manikin.setUserDefName("A", "C");
  manikin.setUserDefName("Self", "Self");
  // A cycle through a mapped name as well: M -> U (mapped), U -> M (user).
  const std::string file = installation.temp().write(
      "names.map",
      "<KORVELModelNode><VersionInfoNode VERSION=\"0\" REVISION=\"0\" PATCHLVL=\"0\"/>"
      "<BNameMapping><MEntry GenName=\"U\" NewName=\"M\"/></BNameMapping></KORVELModelNode>");
  manikin.loadNameMapping(file, true);
  manikin.setUserDefName("M", "U");
  for (const char* name : {"A", "B", "C", "Self", "M", "U"}) {
    EXPECT_EQ(manikin.find<BodyPoint>(name), nullptr) << name;
    EXPECT_EQ(ManikinError([&] { manikin.mapNameToGenName(name); }).first, 20001) << name;
    EXPECT_EQ(manikin.findSymmetryInfo<BodyPoint>(name), nullptr) << name;
  }
  // Names that lead out of the cycle still work.
  manikin.setUserDefName("InnerModel.KneeL", "A");
  EXPECT_EQ(manikin.find<BodyPoint>("C"), m.inner("KneeL"));
}

TEST(BasicManikinNamesTest, MappedNamesFromAFile) {
  korvel_test::KernelInstallation installation;
  NamedManikin m;
  BasicManikin& manikin = *m.manikin;
  auto file = [&](const std::string& entries) {
    return installation.temp().write(
        "names.map",
        "<KORVELModelNode><VersionInfoNode VERSION=\"0\" REVISION=\"0\" "
        "PATCHLVL=\"0\"/><BNameMapping>" +
            entries + "</BNameMapping></KORVELModelNode>");
  };
  manikin.loadNameMapping(file("<MEntry GenName=\"InnerModel.KneeL\" NewName=\"Knee\"/>"
                               "<MEntry GenName=\"LHand\" NewName=\"Grip\"/>"
                               "<MEntry GenName=\"InnerModel.LAnkle\" NewName=\"Grip\"/>"),
                          false);
  EXPECT_EQ(manikin.find<BodyPoint>("Knee"), m.inner("KneeL"));
  EXPECT_EQ(manikin.find<BodyPoint>("Grip"), m.inner("LAnkle"));  // the later entry wins
  EXPECT_EQ(manikin.getAllNames("KneeL"), std::vector<std::string>{"Knee"});
  // Without clearing, earlier entries stay; with clearing they go.
  manikin.loadNameMapping(file("<MEntry GenName=\"LHand\" NewName=\"Palm\"/>"), false);
  EXPECT_EQ(manikin.find<BodyPoint>("Knee"), m.inner("KneeL"));
  EXPECT_EQ(manikin.find<BodyPoint>("Palm"), m.hand);
  manikin.loadNameMapping(file("<MEntry GenName=\"LHand\" NewName=\"Palm\"/>"), true);
  EXPECT_EQ(manikin.find<BodyPoint>("Knee"), nullptr);
  EXPECT_EQ(manikin.getMappedNames().size(), 1u);
}

TEST(BasicManikinNamesTest, ShortNamesStayRightAfterChanges) {
  NamedManikin m;
  BasicManikin& manikin = *m.manikin;
  EXPECT_EQ(manikin.find<BodyPoint>("LAnkle"), m.inner("LAnkle"));
  // Renamed elements of the inner model.
  m.inner("LAnkle")->setName("LHeel", "");
  EXPECT_EQ(manikin.find<BodyPoint>("LAnkle"), nullptr);
  EXPECT_EQ(manikin.find<BodyPoint>("LHeel"), m.inner("LHeel"));
  // A point added to the tree.
  auto* toe = new SkeletonPoint(*manikin.getInnerModel().find<SimpleBodyPart>("LShank"), "LToe");
  EXPECT_EQ(manikin.find<BodyPoint>("LToe"), toe);
  // A point added to an attached object that makes a short name ambiguous.
  EXPECT_EQ(manikin.find<BodyPoint>("LToe"), toe);
  m.bag->add("LToe", "LShank");
  EXPECT_EQ(manikin.find<BodyPoint>("LToe"), nullptr);
  // A second attached object with the same point name: the third occurrence
  // enters the index again (the last one seen).
  auto* other = new PointBag("Other", manikin);
  NSKorvel::TamberPoint& third = other->add("LToe", "LShank");
  EXPECT_EQ(manikin.find<BodyPoint>("LToe"), &third);
  // Removing an attached object drops its names.
  delete other;
  EXPECT_EQ(manikin.find<BodyPoint>("LToe"), nullptr);
  // So does destroying a point of the tree: "Head" becomes unique.
  EXPECT_EQ(manikin.find<BodyPoint>("Head"), nullptr);
  delete m.inner("Head");
  EXPECT_EQ(manikin.find<BodyPoint>("Head"), m.head2);
  EXPECT_EQ(manikin.find<BodyPoint>("LHand"), m.hand);
}

TEST(BasicManikinNamesTest, UserDefinedNamesAndTheirChanges) {
  NamedManikin m;
  BasicManikin& manikin = *m.manikin;
  struct Recorder : ChangeListener {
    void receiveMsg(const ChangeSender&, const Change& change) override {
      ids.push_back(&change.getId());
    }
    std::vector<const ChangeId*> ids;
  } recorder;
  manikin.addListener(&recorder, BasicManikin::kNameChanged);
  manikin.addListener(&recorder, BasicManikin::kUserDefNameChanged);
  const std::vector<const ChangeId*> both{&BasicManikin::kNameChanged,
                                          &BasicManikin::kUserDefNameChanged};
  auto sorted = [](std::vector<const ChangeId*> ids) {
    std::sort(ids.begin(), ids.end(), [](const ChangeId* a, const ChangeId* b) { return *a < *b; });
    return ids;
  };

  manikin.setUserDefName("InnerModel.KneeL", "Knee");
  EXPECT_EQ(sorted(recorder.ids), sorted(both));
  manikin.setUserDefName("InnerModel.KneeR", "Knee");  // replaces
  EXPECT_EQ(manikin.find<BodyPoint>("Knee"), m.inner("KneeR"));
  manikin.setUserDefName("KneeR", "RightKnee");
  EXPECT_EQ(manikin.getAllNames("InnerModel.KneeR"),
            (std::vector<std::string>{"Knee", "RightKnee"}));
  EXPECT_EQ(manikin.getAllNames("KneeR"), (std::vector<std::string>{"Knee", "RightKnee"}));
  EXPECT_TRUE(manikin.getAllNames("KneeL").empty());
  EXPECT_TRUE(manikin.getAllNames("Nose").empty());
  recorder.ids.clear();
  manikin.removeUserDefName("Unknown");  // still announced
  EXPECT_EQ(sorted(recorder.ids), sorted(both));
  manikin.removeUserDefName("Knee");
  EXPECT_EQ(manikin.find<BodyPoint>("Knee"), nullptr);
  EXPECT_EQ(manikin.getUserDefNames(), (BasicManikin::NameMap{{"RightKnee", "KneeR"}}));
  manikin.removeListener(&recorder);
}

TEST(BasicManikinNamesTest, GenericNamesOfBodyPoints) {
  NamedManikin m;
  BasicManikin& manikin = *m.manikin;
  EXPECT_EQ(manikin.getGenName(*m.inner("KneeL")), "KneeL");           // resolves as it is
  EXPECT_EQ(manikin.getGenName(*m.inner("Head")), "InnerModel.Head");  // ambiguous own name
  EXPECT_EQ(manikin.getGenName(*m.head2), "Bag.Head");
  EXPECT_EQ(manikin.getGenName(*m.tip), "Bag.Tip");  // qualified names resolve as they are
  // A point that belongs to no owner of the manikin.
  auto other = MakeManikin("Other");
  auto* stray = new PointBag("Stray", *other);
  NSKorvel::TamberPoint& lost = stray->add("Head", "Trunk");
  new PointBag("Holder", *other);
  EXPECT_EQ(ManikinError([&] { manikin.getGenName(lost); }).first, 20003);

  EXPECT_EQ(manikin.getWorldCoordinates("LAnkle").z(),
            m.inner("LAnkle")->getWorldCoordinates().z());
}

// Every sided element of the skeleton has its counterpart; the others have
// none.
TEST(BasicManikinNamesTest, SymmetricCounterpartOfEveryNamedElement) {
  NamedManikin m;
  BasicManikin& manikin = *m.manikin;
  const std::map<std::string, std::string> mirrors{
      {"LThigh", "RThigh"},       {"LShank", "RShank"},   {"KneeL", "KneeR"},
      {"LAnkle", "RAnkle"},       {"HipL", "HipR"},       {"HipL-x", "HipR-x"},
      {"HipL-y", "HipR-y"},       {"HipL-z", "HipR-z"},   {"KneeL-y", "KneeR-y"},
      {"LThigh-sz", "RThigh-sz"}, {"LeftLeg", "RightLeg"}};
  auto expected = [&](const std::string& name) -> std::string {
    for (const auto& pair : mirrors) {
      if (pair.first == name) return pair.second;
      if (pair.second == name) return pair.first;
    }
    return "";
  };
  InnerModel& model = manikin.getInnerModel();
  // Qualified, since "Head" is also a point of the bag.
  auto q = [](const std::string& name) { return "InnerModel." + name; };
  int checked = 0;
  for (auto it = model.begin<BodyPoint>(); it != model.end<BodyPoint>(); ++it, ++checked) {
    const BodyPoint* mirror = manikin.findSymmetricItem<BodyPoint>(q(it->getName()));
    EXPECT_EQ(mirror ? mirror->getName() : "", expected(it->getName())) << it->getName();
  }
  for (auto it = model.begin<SimpleBodyPart>(); it != model.end<SimpleBodyPart>();
       ++it, ++checked) {
    // Simple body parts take the body-part information.
    const SimpleBodyPart* mirror = manikin.findSymmetricItem<SimpleBodyPart>(q(it->getName()));
    EXPECT_EQ(mirror ? mirror->getName() : "", expected(it->getName())) << it->getName();
  }
  for (auto it = model.begin<AbstractBodyPart>(); it != model.end<AbstractBodyPart>();
       ++it, ++checked) {
    const AbstractBodyPart* mirror = manikin.findSymmetricItem<AbstractBodyPart>(q(it->getName()));
    EXPECT_EQ(mirror ? mirror->getName() : "", expected(it->getName())) << it->getName();
  }
  for (auto it = model.begin<DegreeOfFreedom>(); it != model.end<DegreeOfFreedom>();
       ++it, ++checked) {
    const DegreeOfFreedom* mirror = manikin.findSymmetricItem<DegreeOfFreedom>(q(it->getName()));
    EXPECT_EQ(mirror ? mirror->getName() : "", expected(it->getName())) << it->getName();
  }
  EXPECT_GT(checked, 40);
  // The points of an attached object without symmetry information have no
  // counterpart.
  EXPECT_EQ(manikin.findSymmetryInfo<BodyPoint>("LHand"), nullptr);
  EXPECT_EQ(manikin.findSymmetricItem<BodyPoint>("LHand"), nullptr);
  EXPECT_NE(manikin.findSymmetryInfo<DegreeOfFreedom>("KneeL-y"), nullptr);
}

}  // namespace KORVEL_UNITY_ID
}  // namespace NSModelFoundation
