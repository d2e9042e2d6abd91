// The body parts of a manikin and the name tests through the flat
// interface, checked against the manikin facade.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "base/normdist.h"
#include "base/str.h"
#include "ngkernel/common_code/anthropometry/percentile_range.h"
#include "ngkernel/flat_interface/kvs_id.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"

namespace KORVEL_UNITY_ID {

using NSKorvel::NSInterface::BodyPart;
using NSKorvel::NSInterface::IBodyPoint;
using NSKorvel::NSInterface::IJoint;
using NSKorvel::NSInterface::IRenderable;
using NSKorvel::NSInterface::ISkinPoint;
using NSKorvel::NSInterface::Manikin;

// Fixture for tests that hold the flat C interface against the C++ facade of the same manikin. The
// helpers turn what the interface allocates into standard containers and release it at once, so a
// failing assertion later in a test leaks none of it. Tests make their own manikins with Create,
// so nothing carries over between them through the fixture.
class KvsElementsTest : public kvs_test::KvsSession {
 protected:
  // Leads from a flat identifier to the facade object, whose answers serve as the expected values.
  static Manikin Facade(long id) { return KvsInterf::getInstance().getKvsManikin(id).getManikin(); }
  // Copies the strings before the list is destroyed, since the list owns the characters.
  // DestroyListObjectCont works on a tListObject, so the list is put into its names member and
  // LT_NAMES tells which member counts. Resetting the caller's list keeps freed pointers out of
  // reach and lets the variable be used again.
  static std::vector<std::string> Take(tNameList& names) {
    std::vector<std::string> out(names.names, names.names + names.count);
    tListObject object{};
    object.names = names;
    DestroyListObjectCont(&object, LT_NAMES);
    names = tNameList{};
    return out;
  }
  // The same for identifiers, with LT_IDS. A count of zero gives an empty vector, which is how an
  // element without joints shows up.
  static std::vector<long> Take(tIDList& ids) {
    std::vector<long> out(ids.ids, ids.ids + ids.count);
    tListObject object{};
    object.ids = ids;
    DestroyListObjectCont(&object, LT_IDS);
    ids = tIDList{};
    return out;
  }
  // Takes over a string from the interface; null becomes an empty string. The pointer is passed by
  // value, so the caller's copy still holds the old address and must not be read until another
  // call has filled it.
  static std::string Text(char* text) {
    std::string out = text ? text : "";
    kvsFreeString(&text);
    return out;
  }
};

// Each element's joints are carried by it, and lead out of it into the
// element that they start.
TEST_F(KvsElementsTest, JointsOfElementsAndTheElementsOfJoints) {
  const long id = Create("a");
  ASSERT_GT(id, 0);
  tNameList names{};
  ASSERT_EQ(KVS_GetElementNames(id, &names), KVSERR_OK);
  // Collects the joints of all elements. A joint under two elements fails the insert below, and
  // one under no element leaves the set smaller than the facade's list at the end, so each joint
  // must belong to exactly one element.
  std::set<long> seen;
  int without = 0;
  for (const std::string& element : Take(names)) {
    tIDList joints{};
    ASSERT_EQ(KVS_GetJointsOfElement(id, element.c_str(), &joints), KVSERR_OK) << element;
    const std::vector<long> ids = Take(joints);
    if (ids.empty()) ++without;
    for (long joint : ids) {
      EXPECT_TRUE(seen.insert(joint).second) << element;
      char* text = nullptr;
      ASSERT_EQ(KVS_GetIncomingElement(id, joint, &text), KVSERR_OK);
      EXPECT_EQ(Text(text), element);
      ASSERT_EQ(KVS_GetOutgoingElement(id, joint, &text), KVSERR_OK);
      const std::string outgoing = Text(text);
      // Closes the circle: from the joint to its outgoing element and from there back to the start
      // joint, which must be the joint that the walk began with.
      long start = 0;
      ASSERT_EQ(KVS_GetStartJoint(id, outgoing.c_str(), &start), KVSERR_OK);
      EXPECT_EQ(start, joint) << outgoing;
    }
  }
  EXPECT_GT(without, 0);  // the tips of the tree carry none
  std::vector<IJoint> all;
  Facade(id).getListOfJoints({}, all);
  EXPECT_EQ(seen.size(), all.size());

  // Refusals: unknown element, identifiers that are no joint or another
  // manikin's, null pointers.
  tIDList joints{};
  EXPECT_EQ(KVS_GetJointsOfElement(id, "NoSuchPart", &joints), KVSERR_UNKNOWN_ELEMENT_NAME);
  EXPECT_EQ(joints.count, 0);
  EXPECT_EQ(KVS_GetJointsOfElement(id, nullptr, &joints), KVSERR_NULL_POINTER);
  const long other = Create("b");
  ASSERT_GT(other, 0);
  std::vector<IJoint> foreign;
  Facade(other).getListOfJoints({}, foreign);
  // A valid identifier of the right manikin but of the wrong kind: a body point where a joint is
  // expected.
  const long point = KvsId::getId(Facade(id).findBodyPoint("PHPT"));
  struct Case {
    long joint;
    long code;
  };
  for (const Case& c :
       {Case{KvsId::getId(foreign.front()), KVSERR_NOT_THAT_MANIKIN},
        Case{point, KVSERR_INVALID_JOINT_ID}, Case{12345, KVSERR_INVALID_JOINT_ID}}) {
    // Both getters share one signature, so each case runs through both. A refused call must leave
    // the text null, so there is nothing to free.
    for (auto get : {KVS_GetIncomingElement, KVS_GetOutgoingElement}) {
      char* text = nullptr;
      EXPECT_EQ(get(id, c.joint, &text), c.code);
      EXPECT_EQ(text, nullptr);
    }
  }
  EXPECT_EQ(KVS_GetIncomingElement(id, KvsId::getId(all.front()), nullptr), KVSERR_NULL_POINTER);
}

// A joint moves a point exactly when turning one of its degrees of freedom
// moves the point; the joint itself does not count.
TEST_F(KvsElementsTest, PointsMovedByAJoint) {
  const long id = Create("a");
  ASSERT_GT(id, 0);
  Manikin man = Facade(id);
  std::vector<IJoint> joints;
  man.getListOfJoints({}, joints);
  std::vector<IBodyPoint> points;
  man.getListOfSkeletonPoints({}, points);
  int moved = 0, still = 0;
  // Takes every seventh joint (0, 7, 14 and so on), because each one costs several passes over all
  // skeleton points.
  for (std::size_t j = 0; j < joints.size(); j += 7) {
    IJoint& joint = joints[j];
    // Which points any degree of freedom of the joint moves.
    std::vector<bool> moves(points.size(), false);
    for (int d = 0; d < joint.getNumDOFs(); ++d) {
      // Measured anew for each degree of freedom, so that a shift is due to this one alone.
      std::vector<Point3d> before;
      for (IBodyPoint& p : points) before.push_back(p.getWorldCoordinates());
      double lower = 0, upper = 0;
      joint.getLimits(d, lower, upper);
      const double value = joint.getCurrentValue(d);
      // Steps up by 0.1 unless that would pass the upper limit, else down. With a value of 1.0 and
      // an upper limit of 1.05 the joint goes to 0.9, as 1.1 would lie outside.
      joint.setCurrentValue(d, value + 0.1 <= upper ? value + 0.1 : value - 0.1);
      for (std::size_t i = 0; i < points.size(); ++i) {
        // The threshold keeps rounding noise from counting as movement. A flag once set stays set,
        // so one moving degree of freedom is enough.
        if ((points[i].getWorldCoordinates() - before[i]).length() > 1e-9) moves[i] = true;
      }
      // Puts the posture back, or the next degree of freedom and the later joints would start from
      // a changed one.
      joint.setCurrentValue(d, value);
    }
    // A joint without degrees of freedom cannot be turned, so the experiment says nothing about
    // what it would move.
    if (joint.getNumDOFs() == 0) continue;
    for (std::size_t i = 0; i < points.size(); ++i) {
      // Starts at 7, neither of the two valid answers, so a call that returns OK without writing
      // the flag is noticed.
      long flag = 7;
      ASSERT_EQ(KVS_IsPointPartOfChain(id, KvsId::getId(joint), KvsId::getId(points[i]), &flag),
                KVSERR_OK);
      // Compares the underlying objects, because a joint can also appear in the list of skeleton
      // points. The expected answer is then 0, even if the experiment saw it move.
      const bool itself = points[i].getObject() == joint.getObject();
      EXPECT_EQ(flag, moves[i] && !itself ? 1 : 0) << joint.getName() << " " << points[i].getName();
      (flag ? moved : still)++;
    }
  }
  // Both answers must have occurred; otherwise a function that returns a constant could pass.
  EXPECT_GT(moved, 0);
  EXPECT_GT(still, 0);

  const long joint = KvsId::getId(joints.front());
  const long point = KvsId::getId(points.back());
  long flag = 0;
  // A joint's identifier is accepted in the place of the point, whereas a plain point in the place
  // of the joint is refused.
  EXPECT_EQ(KVS_IsPointPartOfChain(id, joint, joint, &flag), KVSERR_OK);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(KVS_IsPointPartOfChain(id, point, point, &flag), KVSERR_INVALID_JOINT_ID);
  EXPECT_EQ(KVS_IsPointPartOfChain(id, joint, 12345, &flag), KVSERR_INVALID_BODYPOINT);
  const long other = Create("b");
  ASSERT_GT(other, 0);
  const long foreign_point = KvsId::getId(Facade(other).findBodyPoint("PHPT"));
  EXPECT_EQ(KVS_IsPointPartOfChain(id, joint, foreign_point, &flag), KVSERR_NOT_THAT_MANIKIN);
  EXPECT_EQ(KVS_IsPointPartOfChain(id, joint, point, nullptr), KVSERR_NULL_POINTER);
}

// Chains against the tree as the body parts tell it: a link chain is the
// element and every element below it; a two-element chain is a path of
// neighbours without repeats, which in a tree is the one path.
TEST_F(KvsElementsTest, ChainsFollowTheTree) {
  const long id = Create("a");
  ASSERT_GT(id, 0);
  Manikin man = Facade(id);
  std::vector<BodyPart> parts;
  man.getListOfSimpleBodyParts(parts);
  // Climbs from the part to the root and looks for top on the way. The walk starts at the part
  // itself, so an element counts as part of its own chain.
  auto below = [&](BodyPart part, const std::string& top) {
    for (BodyPart p = part; p.isValid(); p = p.getPredecessor()) {
      if (p.getName() == top) return true;
    }
    return false;
  };
  // Two parts are neighbours if either is the predecessor of the other. Validity is tested before
  // the name because the root has no predecessor.
  auto neighbours = [&](const std::string& a, const std::string& b) {
    BodyPart pa = man.findBodyPart(a), pb = man.findBodyPart(b);
    BodyPart up_a = pa.getPredecessor(), up_b = pb.getPredecessor();
    return (up_a.isValid() && up_a.getName() == b) || (up_b.isValid() && up_b.getName() == a);
  };
  std::vector<std::string> leaves;
  for (BodyPart& part : parts) {
    if (part.getSuccessors().empty()) leaves.push_back(part.getName());
  }
  ASSERT_GE(leaves.size(), 4u);
  for (std::size_t k = 0; k < parts.size(); k += 5) {
    const std::string top = parts[k].getName();
    tNameList names{};
    // A link chain needs only its first element, so null is fine for the second.
    ASSERT_EQ(KVS_CalcChainElements(id, ECT_LINKCHAIN, top.c_str(), nullptr, &names), KVSERR_OK);
    const std::vector<std::string> chain = Take(names);
    ASSERT_FALSE(chain.empty());
    EXPECT_EQ(chain.front(), top);
    std::set<std::string> expected;
    for (BodyPart& part : parts) {
      if (below(part, top)) expected.insert(part.getName());
    }
    EXPECT_EQ(std::set<std::string>(chain.begin(), chain.end()), expected) << top;
    // Comparing sets hides repeats; the equal size rules them out.
    EXPECT_EQ(chain.size(), expected.size());
  }
  // Leaf to leaf (hand to hand among them) and a leaf to itself.
  for (const std::string& from : leaves) {
    // Each leaf is paired with the first leaf, the last leaf and itself. This covers many paths
    // without trying every pair.
    for (const std::string& to : {leaves.front(), leaves.back(), from}) {
      tNameList names{};
      ASSERT_EQ(KVS_CalcChainElements(id, ECT_2_ELEM_CHAIN, from.c_str(), to.c_str(), &names),
                KVSERR_OK);
      const std::vector<std::string> chain = Take(names);
      ASSERT_FALSE(chain.empty());
      EXPECT_EQ(chain.front(), from);
      EXPECT_EQ(chain.back(), to);
      if (from == to) {
        EXPECT_EQ(chain.size(), 1u);
      }
      // No repeats here, together with neighbouring steps below, makes the chain a simple path. A
      // detour into a side branch would have to come back through an element already visited.
      EXPECT_EQ(std::set<std::string>(chain.begin(), chain.end()).size(), chain.size());
      for (std::size_t i = 1; i < chain.size(); ++i) {
        EXPECT_TRUE(neighbours(chain[i - 1], chain[i])) << chain[i - 1] << " " << chain[i];
      }
    }
  }

  struct Case {
    long type;
    const char* first;
    const char* second;
    long code;
  };
  // Points into leaves, which must not change while the cases below are in use.
  const char* leaf = leaves.front().c_str();
  for (const Case& c : {Case{ECT_2_ELEM_CHAIN, leaf, nullptr, KVSERR_NULL_POINTER},
                        Case{ECT_LINKCHAIN, nullptr, leaf, KVSERR_NULL_POINTER},
                        Case{ECT_LINKCHAIN, "NoSuchPart", nullptr, KVSERR_UNKNOWN_ELEMENT_NAME},
                        Case{ECT_2_ELEM_CHAIN, leaf, "NoSuchPart", KVSERR_UNKNOWN_ELEMENT_NAME},
                        Case{ECT_2_ELEM_CHAIN, "NoSuchPart", leaf, KVSERR_UNKNOWN_ELEMENT_NAME},
                        Case{21703, leaf, leaf, KVSERR_INVALID_ELEMENT_CHAIN_TYPE}}) {
    tNameList names{};
    EXPECT_EQ(KVS_CalcChainElements(id, c.type, c.first, c.second, &names), c.code) << c.type;
    // A refused call leaves an empty list, so nothing has to be released.
    EXPECT_EQ(names.count, 0);
    EXPECT_EQ(names.names, nullptr);
  }
}

// The box is the extent of the points of the inner model, the sliced skin
// and the further renderables, on the Man, the Woman and the Child.
TEST_F(KvsElementsTest, BoundingBoxHoldsTheRenderedPoints) {
  struct Person {
    long gender;
    long age;
  };
  for (const Person& who : {Person{GENDER_MAN, AGE_ALL}, Person{GENDER_WOMAN, AGE_ALL},
                            Person{GENDER_CHILD, AGE_CHILD}}) {
    const long id = Create("box", who.gender, TH_MEDIUM_BODY_HEIGHT, who.age);
    ASSERT_GT(id, 0) << who.gender;
    KvsMan& kvs_man = KvsInterf::getInstance().getKvsManikin(id);
    Manikin man = kvs_man.getManikin();
    // Starts inverted, with low above high, so the first point sets both bounds on each axis.
    double low[3] = {1e20, 1e20, 1e20}, high[3] = {-1e20, -1e20, -1e20};
    std::vector<Point3d> points;
    for (const std::string& name : kvs_man.getElementNames(21)) {
      // It does not matter whether the call replaces or extends the vector: counting a point of
      // the same manikin twice does not change a minimum or maximum.
      man.findRenderable(name).getPoints(points);
      for (const Point3d& p : points) {
        const double c[3] = {p.x(), p.y(), p.z()};
        for (int a = 0; a < 3; ++a)
          low[a] = std::min(low[a], c[a]), high[a] = std::max(high[a], c[a]);
      }
    }
    tBoundingBox box{};
    ASSERT_EQ(KVS_GetBoundingBox(id, &box), KVSERR_OK);
    // Compared exactly, without a tolerance, because a minimum or maximum is one of the input
    // coordinates and not a computed value.
    EXPECT_EQ(box.xMin, low[0]);
    EXPECT_EQ(box.xMax, high[0]);
    EXPECT_EQ(box.yMin, low[1]);
    EXPECT_EQ(box.yMax, high[1]);
    EXPECT_EQ(box.zMin, low[2]);
    EXPECT_EQ(box.zMax, high[2]);
    // A manikin is more than a metre tall and holds its skeleton.
    EXPECT_GT(box.zMax - box.zMin, who.gender == GENDER_CHILD ? 500.0 : 1000.0);
    std::vector<IBodyPoint> skeleton;
    man.getListOfSkeletonPoints({}, skeleton);
    for (IBodyPoint& point : skeleton) {
      const Point3d p = point.getWorldCoordinates();
      EXPECT_TRUE(p.x() >= box.xMin && p.x() <= box.xMax && p.y() >= box.yMin &&
                  p.y() <= box.yMax && p.z() >= box.zMin && p.z() <= box.zMax)
          << point.getName();
    }
    EXPECT_EQ(KVS_DeleteManikin(id), KVSERR_OK);
  }
  tBoundingBox box{};
  EXPECT_EQ(KVS_GetBoundingBox(4711, &box), KVSERR_NO_ACTIVE_MANIKIN);
  // The box was zeroed before the call, so 1e20 shows that even the refused call writes the empty
  // box.
  EXPECT_EQ(box.xMin, 1e20);
  EXPECT_EQ(KVS_GetBoundingBox(1, nullptr), KVSERR_NULL_POINTER);
}

// A plain TEST without the session fixture, because the call has to meet an interface that is not
// initialized. The box must still come back empty, with each minimum above its maximum.
TEST(KvsElementsBeforeInit, BoundingBoxIsEmpty) {
  tBoundingBox box{};
  EXPECT_EQ(KVS_GetBoundingBox(1, &box), KVSERR_NOT_INITIALIZED);
  const double expected[6] = {1e20, -1e20, 1e20, -1e20, 1e20, -1e20};
  const double got[6] = {box.xMin, box.xMax, box.yMin, box.yMax, box.zMin, box.zMax};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(got[i], expected[i]) << i;
}

// The range of a coordinate is the central share of a normal distribution
// about the point's coordinate with the deviation of the range data; a
// share of none, all or NaN is refused.
TEST_F(KvsElementsTest, CoordinateRangesArePercentiles) {
  struct Person {
    long gender;
    long age;
  };
  for (const Person& who : {Person{GENDER_MAN, AGE_ALL}, Person{GENDER_WOMAN, AGE_ALL},
                            Person{GENDER_CHILD, AGE_CHILD}}) {
    const long id = Create("range", who.gender, TH_MEDIUM_BODY_HEIGHT, who.age);
    ASSERT_GT(id, 0) << who.gender;
    Manikin man = Facade(id);
    int checked = 0;
    for (const auto& [key, entry] : NSKorvel::PercentileRangeGetInfo(*man.getObject())) {
      IBodyPoint point = man.findBodyPoint(entry.pointName);
      // Passes over rows whose point this manikin lacks, or for which the search returns a point
      // of another name.
      if (!point.isValid() || point.getName() != entry.pointName) continue;
      const long selector = entry.coordType == "-x"   ? COORD_X
                            : entry.coordType == "-y" ? COORD_Y
                                                      : COORD_Z;
      const Point3d at = point.getWorldCoordinates();
      const double mean = selector == COORD_X ? at.x() : selector == COORD_Y ? at.y() : at.z();
      // A central share leaves equal tails on both sides: 0.9 gives bounds at the probabilities
      // 0.05 and 0.95, and 0.5 gives 0.25 and 0.75.
      for (double share : {0.05, 0.5, 0.9, 0.99}) {
        double low = 0, high = 0, expected_low = 0, expected_high = 0;
        ASSERT_EQ(KVS_GetCoordRange(id, KvsId::getId(point), selector, share, &low, &high),
                  KVSERR_OK)
            << key;
        ASSERT_EQ(inverf((1 - share) / 2, mean, entry.variance, &expected_low), 0);
        ASSERT_EQ(inverf((1 + share) / 2, mean, entry.variance, &expected_high), 0);
        // Grows with the spread of the row, as the error of the inverse does; the fixed part keeps
        // it above zero for a tiny spread.
        const double tolerance = 1e-6 * entry.variance + 1e-9;
        EXPECT_NEAR(low, expected_low, tolerance) << key << " " << share;
        EXPECT_NEAR(high, expected_high, tolerance) << key << " " << share;
      }
      ++checked;
    }
    // Guards against a pass in which every row was skipped and nothing compared.
    EXPECT_GT(checked, 0) << who.gender;
    EXPECT_EQ(KVS_DeleteManikin(id), KVSERR_OK);
  }

  const long id = Create("a");
  ASSERT_GT(id, 0);
  Manikin man = Facade(id);
  const auto& table = NSKorvel::PercentileRangeGetInfo(*man.getObject());
  ASSERT_FALSE(table.empty());
  const long point = KvsId::getId(man.findBodyPoint(table.begin()->second.pointName));
  // Every ordered comparison with NaN is false, so a check such as share <= 0 || share >= 1 lets
  // it through. This case keeps the range check in a form that refuses it.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    long point, selector;
    double share;
    long code;
  };
  // A point without range data: a joint no table row names.
  std::vector<IJoint> joints;
  man.getListOfJoints({}, joints);
  long unlisted = 0;
  for (IJoint& joint : joints) {
    // Table keys are a point's name followed by the coordinate type, such as "-x". Without a break
    // the last joint that lacks such a row is taken, and 0 means that none was found.
    if (!table.count(joint.getName() + "-x")) unlisted = KvsId::getId(joint);
  }
  ASSERT_NE(unlisted, 0);
  for (const Case& c : {Case{point, 21604, 0.5, KVSERR_INVALID_PARAMETER},
                        Case{point, COORD_X, 0.0, KVSERR_INVALID_PARAMETER},
                        Case{point, COORD_X, 1.0, KVSERR_INVALID_PARAMETER},
                        Case{point, COORD_X, -0.5, KVSERR_INVALID_PARAMETER},
                        Case{point, COORD_X, nan, KVSERR_INVALID_PARAMETER},
                        Case{12345, COORD_X, 0.5, KVSERR_UNSPECIFIED_ERROR},
                        Case{unlisted, COORD_X, 0.5, KVSERR_UNKNOWN_NAME}}) {
    // Values that a refused call must leave as they are. KVS_GetStartJoint differs: it overwrites
    // its result with -1 for an unknown element.
    double low = 3, high = 4;
    EXPECT_EQ(KVS_GetCoordRange(id, c.point, c.selector, c.share, &low, &high), c.code)
        << c.selector << " " << c.share;
    EXPECT_EQ(low, 3);
    EXPECT_EQ(high, 4);
  }
  double low = 0;
  EXPECT_EQ(KVS_GetCoordRange(id, point, COORD_X, 0.5, &low, nullptr), KVSERR_NULL_POINTER);
}

