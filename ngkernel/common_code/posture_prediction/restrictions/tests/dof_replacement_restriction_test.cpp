// The degree-of-freedom replacement restriction through a subclass with a
// linear (optionally quadratic) mapping: naming, the value operation with
// its clamping, the chain-rule factors, mismatched mappings, persistence,
// clone and order.
#include "ngkernel/common_code/posture_prediction/restrictions/dof_replacement_restriction.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ngkernel/common_code/posture_prediction/restrictions/tests/body_restriction_test_support.h"
#include "ngkernel/model_foundation/base_mechanisms/io/numerical_param_file.h"
#include "ngkernel/model_foundation/manikin/tests/manikin_test_support.h"
#include "testsupport/kernel_installation.h"

namespace KORVEL_UNITY_ID {

using namespace restriction_testing;
using NSModelFoundation::BasicManikin;
using NSModelFoundation::ModelFile;
using NSModelFoundation::manikin_testing::MakeManikin;

// q_i = slope_i * x + offset_i + curve * x^2; `extra` makes the mapping
// return one value (and derivative) too many.
class MappedReplacement : public DOFReplacementRestriction {
 public:
  MappedReplacement() = default;
  // Only the base part is read. The slopes and offsets stay empty, so a restored object maps to no
  // values until bind is called.
  MappedReplacement(const IModelNode& node, const std::string&)
      : DOFReplacementRestriction(node.getBaseClassNode("DOFReplacementRestriction")) {}
  // The caller owns the returned object.
  static NSModelFoundation::Storable* create(const IModelNode& node, const std::string& name) {
    return new MappedReplacement(node, name);
  }
  // Writes an own element with the base class nested in it. The slopes, offsets, curve and extra
  // flag are not stored.
  void save(OModelNode& node, OModelNode::SaveType type, bool qualified) const override {
    OModelNode own = node.createChild("MappedReplacement", type);
    DOFReplacementRestriction::save(own, OModelNode::BaseClass, qualified);
  }
  // Leaves slopes_ and offsets_ as they were, and only the base state is replaced.
  void restore(const IModelNode& node) override {
    DOFReplacementRestriction::restore(node.getBaseClassNode("DOFReplacementRestriction"));
  }
  // The same string names the saved element and the registration below. A change has to be made in
  // all of these places.
  std::string getClassNameForObject() const override { return "MappedReplacement"; }

  // The mapping is filled before setReplacementInfo, because that call already evaluates it to
  // place the replaced degrees of freedom. In the reverse order it would work with the previous
  // vectors, which are empty at first.
  void bind(const std::vector<DegreeOfFreedom>& dofs, std::vector<double> slopes,
            std::vector<double> offsets, std::pair<double, double> limits) {
    slopes_ = std::move(slopes);
    offsets_ = std::move(offsets);
    setReplacementInfo(dofs, limits);
  }
  // Gives one value per slope, in the order of the bound degrees of freedom. Slope 0.5, offset 0
  // and curve 0.75 at x = 0.4 give 0.2 + 0.12 = 0.32. The function does not clamp x.
  std::vector<double> calcReplacedDOFValues(double x) const override {
    std::vector<double> v;
    for (std::size_t i = 0; i < slopes_.size(); ++i) {
      v.push_back(slopes_[i] * x + offsets_[i] + curve * x * x);
    }
    if (extra) v.push_back(0.0);
    return v;
  }
  // The derivative of the mapping above, where the offset drops out: slope 0.5 and curve 0.75 at x
  // = 0.4 give 0.5 + 0.6 = 1.1.
  std::vector<double> calcReplacedDOFDerivatives(double x) const override {
    std::vector<double> d;
    for (double s : slopes_) d.push_back(s + 2.0 * curve * x);
    if (extra) d.push_back(0.0);
    return d;
  }

  double curve = 0.0;
  bool extra = false;

 private:
  // Parallel to offsets_: the value function indexes both with the same i, so bind needs vectors
  // of equal length.
  std::vector<double> slopes_;
  std::vector<double> offsets_;
};

// Runs during static initialisation, so the class is known by name before a test reads one back.
const NSModelFoundation::RegisterStorable kRegisterMapped("MappedReplacement",
                                                          &MappedReplacement::create,
                                                          typeid(MappedReplacement));

class DOFReplacementTest : public ::testing::Test {
 protected:
  // a_ and b_ are looked up in *manikin_, which works because the manikin is declared ahead of
  // them and members are built in declaration order.
  DOFReplacementTest()
      : manikin_(MakeManikin()), a_(DOF(*manikin_, "LWS-x")), b_(DOF(*manikin_, "LWS-y")) {
    NSModelFoundation::NumericalParamFile::resetCache();
  }

