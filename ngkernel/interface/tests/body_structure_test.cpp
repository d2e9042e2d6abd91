// Moving through a manikin's body with the body-structure facades:
// narrowing, neighbours, inner-model lookups and rotation, skin-slice
// points, posture snapshots and reach surfaces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ngkernel/common_code/mass/body_part_cog.h"
#include "ngkernel/common_code/mass/main_body_cog.h"
#include "ngkernel/common_code/skin/skin_slice_point.h"
#include "ngkernel/common_code/skin/sliced_skin.h"
#include "ngkernel/interface/korvel_factory.h"
#include "ngkernel/interface/manikin.h"
#include "ngkernel/interface/surfaces.h"
#include "ngkernel/interface/tests/standard_man_test.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/change_sender.h"
#include "ngkernel/model_foundation/inner_model/inner_model.h"
#include "testsupport/standard_body_installation.h"

namespace KORVEL_UNITY_ID {

using NSKorvel::KorvelManikin;
using NSKorvel::NSInterface::BodyPart;
using NSKorvel::NSInterface::IBodyPartCOG;
using NSKorvel::NSInterface::IBodyPoint;
using NSKorvel::NSInterface::ICenterOfGravity;
using NSKorvel::NSInterface::IInnerModel;
using NSKorvel::NSInterface::IJoint;
using NSKorvel::NSInterface::IMainBodyCOG;
using NSKorvel::NSInterface::IPosture;
using NSKorvel::NSInterface::IReachSurface;
using NSKorvel::NSInterface::IRefPoint;
using NSKorvel::NSInterface::ISkinPoint;
using NSKorvel::NSInterface::ISkinSlice;
using NSKorvel::NSInterface::KorvelFactory;
using NSKorvel::NSInterface::Manikin;
using NSModelFoundation::BodyPoint;
using NSModelFoundation::SimpleBodyPart;

// Adds nothing of its own; it gives these tests their own suite name, while man_ and facade_ come
// from the base fixture.
class BodyStructureTest : public interface_test::StandardManTest {};

// Counts the messages of one change.
class Counter : public NSModelFoundation::ChangeListener {
 public:
  // Ignores who sent the message and what changed, so the events to be counted have to be chosen
  // when the listener is added.
  void receiveMsg(const NSModelFoundation::ChangeSender&,
                  const NSModelFoundation::Change&) override {
    ++count;
  }
  int count = 0;
};

TEST_F(BodyStructureTest, NarrowingIsValidExactlyForPointsOfThatKind) {
  // Each row sets the facade's narrowing beside a dynamic_cast on the kernel object, which serves
  // as the independent answer.
  const struct {
    const char* kind;
    std::function<bool(const IBodyPoint&)> narrowed;
    std::function<bool(BodyPoint*)> is_kind;
  } kinds[] = {
      {"joint", [](const IBodyPoint& p) { return IJoint(p).isValid(); },
       [](BodyPoint* p) { return dynamic_cast<NSModelFoundation::Joint*>(p) != nullptr; }},
      {"skin point", [](const IBodyPoint& p) { return ISkinPoint(p).isValid(); },
       [](BodyPoint* p) { return dynamic_cast<NSCommonCode::NSSkin::SkinPoint*>(p) != nullptr; }},
      {"reference point", [](const IBodyPoint& p) { return IRefPoint(p).isValid(); },
       [](BodyPoint* p) {
         return dynamic_cast<NSCommonCode::NSRefPoint::RefPoint*>(p) != nullptr;
       }},
      {"centre of gravity", [](const IBodyPoint& p) { return ICenterOfGravity(p).isValid(); },
       [](BodyPoint* p) { return dynamic_cast<NSCommonCode::CenterOfGravity*>(p) != nullptr; }},
      {"body-part cog", [](const IBodyPoint& p) { return IBodyPartCOG(p).isValid(); },
       [](BodyPoint* p) { return dynamic_cast<NSCommonCode::BodyPartCOG*>(p) != nullptr; }},
      {"main-body cog", [](const IBodyPoint& p) { return IMainBodyCOG(p).isValid(); },
       [](BodyPoint* p) { return dynamic_cast<NSCommonCode::MainBodyCOG*>(p) != nullptr; }},
  };
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.kind);
    // Counts both outcomes, so that a kind which matched every point, or none, cannot pass
    // unnoticed.
    int of_kind = 0, others = 0;
    for (auto it = man_->begin<BodyPoint>(); it != man_->end<BodyPoint>(); ++it) {
      const IBodyPoint point(&*it, false);
      const bool expected = kind.is_kind(&*it);
      EXPECT_EQ(kind.narrowed(point), expected) << it->getName();
      (expected ? of_kind : others)++;
    }
    if (std::string(kind.kind) != "reference point") {
      EXPECT_GT(of_kind, 0);  // the standard bodies ship no reference points
    }
    // At least one point must be of another kind, or the refusal to narrow would never be tried
    // for this row.
    EXPECT_GT(others, 0);
  }
  // The main body's centre of gravity: no body-part cog, but a cog base.
  for (auto it = man_->begin<NSCommonCode::MainBodyCOG>();
       it != man_->end<NSCommonCode::MainBodyCOG>(); ++it) {
    // Narrowing works level by level. For a main-body cog the body-part level finds no match and
    // is invalid, while the centre-of-gravity level below it still holds the object.
    const IBodyPartCOG narrowed{IBodyPoint(&*it, false)};
    EXPECT_FALSE(narrowed.isValid());
    EXPECT_TRUE(static_cast<const ICenterOfGravity&>(narrowed).isValid());
  }
}