TEST_F(KvsElementsTest, ElementsAndTheirStartJoints) {
  const long id = Create("a");
  ASSERT_GT(id, 0);
  Manikin man = KvsInterf::getInstance().getKvsManikin(id).getManikin();
  std::vector<BodyPart> parts;
  man.getListOfSimpleBodyParts(parts);
  ASSERT_FALSE(parts.empty());
  tNameList names{};
  ASSERT_EQ(KVS_GetElementNames(id, &names), KVSERR_OK);
  // Must hold before the loop, which uses one index for both lists. The order has to agree too,
  // not just the set of names.
  ASSERT_EQ(names.count, static_cast<long>(parts.size()));
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // One side is a std::string, so this compares the text and not the addresses.
    EXPECT_EQ(names.names[i], parts[i].getName());
    long joint = 0;
    ASSERT_EQ(KVS_GetStartJoint(id, names.names[i], &joint), KVSERR_OK);
    EXPECT_EQ(joint, KvsId::getId(parts[i].getStartJoint())) << names.names[i];
  }
  tListObject object{};
  object.names = names;
  DestroyListObjectCont(&object, LT_NAMES);

  long joint = 5;
  EXPECT_EQ(KVS_GetStartJoint(id, "NoSuchPart", &joint), KVSERR_UNKNOWN_ELEMENT_NAME);
  EXPECT_EQ(joint, -1);
  EXPECT_EQ(KVS_GetStartJoint(id, nullptr, &joint), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_GetElementNames(id, nullptr), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_GetElementNames(id + 100, &names), KVSERR_NO_ACTIVE_MANIKIN);
  // The variable still held the count of the list freed above, so 0 shows that the refused call
  // clears its output.
  EXPECT_EQ(names.count, 0);
}

