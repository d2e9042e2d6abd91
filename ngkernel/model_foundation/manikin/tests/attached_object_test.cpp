// Attached objects: their name index by local names, element ranges of the
// kinds they do not hold, construction from a model node and copies, and
// the errors without a manikin.
#include "ngkernel/model_foundation/manikin/attached_object.h"

#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "ngkernel/model_foundation/manikin/basic_manikin_exception.h"
#include "ngkernel/model_foundation/manikin/tests/manikin_test_support.h"
#include "testsupport/model_error.h"
#include "testsupport/xml_document.h"

namespace NSModelFoundation {
namespace KORVEL_UNITY_ID {

using korvel_test::AnyErrorOf;
using korvel_test::XmlDocument;
using manikin_testing::MakeManikin;
using manikin_testing::PointBag;

TEST(AttachedObjectTest, FindsElementsByTheirLocalNames) {
  auto manikin = MakeManikin();
  auto* bag = new PointBag("Obj", *manikin);
  NSKorvel::TamberPoint& p = bag->add("Obj.P", "Trunk");
  bag->add("Obj.Q", "Trunk");
  NSKorvel::TamberPoint& first_x = bag->add("A.X", "Trunk");
  NSKorvel::TamberPoint& second_x = bag->add("B.X", "Trunk");
  NSKorvel::TamberPoint& plain = bag->add("Plain", "Trunk");
  EXPECT_EQ(bag->find<BodyPoint>("P"), &p);
  EXPECT_EQ(bag->find<BodyPoint>("Obj.P"), nullptr);  // the index holds local names only
  EXPECT_EQ(bag->find<BodyPoint>("X"), &second_x);    // the later of two equal local names
  EXPECT_NE(&first_x, &second_x);
  EXPECT_EQ(bag->find<BodyPoint>("Plain"), &plain);
  EXPECT_EQ(bag->find<NSKorvel::TamberPoint>("Plain"), &plain);  // filtered by type
  EXPECT_EQ(bag->find<Joint>("Plain"), nullptr);
  const AttachedObject& cbag = *bag;
  EXPECT_EQ(cbag.find<BodyPoint>("P"), &p);
  // Kinds the object does not hold: empty ranges and no elements.
  EXPECT_EQ(bag->find<SimpleBodyPart>("Trunk"), nullptr);
  EXPECT_EQ(bag->find<DegreeOfFreedom>("Plain"), nullptr);
  EXPECT_TRUE(bag->begin<AbstractBodyPart>() == bag->end<AbstractBodyPart>());
  EXPECT_TRUE(cbag.begin<DegreeOfFreedom>() == cbag.end<DegreeOfFreedom>());

  // A point put in behind the object's back is found after namesChanged.
  auto* late =
      new NSKorvel::TamberPoint(*manikin->getInnerModel().find<SimpleBodyPart>("BEC"), "Late");
  bag->points().push_back(late);
  EXPECT_EQ(bag->find<BodyPoint>("Late"), nullptr);
  bag->namesChanged();
  EXPECT_EQ(bag->find<BodyPoint>("Late"), late);
}

// A listener of the manikin that fails on every change.
class FailingListener : public ChangeListener {
 public:
  void receiveMsg(const ChangeSender&, const Change&) override {
    ++calls;
    throw BasicManikinException(__FILE__, __LINE__, 1, "listener");
  }
  int calls = 0;
};

TEST(AttachedObjectTest, GoesFromItsManikinWhenAListenerFailsOnTheNews) {
  auto manikin = MakeManikin();
  FailingListener listener;
  auto* bag = new PointBag("Bag", *manikin);
  manikin->addListener(&listener, BasicManikin::kAttachedObjectChanged);
  delete bag;  // the listener's exception stays in the destructor
  EXPECT_EQ(listener.calls, 1);
  EXPECT_EQ(manikin->findAttachedObject("Bag"), nullptr);
  manikin->removeListener(&listener);
}

TEST(AttachedObjectTest, RestoredObjectsReplaceTheirNamesakes) {
  auto manikin = MakeManikin();
  auto* bag = new PointBag("Bag", *manikin);
  bag->add("P", "LShank", Point3d(1, 2, 3));
  bag->getAttrList().addAttribute(new StringAttr("Colour", "red"), true);
  XmlDocument doc("<root/>");
  OModelNode out(doc.element());
  bag->save(out, OModelNode::Member, true);
  const IModelNode node = doc.root().getMemberNode("PointBag");
  EXPECT_EQ(node.getBaseClassNode("AttachedObject").getStringAttribute("Name"), "Bag");

  new PointBag("After", *manikin);
  {
    SaveRestoreRegistry::CreationGuard scope(manikin.get(), true);
    SaveRestoreRegistry::getInstance().create(node.getNodeName(), node, "");
  }
  // The new object took the old one's place in name, not in position.
  ASSERT_EQ(manikin->getAttachedObjects().size(), 2u);
  EXPECT_EQ(manikin->getAttachedObjects()[0]->getName(), "After");
  auto* restored = dynamic_cast<PointBag*>(manikin->getAttachedObjects()[1]);
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(restored->getName(), "Bag");
  ASSERT_EQ(restored->points().size(), 1u);
  EXPECT_EQ(restored->points()[0]->getParentPtr(),
            manikin->getInnerModel().find<SimpleBodyPart>("LShank"));
  auto* colour = dynamic_cast<StringAttr*>(restored->getAttrList().findAttribute("Colour"));
  ASSERT_NE(colour, nullptr);
  EXPECT_EQ(colour->get(), "red");

  // Without any manikin there is nothing to attach to.
  manikin.reset();
  EXPECT_EQ(AnyErrorOf([&] {
              std::unique_ptr<Storable> orphan(
                  SaveRestoreRegistry::getInstance().create(node.getNodeName(), node, ""));
            }),
            20006);
}

TEST(AttachedObjectTest, CopiesBelongToTheCurrentManikinOnly) {
  std::unique_ptr<PointBag> copy;
  auto manikin = MakeManikin();
  auto* bag = new PointBag("Bag", *manikin);
  {
    SaveRestoreRegistry::CreationGuard scope(manikin.get(), true);
    copy.reset(static_cast<PointBag*>(bag->clone()));
  }
  EXPECT_EQ(&copy->getManikin(), manikin.get());
  // Not added: the manikin still has the one object.
  EXPECT_EQ(manikin->getAttachedObjects(), BasicManikin::AttachedObjects{bag});
  copy.reset();
  EXPECT_EQ(manikin->getAttachedObjects(), BasicManikin::AttachedObjects{bag});

  // An unnamed manikin is not in the registry: a copy finds no manikin.
  manikin.reset();
  BasicManikin unnamed("", "Body", manikin_testing::MakeSkeleton());
  auto* hidden = new PointBag("Hidden", unnamed);
  EXPECT_EQ(AnyErrorOf([&] { std::unique_ptr<AttachedObject> orphan(hidden->clone()); }), 20006);
}

}  // namespace KORVEL_UNITY_ID
}  // namespace NSModelFoundation