TEST_F(BodyStructureTest, NeighboursFollowTheBodyPartTree) {
  int roots = 0;
  std::vector<BodyPart> parts;
  facade_.getListOfSimpleBodyParts(parts);
  for (BodyPart& part : parts) {
    // The list can contain parts that are not the manikin's own; they are left out so that they do
    // not count as roots.
    if (!facade_.belongsToManikin(part)) continue;
    SCOPED_TRACE(part.getName());
    BodyPart predecessor = part.getPredecessor();
    // A part without a predecessor is a root. It has no start joint to follow here, so the
    // remaining checks are skipped.
    if (!predecessor.isValid()) {
      ++roots;
      continue;
    }
    const std::vector<BodyPart> successors = predecessor.getSuccessors();
    // Checks the link in both directions: the part that names a predecessor must also be found
    // among that predecessor's successors.
    EXPECT_NE(std::find(successors.begin(), successors.end(), part), successors.end());
    // Successors come sorted by name. is_sorted accepts equal neighbours, so two parts of the same
    // name would not fail here.
    EXPECT_TRUE(std::is_sorted(
        successors.begin(), successors.end(),
        [](const BodyPart& a, const BodyPart& b) { return a.getName() < b.getName(); }));
    // The start joint links the two parts: its successor is this part, and its parent, seen as a
    // body point, is the predecessor.
    IJoint start = part.getStartJoint();
    ASSERT_TRUE(start.isValid());
    EXPECT_EQ(start.getSuccessorBodyPart(), part);
    EXPECT_EQ(IBodyPoint(start).getParent(), predecessor);
    const Point3d origin = part.getCoordSys().getOrigin();
    const Point3d kernel = part.getObject()->getCoordSys().getOrigin();
    EXPECT_EQ(origin.x(), kernel.x());
    EXPECT_EQ(origin.z(), kernel.z());
  }
  // Exactly one part without a predecessor means that the manikin's parts hang together under a
  // single root.
  EXPECT_EQ(roots, 1);
  // Two null handles compare equal, so equality does not need a valid object on either side.
  EXPECT_TRUE(BodyPart(nullptr, false) == BodyPart(nullptr, false));
}

// The direct successors are those of every part below whose predecessor is
// the part, in the same order; the manikin has parts with several (the
// pelvis, the hands) and leaves with none.
TEST_F(BodyStructureTest, DirectSuccessorsAreThePartsBeginningOnThePart) {
  std::vector<BodyPart> parts;
  facade_.getListOfSimpleBodyParts(parts);
  size_t several = 0, leaves = 0;
  for (BodyPart& part : parts) {
    if (!facade_.belongsToManikin(part)) continue;
    SCOPED_TRACE(part.getName());
    // getSuccessors reaches deeper than one level, so the expected list keeps the parts whose
    // predecessor is this one. If B follows A and C follows B, A's successors are B and C, and
    // only B is kept.
    std::vector<BodyPart> expected;
    for (BodyPart& below : part.getSuccessors())
      if (below.getPredecessor() == part) expected.push_back(below);
    const std::vector<BodyPart> direct = part.getDirectSuccessors();
    // Must hold before the loop, which indexes both lists by the length of one.
    ASSERT_EQ(direct.size(), expected.size());
    for (size_t k = 0; k < direct.size(); ++k) EXPECT_EQ(direct[k], expected[k]) << k;
    // The comparison adds 1 for a part with two or more direct successors, and the next line adds
    // 1 for a part with none.
    several += direct.size() > 1;
    leaves += direct.empty();
  }
  EXPECT_GT(several, 2u);
  EXPECT_GT(leaves, 2u);
}

TEST_F(BodyStructureTest, ActivityChangesAreSentOnlyWhenTheyChangeSomething) {
  BodyPoint* kernel = man_->find<BodyPoint>("GHUL");
  ASSERT_NE(kernel, nullptr);
  IBodyPoint point(kernel, false);
  Counter counter;
  // Listens for activation changes alone, so other messages from the point do not disturb the
  // count.
  kernel->addListener(&counter, BodyPoint::kActivationChanged);
  const IBodyPoint::Activity now = point.getActivity();
  // Writing back the state the point already has must not send a message.
  point.setActivity(now);
  EXPECT_EQ(counter.count, 0);
  // Picks the state opposite to the current one, so the test works whichever state the standard
  // body starts in.
  const IBodyPoint::Activity other =
      now == IBodyPoint::ACTIVE ? IBodyPoint::INACTIVE : IBodyPoint::ACTIVE;
  point.setActivity(other);
  EXPECT_EQ(counter.count, 1);
  EXPECT_EQ(point.getActivity(), other);
  EXPECT_EQ(kernel->getActivity(), other);
  // The counter is a local variable and the point belongs to the fixture's manikin, which outlives
  // it. Left registered, the point would keep a pointer to a dead listener.
  kernel->removeListener(&counter);
}