TEST_F(KvsElementsTest, NameTestsAnswerForEveryKind) {
  const long id = Create("a");
  ASSERT_GT(id, 0);
  Manikin man = KvsInterf::getInstance().getKvsManikin(id).getManikin();
  // Runs one of the name tests, which share a signature, and returns its answer. The start value 7
  // exposes a test that reports OK without writing a result.
  auto flag = [&](long (*test)(long, const char*, long*), const std::string& name) {
    long value = 7;
    EXPECT_EQ(test(id, name.c_str(), &value), KVSERR_OK) << name;
    return value;
  };
  std::vector<IJoint> joints;
  man.getListOfJoints({}, joints);
  ASSERT_FALSE(joints.empty());
  EXPECT_EQ(flag(KVS_IsJoint, joints.front().getName()), 1);
  EXPECT_EQ(flag(KVS_IsSkinPoint, joints.front().getName()), 0);

  std::vector<std::string> objects;
  std::vector<IRenderable> renderables;
  man.getListOfRenderables(renderables);
  for (const IRenderable& r : renderables) {
    // The inner model is left out so that skin points are sought on the other renderables only.
    if (r.getName() != "InnerModel") objects.push_back(r.getName());
  }
  std::vector<ISkinPoint> skin;
  man.getListOfSkinPoints(objects, skin, Manikin::ALL_POINTS);
  ASSERT_FALSE(skin.empty());
  // The generic name from the manikin is what the flat name tests are given here, not the point's
  // own getName.
  const std::string skin_name = man.getGenName(skin.front());
  EXPECT_EQ(flag(KVS_IsSkinPoint, skin_name), 1);
  EXPECT_EQ(flag(KVS_IsJoint, skin_name), 0);
  EXPECT_EQ(flag(KVS_IsReferencePoint, skin_name), 0);

  for (auto test : {KVS_IsJoint, KVS_IsSkinPoint, KVS_IsReferencePoint, KVS_IsModelStart}) {
    // An unknown name is a valid question with the answer 0, not an error; only null pointers are
    // refused.
    EXPECT_EQ(flag(test, "NoSuchName"), 0);
    long value = 0;
    EXPECT_EQ(test(id, nullptr, &value), KVSERR_NULL_POINTER);
    EXPECT_EQ(test(id, "x", nullptr), KVSERR_NULL_POINTER);
  }

  // Points of the start element, and one elsewhere.
  std::vector<IBodyPoint> points;
  man.getListOfSkeletonPoints({}, points);
  int on_start = 0, elsewhere = 0;
  for (IBodyPoint& point : points) {
    // The expected answer comes from the parent part's name, so each skeleton point is checked,
    // whichever element carries it.
    const bool start = point.getParent().getName() == "STE";
    EXPECT_EQ(flag(KVS_IsModelStart, point.getName()), start ? 1 : 0) << point.getName();
    (start ? on_start : elsewhere)++;
  }
  // Both kinds of point must occur, or the loop would have proved only one of the two answers.
  EXPECT_GT(on_start, 0);
  EXPECT_GT(elsewhere, 0);
}

}  // namespace KORVEL_UNITY_ID
