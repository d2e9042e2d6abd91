// The equilibration restriction on the fixture manikin: its force
// coefficients per coupling kind, binding and limits, force and moment sums
// against sums written here, derivatives against differences for every
// switch combination, the derivative check's report and the write-back of
// the coefficients.
#include "ngkernel/common_code/posture_prediction/restrictions/equilibration_restriction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ngkernel/common_code/mass/body_part_cog.h"
#include "ngkernel/common_code/mass/center_of_gravity.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/common_code/posture_prediction/posture_prediction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/bspline_surface.h"
#include "ngkernel/common_code/posture_prediction/restrictions/force_coupling_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/plane.h"
#include "ngkernel/common_code/posture_prediction/restrictions/tests/body_restriction_test_support.h"
#include "ngkernel/common_code/posture_prediction/restrictions/tests/target_geometry_support.h"
#include "ngkernel/model_foundation/base_mechanisms/io/numerical_param_file.h"
#include "ngkernel/model_foundation/manikin/tests/manikin_test_support.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/mass_test_doubles.h"
#include "testsupport/restriction_check.h"
#include "testsupport/xml_document.h"

namespace KORVEL_UNITY_ID {

using namespace restriction_testing;
using NSCommonCode::BodyPartCOG;
using NSCommonCode::CenterOfGravity;
using NSModelFoundation::BodyPoint;
using NSModelFoundation::NumericalParamFile;

// Values the couplings start from.
class Forces : public NSModelFoundation::Modifiable {
 public:
  // The stored values used in the tests, at most 90 in size, lie inside these limits.
  Forces() : Modifiable(3) {
    for (int i = 0; i < 3; ++i) setLimits(i, -100.0, 100.0);
  }
  void save(OModelNode&, OModelNode::SaveType, bool) const override {}
  void restore(const IModelNode&) override {}
  // Makes (a, b, c) the coupling's stored force values.
  void store(ForceCouplingRestriction& coupling, double a, double b, double c) {
    setCurrentValue(0, a);
    setCurrentValue(1, b);
    setCurrentValue(2, c);
    // The coupling is attached to the three degrees of freedom first, then storeForceValues takes
    // their current values over. The next store call may therefore reuse this object for another
    // coupling without changing the first one's values.
    coupling.setForceDOFs(getDOF(0), getDOF(1), getDOF(2));
    coupling.storeForceValues();
  }
};

// Builds a manikin with mass data, a plane "pl" and a surface "surf", which couplings name as
// their target. Tests create couplings with add, pass all() to an equilibration restriction and
// bind that last.
class EquilibrationTest : public ::testing::Test {
 protected:
  EquilibrationTest() : installation_({"NUMERICAL_PARAMS"}) {
    // Drops parameters cached by an earlier test before the manikin is built.
    NumericalParamFile::resetCache();
    manikin_ = std::make_unique<NSKorvel::KorvelManikin>("M", "Fixture");
    NarrowTranslation(*manikin_);
    GeometryArchive::getInstance().addGeometryObject(new Plane("pl", Vector3d(0, 0, 1), -5));
    // A fixed seed yields the same surface in every run.
    std::mt19937 random(41);
    const target_geometry_testing::SurfaceData sd =
        target_geometry_testing::RandomSurface(random, 4, 4, 6, 6, true);
    GeometryArchive::getInstance().addGeometryObject(
        new BSplineSurface("surf", 4, 4, sd.u_knots, sd.v_knots, sd.net, sd.weights));
  }
  // Parameters changed with setParam would otherwise stay cached for the next test.
  ~EquilibrationTest() override { NumericalParamFile::resetCache(); }

