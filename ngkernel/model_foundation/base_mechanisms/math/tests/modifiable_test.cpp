#include "ngkernel/model_foundation/base_mechanisms/math/modifiable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using NSModelFoundation::DegreeOfFreedom;
using NSModelFoundation::Modifiable;

namespace {

const double kPi = 3.14159265358979323846;

// A modifiable that records the values passed to its virtual setCurrentValue,
// as a joint does before sending its change.
class Dofs : public Modifiable {
 public:
  explicit Dofs(int n) : Modifiable(n) {}
  Dofs(const Dofs&) = default;
  void setCurrentValue(int index, double value) override {
    seen.push_back(value);
    Modifiable::setCurrentValue(index, value);
  }
  std::vector<double> seen;
};

}  // namespace

TEST(Modifiable, ValuesAreClampedToTheLimits) {
  Dofs m(1);
  m.setLimits(0, 0.0, 1.0);
  struct Case {
    double in, out;
  } cases[] = {{2.0, 1.0}, {-1.0, 0.0}, {0.25, 0.25}, {1.0, 1.0}, {0.0, 0.0}};
  for (const Case& c : cases) {
    m.getDOF(0).setCurrentValue(c.in);
    EXPECT_EQ(m.getDOF(0).getCurrentValue(), c.out) << c.in;
  }
  // Inverted limits: upper is tested first.
  m.setLimits(0, 1.0, 0.0);
  m.setCurrentValue(0, 5.0);
  EXPECT_EQ(m.getCurrentValue(0), 0.0);
  m.setCurrentValue(0, 0.5);
  EXPECT_EQ(m.getCurrentValue(0), 0.0);
  m.setCurrentValue(0, -1.0);  // not above upper, below lower
  EXPECT_EQ(m.getCurrentValue(0), 1.0);
}

TEST(Modifiable, NewLimitsMoveTheValueThroughTheVirtualSetter) {
  struct Case {
    double lower, upper, want;
    bool moved;
  } cases[] = {{0.6, 1.0, 0.6, true}, {0.0, 0.4, 0.4, true}, {0.0, 1.0, 0.5, false}};
  for (const Case& c : cases) {
    Dofs m(1);
    m.setLimits(0, 0.0, 1.0);
    m.setCurrentValue(0, 0.5);
    m.seen.clear();
    m.getDOF(0).setLimits(c.lower, c.upper);
    EXPECT_EQ(m.getCurrentValue(0), c.want);
    EXPECT_EQ(m.seen.size(), c.moved ? 1u : 0u);
    double lo, up;
    m.getDOF(0).getLimits(lo, up);
    EXPECT_EQ(lo, c.lower);
    EXPECT_EQ(up, c.upper);
  }
  // A handle with limits 0..1 on a value of 3 (restored outside) gives 1.
  Dofs m(1);
  m.setLimits(0, 0.0, 5.0);
  m.setCurrentValue(0, 3.0);
  m.getDOF(0).setLimits(0.0, 1.0);
  EXPECT_EQ(m.getDOF(0).getCurrentValue(), 1.0);
}

TEST(Modifiable, DegreesAndRadiansConvertWithoutClamping) {
  Dofs m(1);
  m.setLimits(0, -90.0, 90.0);
  m.setCurrentValue(0, 30.0);
  m.convertToRadians(0);
  double lo, up;
  m.getLimits(0, lo, up);
  EXPECT_DOUBLE_EQ(lo, -kPi / 2);
  EXPECT_DOUBLE_EQ(up, kPi / 2);
  EXPECT_DOUBLE_EQ(m.getCurrentValue(0), kPi / 6);
  m.convertToDegrees(0);
  m.getLimits(0, lo, up);
  EXPECT_NEAR(lo, -90.0, 1e-13);
  EXPECT_NEAR(m.getCurrentValue(0), 30.0, 1e-13);
}

TEST(Modifiable, HandlesNamesAndCopies) {
  Dofs m(3);
  m.setDOFName(0, "Flex");
  m.setDOFName(1, "Abd");
  m.setDOFName(2, "Flex");
  m.setDOFType(1, DegreeOfFreedom::kAnthropometry);
  EXPECT_EQ(m.getDOF(1).getType(), DegreeOfFreedom::kAnthropometry);
  EXPECT_EQ(m.getDOF(0).getType(), DegreeOfFreedom::kNone);
  EXPECT_EQ(m.getDOF(1).getName(), "Abd");

  const DegreeOfFreedom* flex = m.findDOF("Flex");
  ASSERT_NE(flex, nullptr);
  EXPECT_EQ(flex->getIndex(), 0);  // the lower of two indices
  EXPECT_EQ(flex->getOwner(), &m);
  EXPECT_EQ(m.findDOF("None"), nullptr);

  Dofs copy(m);
  const DegreeOfFreedom* cflex = copy.findDOF("Flex");
  ASSERT_NE(cflex, nullptr);
  EXPECT_EQ(cflex->getOwner(), &copy);
  EXPECT_NE(*cflex, *flex);
  copy.setLimits(0, -1, 1);
  cflex->setCurrentValue(0.75);
  EXPECT_EQ(copy.getCurrentValue(0), 0.75);
  EXPECT_EQ(m.getCurrentValue(0), 0.0);

  // Growing appends default records with handles on this object; shrinking
  // drops the last.
  m.setNumDOFs(5);
  ASSERT_EQ(m.getNumDOFs(), 5);
  EXPECT_EQ(m.getDOF(4), DegreeOfFreedom(&m, 4));
  EXPECT_EQ(m.getDOFName(4), "");
  m.setNumDOFs(1);
  EXPECT_EQ(m.getNumDOFs(), 1);
  EXPECT_EQ(m.getDOFs().size(), 1u);
  EXPECT_EQ(m.findDOF("Abd"), nullptr);
}

TEST(DegreeOfFreedom, OrdersByOwnerThenIndexOrByName) {
  Dofs a(6), b(6);
  Dofs* lo = &a < &b ? &a : &b;
  Dofs* hi = lo == &a ? &b : &a;
  const std::set<DegreeOfFreedom> set = {hi->getDOF(0), lo->getDOF(5), lo->getDOF(2)};
  const std::vector<DegreeOfFreedom> order(set.begin(), set.end());
  EXPECT_EQ(order, (std::vector<DegreeOfFreedom>{lo->getDOF(2), lo->getDOF(5), hi->getDOF(0)}));

  hi->setDOFName(0, "A");
  lo->setDOFName(5, "C");
  lo->setDOFName(2, "B");
  const std::set<DegreeOfFreedom, DegreeOfFreedom::LessByName> by_name(set.begin(), set.end());
  EXPECT_EQ(by_name.begin()->getName(), "A");
  EXPECT_EQ(by_name.rbegin()->getName(), "C");

  DegreeOfFreedom h = a.getDOF(3);
  h = *&h;  // self-assignment
  EXPECT_EQ(h, a.getDOF(3));
}
