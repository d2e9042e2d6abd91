#include "ngkernel/model_foundation/base_mechanisms/math/modifiable.h"

#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ngkernel/model_foundation/base_mechanisms/io/model_base_exception.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/model_error.h"
#include "testsupport/xml_document.h"

using korvel_test::ErrorOf;
using korvel_test::XmlDocument;
using NSModelFoundation::DegreeOfFreedom;
using NSModelFoundation::IModelNode;
using NSModelFoundation::ModelBaseException;
using NSModelFoundation::Modifiable;
using NSModelFoundation::OModelNode;

namespace KORVEL_UNITY_ID {

const double kPi = 3.14159265358979323846;

// A modifiable that records the values passed to its virtual setCurrentValue,
// as a joint does before sending its change.
class Dofs : public Modifiable {
 public:
  explicit Dofs(int n) : Modifiable(n) {}
  Dofs(const Dofs&) = default;
  void save(OModelNode& node, OModelNode::SaveType type, bool qualified) const override {
    Modifiable::save(node, type, qualified);
  }
  void restore(const IModelNode& node) override { Modifiable::restore(node); }
  void setCurrentValue(int index, double value) override {
    seen.push_back(value);
    Modifiable::setCurrentValue(index, value);
  }
  std::vector<double> seen;
};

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

TEST(DegreeOfFreedom, OrdersByOwnersCreationThenIndexOrByName) {
  // The later owner lies at the lower address in one of the two cases, so an
  // order by address would fail one of them; copies order after their source.
  for (const bool later_first : {false, true}) {
    auto first = std::make_unique<Dofs>(6);
    auto second = std::make_unique<Dofs>(6);
    if (later_first == (second.get() > first.get())) std::swap(first, second);
    const Dofs* older =
        first->getOwnerSerial() < second->getOwnerSerial() ? first.get() : second.get();
    const Dofs* newer = older == first.get() ? second.get() : first.get();
    const Dofs copy(*older);
    const std::set<DegreeOfFreedom> set = {copy.getDOF(1), newer->getDOF(0), older->getDOF(5),
                                           older->getDOF(2)};
    const std::vector<DegreeOfFreedom> order(set.begin(), set.end());
    EXPECT_EQ(order, (std::vector<DegreeOfFreedom>{older->getDOF(2), older->getDOF(5),
                                                   newer->getDOF(0), copy.getDOF(1)}));
  }

  Dofs a(6), b(6);
  Dofs* lo = &a;
  Dofs* hi = &b;
  const std::set<DegreeOfFreedom> set = {hi->getDOF(0), lo->getDOF(5), lo->getDOF(2)};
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

// A joint-like owner whose angles are held in degrees in model files: built
// from its Modifiable element, it marks each degree of freedom for
// conversion and converts the values read.
class Angles : public Modifiable {
 public:
  explicit Angles(const IModelNode& node) : Modifiable(node) {
    for (int i = 0; i < getNumDOFs(); ++i) {
      setConvertUponSaveAndRestore(i, true);
      convertToRadians(i);
    }
  }
  void save(OModelNode& node, OModelNode::SaveType type, bool qualified) const override {
    Modifiable::save(node, type, qualified);
  }
  void restore(const IModelNode& node) override { Modifiable::restore(node); }
};

TEST(Modifiable, DegreesInFilesRadiansInMemory) {
  korvel_test::KernelInstallation installation;
  XmlDocument doc(
      "<BModifiable>"
      "<MDOF Lower='-90' Upper='90' Current='30' Name='Flexion' Type='Posture'/>"
      "<MDOF Lower='0.5' Upper='2' Current='1' Name='Length' Type='Anthro'/>"
      "</BModifiable>");
  Angles a(doc.root());
  ASSERT_EQ(a.getNumDOFs(), 2);
  double lo, up;
  a.getLimits(0, lo, up);
  EXPECT_DOUBLE_EQ(lo, -kPi / 2);
  EXPECT_DOUBLE_EQ(up, kPi / 2);
  EXPECT_DOUBLE_EQ(a.getCurrentValue(0), kPi / 6);
  EXPECT_EQ(a.getDOF(0).getType(), DegreeOfFreedom::kPosture);
  EXPECT_EQ(a.getDOF(1).getType(), DegreeOfFreedom::kAnthropometry);
  EXPECT_EQ(a.getDOF(1).getName(), "Length");
  // Values are clamped to the limits from here on.
  a.getDOF(0).setCurrentValue(2.0);
  EXPECT_DOUBLE_EQ(a.getCurrentValue(0), kPi / 2);
  a.getDOF(0).setCurrentValue(-2.0);
  EXPECT_DOUBLE_EQ(a.getCurrentValue(0), -kPi / 2);
  a.getDOF(0).setCurrentValue(kPi / 6);

  // Saved: the radian values times 180/pi, written so that they read back
  // as the same doubles.
  XmlDocument out("<Root/>");
  OModelNode root(out.element());
  a.save(root, OModelNode::BaseClass, true);
  const IModelNode saved = out.root().getBaseClassNode("Modifiable");
  const std::list<IModelNode> dofs = saved.getMemberNodes("DOF");
  ASSERT_EQ(dofs.size(), 2u);
  const IModelNode& flex = dofs.front();
  EXPECT_EQ(flex.getDoubleAttribute("Lower"),
            (-90 * Modifiable::kDegToRad) * Modifiable::kRadToDeg);
  EXPECT_EQ(flex.getDoubleAttribute("Upper"), (90 * Modifiable::kDegToRad) * Modifiable::kRadToDeg);
  EXPECT_EQ(flex.getDoubleAttribute("Current"), (kPi / 6) * Modifiable::kRadToDeg);
  EXPECT_NEAR(flex.getDoubleAttribute("Current"), 30.0, 1e-12);
  EXPECT_EQ(flex.getStringAttribute("Name"), "Flexion");
  EXPECT_EQ(flex.getStringAttribute("Type"), "Posture");
  EXPECT_EQ(dofs.back().getStringAttribute("Type"), "Anthro");

  // Restoring the saved node gives back the radian values.
  a.setLimits(0, -1, 1);
  a.setCurrentValue(0, 0.1);
  a.restore(saved);
  a.getLimits(0, lo, up);
  EXPECT_NEAR(lo, -kPi / 2, 1e-15);
  EXPECT_NEAR(up, kPi / 2, 1e-15);
  EXPECT_NEAR(a.getCurrentValue(0), kPi / 6, 1e-15);
}

TEST(Modifiable, RestoreMatchesByNameWithoutClamping) {
  korvel_test::KernelInstallation installation;
  Dofs m(3);
  m.setDOFName(0, "A");
  m.setDOFName(1, "B");
  m.setDOFName(2, "C");
  m.setLimits(2, 0, 1);
  m.setCurrentValue(2, 0.5);
  XmlDocument doc(
      "<BModifiable>"
      "<MDOF Lower='0' Upper='1' Current='5' Name='B' Type='Anthro'/>"
      "<MDOF Lower='7' Upper='8' Current='7.5' Name='Z' Type='Posture'/>"
      "<MDOF Lower='-1' Upper='1' Current='0.25' Name='A' Type='Posture'/>"
      "<MDOF Lower='-2' Upper='2' Current='0' Name='A' Type='Posture'/>"
      "</BModifiable>");
  m.seen.clear();
  m.restore(doc.root());
  EXPECT_TRUE(m.seen.empty());  // no virtual setter, no messages
  EXPECT_EQ(m.getNumDOFs(), 3);
  EXPECT_EQ(m.getCurrentValue(0), 0.25);  // the first node named A
  EXPECT_EQ(m.getCurrentValue(1), 5.0);   // outside its limits until set
  EXPECT_EQ(m.getDOFType(1), DegreeOfFreedom::kAnthropometry);
  EXPECT_EQ(m.getCurrentValue(2), 0.5);  // no node: unchanged
  m.setCurrentValue(1, 5.0);
  EXPECT_EQ(m.getCurrentValue(1), 1.0);
}

TEST(Modifiable, UnknownTypesAreRefused) {
  korvel_test::KernelInstallation installation;
  XmlDocument doc(
      "<BModifiable><MDOF Lower='0' Upper='1' Current='0' Name='A' Type='Geometry'/>"
      "</BModifiable>");
  EXPECT_EQ(ErrorOf([&] { Angles a(doc.root()); }), 37);
  Dofs m(1);
  m.setDOFName(0, "A");
  EXPECT_EQ(ErrorOf([&] { m.restore(doc.root()); }), 37);
  XmlDocument out("<Root/>");
  OModelNode root(out.element());
  EXPECT_EQ(ErrorOf([&] { m.save(root, OModelNode::Member, true); }), 37);  // type 0
  // The node of that degree of freedom stays without a type.
  const IModelNode dof = out.root().getMemberNode("Modifiable").getMemberNode("DOF");
  EXPECT_EQ(dof.getStringAttribute("Name"), "A");
  EXPECT_FALSE(dof.attributeExists("Type"));
}

}  // namespace KORVEL_UNITY_ID
