// The manikin record of the flat interface: element classes and the walks
// over the body-part tree.
#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/flat_interface/kvs_joint_angle.h"
#include "ngkernel/flat_interface/kvs_man.h"
#include "ngkernel/flat_interface/kvs_shared.h"
#include "ngkernel/interface/geometry_values.h"
#include "ngkernel/interface/tests/interface_error.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/attribute.h"
#include "testsupport/standard_body_installation.h"

namespace KORVEL_UNITY_ID {

using interface_test::ErrorOf;
using NSKorvel::NSInterface::BodyPart;
using NSKorvel::NSInterface::IBodyPoint;
using NSKorvel::NSInterface::IRenderable;
using NSKorvel::NSInterface::Manikin;

// The tests run a KvsMan and the free kvs_ helpers against the standard test body and take much of
// what they expect from the kernel's own Manikin facade: element names from its list of
// renderables, chains from the predecessor links of its body parts. Tests on the fixture share its
// member manikin, while the KvsSharedTest cases each set up an installation of their own, and a
// manikin where they need one. In both, the installation comes before the manikin. Renderables
// have to be preloaded, or shoes attached, before the list they are compared with is taken.
class KvsManTest : public ::testing::Test {
 protected:
  // Reads the facade anew on each call and returns copies of the names. A list taken earlier
  // therefore does not change when renderables are preloaded or shoes attached; take a new one
  // after such a step.
  std::vector<std::string> Renderables() {
    std::vector<IRenderable> renderables;
    Manikin m = man_.getManikin();
    m.getListOfRenderables(renderables);
    std::vector<std::string> names;
    for (const IRenderable& r : renderables) names.push_back(r.getName());
    return names;
  }
  // The names among `names` that pass `keep`, in order.
  template <class Keep>
  static std::vector<std::string> Filter(const std::vector<std::string>& names, Keep keep) {
    std::vector<std::string> out;
    std::copy_if(names.begin(), names.end(), std::back_inserter(out), keep);
    return out;
  }