TEST_F(BodyStructureTest, InnerModelFindsAndRotatesTheWholeManikin) {
  IInnerModel inner = facade_.getInnerModel();
  EXPECT_EQ(inner.findJoint("GHUL").getObject(), man_->find<NSModelFoundation::Joint>("GHUL"));
  // Takes the name of the model's first body part, so no part name has to be fixed here; the model
  // must have at least one.
  const std::string part = man_->getInnerModel().begin<SimpleBodyPart>()->getName();
  EXPECT_EQ(inner.findBodyPart(part).getObject(), man_->getInnerModel().find<SimpleBodyPart>(part));
  EXPECT_TRUE(inner.findBodyPoint("GHUL").isValid());
  // Unknown names give an invalid handle and not an exception, so callers of the find methods have
  // to ask isValid().
  EXPECT_FALSE(inner.findBodyPart("NoSuchPart").isValid());
  EXPECT_FALSE(inner.findBodyPoint("NoSuchPoint").isValid());
  EXPECT_FALSE(inner.findJoint("NoSuchJoint").isValid());

  const Point3d before = inner.findBodyPoint("GHUL").getWorldCoordinates();
  // A quarter turn about the global z axis takes (x, y, z) to (-y, x, z): a point at (3, 1, 5)
  // ends at (-1, 3, 5). The checks allow 1e-6 for rounding.
  inner.rotate(IInnerModel::GLOBAL_Z, M_PI / 2);
  const Point3d after = inner.findBodyPoint("GHUL").getWorldCoordinates();
  EXPECT_NEAR(after.x(), -before.y(), 1e-6);
  EXPECT_NEAR(after.y(), before.x(), 1e-6);
  EXPECT_NEAR(after.z(), before.z(), 1e-6);
}

TEST_F(BodyStructureTest, SkinSlicesListTheirPointsAfterWhatIsThere) {
  NSCommonCode::NSSkin::SlicedSkin* skin = nullptr;
  for (auto* object : man_->getAttachedObjects()) {
    // The assignment inside the condition leaves the pointer null after an object of another type,
    // so it is null after the loop when no skin was found.
    if ((skin = dynamic_cast<NSCommonCode::NSSkin::SlicedSkin*>(object))) break;
  }
  ASSERT_NE(skin, nullptr);
  for (auto* slice : skin->getSlices()) {
    ISkinSlice facade(slice, false);
    EXPECT_EQ(facade.getBodyPart().getObject(), slice->getBodyPart());
    // Two null handles stand in the list beforehand, to show that the call appends and does not
    // clear.
    std::vector<ISkinPoint> points(2, ISkinPoint(nullptr, false));
    // The return value is the length of the whole list, not the number added: a slice of 10 points
    // gives 12.
    EXPECT_EQ(facade.getListOfSkinPoints(points), facade.getNumOfSkinPoints() + 2);
    ASSERT_EQ(points.size(), slice->getPoints().size() + 2);
    for (std::size_t i = 0; i < slice->getPoints().size(); ++i) {
      // Skips the two entries that were there before. Both sides are cast to BodyPoint so that the
      // same base address is compared.
      EXPECT_EQ(static_cast<BodyPoint*>(points[i + 2].getObject()),
                static_cast<BodyPoint*>(slice->getPoints()[i]));
    }
  }
}

TEST_F(BodyStructureTest, APostureSnapshotWritesBackWhenItGoes) {
  NSModelFoundation::Joint* joint = man_->find<NSModelFoundation::Joint>("GHUL");
  ASSERT_NE(joint, nullptr);
  const double old_value = joint->getCurrentValue(0);
  double lower = 0, upper = 0;
  joint->getLimits(0, lower, upper);
  // Aims for the middle of the range and takes the upper limit if the joint already stands in the
  // middle. With limits -1 and 2 and a value of 0.5, the joint moves to 2.
  const double moved = 0.5 * (lower + upper) == old_value ? upper : 0.5 * (lower + upper);
  {
    // Built from the manikin's facade, the snapshot writes back without a call to resetOnDestroy.
    IPosture snapshot(facade_);
    ASSERT_TRUE(snapshot.isValid());
    joint->setCurrentValue(0, moved);
    EXPECT_EQ(joint->getCurrentValue(0), moved);  // nothing written back yet
  }
  // The inner block has ended, and the snapshot's destructor has put the old value back.
  EXPECT_EQ(joint->getCurrentValue(0), old_value);
  joint->setCurrentValue(0, moved);
  EXPECT_EQ(joint->getCurrentValue(0), moved);  // and nothing more afterwards
}

}  // namespace KORVEL_UNITY_ID