  // Rewrites "bw:EquilibrationRestriction.<key>" in the private parameter
  // file.
  void setParam(const std::string& key, const std::string& value) {
    // Copies the file line by line and replaces the line of the given key. A key that is not in
    // the file changes nothing and raises no error. Restrictions have to be created after the call
    // to pick up the new value.
    const std::string path = installation_.privateDir("NUMERICAL_PARAMS") + "/bw.par";
    std::ifstream in(path);
    std::ostringstream out;
    std::string line;
    // The trailing space ends the key, so a longer key that begins with the same letters is not
    // replaced.
    const std::string prefix = "EquilibrationRestriction." + key + " ";
    while (std::getline(in, line)) {
      // rfind with position 0 can match only at the start of the line, which makes it a prefix
      // test.
      out << (line.rfind(prefix, 0) == 0 ? prefix + "= " + value : line) << "\n";
    }
    // Closed before the same path is opened for writing.
    in.close();
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before the cache is dropped.
    std::ofstream(path) << out.str();
    NumericalParamFile::resetCache();
  }

  // The cast to a reference throws if "STE-COG" is not a centre of gravity.
  double mass() const {
    return dynamic_cast<const CenterOfGravity&>(manikin_->findRef<BodyPoint>("STE-COG")).getMass();
  }
  // Gives the position in the current posture, so a result goes stale once a joint moves.
  Point3d position(const std::string& point) const {
    return manikin_->findRef<BodyPoint>(point).getWorldCoordinates();
  }
  // Binds a coupling to the manikin and the archive.
  ForceCouplingRestriction& add(ForceCouplingRestriction* coupling) {
    // Takes ownership. The returned reference stays valid while the vector grows, because only the
    // owning pointers move and not the couplings.
    couplings_.emplace_back(coupling);
    coupling->updateManRef(manikin_.get());
    coupling->updateGeomRef();
    return *coupling;
  }
  // The pointers do not own the couplings and follow the order of the add calls, which fixes the
  // order of the coefficients.
  std::vector<Restriction*> all() const {
    std::vector<Restriction*> list;
    for (const auto& c : couplings_) list.push_back(c.get());
    return list;
  }