  // Members are built in the order of declaration and destroyed in reverse, so the installation is
  // in place before `man_` is created and goes only after it.
  korvel_test::StandardBodyInstallation installation_;
  KvsMan man_{"Adam", "Man"};
};

TEST_F(KvsManTest, ElementClassesFollowTheTables) {
  Manikin m = man_.getManikin();
  // Must come before the list is taken: the expectations below are filtered from that list, so an
  // object loaded later would be absent from them.
  man_.preloadRenderables(1 | 2 | 4 | 8);
  const std::vector<std::string> all = Renderables();
  // The installation attaches its sliced skin as "Skin"; it is one by kind.
  ASSERT_TRUE(std::count(all.begin(), all.end(), "Skin"));
  // The inner lambda copies the set, because the predicate it returns is used after the parameter
  // `names` is gone; a capture by reference would dangle.
  const auto is = [](std::set<std::string> names) {
    return [names](const std::string& n) { return names.count(n) > 0; };
  };
  // Without shoes no shoe row is returned, whatever the mask.
  EXPECT_EQ(man_.getElementNames(1), Filter(all, is({"InnerModel", "HPointContainer"})));
  EXPECT_EQ(man_.getElementNames(2), Filter(all, is({"ManBones"})));
  EXPECT_EQ(man_.getElementNames(4), Filter(all, is({"RefPointContainer", "Skin"})));
  EXPECT_EQ(man_.getElementNames(8), Filter(all, is({"RefPointContainer", "ManNiceSkin"})));
  // 12 is 4 | 8. RefPointContainer belongs to both classes but is expected once, at its place in
  // the order of the renderables.
  EXPECT_EQ(man_.getElementNames(12),
            Filter(all, is({"RefPointContainer", "Skin", "ManNiceSkin"})));
  const std::set<std::string> known = {
      "InnerModel",   "HPointContainer", "RefPointContainer", "TamberPointContainer",
      "COGContainer", "ManNiceSkin",     "ManBones",          "ManSlicedSkin",
      "Skin"};
  // Class 16 is the remainder, found by exclusion: a renderable is expected here when its name is
  // not in `known`. A new standard object therefore needs an entry in that set if it is not to
  // count as a remainder.
  EXPECT_EQ(man_.getElementNames(16),
            Filter(all, [&](const std::string& n) { return !known.count(n); }));

  // With shoes: their rows join; request bit 32 leaves them out.
  const std::vector<std::string> models = Manikin::getListOfShoeModels("Man");
  // front() on an empty vector is undefined, so the test stops here when there is no shoe model
  // for "Man".
  ASSERT_FALSE(models.empty());
  m.attachShoes(models.front(), true, nullptr);
  man_.preloadRenderables(4 | 8);
  const std::vector<std::string> shod = Renderables();
  // The shoes are attached under their definition's names; they are shoes
  // by kind.
  const std::string left = models.front() + "LeftShoe";
  const std::string right = models.front() + "RightShoe";
  const std::vector<std::string> sliced = man_.getElementNames(4);
  EXPECT_TRUE(std::count(sliced.begin(), sliced.end(), left)) << left;
  EXPECT_TRUE(std::count(sliced.begin(), sliced.end(), right));
  // The request is 4 + 32 = 36: the same two names as class 4 gave without shoes, although both
  // shoes are still attached.
  EXPECT_EQ(man_.getElementNames(4 | 32), Filter(shod, is({"RefPointContainer", "Skin"})));
  m.removeShoes(true);
  // `shod` was taken while the shoes were on, but it still serves as the reference, since the
  // filter keeps just the two names that are not shoes.
  EXPECT_EQ(man_.getElementNames(4), Filter(shod, is({"RefPointContainer", "Skin"})));
}

TEST_F(KvsManTest, GenderWithoutTableAndTheLinkChain) {
  // A gender the kernel did not list at construction has no table.
  KvsMan other("Eve", "Man");
  Manikin m = other.getManikin();
  auto gender = std::make_unique<NSModelFoundation::StringAttr>("Gender", "Robot");
  // The attribute list takes over the object. The unique_ptr lets go only after the call, so an
  // add that throws still frees the attribute, and after one that succeeds it is not deleted a
  // second time.
  m.getObject()->getAttrList().addAttribute(gender.get(), true);
  gender.release();
  EXPECT_EQ(ErrorOf([&] { other.getElementNames(1); }), 90001);
  other.preloadRenderables(1 | 4);  // the common rows only
  // The same request that failed with 90001 before the preload now succeeds, and gives the two
  // common names of class 1.
  EXPECT_EQ(other.getElementNames(1), (std::vector<std::string>{"InnerModel", "HPointContainer"}));
  // -1 stands for a chain that was not set. The two numbers are then read back as they were given:
  // 4 as the joint, 5 as the body point.
  EXPECT_EQ(other.getLinkChainJointId(), -1);
  other.setLinkChain(4, 5, "arm");
  EXPECT_EQ(other.getLinkChainJointId(), 4);
  EXPECT_EQ(other.getLinkChainBodyPointId(), 5);
}

// The chain by a walk of its own: up from `from` to the first part that is
// also above (or equal to) `to`, then down to `to`.
std::vector<BodyPart> WalkChain(BodyPart from, BodyPart to) {
  // Holds `to` first, then each predecessor up to the root, so that a smaller index means nearer
  // to `to`.
  std::vector<BodyPart> above_to;
  for (BodyPart p = to; p.isValid(); p = p.getPredecessor()) above_to.push_back(p);
  std::vector<BodyPart> chain;
  BodyPart p = from;
  for (; p.isValid(); p = p.getPredecessor()) {
    chain.push_back(p);
    if (std::find(above_to.begin(), above_to.end(), p) != above_to.end()) break;
  }
  // A reverse iterator made from `meet` starts one element before it, so the common part is not
  // entered twice. For siblings a and b under p, above_to is b, p, ... and the chain so far a, p;
  // `meet` has index 1, so only b is added: a, p, b.
  const auto meet = std::find(above_to.begin(), above_to.end(), p);
  chain.insert(chain.end(), std::make_reverse_iterator(meet), above_to.rend());
  return chain;
}

TEST_F(KvsManTest, ChainsAndSuccessorsAgreeWithTheTree) {
  Manikin m = man_.getManikin();
  std::vector<BodyPart> parts;
  m.getListOfSimpleBodyParts(parts);
  ASSERT_GT(parts.size(), 10u);
  int checked = 0;
  // The steps of 3 and 5 take a sample of the pairs, in which start and end are often in different
  // limbs or the same part. With 16 parts this gives 6 * 4 = 24 pairs.
  for (std::size_t i = 0; i < parts.size(); i += 3) {
    for (std::size_t j = 0; j < parts.size(); j += 5) {
      std::vector<BodyPart> chain = man_.getChainOfBodyParts(parts[i], parts[j]);
      EXPECT_EQ(chain, WalkChain(parts[i], parts[j])) << i << " " << j;
      ++checked;
    }
  }
  // The size check above is not enough for this: 11 parts would pass it but give only 4 * 3 = 12
  // pairs.
  EXPECT_GT(checked, 20);
  // Self, grandparent, siblings.
  BodyPart hand(nullptr, false);
  // Takes the first part with two valid predecessors, so that `parent` and `grand` below both
  // exist.
  for (BodyPart& p : parts) {
    if (p.getPredecessor().isValid() && p.getPredecessor().getPredecessor().isValid()) {
      hand = p;
      break;
    }
  }
  ASSERT_TRUE(hand.isValid());
  EXPECT_EQ(man_.getChainOfBodyParts(hand, hand), std::vector<BodyPart>{hand});
  BodyPart parent = hand.getPredecessor();
  BodyPart grand = parent.getPredecessor();
  EXPECT_EQ(man_.getChainOfBodyParts(hand, grand), (std::vector<BodyPart>{hand, parent, grand}));
  EXPECT_EQ(man_.getChainOfBodyParts(grand, hand), (std::vector<BodyPart>{grand, parent, hand}));
  for (std::size_t i = 0; i < parts.size(); ++i) {
    for (std::size_t j = i + 1; j < parts.size(); ++j) {
      BodyPart a = parts[i];
      BodyPart b = parts[j];
      // The second condition keeps out parts without a predecessor, which would otherwise pass for
      // siblings if two invalid parts compare equal.
      if (!(a.getPredecessor() == b.getPredecessor()) || !a.getPredecessor().isValid()) continue;
      EXPECT_EQ(man_.getChainOfBodyParts(a, b), (std::vector<BodyPart>{a, a.getPredecessor(), b}));
      // Ends both loops at once: after their increments i and j are past parts.size(), so one pair
      // of siblings is compared.
      i = j = parts.size();
    }
  }
  // Successors: the part first, then every part below it.
  const std::vector<BodyPart> below = man_.getAllSuccessors(parent);
  ASSERT_FALSE(below.empty());
  EXPECT_EQ(below.front(), parent);
  for (std::size_t k = 1; k < below.size(); ++k) {
    const std::vector<BodyPart> up = WalkChain(below[k], parent);
    EXPECT_EQ(up.back(), parent);
  }
}

TEST(KvsSharedTest, ValuesNearTheLimits) {
  korvel_test::StandardBodyInstallation installation;
  KvsMan man("Adam", "Man");
  Manikin m = man.getManikin();
  std::vector<BodyPart> parts;
  m.getListOfSimpleBodyParts(parts);
  // Points into `parts`, so that vector must not grow or shrink while the pointer is in use.
  BodyPart* part = nullptr;
  for (BodyPart& p : parts) {
    // Index 0 is used from here on, which needs a part with at least one degree of freedom.
    if (p.getNumDOFs() > 0) {
      part = &p;
      break;
    }
  }
  ASSERT_NE(part, nullptr);
  double lower = 0;
  double upper = 0;
  part->getLimits(0, lower, upper);
  ASSERT_LT(lower, upper);
  // The last argument false stores the value. An overshoot of 0.0005 is accepted but stored as the
  // limit itself; one of 0.0015 is refused and the old value stays.
  EXPECT_TRUE(kvs_set_current_value(*part, 0, lower - 0.0005, false));
  EXPECT_DOUBLE_EQ(part->getCurrentValue(0), lower);
  EXPECT_FALSE(kvs_set_current_value(*part, 0, lower - 0.0015, false));
  EXPECT_DOUBLE_EQ(part->getCurrentValue(0), lower);
  EXPECT_TRUE(kvs_set_current_value(*part, 0, upper + 0.0005, true));
  EXPECT_DOUBLE_EQ(part->getCurrentValue(0), lower);  // only checked
  EXPECT_TRUE(kvs_set_current_value(*part, 0, upper + 0.0005, false));
  EXPECT_DOUBLE_EQ(part->getCurrentValue(0), upper);
  // A value that is no number passes neither limit comparison: refused.
  for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
    EXPECT_FALSE(kvs_set_current_value(*part, 0, bad, true));
    EXPECT_FALSE(kvs_set_current_value(*part, 0, bad, false));
    EXPECT_DOUBLE_EQ(part->getCurrentValue(0), upper);
  }

