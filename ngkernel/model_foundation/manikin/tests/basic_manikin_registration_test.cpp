// Which senders the manikin listens to, depending on who listens to the
// manikin: body points for activity changes, degree-of-freedom owners for
// posture changes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ngkernel/model_foundation/manikin/add_manikin_info.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"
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

}  // namespace KORVEL_UNITY_ID
}  // namespace NSModelFoundation
