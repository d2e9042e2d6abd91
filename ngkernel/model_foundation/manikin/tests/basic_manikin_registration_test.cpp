// Which senders the manikin listens to, depending on who listens to the
// manikin: body points for activity changes, degree-of-freedom owners for
// posture changes.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/manikin/add_manikin_info.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"
#include "ngkernel/model_foundation/manikin/posture.h"
#include "ngkernel/model_foundation/manikin/tests/manikin_test_support.h"

namespace NSModelFoundation {
namespace KORVEL_UNITY_ID {

// The fixture manikin, counting the messages it receives per change.
class CountingManikin : public BasicManikin {
 public:
  CountingManikin() : BasicManikin("Manikin", "Body", manikin_testing::MakeSkeleton()) {}
  void receiveMsg(const ChangeSender& sender, const Change& change) override {
    if (change == BodyPoint::kActivationChanged) ++activations;
    if (change == DegreeOfFreedom::kPostureModified) ++posture_modifications;
    BasicManikin::receiveMsg(sender, change);
  }
  int activations = 0;
  int posture_modifications = 0;
};

struct Recorder : ChangeListener {
  void receiveMsg(const ChangeSender&, const Change&) override { ++count; }
  int count = 0;
};

TEST(BasicManikinRegistrationTest, LoneActivityListenerReachesEveryBodyPoint) {
  CountingManikin manikin;
  auto* bag = new manikin_testing::PointBag("Bag", manikin);
  bag->add("Extra", "LThigh");
  // The only listener, registered the way string information registers.
  AddStringInfo names("names.txt");
  names.addAsListener(manikin, BasicManikin::kBodyPointActivityChanged);

  int points = 0;
  for (auto it = manikin.begin<BodyPoint>(); it != manikin.end<BodyPoint>(); ++it) {
    EXPECT_EQ(it->getActivity(), BodyPoint::kInactive) << it->getName();
    it->setActivity(BodyPoint::kActive);
    ++points;
  }
  EXPECT_EQ(points, 10);  // the skeleton's nine and the bag's one
  EXPECT_EQ(manikin.activations, points);
  EXPECT_EQ(names.getInfoString(), "");
}

TEST(BasicManikinRegistrationTest, OwnersLetGoWhenTheLastPostureListenerLeaves) {
  CountingManikin manikin;
  DegreeOfFreedom& knee = manikin.findRef<DegreeOfFreedom>("KneeL-y");
  DegreeOfFreedom& hip = manikin.findRef<DegreeOfFreedom>("HipR-x");
  Recorder first, second;
  manikin.addListener(&first, BasicManikin::kPostureChanged);
  manikin.addListener(&second, BasicManikin::kPostureChanged);
  knee.setCurrentValue(0.5);
  EXPECT_EQ(manikin.posture_modifications, 1);

  manikin.removeListener(&first);
  hip.setCurrentValue(0.5);
  EXPECT_EQ(manikin.posture_modifications, 2);
  EXPECT_EQ(second.count, 2);

  manikin.removeListener(&second);
  knee.setCurrentValue(0.25);
  hip.setCurrentValue(0.25);
  EXPECT_EQ(manikin.posture_modifications, 2);
}

// A posture guard gives the posture file name back when it ends; the name
// listens again, and once no name will come back the owners let go, also
// while a reset or disarmed guard lives on.
TEST(BasicManikinRegistrationTest, PostureGuardEndsWithTheRegistrationsItsAttributeNeeds) {
  enum class End { kDestroyed, kReset, kDisarmed };
  for (End end : {End::kDestroyed, End::kReset, End::kDisarmed}) {
    SCOPED_TRACE(static_cast<int>(end));
    CountingManikin manikin;
    DegreeOfFreedom& knee = manikin.findRef<DegreeOfFreedom>("KneeL-y");
    auto* info = new AddStringInfo("walk.posture");
    info->addAsListener(manikin, BasicManikin::kPostureChanged);
    manikin.getAttrList().addAttribute(new AddStringInfoAttr(kAttrPostureFileName, info), true);
    std::optional<Posture> guard(std::in_place, manikin, true);
    knee.setCurrentValue(0.5);  // the name goes and stops listening
    EXPECT_EQ(info->getInfoString(), "");
    knee.setCurrentValue(0.75);
    if (end == End::kDestroyed) guard.reset();
    if (end == End::kReset) guard->reset();
    if (end == End::kDisarmed) guard->resetOnDestroy(false);

    const auto* given =
        dynamic_cast<AddStringInfoAttr*>(manikin.getAttrList().findAttribute(kAttrPostureFileName));
    ASSERT_NE(given, nullptr);
    const int before = manikin.posture_modifications;
    knee.setCurrentValue(0.25);
    if (end == End::kDisarmed) {
      // Nothing was given back: nobody listens for posture changes.
      EXPECT_EQ(given->get(), info);
      EXPECT_EQ(manikin.posture_modifications, before);
    } else {
      EXPECT_NE(given->get(), info);
      EXPECT_EQ(manikin.posture_modifications, before + 1);
      EXPECT_EQ(given->get()->getInfoString(), "");
      // The given-back name stopped listening in turn: the owners let go.
      knee.setCurrentValue(0.5);
      EXPECT_EQ(manikin.posture_modifications, before + 1);
    }
  }
}

}  // namespace KORVEL_UNITY_ID
}  // namespace NSModelFoundation