  korvel_test::KernelInstallation installation_;
  std::unique_ptr<BasicManikin> manikin_;
  // A handle rather than a plain number: the restriction receives copies of a_ and b_, and its
  // writes are still visible through these members.
  DegreeOfFreedom a_;
  DegreeOfFreedom b_;
};

TEST_F(DOFReplacementTest, NamesTypesAndLimitsTheReplacement) {
  MappedReplacement r;
  r.bind({a_, b_}, {0.5, 1.5}, {0.0, 0.1}, {-1.0, 1.0});
  const DegreeOfFreedom& replacement = r.getReplacementDOF();
  EXPECT_EQ(replacement.getName(), "DOFReplacement-LWS-x-LWS-y");
  EXPECT_EQ(replacement.getType(), DegreeOfFreedom::kPosture);
  double lower = 0, upper = 0;
  replacement.getLimits(lower, upper);
  EXPECT_EQ(std::make_pair(lower, upper), std::make_pair(-1.0, 1.0));
  // To a solver only the replacement is free, and the replaced ones are reported as fixed.
  EXPECT_EQ(r.getInfluencingDOFs(), DOFSet{replacement});
  EXPECT_EQ(r.getFixedDOFs(), (DOFSet{a_, b_}));
  EXPECT_EQ(r.getReplacedDOFs(), (DOFSet{a_, b_}));
  // No values of its own.
  EXPECT_TRUE(r.getValues().empty());
  EXPECT_TRUE(r.getBounds().empty());
  EXPECT_TRUE(r.getDerivatives(PostureDOFs(*manikin_)).empty());
  EXPECT_EQ(r.getNumOfValues(), 0);
  // Without values there is nothing to violate, so the restriction counts as fulfilled.
  EXPECT_TRUE(r.isFulfilled());
  EXPECT_FALSE(r.isRelevantForLowerHalf());
  EXPECT_EQ(r.getTolerance(), 1.0);

  MappedReplacement none;
  // An empty list is accepted and leaves the bare name prefix.
  none.bind({}, {}, {}, {0.0, 1.0});
  EXPECT_EQ(none.getReplacementDOF().getName(), "DOFReplacement");
}

TEST_F(DOFReplacementTest, ValueOperationClampsBeforeMapping) {
  MappedReplacement r;
  r.bind({a_, b_}, {0.5, 1.5}, {0.0, 0.1}, {-1.0, 1.0});
  // Setting the replacement through its own handle runs the mapping too: 0.5 * 0.2 = 0.1 and 1.5 *
  // 0.2 + 0.1 = 0.4.
  r.getReplacementDOF().setCurrentValue(0.2);
  EXPECT_DOUBLE_EQ(a_.getCurrentValue(), 0.1);
  EXPECT_DOUBLE_EQ(b_.getCurrentValue(), 0.4);
  EXPECT_EQ(r.getReplacementDOF().getCurrentValue(), 0.2);
  // Beyond the limits: posture and replacement agree on the limit.
  r.setCurrentValue(0, 2.0);
  EXPECT_EQ(r.getReplacementDOF().getCurrentValue(), 1.0);
  // Mapped from the clamped 1.0, not from 2.0: 0.5 * 1 and 1.5 * 1 + 0.1.
  EXPECT_DOUBLE_EQ(a_.getCurrentValue(), 0.5);
  EXPECT_DOUBLE_EQ(b_.getCurrentValue(), 1.6);
  r.setCurrentValue(0, -7.0);
  EXPECT_EQ(r.getReplacementDOF().getCurrentValue(), -1.0);
  EXPECT_DOUBLE_EQ(a_.getCurrentValue(), -0.5);
  // A replaced degree of freedom clamps to its own limits (LWS: +-3).
  MappedReplacement steep;
  steep.bind({a_}, {10.0}, {0.0}, {-1.0, 1.0});
  steep.setCurrentValue(0, 0.5);
  // 10 * 0.5 = 5 is cut to 3. The replacement keeps 0.5 and is not pulled back to match.
  EXPECT_EQ(a_.getCurrentValue(), 3.0);
  EXPECT_EQ(steep.getReplacementDOF().getCurrentValue(), 0.5);
}

TEST_F(DOFReplacementTest, ApplyStartsAtZeroWithinTheLimits) {
  MappedReplacement r;
  // The range 0.2 to 0.8 leaves out 0, so the starting value 0 has to be moved to 0.2.
  r.bind({a_, b_}, {0.5, 1.5}, {0.0, 0.1}, {0.2, 0.8});
  // Binding moved the replacement from 0 to its lower limit, and the
  // replaced degrees of freedom with it.
  EXPECT_EQ(r.getReplacementDOF().getCurrentValue(), 0.2);
  EXPECT_DOUBLE_EQ(a_.getCurrentValue(), 0.1);
  // Moves the posture directly, without the restriction, so applyFixedDOFs has something to put
  // back.
  a_.setCurrentValue(2.0);
  b_.setCurrentValue(2.0);
  r.applyFixedDOFs();
  r.applyFixedDOFs();  // idempotent
  EXPECT_EQ(r.getReplacementDOF().getCurrentValue(), 0.2);
  EXPECT_DOUBLE_EQ(a_.getCurrentValue(), 0.5 * 0.2);
  EXPECT_DOUBLE_EQ(b_.getCurrentValue(), 1.5 * 0.2 + 0.1);
}

TEST_F(DOFReplacementTest, ChainRuleFactorsMatchDifferences) {
  MappedReplacement r;
  // Set before bind, since binding already evaluates the mapping.
  r.curve = 0.75;
  r.bind({a_, b_}, {0.5, -1.5}, {0.0, 0.1}, {-1.0, 1.0});
  // The curve makes the factors depend on x: at 0.4 they are 0.5 + 0.6 = 1.1 and -1.5 + 0.6 =
  // -0.9.
  for (double x : {-0.9, -0.3, 0.0, 0.4, 0.95}) {
    r.setCurrentValue(0, x);
    const GradientMap factors = r.getReplacedDOFDerivatives();
    ASSERT_EQ(factors.size(), 2u);
    // A central difference is exact for a quadratic apart from rounding, which at this step stays
    // well below the 1e-8 allowed.
    const double h = 1e-6;
    const std::vector<double> up = r.calcReplacedDOFValues(x + h);
    const std::vector<double> down = r.calcReplacedDOFValues(x - h);
    EXPECT_NEAR(factors.at(a_), (up[0] - down[0]) / (2 * h), 1e-8) << x;
    EXPECT_NEAR(factors.at(b_), (up[1] - down[1]) / (2 * h), 1e-8) << x;
  }
}

TEST_F(DOFReplacementTest, AMismatchedMappingChangesNothing) {
  MappedReplacement r;
  r.bind({a_, b_}, {0.5, 1.5}, {0.0, 0.1}, {-1.0, 1.0});
  r.setCurrentValue(0, 0.2);
  // Switched on only after bind, which evaluates the mapping itself. From here on it returns three
  // values for two degrees of freedom.
  r.extra = true;
  EXPECT_EQ(PPError([&] { r.setCurrentValue(0, 0.6); }),
            (std::make_pair(50002L, std::string("DOFReplacementRestriction"))));
  EXPECT_EQ(PPError([&] { r.applyFixedDOFs(); }).first, 50002);
  EXPECT_EQ(PPError([&] { r.getReplacedDOFDerivatives(); }).first, 50002);
  // The rejected 0.6 is not stored either: the count is checked before anything is written, so all
  // three still hold the state for 0.2.
  EXPECT_EQ(r.getReplacementDOF().getCurrentValue(), 0.2);
  EXPECT_DOUBLE_EQ(a_.getCurrentValue(), 0.1);
  EXPECT_DOUBLE_EQ(b_.getCurrentValue(), 0.4);
}

TEST_F(DOFReplacementTest, SavesOnlyTheBaseAndRestoresUnbound) {
  MappedReplacement r;
  r.bind({a_, b_}, {0.5, 1.5}, {0.0, 0.1}, {-1.0, 1.0});
  // Differs from the default 1.0, so the check after loading cannot pass on an unread value.
  r.setTolerance(0.5);
  std::string xml = SaveToString(r, ModelFile::Plain);
  EXPECT_NE(xml.find("<BDOFReplacementRestriction><BRestriction"), std::string::npos) << xml;
  // No replaced degree of freedom is named in the file, so a loaded restriction has to be bound
  // again.
  EXPECT_EQ(xml.find("LWS"), std::string::npos);
  for (ModelFile::StoreMethod method : {ModelFile::Plain, ModelFile::CodedZipped}) {
    std::unique_ptr<MappedReplacement> back = RoundTrip<MappedReplacement>(r, method);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getTolerance(), 0.5);
    EXPECT_TRUE(back->getReplacedDOFs().empty());
  }
  // Restoring a bound restriction unbinds it: setting the replacement no
  // longer moves the posture.
  ModelFile file(xml, ModelFile::StringIO);
  r.restore(file.getTopNode());
  EXPECT_TRUE(r.getReplacedDOFs().empty());
  EXPECT_TRUE(r.getFixedDOFs().empty());
}

