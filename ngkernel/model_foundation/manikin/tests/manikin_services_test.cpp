// The manikin as the services written over a manikin type see it: name
// mappers, backups of user-defined names and of body-point activity.
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "ngkernel/model_foundation/base_mechanisms/attribute/name_backup.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/object_name_mapper.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"
#include "ngkernel/model_foundation/manikin/bp_activity_backup.h"
#include "ngkernel/model_foundation/manikin/tests/manikin_test_support.h"

namespace NSModelFoundation {
namespace KORVEL_UNITY_ID {

using manikin_testing::MakeManikin;
using manikin_testing::PointBag;

TEST(ManikinServicesTest, NameMappersResolveThroughTheManikin) {
  auto manikin = MakeManikin();
  auto* bag = new PointBag("Bag", *manikin);
  NSKorvel::TamberPoint& tip = bag->add("Tip", "Trunk");
  bag->add("Head", "Trunk");
  // The plain mapper looks a name up as it is given; the attached-object mapper first puts the
  // object's name in front, so "Head" becomes "Bag.Head".
  const ObjectNameMapper plain(*manikin);
  const AttachedObjectNameMapper inside(*manikin, *bag);
  EXPECT_EQ(plain.find<BodyPoint>("Tip"), &tip);
  EXPECT_EQ(inside.mapName("Head"), "Bag.Head");
  // "Head" alone is ambiguous; inside the bag it means the bag's point.
  EXPECT_EQ(plain.find<BodyPoint>("Head"), nullptr);
  EXPECT_EQ(inside.find<BodyPoint>("Head"), bag->find<BodyPoint>("Head"));
  // The bag has no "KneeL", so "Bag.KneeL" misses and the look-up falls back to the manikin's own
  // names. Where both fail, as for "Nose", findRef throws instead of returning null.
  EXPECT_EQ(&inside.findRef<BodyPoint>("KneeL"), manikin->find<BodyPoint>("KneeL"));
  EXPECT_THROW(inside.findRef<BodyPoint>("Nose"), BasicManikinException);
}

TEST(ManikinServicesTest, BackupsCarryNamesAndActivityToAnotherManikin) {
  auto source = MakeManikin("Source");
  auto* bag = new PointBag("Bag", *source);
  bag->add("Tip", "Trunk").setActivity(BodyPoint::kActive);
  source->find<BodyPoint>("LAnkle")->setActivity(BodyPoint::kActive);
  source->setUserDefName("InnerModel.KneeL", "Knee");
  source->setUserDefName("Bag.Tip", "Pen");

  const BPActivityBackup activity(*source);
  // Activity is recorded by full name, so it can be matched to the points of another manikin. The
  // set sorts the names.
  EXPECT_EQ(activity.getNames(), (std::set<std::string>{"Bag.Tip", "InnerModel.LAnkle"}));
  const NameBackup names(*source);

  auto target = MakeManikin("Target");
  auto* target_bag = new PointBag("Bag", *target);
  // The new point is left without activity, so an active "Bag.Tip" further down can only come from
  // the backup.
  target_bag->add("Tip", "Trunk");
  EXPECT_TRUE(names.restoreNames(*target, false, false));
  EXPECT_EQ(target->find<BodyPoint>("Knee"), target->getInnerModel().find<BodyPoint>("KneeL"));
  EXPECT_EQ(target->find<BodyPoint>("Pen"), target_bag->find<BodyPoint>("Tip"));
  EXPECT_TRUE(activity.restoreActivity(*target));
  // Active points come in the manikin's iteration order, inner model before attached objects,
  // unlike the sorted names above.
  EXPECT_EQ(target->getActiveBodyPoints(),
            (std::vector<BodyPoint*>{target->getInnerModel().find<BodyPoint>("LAnkle"),
                                     target_bag->find<BodyPoint>("Tip")}));
  // A manikin without the bag misses one of the names.
  auto bare = MakeManikin("Bare");
  // The result is false because "Bag.Tip" is missing, yet the restore is not abandoned:
  // "InnerModel.LAnkle" is still set, which gives the one active point.
  EXPECT_FALSE(activity.restoreActivity(*bare));
  EXPECT_EQ(bare->getActiveBodyPoints().size(), 1u);
}

}  // namespace KORVEL_UNITY_ID
}  // namespace NSModelFoundation