  std::vector<NSKorvel::NSInterface::IJoint> joints;
  // Joints have a wider tolerance than body parts: 0.001 beyond a limit is accepted here and 0.002
  // refused.
  m.getListOfJoints({}, joints);
  ASSERT_FALSE(joints.empty());
  NSKorvel::NSInterface::IJoint& joint = joints.front();
  joint.getLimits(0, lower, upper);
  const double before = joint.getCurrentValue(0);
  EXPECT_TRUE(kvs_set_current_value(joint, 0, upper + 0.001, true));
  EXPECT_FALSE(kvs_set_current_value(joint, 0, upper + 0.002, true));
  EXPECT_TRUE(kvs_set_current_value(joint, 0, lower - 0.001, true));
  EXPECT_FALSE(kvs_set_current_value(joint, 0, lower - 0.002, true));
  // The four calls above only checked, so even the two that were accepted left the value alone.
  EXPECT_DOUBLE_EQ(joint.getCurrentValue(0), before);
  // The midpoint lies inside the limits and is stored unchanged: limits of -10 and 30 would give
  // 10.
  EXPECT_TRUE(kvs_set_current_value(joint, 0, (lower + upper) / 2, false));
  EXPECT_DOUBLE_EQ(joint.getCurrentValue(0), (lower + upper) / 2);
}

