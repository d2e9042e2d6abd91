// Inner model: look-up by name and type with its index (new, destroyed and
// renamed elements), the mirror relation, its persistence and copies.
#include "ngkernel/model_foundation/inner_model/inner_model.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"
#include "ngkernel/model_foundation/inner_model/tests/skeleton_test_support.h"
#include "testsupport/model_error.h"
#include "testsupport/xml_document.h"

namespace NSModelFoundation {
namespace KORVEL_UNITY_ID {

using korvel_test::AnyErrorOf;
using korvel_test::XmlDocument;
using manikin_testing::AddMirrorInfo;
using manikin_testing::MakeSkeleton;

std::unique_ptr<InnerModel> MakeModel() {
  auto model = std::make_unique<InnerModel>("Body", MakeSkeleton());
  AddMirrorInfo(*model);
  return model;
}

TEST(InnerModelTest, FindsEveryElementKindByNameAndType) {
  auto model = MakeModel();
  const InnerModel& cmodel = *model;
  SimpleBodyPart& thigh = *model->find<SimpleBodyPart>("LThigh");
  EXPECT_EQ(thigh.getName(), "LThigh");
  EXPECT_EQ(model->find<BodyPoint>("LAnkle")->getParentPtr(),
            model->find<SimpleBodyPart>("LShank"));
  EXPECT_EQ(model->find<Joint>("KneeL")->getSuccessorPtr(), model->find<SimpleBodyPart>("LShank"));
  EXPECT_EQ(static_cast<BodyPoint*>(model->find<Joint>("KneeL")), model->find<BodyPoint>("KneeL"));
  EXPECT_NE(model->find<SimpleReverseJoint>("GHZ"), nullptr);
  EXPECT_EQ(model->find<CompoundBodyPart>("LeftLeg")->getChildren().front(), &thigh);
  // The model itself is a compound and a body part of its own walk.
  EXPECT_EQ(model->find<CompoundBodyPart>("Body"), model.get());
  EXPECT_EQ(cmodel.find<AbstractBodyPart>("Body"), model.get());
  const DegreeOfFreedom* knee = cmodel.find<DegreeOfFreedom>("KneeL-y");
  ASSERT_NE(knee, nullptr);
  EXPECT_EQ(knee->getOwner(), static_cast<Modifiable*>(model->find<Joint>("KneeL")));
  // A name of another kind, or no name at all, gives null.
  EXPECT_EQ(model->find<Joint>("LAnkle"), nullptr);
  EXPECT_EQ(model->find<SimpleBodyPart>("LeftLeg"), nullptr);
  EXPECT_EQ(model->find<BodyPoint>("Nose"), nullptr);
  EXPECT_EQ(&cmodel.findRef<CompoundBodyPart>("RightLeg"),
            model->find<CompoundBodyPart>("RightLeg"));
  EXPECT_EQ(AnyErrorOf([&] { cmodel.findRef<CompoundBodyPart>("LeftArm"); }), 10002);
}

TEST(InnerModelTest, TheLastOfTwoEqualNamesWins) {
  auto model = MakeModel();
  // Give the right knee's angle the name of the left one before any look-up.
  Joint* knee_r = nullptr;
  for (auto it = model->begin<Joint>(); it != model->end<Joint>(); ++it) {
    if (it->getName() == "KneeR") knee_r = &*it;
  }
  ASSERT_NE(knee_r, nullptr);
  knee_r->setDOFName(0, "KneeL-y");
  EXPECT_EQ(model->find<DegreeOfFreedom>("KneeL-y")->getOwner(), static_cast<Modifiable*>(knee_r));
}

TEST(InnerModelTest, IndexFollowsAddedDestroyedAndRenamedPoints) {
  auto model = MakeModel();
  SimpleBodyPart& shank = *model->find<SimpleBodyPart>("LShank");
  EXPECT_EQ(model->find<BodyPoint>("Toe"), nullptr);
  auto* toe = new SkeletonPoint(shank, "Toe");
  EXPECT_EQ(model->find<BodyPoint>("Toe"), toe);

  // A destroyed point is never handed out again (the index held it).
  BodyPoint* ankle = model->find<BodyPoint>("LAnkle");
  ASSERT_NE(ankle, nullptr);
  delete ankle;
  EXPECT_EQ(model->find<BodyPoint>("LAnkle"), nullptr);
  EXPECT_EQ(model->find<BodyPoint>("Toe"), toe);
  delete toe;
  EXPECT_EQ(model->find<BodyPoint>("Toe"), nullptr);
  // A point taken out of its part is no longer one of the model's.
  BodyPoint* taken = model->find<BodyPoint>("Head");
  model->find<SimpleBodyPart>("Trunk")->remove(taken);
  EXPECT_EQ(model->find<BodyPoint>("Head"), nullptr);
  delete taken;

  // Renamed elements are found under their new names only.
  BodyPoint* head = new SkeletonPoint(*model->find<SimpleBodyPart>("Trunk"), "Head");
  SimpleBodyPart* trunk = model->find<SimpleBodyPart>("Trunk");
  head->setName("Skull", "");
  trunk->setName("Torso", "");
  EXPECT_EQ(model->find<BodyPoint>("Head"), nullptr);
  EXPECT_EQ(model->find<BodyPoint>("Skull"), head);
  EXPECT_EQ(model->find<SimpleBodyPart>("Trunk"), nullptr);
  EXPECT_EQ(model->find<SimpleBodyPart>("Torso"), trunk);
  // A renamed degree of freedom is not found under its old name.
  DegreeOfFreedom knee = *model->find<DegreeOfFreedom>("KneeL-y");
  knee.getOwner()->setDOFName(knee.getIndex(), "KneeL-flexion");
  EXPECT_EQ(model->find<DegreeOfFreedom>("KneeL-y"), nullptr);
}

TEST(InnerModelTest, CopyIsIndependentAndSeesPointsAddedBelowIt) {
  auto model = MakeModel();
  std::unique_ptr<InnerModel> copy(model->clone());
  SimpleBodyPart* shank = copy->find<SimpleBodyPart>("LShank");
  ASSERT_NE(shank, nullptr);
  EXPECT_NE(shank, model->find<SimpleBodyPart>("LShank"));
  // The copy hangs on its own joints and moves with them only.
  EXPECT_EQ(shank->getStartJoint(), copy->find<Joint>("KneeL"));
  const Point3d ankle = model->find<BodyPoint>("LAnkle")->getWorldCoordinates();
  copy->find<Joint>("HipL")->setCurrentValue(1, 1.0);
  EXPECT_GT((copy->find<BodyPoint>("LAnkle")->getWorldCoordinates() - ankle).length(), 1.0);
  EXPECT_DOUBLE_EQ(model->find<BodyPoint>("LAnkle")->getWorldCoordinates().z(), ankle.z());
  EXPECT_EQ(copy->getSymmetricCompounds(), model->getSymmetricCompounds());
  EXPECT_EQ(copy->getInvertedDOFs(), model->getInvertedDOFs());
  EXPECT_EQ(copy->find<BodyPoint>("Toe"), nullptr);
  auto* toe = new SkeletonPoint(*shank, "Toe");
  EXPECT_EQ(copy->find<BodyPoint>("Toe"), toe);
  EXPECT_EQ(model->find<BodyPoint>("Toe"), nullptr);
  // The copy's symmetry information answers for the copy.
  auto* info = dynamic_cast<SymmetryInfoAttr<BodyPoint>*>(
      copy->getAttrList().findAttribute(symmetryAttributeName<BodyPoint>()));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->get()->findSymmetricItem(*copy->find<BodyPoint>("LAnkle")),
            copy->find<BodyPoint>("RAnkle"));
}

// ------------------------------------------------------------------ mirrors

template <class T>
const SymmetryInfo<T>& Info(const InnerModel& model) {
  auto* attr = dynamic_cast<const SymmetryInfoAttr<T>*>(
      model.getAttrList().findAttribute(symmetryAttributeName<T>()));
  if (!attr || !attr->get()) throw std::runtime_error("no symmetry information");
  return *attr->get();
}

TEST(InnerModelTest, MirrorOfEveryElementKind) {
  auto model = MakeModel();
  EXPECT_EQ(symmetryAttributeName<DegreeOfFreedom>(),
            "Attribute-SymmetryInfo-DegreeOfFreedom--Ptr-");
  const SymmetryInfo<BodyPoint>& points = Info<BodyPoint>(*model);
  const SymmetryInfo<AbstractBodyPart>& parts = Info<AbstractBodyPart>(*model);
  const SymmetryInfo<DegreeOfFreedom>& dofs = Info<DegreeOfFreedom>(*model);

  const struct {
    const char* name;
    const char* mirror;  // null: no mirror
  } point_cases[] = {
      {"LAnkle", "RAnkle"}, {"RAnkle", "LAnkle"},  // same position in the paired compounds
      {"KneeL", "KneeR"},   {"HipL", "HipR"},      // a pair of other elements
      {"HipR", "HipL"},     {"Head", nullptr},    {"GHZ", nullptr},
  };
  for (const auto& c : point_cases) {
    BodyPoint& point = *model->find<BodyPoint>(c.name);
    const BodyPoint* mirror = points.findSymmetricItem(static_cast<const BodyPoint&>(point));
    EXPECT_EQ(mirror, c.mirror ? model->find<BodyPoint>(c.mirror) : nullptr) << c.name;
    EXPECT_EQ(points.findSymmetricItem(point), mirror) << c.name;
  }
  const struct {
    const char* name;
    const char* mirror;
  } part_cases[] = {{"LeftLeg", "RightLeg"},
                    {"LShank", "RShank"},
                    {"RThigh", "LThigh"},
                    {"Trunk", nullptr},
                    {"Body", nullptr}};
  for (const auto& c : part_cases) {
    AbstractBodyPart& part = *model->find<AbstractBodyPart>(c.name);
    EXPECT_EQ(parts.findSymmetricItem(part),
              c.mirror ? model->find<AbstractBodyPart>(c.mirror) : nullptr)
        << c.name;
  }
  const struct {
    const char* name;
    const char* mirror;
  } dof_cases[] = {
      {"KneeL-y", "KneeR-y"}, {"LThigh-sz", "RThigh-sz"}, {"HipR-z", "HipL-z"}, {"LWS-x", nullptr}};
  for (const auto& c : dof_cases) {
    DegreeOfFreedom& dof = *model->find<DegreeOfFreedom>(c.name);
    // A copy of the handle names the same degree of freedom.
    const DegreeOfFreedom copy = dof;
    const DegreeOfFreedom* mirror = dofs.findSymmetricItem(copy);
    EXPECT_EQ(mirror, c.mirror ? model->find<DegreeOfFreedom>(c.mirror) : nullptr) << c.name;
  }
}

TEST(InnerModelTest, InvertedRanges) {
  auto model = MakeModel();
  model->addInvertedDOF("LThigh-sz");
  const SymmetryInfo<DegreeOfFreedom>& dofs = Info<DegreeOfFreedom>(*model);
  auto inverted = [&](const char* name) {
    return dofs.isRangeInvertedForSymmetricItem(*model->find<DegreeOfFreedom>(name));
  };
  EXPECT_TRUE(inverted("HipL-z"));   // listed
  EXPECT_TRUE(inverted("HipR-z"));   // its mirror is listed
  EXPECT_FALSE(inverted("HipL-x"));  // neither side listed
  EXPECT_FALSE(inverted("KneeR-y"));
  // Anthropometric degrees of freedom never run the other way.
  EXPECT_FALSE(inverted("LThigh-sz"));
  EXPECT_FALSE(inverted("RThigh-sz"));
  // A posture degree of freedom without mirror has no answer.
  EXPECT_EQ(AnyErrorOf([&] { inverted("LWS-y"); }), 10004);
}

TEST(InnerModelTest, BrokenMirrorPairsFailOnUse) {
  auto model = MakeModel();
  // "Arms" sorts before "LeftLeg": every walk over the pairs meets it first.
  model->addSymmetricCompounds("Arms", "LeftLeg");
  const SymmetryInfo<BodyPoint>& points = Info<BodyPoint>(*model);
  BodyPoint& ankle = *model->find<BodyPoint>("LAnkle");
  EXPECT_EQ(AnyErrorOf([&] { points.findSymmetricItem(ankle); }), 10002);

  // Paired compounds of different size: a position past the mirror's end.
  auto small = MakeModel();
  small->addSymmetricCompounds("Body", "LeftLeg");
  const SymmetryInfo<BodyPoint>& small_points = Info<BodyPoint>(*small);
  // The head is far into "Body" and "LeftLeg" has three points.
  EXPECT_EQ(AnyErrorOf([&] { small_points.findSymmetricItem(*small->find<BodyPoint>("Head")); }),
            10004);
}

TEST(InnerModelTest, SymmetryAttributesAreNotCopied) {
  auto model = MakeModel();
  BaseAttr* attr = model->getAttrList().findAttribute(symmetryAttributeName<DegreeOfFreedom>());
  ASSERT_NE(attr, nullptr);
  EXPECT_FALSE(attr->isPersistent());
  testing::internal::CaptureStdout();
  std::unique_ptr<BaseAttr> copy(attr->clone());
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(static_cast<SymmetryInfoAttr<DegreeOfFreedom>*>(copy.get())->get(), nullptr);
  EXPECT_EQ(out.rfind("Method InnerModel::IMSymInfo::clone not yet implemented in file ", 0), 0u)
      << out;
}

// -------------------------------------------------------------- persistence

TEST(InnerModelTest, SavesEachPairOnceAndReadsBothDirections) {
  auto model = MakeModel();
  model->addSymmetricOthers("Head", "Head");  // an element that is its own mirror
  XmlDocument doc("<root/>");
  OModelNode out(doc.element());
  model->save(out, OModelNode::Member, false);
  const IModelNode node = doc.root().getMemberNode("InnerModel");

  const std::list<IModelNode> compounds = node.getMemberNode("SymCompounds").getMemberNodes();
  ASSERT_EQ(compounds.size(), 1u);
  EXPECT_EQ(compounds.front().getStringAttribute("Item1"), "LeftLeg");
  EXPECT_EQ(compounds.front().getStringAttribute("Item2"), "RightLeg");
  std::vector<std::string> others;
  for (const IModelNode& pair : node.getMemberNode("SymOthers").getMemberNodes()) {
    others.push_back(pair.getStringAttribute("Item1") + "/" + pair.getStringAttribute("Item2"));
  }
  EXPECT_EQ(others, (std::vector<std::string>{"Head/Head", "HipL/HipR", "HipL-x/HipR-x",
                                              "HipL-y/HipR-y", "HipL-z/HipR-z"}));
  const std::list<IModelNode> inverted = node.getMemberNode("SymInvertedDOFs").getMemberNodes();
  ASSERT_EQ(inverted.size(), 1u);
  EXPECT_EQ(inverted.front().getStringAttribute("Name"), "HipL-z");

  SaveRestoreRegistry::CreationGuard scope(nullptr, false);
  std::unique_ptr<Storable> created(
      SaveRestoreRegistry::getInstance().create(node.getNodeName(), node, ""));
  auto* read = dynamic_cast<InnerModel*>(created.get());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->getSymmetricCompounds(), model->getSymmetricCompounds());
  EXPECT_EQ(read->getSymmetricOthers(), model->getSymmetricOthers());
  EXPECT_EQ(read->getInvertedDOFs(), model->getInvertedDOFs());
  EXPECT_EQ(Info<BodyPoint>(*read).findSymmetricItem(*read->find<BodyPoint>("LAnkle")),
            read->find<BodyPoint>("RAnkle"));
  EXPECT_EQ(Info<BodyPoint>(*read).findSymmetricItem(*read->find<BodyPoint>("Head")),
            read->find<BodyPoint>("Head"));
}

