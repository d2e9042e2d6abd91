// Point containers: adding and removing points with their announcements and
// render information, copies, and the round trip through a model file.
#include "ngkernel/common_code/ref_point/point_container.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ngkernel/model_foundation/inner_model/skeleton_point.h"
#include "ngkernel/model_foundation/inner_model/tamber_point.h"
#include "ngkernel/model_foundation/manikin/tests/manikin_test_support.h"
#include "testsupport/model_error.h"
#include "testsupport/xml_document.h"

namespace NSCommonCode {
namespace KORVEL_UNITY_ID {

using korvel_test::AnyErrorOf;
using korvel_test::XmlDocument;
using NSKorvel::TamberPoint;
using NSModelFoundation::BasicManikin;
using NSModelFoundation::BodyPoint;
using NSModelFoundation::BPBasedPointRenderId;
using NSModelFoundation::Change;
using NSModelFoundation::ChangeListener;
using NSModelFoundation::ChangeSender;
using NSModelFoundation::IModelNode;
using NSModelFoundation::OModelNode;
using NSModelFoundation::RenderInfo;
using NSModelFoundation::SaveRestoreRegistry;
using NSModelFoundation::SimpleBodyPart;
using NSModelFoundation::Storable;
using NSModelFoundation::manikin_testing::MakeManikin;

using TamberContainer = PointContainer<TamberPoint, true, true>;
using PlainContainer = PointContainer<TamberPoint, false, false>;

// Counts each message that reaches it without looking at the sender or the change, so the number
// means only what the addListener calls selected.
class Counter : public ChangeListener {
 public:
  void receiveMsg(const ChangeSender& /*sender*/, const Change& /*change*/) override { ++count; }
  int count = 0;
};

// The point comes back as a raw pointer that the caller owns until a container takes it through
// addPoint. Its parent is looked up by name in the given manikin, so point and container have to
// be made with the same manikin.
TamberPoint* NewPoint(BasicManikin& manikin, const std::string& name, const std::string& part) {
  return new TamberPoint(manikin.getInnerModel().findRef<SimpleBodyPart>(part), name);
}

std::vector<std::string> Names(TamberContainer& container) {
  std::vector<std::string> names;
  // Walks the container's own iterators instead of getPoints, so comparing names also checks the
  // iteration order.
  for (auto it = container.begin<BodyPoint>(), stop = container.end<BodyPoint>(); it != stop;
       ++it) {
    names.push_back(BodyPoint::localName((*it).getName()));
  }
  return names;
}

// The points behind the render ids, in render order.
std::vector<const BodyPoint*> Rendered(const TamberContainer& container) {
  std::vector<const BodyPoint*> points;
  const auto* info = container.findRenderInfo<Point3d>();
  // No render information and render information without ids both give an empty result. A test
  // that must tell them apart has to ask findRenderInfo itself.
  if (!info) return points;
  for (const auto* id : info->getRenderIds()) {
    // The cast to a reference throws when an id is not based on a body point, so a wrong kind of
    // id fails the test instead of being left out.
    points.push_back(&dynamic_cast<const BPBasedPointRenderId&>(*id).getBodyPoint());
  }
  return points;
}

TEST(PointContainerTest, AddAndRemoveKeepOrderNamesRenderDataAndAnnounceEachChange) {
  // Declared before the manikin and therefore destroyed after it. The containers below never
  // unregister this listener, so it has to outlive them.
  Counter counter;
  auto manikin = MakeManikin();
  auto* container = new TamberContainer("Tamber", *manikin);
  container->addListener(&counter, TamberContainer::kPointsChanged);
  EXPECT_EQ(Rendered(*container).size(), 0u);
  // Needed beside the size check: a drawn container has its render information from the start,
  // even with no points in it.
  ASSERT_NE(container->findRenderInfo<Point3d>(), nullptr);

  TamberPoint* knee = NewPoint(*manikin, "Knee", "LShank");
  TamberPoint* hip = NewPoint(*manikin, "Hip", "LThigh");
  container->addPoint(knee);
  EXPECT_EQ(container->find<TamberPoint>("Knee"), knee);  // the name index follows
  container->addPoint(hip);
  EXPECT_EQ(counter.count, 2);
  EXPECT_EQ(Names(*container), (std::vector<std::string>{"Knee", "Hip"}));
  EXPECT_EQ(Rendered(*container), (std::vector<const BodyPoint*>{knee, hip}));
  EXPECT_EQ(container->getRenderInfos().size(), 1u);  // rebuilt, not added

  // A point the container does not hold changes nothing and sends nothing.
  std::unique_ptr<TamberPoint> stranger(NewPoint(*manikin, "Stranger", "LShank"));
  container->removePoint(stranger.get());
  EXPECT_EQ(counter.count, 2);

  // A removed point is the caller's again (freed here once, checked by ASan).
  std::unique_ptr<TamberPoint> taken(knee);
  // The container must have let go of the point before taken frees it at the end of the test. Both
  // unique_ptrs are declared after the manikin, so their points go while the body parts they hang
  // on still exist.
  container->removePoint(knee);
  EXPECT_EQ(counter.count, 3);
  EXPECT_EQ(Names(*container), (std::vector<std::string>{"Hip"}));
  EXPECT_EQ(Rendered(*container), (std::vector<const BodyPoint*>{hip}));
  EXPECT_EQ(container->find<TamberPoint>("Knee"), nullptr);

  // Each instance has its own identifier: the listener of one hears nothing
  // of the other.
  auto* plain = new PlainContainer("Plain", *manikin);
  plain->addListener(&counter, TamberContainer::kPointsChanged);
  // The plain container really gains a point here, yet the count stays at 3, because the listener
  // was registered with the identifier of the other template instance.
  plain->addPoint(NewPoint(*manikin, "Other", "LShank"));
  EXPECT_EQ(counter.count, 3);
  EXPECT_EQ(plain->findRenderInfo<Point3d>(), nullptr);  // not drawn
}

TEST(PointContainerTest, SavedContainersAreReadBackAndCopiesOwnTheirPoints) {
  // Lives outside the block below because the nodes read later refer to it.
  XmlDocument doc("<root/>");
  {
    // This manikin is gone before anything is read, so what the restored container shows can come
    // only from the document and the new manikin.
    auto manikin = MakeManikin();
    auto* container = new TamberContainer("Tamber", *manikin);
    container->addPoint(NewPoint(*manikin, "Knee", "LShank"));
    container->addPoint(NewPoint(*manikin, "Hip", "LThigh"));
    auto* plain = new PlainContainer("Plain", *manikin);
    plain->addPoint(NewPoint(*manikin, "Other", "LShank"));
    OModelNode out(doc.element());
    // Both containers write into the same node, so the single member counted afterwards shows that
    // the plain one added nothing.
    container->save(out, OModelNode::Member, true);
    plain->save(out, OModelNode::Member, true);  // writes nothing
  }
  EXPECT_EQ(doc.root().getMemberNodes().size(), 1u);
  // The node is named after the template and its point class, not after the container's own name
  // "Tamber".
  const IModelNode node = doc.root().getMemberNode("PointContainer-TamberPoint-");

  auto manikin = MakeManikin();
  std::unique_ptr<Storable> object;
  {
    // Neither create nor clone takes a manikin as an argument. The guard supplies it for the
    // objects made while it is in scope.
    SaveRestoreRegistry::CreationGuard scope(manikin.get(), true);
    object.reset(SaveRestoreRegistry::getInstance().create(node.getNodeName(), node, ""));
  }
  // The unique_ptr gives the container up, since creation has already attached it to the manikin,
  // as the next checks show.
  auto* restored = dynamic_cast<TamberContainer*>(object.release());
  ASSERT_NE(restored, nullptr);
  ASSERT_EQ(manikin->getAttachedObjects().size(), 1u);
  EXPECT_EQ(manikin->getAttachedObjects()[0], restored);
  EXPECT_EQ(Names(*restored), (std::vector<std::string>{"Knee", "Hip"}));
  // The expected part comes from the new manikin, so this proves that the parent was resolved
  // there by name.
  EXPECT_EQ(restored->getPoints()[1]->getParentPtr(),
            manikin->getInnerModel().find<SimpleBodyPart>("LThigh"));
  EXPECT_EQ(Rendered(*restored).size(), 2u);

  std::unique_ptr<NSModelFoundation::AttachedObject> copy;
  {
    SaveRestoreRegistry::CreationGuard scope(manikin.get(), true);
    // The copy stays with this unique_ptr and is not attached: the list of attached objects is
    // empty at the end of the test while the copy still lives.
    copy.reset(restored->clone());
  }
  auto& copied = dynamic_cast<TamberContainer&>(*copy);
  ASSERT_EQ(copied.getPoints().size(), 2u);
  EXPECT_NE(copied.getPoints()[0], restored->getPoints()[0]);
  EXPECT_EQ(Names(copied), Names(*restored));
  // The render ids must refer to the copy's own points. Ids taken over from the source would still
  // lead to the source's points.
  EXPECT_EQ(Rendered(copied),
            (std::vector<const BodyPoint*>{copied.getPoints()[0], copied.getPoints()[1]}));

  // Read as a container of another point class, the members do not fit.
  // The new container replaced its namesake when it began and does not stay
  // attached itself.
  using SkeletonContainer = PointContainer<NSModelFoundation::SkeletonPoint, false, true>;
  long error = 0;
  {
    SaveRestoreRegistry::CreationGuard scope(manikin.get(), true);
    // The constructor throws, so no container is left behind. The restored one is no longer
    // attached from here on, which is why the checks that use it stand above.
    error = AnyErrorOf([&] { SkeletonContainer wrong(node, ""); });
  }
  EXPECT_EQ(error, 30008);
  EXPECT_TRUE(manikin->getAttachedObjects().empty());
}

TEST(PointContainerTest, RestoreReplacesThePointsAndReportsNamesInUse) {
  XmlDocument doc("<root/>");
  Counter counter;
  auto manikin = MakeManikin();
  auto* container = new TamberContainer("Tamber", *manikin);
  container->addPoint(NewPoint(*manikin, "Knee", "LShank"));
  container->addPoint(NewPoint(*manikin, "Hip", "LThigh"));
  OModelNode out(doc.element());
  container->save(out, OModelNode::Member, true);
  // The node holds Knee and Hip as they are now. "Extra", added afterwards, is not in it and must
  // vanish on restore.
  const IModelNode node = doc.root().getMemberNode("PointContainer-TamberPoint-");

  // Restoring replaces the old points, whose names are free again then.
  container->addPoint(NewPoint(*manikin, "Extra", "LShank"));
  // Registered after the three insertions, so the counts below come from restore alone.
  container->addListener(&counter, TamberContainer::kPointsChanged);
  {
    SaveRestoreRegistry::CreationGuard scope(manikin.get(), true);
    container->restore(node);
  }
  EXPECT_EQ(Names(*container), (std::vector<std::string>{"Knee", "Hip"}));
  EXPECT_EQ(Rendered(*container).size(), 2u);
  // One announcement covers the whole restore, although three points went and two came.
  EXPECT_EQ(counter.count, 1);

  // A user-defined name of the manikin is in use: that point is skipped and
  // reported, the others are restored.
  const std::string knee_name = node.getMemberNodes().front().getEntityName();
  ASSERT_FALSE(knee_name.empty());
  // Hip's name gets Knee's saved name as its user-defined name. The clash in the next restore
  // comes from this entry and not from the old Knee, whose name the first restore has shown to
  // become free.
  manikin->setUserDefName(container->getPoints()[1]->getName(), knee_name);
  long error = 0;
  {
    SaveRestoreRegistry::CreationGuard scope(manikin.get(), true);
    error = AnyErrorOf([&] { container->restore(node); });
  }
  EXPECT_EQ(error, 30013);
  EXPECT_EQ(Names(*container), (std::vector<std::string>{"Hip"}));
  // The restore that reports an error has still finished its work: Hip is back and the change was
  // announced once more.
  EXPECT_EQ(counter.count, 2);

  // A point that cannot be made leaves the container empty.
  auto* skeleton =
      new PointContainer<NSModelFoundation::SkeletonPoint, false, true>("Skeleton", *manikin);
  skeleton->addPoint(new NSModelFoundation::SkeletonPoint(
      manikin->getInnerModel().findRef<SimpleBodyPart>("LShank"), "Old"));
  // Without this the name clash could hide the error looked for next, which comes from the point
  // class alone.
  manikin->removeUserDefName(knee_name);
  {
    SaveRestoreRegistry::CreationGuard scope(manikin.get(), true);
    error = AnyErrorOf([&] { skeleton->restore(node); });
  }
  // Building a container from a node of another point class gave 30008 above. Restoring an
  // existing one from such a node gives 30007.
  EXPECT_EQ(error, 30007);
  // Even "Old" is gone: a failed restore does not bring the earlier points back.
  EXPECT_TRUE(skeleton->getPoints().empty());
}

}  // namespace KORVEL_UNITY_ID
}  // namespace NSCommonCode
