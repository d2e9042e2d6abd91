// The user-defined range-of-motion facades on the shipped installation: the
// modified mark through the range handle, and the factory handle's clear on
// an empty and on a filled factory.
#include "ngkernel/interface/roles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ngkernel/model_foundation/manikin/posture_limits.h"
#include "testsupport/standard_body_installation.h"

namespace KORVEL_UNITY_ID {

using NSKorvel::UserdefRangeOfMotion;
using NSKorvel::UserdefRangeOfMotionFactory;
using NSKorvel::NSInterface::IPostureLimits;
using NSKorvel::NSInterface::IUserdefRangeOfMotion;
using NSKorvel::NSInterface::IUserdefRangeOfMotionFactory;
using NSModelFoundation::PostureLimits;

// The factory and the list of posture limits are static state shared by the whole process, so they
// are reset on both sides of a test. Both resets run while installation_ exists, as it is
// constructed before the constructor's body and destroyed after the destructor's.
class RangeOfMotionFacadeTest : public ::testing::Test {
 protected:
  RangeOfMotionFacadeTest() { reset(); }
  ~RangeOfMotionFacadeTest() override { reset(); }
  static void reset() {
    UserdefRangeOfMotionFactory::instance().clear();
    PostureLimits::resetPostureLimitsList();
  }
  static UserdefRangeOfMotionFactory& kernel() { return UserdefRangeOfMotionFactory::instance(); }

  korvel_test::StandardBodyInstallation installation_;
};

TEST_F(RangeOfMotionFacadeTest, ModifiedMarkAndClear) {
  IUserdefRangeOfMotionFactory factory(&kernel(), false);
  // Taken right after the reset, this is the list that both calls of clear must leave behind.
  const std::vector<std::string> predefined = PostureLimits::getPostureLimits();
  factory.clear();
  EXPECT_TRUE(kernel().listRanges().empty());
  EXPECT_EQ(PostureLimits::getPostureLimits(), predefined);

  UserdefRangeOfMotion& range = kernel().createNew("Mine");
  // A second range makes sure clear empties the factory and does not just drop one entry.
  kernel().createNew("Yours");
  IUserdefRangeOfMotion handle(&range, false);
  EXPECT_EQ(static_cast<const IPostureLimits&>(handle).getObject(), &range);
  // The mark is set on one side and read on the other, once in each direction.
  handle.setModified(true);
  EXPECT_TRUE(range.isModified());
  range.setModified(false);
  EXPECT_FALSE(handle.isModified());

  factory.clear();
  EXPECT_TRUE(kernel().listRanges().empty());
  EXPECT_FALSE(PostureLimits::isUserDefinedPostureLimit("Mine"));
  EXPECT_EQ(PostureLimits::getPostureLimits(), predefined);
}

}  // namespace KORVEL_UNITY_ID