  ArchiveGuard archive_;
  korvel_test::FixtureInstallation installation_;
  std::unique_ptr<NSKorvel::KorvelManikin> manikin_;
  // Declared after the manikin and therefore destroyed before it. An equilibration restriction
  // writes to its couplings when it is destroyed, so it has to end before this vector; a local in
  // a test body does.
  std::vector<std::unique_ptr<ForceCouplingRestriction>> couplings_;
  Forces forces_;
};

TEST_F(EquilibrationTest, ForceCoefficientsPerCouplingKindInTheGivenOrder) {
  auto& adhesion_axes = add(new ForceCouplingRestriction("RToe", "", ForceCouplingDefinition(2)));
  // A constant force needs no coefficient. Its 50 counts in the limits computed on binding.
  auto& constant = add(new ForceCouplingRestriction("Head", "", {Vector3d(0, 0, -1), 50}));
  auto& normal_axes = add(new ForceCouplingRestriction("Head", "", ForceCouplingDefinition(1)));
  auto& normal_given =
      add(new ForceCouplingRestriction("LToe", "", ForceCouplingDefinition(1, Vector3d(0, 0, 1))));
  auto& adhesion_plane =
      add(new ForceCouplingRestriction("RToe", "pl", ForceCouplingDefinition(2, false)));
  forces_.store(normal_axes, 1, 2, 3);
  forces_.store(normal_given, 7, 8, 4);
  TestRestriction other;
  std::vector<Restriction*> given = all();
  // A restriction of another kind goes in at index 1. It is skipped, so the constant coupling
  // still comes out as number 1 of the five.
  given.insert(given.begin() + 1, &other);

  struct Row {
    const char* name;
    double lower;
    double start;
  };
  // Ten rows for five couplings: 3 + 0 + 3 + 1 + 3. The constant one has none, and the one with a
  // given normal direction has only f3. A lower limit of 0 marks a normal part that can only push,
  // while -1000 marks a component free in sign.
  const Row rows[] = {
      {"VarForceCoeff-RToe-f1", -1000, 0},    {"VarForceCoeff-RToe-f2", -1000, 0},
      {"VarForceCoeff-RToe-f3", -1000, 0},    {"VarForceCoeff-Head-f1", -1000, 1},
      {"VarForceCoeff-Head-f2", -1000, 2},    {"VarForceCoeff-Head-f3", -1000, 3},
      {"VarForceCoeff-LToe-f3", 0, 4},        {"VarForceCoeff-RToe-pl-f1", -1000, 0},
      {"VarForceCoeff-RToe-pl-f2", -1000, 0}, {"VarForceCoeff-RToe-pl-f3", 0, 0}};
  {
    // Lives in an inner block, so that its destructor has run before the checks after the block.
    EquilibrationRestriction r(given);
    ASSERT_EQ(r.getForceCouplings().size(), 5u);
    EXPECT_EQ(r.getForceCouplings()[1], &constant);
    ASSERT_EQ(r.getNumDOFs(), 10);
    for (int i = 0; i < 10; ++i) {
      SCOPED_TRACE(rows[i].name);
      EXPECT_EQ(r.getDOFName(i), rows[i].name);
      EXPECT_EQ(r.getDOFType(i), DegreeOfFreedom::kEquilibration);
      double lower = 0, upper = 0;
      r.getLimits(i, lower, upper);
      EXPECT_EQ(lower, rows[i].lower);
      EXPECT_EQ(upper, 1000.0);
      EXPECT_EQ(r.getCurrentValue(i), rows[i].start);
    }
    // Each variable coupling now computes its force from the coefficients.
    r.setCurrentValue(5, 9.0);
    // Index 5 is VarForceCoeff-Head-f3, so only the third component changes, from 3 to 9.
    EXPECT_EQ(normal_axes.getForce(), Vector3d(1, 2, 9));
    EXPECT_EQ(normal_given.getInfluencingDOFs(), DOFSet{r.getDOF(6)});
    r.setCurrentValue(6, 11.0);
    EXPECT_EQ(adhesion_axes.getInfluencingDOFs().size(), 3u);
    EXPECT_EQ(adhesion_plane.getInfluencingDOFs().size(), 3u);

    // Binding scales the limits to the body weight plus the current forces.
    r.updateManRef(manikin_.get());
    EXPECT_EQ(r.getStatus(manikin_.get()), 0);
    // The single normal coefficient's coupling keeps its stored tangential
    // values in its force.
    EXPECT_NEAR(normal_given.getForce().length(), std::sqrt(49.0 + 64.0 + 121.0), 1e-12);
    // Body weight plus the size of each coupling's force: 50 for the constant one, about 9.27 for
    // (1, 2, 9) and about 15.30 for (7, 8, 11). The two adhesion couplings still stand at 0 and
    // add nothing.
    const double w =
        9.81 * mass() + 50.0 + Vector3d(1, 2, 9).length() + std::sqrt(49.0 + 64.0 + 121.0);
    for (int i = 0; i < 10; ++i) {
      double lower = 0, upper = 0;
      r.getLimits(i, lower, upper);
      // Scaling keeps the kind of limit: a lower limit of 0 stays 0, and a negative one becomes
      // -w.
      EXPECT_NEAR(lower, rows[i].lower < 0 ? -w : 0.0, 1e-9 * w) << rows[i].name;
      EXPECT_NEAR(upper, w, 1e-9 * w);
    }
    // Index 0 is the first RToe coefficient and 9 the normal one on the plane. The two couplings
    // share the body point, and the checks below show that their values stay apart.
    r.setCurrentValue(0, -5.0);
    r.setCurrentValue(9, 6.0);
  }
  // The destructor hands the solved values back; a single normal
  // coefficient leaves both tangential values 0.
  EXPECT_EQ(normal_axes.getForceValues(), (std::array<double, 3>{1, 2, 9}));
  EXPECT_EQ(normal_given.getForceValues(), (std::array<double, 3>{0, 0, 11}));
  EXPECT_EQ(adhesion_axes.getForceValues(), (std::array<double, 3>{-5, 0, 0}));
  EXPECT_EQ(adhesion_plane.getForceValues(), (std::array<double, 3>{0, 0, 6}));
  // The coupling no longer refers to the coefficients, which ended with the restriction.
  EXPECT_TRUE(normal_axes.getInfluencingDOFs().empty());
  EXPECT_EQ(constant.getForceValues(), (std::array<double, 3>{0, 0, 0}));
}

TEST_F(EquilibrationTest, BindingNeedsReferencePointAndMainCentreOfGravity) {
  // An empty list is valid and leaves a restriction that balances the body weight alone.
  EquilibrationRestriction r(std::vector<Restriction*>{});
  EXPECT_EQ(r.getNumDOFs(), 0);
  EXPECT_EQ(PPError([&] { r.getValues(); }).first, 50001);
  EXPECT_EQ(PPError([&] { r.getInfluencingDOFs(); }).first, 50001);
  // A null manikin is an error, unlike one that lacks the centres of gravity.
  EXPECT_EQ(PPError([&] { r.updateManRef(nullptr); }),
            std::make_pair(50052L, std::string("EquilibrationRestriction")));
  // The plain test manikin has "GHZ" but no centres of gravity: no error,
  // the restriction is inconsistent and computes nothing.
  std::unique_ptr<NSModelFoundation::BasicManikin> plain =
      NSModelFoundation::manikin_testing::MakeManikin();
  r.updateManRef(plain.get());
  EXPECT_EQ(r.getStatus(plain.get()), 2);
  EXPECT_EQ(PPError([&] { r.getValues(); }).first, 50001);
  EXPECT_EQ(PPError([&] { r.getDerivatives({}); }).first, 50001);
  EXPECT_EQ(PPError([&] { r.getCouplingForcesAndMoments(); }).first, 50001);
  // Binding again to a suitable manikin clears the inconsistent state, so the same object can be
  // used on.
  r.updateManRef(manikin_.get());
  EXPECT_EQ(r.getStatus(manikin_.get()), 0);

  // Influencing: every posture degree of freedom but "GHZ-x/y/z" (the
  // fixture has no hands), then the force coefficients.
  const DOFSet influencing = r.getInfluencingDOFs();
  DOFSet expected = PostureDOFs(*manikin_);
  // Arms are measured from GHZ, so a shift that moves all points alike changes no arm and no
  // moment.
  for (const char* name : {"GHZ-x", "GHZ-y", "GHZ-z"}) expected.erase(DOF(*manikin_, name));
  EXPECT_EQ(influencing, expected);
  auto& surface =
      add(new ForceCouplingRestriction("Head", "surf", ForceCouplingDefinition(1, false)));
  EquilibrationRestriction with_surface(all());
  with_surface.updateManRef(manikin_.get());
  const DOFSet more = with_surface.getInfluencingDOFs();
  // The surface coupling adds its three coefficients and takes no posture degree of freedom away.
  EXPECT_EQ(more.size(), expected.size() + 3u);
  for (const DegreeOfFreedom& dof : surface.getInfluencingDOFs()) EXPECT_EQ(more.count(dof), 1u);
}

TEST_F(EquilibrationTest, ForcesAndMomentsAgainstSums) {
  // The posture is set before the values and the positions are read, since the sums written here
  // must belong to the same posture.
  manikin_->findRef<DegreeOfFreedom>("HipL-y").setCurrentValue(0.4);
  manikin_->findRef<DegreeOfFreedom>("LWS-x").setCurrentValue(-0.3);
  EquilibrationRestriction alone(std::vector<Restriction*>{});
  alone.updateManRef(manikin_.get());
  const double m = mass();
  ValueVector values = alone.getValues();
  ASSERT_EQ(values.size(), 6u);
  // Weight acts along z only, so the horizontal sums are exactly 0 and need no tolerance.
  EXPECT_EQ(values[0], 0.0);
  EXPECT_EQ(values[1], 0.0);
  EXPECT_NEAR(values[2], -9.81 * m, 1e-9 * m);

  // The weight moments by hand: every body-part centre's weight times its
  // arm, force first.
  const Point3d r = position("GHZ");
  Vector3d weight_moment;
  int centres = 0;
  for (auto it = manikin_->begin<BodyPartCOG>(); it != manikin_->end<BodyPartCOG>(); ++it) {
    // The cross product takes the force first, which gives the opposite sign to arm times force. A
    // weight W at the arm (a, 0, 0) gives (0, -W * a, 0).
    weight_moment += Vector3d(0, 0, -9.81 * it->getMass()) ^ (it->getWorldCoordinates() - r);
    ++centres;
  }
  // Guards the sum above: a manikin with another number of centres fails here and not in the
  // moment comparison.
  EXPECT_EQ(centres, 8);
  // The moment values carry the installation's moment factor (N mm to N m).
  const double mf = alone.getConstraintMomentFactor();
  EXPECT_GT(mf, 0.0);
  for (int k = 0; k < 3; ++k) {
    // The comparisons with k pick one component: for k = 1 only weight_moment.y() remains.
    EXPECT_NEAR(values[3 + k],
                mf * ((&weight_moment)->x() * (k == 0) + weight_moment.y() * (k == 1) +
                      weight_moment.z() * (k == 2)),
                1e-9 * m * 100);
  }

  auto& constant = add(new ForceCouplingRestriction("Head", "", {Vector3d(0, 1, 0), 30}));
  auto& variable = add(new ForceCouplingRestriction("LToe", "", ForceCouplingDefinition(1)));
  // Without a target and a given direction the three coefficients are components along the world
  // axes, so the force is (5, -6, 90) as it stands.
  forces_.store(variable, 5, -6, 90);
  EquilibrationRestriction r2(all());
  r2.updateManRef(manikin_.get());
  values = r2.getValues();
  const Vector3d f_const(0, 30, 0), f_var(5, -6, 90);
  const Vector3d force = f_const + f_var + Vector3d(0, 0, -9.81 * m);
  const Vector3d moment =
      weight_moment + (f_const ^ (position("Head") - r)) + (f_var ^ (position("LToe") - r));
  // Relative to the body weight, with a factor of 100 for the length of the arms.
  const double tol = 1e-9 * 9.81 * m * 100;
  EXPECT_NEAR((r2.getResultingForce() - force).length(), 0.0, tol);
  EXPECT_NEAR((r2.getResultingMoment() - moment).length(), 0.0, tol);
  EXPECT_NEAR(values[2], force.z(), tol);
  // getResultingMoment is unscaled, and only the entries of getValues carry the moment factor.
  EXPECT_NEAR(values[4], mf * moment.y(), tol);
  // The report holds each coupling's force and moment, in coupling order.
  const auto report = r2.getCouplingForcesAndMoments();
  ASSERT_EQ(report.size(), 2u);
  EXPECT_EQ(report[0].coupling, &constant);
  EXPECT_EQ(report[0].force, f_const);
  EXPECT_NEAR((report[1].moment - (f_var ^ (position("LToe") - r))).length(), 0.0, 1e-9);
  // Equilibrium asks for all six sums to be 0. Here the y force alone is 30 - 6 = 24, so the
  // restriction is not fulfilled.
  EXPECT_TRUE(r2.getBounds() == BoundVector(6, {0.0, 0.0}));
  EXPECT_FALSE(r2.isFulfilled());
}

TEST_F(EquilibrationTest, SwitchesFactorsAndDerivativesAgainstDifferences) {
  auto& constant = add(new ForceCouplingRestriction("Head", "", {Vector3d(0, 1, 2), 30}));
  auto& axes = add(new ForceCouplingRestriction("LToe", "", ForceCouplingDefinition(1)));
  auto& surface =
      add(new ForceCouplingRestriction("RToe", "surf", ForceCouplingDefinition(2, true)));
  forces_.store(axes, 5, -6, 90);
  forces_.store(surface, 20, 30, 80);
  (void)constant;
  DOFSet dofs = PostureDOFs(*manikin_);
  for (const DegreeOfFreedom& dof : surface.getInfluencingDOFs()) dofs.insert(dof);
  korvel_test::RestrictionCheckOptions options;
  options.postures = 3;
  // Values of order 1e5: a floor to match; the force coefficients range
  // over as much and take a larger step.
  options.diff.abs_floor = 1.0;
  // Copied after the floor and the number of postures are set, so only the step differs.
  korvel_test::RestrictionCheckOptions coefficient_options = options;
  coefficient_options.diff.step = 1.0;

  // Factors other than 1 make a scaled value distinguishable from the plain sum: values[2] / 0.5
  // has to give the resulting force back.
  setParam("ConstraintForceFactor", "0.5");
  setParam("ConstraintMomentFactor", "0.01");
  // The three low bits are the switches for variable, external and weight moments. Round 5, binary
  // 101, has variable and weight moments on and external ones off. Round 8 has none of these bits
  // set and drops the moment altogether.
  for (int combination = 0; combination < 9; ++combination) {
    SCOPED_TRACE(combination);
    // 0 .. 7: the moment switches; 8: without moment.
    setParam("UseVariableMoments", combination & 1 ? "1" : "0");
    setParam("UseExternalMoments", combination & 2 ? "1" : "0");
    setParam("UseWeightMoments", combination & 4 ? "1" : "0");
    setParam("WithoutMoment", combination == 8 ? "1" : "0");
    // Built anew in each round, after the parameters are written. At the end of the round its
    // destructor hands the coefficients back to the couplings, from which the next one starts.
    EquilibrationRestriction r(all());
    r.updateManRef(manikin_.get());
    EXPECT_EQ(EquilibrationRestriction::getUseWeightMoments(), (combination & 4) != 0);
    EXPECT_EQ(r.getNumOfValues(), combination == 8 ? 3 : 6);
    const ValueVector values = r.getValues();
    EXPECT_NEAR(values[2] / 0.5, r.getResultingForce().z(), 1e-9 * std::fabs(values[2]) + 1e-9);
    // With all switches off there are still six values, the last three being 0. That differs from
    // round 8, where they do not exist.
    if (combination == 0) {
      EXPECT_EQ(values[3], 0.0);
      EXPECT_EQ(r.getResultingMoment(), Vector3d());
    } else if (combination < 8) {
      EXPECT_NEAR(values[3] / 0.01, r.getResultingMoment().x(), 1e-6 * std::fabs(values[3] / 0.01));
    } else {
      EXPECT_EQ(values.size(), 3u);
      EXPECT_EQ(r.getResultingMoment(), Vector3d());
    }
    const DOFSet coefficients(r.getDOFs().begin(), r.getDOFs().end());
    // Every asked degree of freedom has an entry, also one that moves
    // nothing (anthropometry here).
    const DegreeOfFreedom scale = DOF(*manikin_, "LFoot-sx");
    // The request is answered entry by entry, and each entry holds one derivative per value: three
    // in round 8, six otherwise.
    const DerivativeMap d = r.getDerivatives(DOFSet{scale, r.getDOF(0)});
    EXPECT_EQ(d.size(), 2u);
    EXPECT_EQ(d.at(r.getDOF(0)).size(), static_cast<std::size_t>(r.getNumOfValues()));
    EXPECT_TRUE(korvel_test::DerivativesMatchValues(r, dofs, options));
    // The coefficients are checked apart from the posture because they use the larger step.
    EXPECT_TRUE(korvel_test::DerivativesMatchValues(r, coefficients, coefficient_options));
  }
}

TEST_F(EquilibrationTest, DerivativeCheckReportsOnlyDiffering) {
  // Set before the restriction is created, which picks the switch up.
  setParam("CheckDerivatives", "1");
  auto& axes = add(new ForceCouplingRestriction("LToe", "", ForceCouplingDefinition(1)));
  EquilibrationRestriction r(all());
  EXPECT_TRUE(r.getCheckDerivatives());
  r.updateManRef(manikin_.get());
  testing::internal::CaptureStdout();
  r.getDerivatives(PostureDOFs(*manikin_));
  r.getDerivatives(DOFSet(r.getDOFs().begin(), r.getDOFs().end()));
  // Where the analytic derivative and the checker agree nothing is printed, for posture and force
  // coefficients alike.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // Equal limits give no difference quotient: the pair differs.
  r.setLimits(1, 2.0, 2.0);
  // Reading the captured text ended the first capture, so a second one has to be started.
  testing::internal::CaptureStdout();
  r.getDerivatives(DOFSet{r.getDOF(1)});
  const std::string report = testing::internal::GetCapturedStdout();
  // regex_match has to cover the whole output, so exactly one report may appear. The dot does not
  // match a line break, which keeps each number on its own line.
  EXPECT_TRUE(std::regex_match(
      report, std::regex("\\*\\*\\* ERROR in derivative checker "
                         "\\(calcConstraintFuncDerivativeVariableForces\\)LToe \\(variable "
                         "normal-force\\):\n  with VarForceCoeff-LToe-f2\n  value = .*, checker = "
                         ".*\n  difference = .* \\(1\\)\n")))
      << report;
  // The new limits moved the value from 0 to 2, and the checker leaves it there.
  EXPECT_EQ(r.getCurrentValue(1), 2.0);
  (void)axes;
}

TEST_F(EquilibrationTest, NoSavedFormNoCopyAndOrderBySerial) {
  // a is constructed before b and so gets the earlier place, although the two are otherwise alike.
  EquilibrationRestriction a(std::vector<Restriction*>{}), b(std::vector<Restriction*>{});
  EXPECT_TRUE(a.lessThan(b));
  EXPECT_FALSE(b.lessThan(a));
  TestRestriction other;
  // Restrictions of different classes are ordered by class name, and "E" comes before "T".
  EXPECT_EQ(a.lessThan(other), std::string("EquilibrationRestriction") < "TestRestriction");
  testing::internal::CaptureStdout();
  // The result is null, so nothing needs to be deleted.
  EXPECT_EQ(a.clone(), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Method EquilibrationRestriction::clone not yet implemented in file "
            "EquilibrationRestriction, line 1136\n");
  // Saving adds nothing to the file; a node makes a restriction without
  // couplings that reads its instance parameters.
  EXPECT_EQ(SaveToString(a, NSModelFoundation::ModelFile::Plain).find("Equilibration"),
            std::string::npos);
  // Written before the node is read: the setting comes from the parameter file and not from the
  // XML.
  setParam("WithoutMoment", "1");
  korvel_test::XmlDocument xml(
      "<EquilibrationRestriction><BRestriction State='7'/></EquilibrationRestriction>");
  EquilibrationRestriction restored(xml.root(), "");
  EXPECT_EQ(restored.getNumDOFs(), 0);
  EXPECT_TRUE(restored.isWithoutMoment());
  EXPECT_EQ(restored.getConstraintForceFactor(), 1.0);
}

// The posture prediction makes and reads this restriction through its
// default equilibration access.
TEST_F(EquilibrationTest, ThePosturePredictionMakesAndReadsIt) {
  auto& coupling = add(new ForceCouplingRestriction("Head", "", {Vector3d(0, 1, 0), 30}));
  const auto access = PosturePrediction::defaultEquilibrationAccess();
  // Both callables have to be set, since calling an empty one would throw.
  ASSERT_TRUE(access.create && access.read);
  // The result is owned here and ends before the fixture's couplings, to which its destructor
  // still writes.
  std::unique_ptr<Restriction> made(access.create(all()));
  auto* equilibration = dynamic_cast<EquilibrationRestriction*>(made.get());
  ASSERT_NE(equilibration, nullptr);
  ASSERT_EQ(equilibration->getForceCouplings().size(), 1u);
  // The restriction refers to the very coupling passed in, not to a copy.
  EXPECT_EQ(equilibration->getForceCouplings()[0], &coupling);
  equilibration->updateManRef(manikin_.get());
  equilibration->getValues();

  // Starts as true, while the coupling's 30 along y has nothing to balance it. The expected false
  // therefore has to be written by read.
  bool fulfilled = true;
  Vector3d force, moment;
  PosturePrediction::CouplingLoads loads;
  access.read(*made, fulfilled, force, moment, loads);
  EXPECT_EQ(fulfilled, equilibration->isFulfilled());
  EXPECT_EQ(force, equilibration->getResultingForce());
  EXPECT_EQ(moment, equilibration->getResultingMoment());
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(loads[0].first, &coupling);
  // Each entry is a coupling with a pair of force first and moment second. Direction (0, 1, 0)
  // times 30 gives (0, 30, 0).
  EXPECT_EQ(loads[0].second.first, Vector3d(0, 30, 0));
}

}  // namespace KORVEL_UNITY_ID