TEST(KvsSharedTest, AccelerationYearsAndAngleIndices) {
  korvel_test::StandardBodyInstallation installation;
  // The shipped ranges are one year each (2012).
  EXPECT_TRUE(kvs_check_acceleration_year(NATION_USA, 2012));
  EXPECT_FALSE(kvs_check_acceleration_year(NATION_USA, 2011));
  EXPECT_FALSE(kvs_check_acceleration_year(NATION_UNKNOWN, 2012));
  // The rule itself: the reference year counts even outside the range.
  EXPECT_TRUE(kvs_year_in_range(1984, 1990, 2000, 1984));
  // Arguments are the year, the first and last year of the range, and the reference year. Both
  // ends count: 1990 and 2000 pass, 2001 does not. The reference year adds only itself, so 1985
  // fails although it follows 1984.
  EXPECT_TRUE(kvs_year_in_range(1990, 1990, 2000, 1984));
  EXPECT_TRUE(kvs_year_in_range(2000, 1990, 2000, 1984));
  EXPECT_FALSE(kvs_year_in_range(2001, 1990, 2000, 1984));
  EXPECT_FALSE(kvs_year_in_range(1985, 1990, 2000, 1984));

  t3DAngle angle = {1, 2, 3};
  // Indices run from 1 to 3; outside them the result is null, which a caller has to test before
  // reading.
  EXPECT_EQ(KvsJointAngle::getAnglePtr(&angle, 0), nullptr);
  EXPECT_EQ(KvsJointAngle::getAnglePtr(&angle, 4), nullptr);
  EXPECT_EQ(*KvsJointAngle::getAnglePtr(&angle, 3), 3.0);
  EXPECT_EQ(KvsJointAngle::getAngleIndex(DOF_Y), 2);
  // An unknown degree of freedom gives 0, the very index for which getAnglePtr returns null, so
  // the two calls can be chained with one test at the end.
  EXPECT_EQ(KvsJointAngle::getAngleIndex(DOF_X - 1), 0);
}

TEST(KvsSharedTest, SkinPointActivityAndNames) {
  korvel_test::StandardBodyInstallation installation;
  KvsMan man("Adam", "Man");
  Manikin m = man.getManikin();
  const std::vector<std::string> skin = man.getElementNames(4);
  // Without this the counts of 0 expected below would also hold for a skin that has no points at
  // all.
  ASSERT_FALSE(m.getNumOfSkinPoints(skin, Manikin::ALL_POINTS) == 0);
  kvs_activate_skin_points(man);
  EXPECT_EQ(m.getNumOfSkinPoints(skin, Manikin::INACTIVE_POINTS), 0);
  EXPECT_GT(m.getNumOfBodyPoints(skin, Manikin::ACTIVE_POINTS), 0);
  kvs_deactivate_skin_points(man);
  EXPECT_EQ(m.getNumOfBodyPoints(skin, Manikin::ACTIVE_POINTS), 0);

  std::vector<NSKorvel::NSInterface::ISkinPoint> points;
  m.getListOfSkinPoints(skin, points, Manikin::ALL_POINTS);
  ASSERT_GE(points.size(), 2u);
  // User names are filed under the generic name, so the point's generic name is looked up first.
  m.setUserdefName(m.getGenName(points[0]), "MyPoint");
  m.setUserdefName("GHAL", "MyJoint");  // not a skin point: stays
  kvs_remove_userdef_skin_point_names(man);
  std::map<std::string, std::string> names;
  m.getUserDefNames(names);
  EXPECT_EQ(names.count("MyPoint"), 0u);
  EXPECT_EQ(names.count("MyJoint"), 1u);
}

}  // namespace KORVEL_UNITY_ID