TEST(InnerModelTest, RestoreAddsToTheHeldSymmetryAndOverwritesPartners) {
  auto model = MakeModel();
  XmlDocument saved("<root/>");
  OModelNode out(saved.element());
  // The stored pairs name HipL with another partner.
  auto other = std::make_unique<InnerModel>("Body", MakeSkeleton());
  other->addSymmetricOthers("HipL", "LWS");
  other->addInvertedDOF("KneeL-y");
  other->save(out, OModelNode::Member, true);
  model->restore(saved.root().getMemberNode("InnerModel"));
  EXPECT_EQ(model->getSymmetricOthers().at("HipL"), "LWS");
  EXPECT_EQ(model->getSymmetricOthers().at("LWS"), "HipL");
  // Nothing is removed: the old partner still points at HipL.
  EXPECT_EQ(model->getSymmetricOthers().at("HipR"), "HipL");
  EXPECT_EQ(model->getSymmetricOthers().at("HipL-x"), "HipR-x");
  EXPECT_EQ(model->getInvertedDOFs(), (std::set<std::string>{"HipL-z", "KneeL-y"}));

  // A node without the symmetry members fails with the reader's error.
  XmlDocument bare("<root/>");
  OModelNode bare_out(bare.element());
  OModelNode own = bare_out.createChild("InnerModel", OModelNode::Member);
  model->CompoundBodyPart::save(own, OModelNode::BaseClass, true);
  EXPECT_EQ(AnyErrorOf([&] { model->restore(bare.root().getMemberNode("InnerModel")); }), 14);
}

}  // namespace KORVEL_UNITY_ID
}  // namespace NSModelFoundation