TEST_F(DOFReplacementTest, CloneIsNotAvailable) {
  MappedReplacement r;
  testing::internal::CaptureStdout();
  // clone prints a message and returns null instead of throwing, so a caller has to test the
  // pointer.
  Restriction* copy = r.clone();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Method DOFReplacementRestriction::clone not yet implemented in file "
            "DOFReplacementRestriction, line 108\n");
  EXPECT_EQ(copy, nullptr);
}

TEST_F(DOFReplacementTest, OrdersByReplacementName) {
  // The construction order matters for ab and ab2 only. Their names are equal, the different
  // slopes do not count, and the earlier one comes first. The set still keeps both.
  MappedReplacement ab, b, ab2, a;
  ab.bind({a_, b_}, {1, 1}, {0, 0}, {-1, 1});
  b.bind({b_}, {1}, {0}, {-1, 1});
  ab2.bind({a_, b_}, {2, 2}, {0, 0}, {-1, 1});
  a.bind({a_}, {1}, {0}, {-1, 1});
  std::set<const Restriction*, Restriction::LessRestrPointer> set{&b, &ab2, &a, &ab};
  // "DOFReplacement-LWS-x" < "DOFReplacement-LWS-x-LWS-y" < "...-LWS-y".
  EXPECT_EQ(std::vector<const Restriction*>(set.begin(), set.end()),
            (std::vector<const Restriction*>{&a, &ab, &ab2, &b}));
}

}  // namespace KORVEL_UNITY_ID
