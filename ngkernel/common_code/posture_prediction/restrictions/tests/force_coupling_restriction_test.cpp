// Force coupling definitions and restrictions: forces and their derivatives
// for every direction rule (against differences), tangent directions,
// persistence, the coupling's sub-restriction and binding.
#include "ngkernel/common_code/posture_prediction/restrictions/force_coupling_restriction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "ngkernel/common_code/posture_prediction/restrictions/bspline_surface.h"
#include "ngkernel/common_code/posture_prediction/restrictions/plane.h"
#include "ngkernel/common_code/posture_prediction/restrictions/tests/restriction_test_support.h"
#include "ngkernel/common_code/posture_prediction/restrictions/tests/target_geometry_support.h"
#include "ngkernel/model_foundation/base_mechanisms/io/numerical_param_file.h"
#include "ngkernel/model_foundation/manikin/tests/manikin_test_support.h"
#include "testsupport/finite_diff.h"
#include "testsupport/kernel_installation.h"

namespace KORVEL_UNITY_ID {

using namespace restriction_testing;
using NSModelFoundation::BasicManikin;
using NSModelFoundation::ModelFile;
using NSModelFoundation::manikin_testing::MakeManikin;

// Three force variables in [-100, 100].
class Forces : public NSModelFoundation::Modifiable {
 public:
  // Each variable gets real room on both sides of zero. The numerical derivative needs that room:
  // with coinciding limits it comes out as zero, as the last check of
  // DerivativesOfEveryDirectionRule shows.
  Forces() : Modifiable(3) {
    for (int i = 0; i < 3; ++i) setLimits(i, -100.0, 100.0);
  }
  // Saving and restoring stay empty because the tests use this object only as a source of three
  // degrees of freedom.
  void save(OModelNode&, OModelNode::SaveType, bool) const override {}
  void restore(const IModelNode&) override {}
  void set(double a, double b, double c) {
    setCurrentValue(0, a);
    setCurrentValue(1, b);
    setCurrentValue(2, c);
  }
};

::testing::AssertionResult Same(const Vector3d& a, const Vector3d& b, double tol = 1e-12) {
  // The tolerance bounds the length of the difference vector, not each component. The default of
  // 1e-12 leaves room only for rounding.
  if ((a - b).length() <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x() << ", " << a.y() << ", " << a.z() << ") vs ("
                                       << b.x() << ", " << b.y() << ", " << b.z() << ")";
}

// Restrictions under test are locals of the test bodies, so they are destroyed before the fixture
// members whose degrees of freedom and manikin they refer to.
class ForceCouplingTest : public ::testing::Test {
 protected:
  ForceCouplingTest() : manikin_(MakeManikin()) {}
  void SetUp() override { NSModelFoundation::NumericalParamFile::resetCache(); }
  // Checks calcForceDerivative against central differences of the force
  // and against calcForceDerivativeNumerically for `dof`.
  void CheckDerivative(const ForceCouplingRestriction& r, const DegreeOfFreedom& dof) {
    // This must come first: the lambda below moves the degree of freedom itself, and the analytic
    // value belongs to the starting point.
    const Vector3d analytic = r.calcForceDerivative(dof);
    const auto f = [&](double x) {
      dof.setCurrentValue(x);
      const Vector3d v = r.getForce();
      return std::vector<double>{v.x(), v.y(), v.z()};
    };
    korvel_test::FiniteDiffOptions options;
    options.step = 1e-5;
    options.rel_tol = 1e-6;
    // The current value is read as an argument, before the call begins sampling, so the
    // differences are centred on the point where the analytic derivative was taken.
    EXPECT_TRUE(korvel_test::MatchesCentralDifference({analytic.x(), analytic.y(), analytic.z()}, f,
                                                      dof.getCurrentValue(), dof.getName(),
                                                      options));
    // The tolerance is relative for long derivatives and absolute for short ones: a length of 200
    // allows 2e-3, a length of 0.5 still allows 1e-5.
    EXPECT_TRUE(Same(r.calcForceDerivativeNumerically(dof), analytic,
                     1e-5 * std::max(1.0, analytic.length())));
  }

  // Members are built in this order and destroyed in reverse, so the installation is in place
  // before the constructor body and SetUp run, and outlives the manikin and the forces.
  korvel_test::KernelInstallation installation_;
  ArchiveGuard archive_;
  std::unique_ptr<BasicManikin> manikin_;
  Forces forces_;
};

TEST_F(ForceCouplingTest, DefinitionsAndTheirForces) {
  // A constant direction is used as given, without normalising: (0, 0, -2) times 10 gives -20, not
  // -10.
  const ForceCouplingRestriction constant("Head", "", {Vector3d(0, 0, -2), 10});
  EXPECT_EQ(constant.getForce(), Vector3d(0, 0, -20));
  EXPECT_EQ(constant.getDefinition().getForceCouplingTypeName(), "constant force");
  EXPECT_EQ(ForceCouplingDefinition(1).getForceCouplingTypeName(), "variable normal-force");
  EXPECT_EQ(ForceCouplingDefinition(2, true).getForceCouplingTypeName(), "variable adhesion-force");
  // Only types 1 and 2 are accepted. The loop takes the values next to that range and a negative
  // one through each of the three constructors that receive a type.
  for (int type : {0, 3, -1}) {
    // The braces matter: ForceCouplingDefinition(type); as a statement would declare a new
    // variable called type instead of passing the loop value to the constructor.
    EXPECT_EQ(PPError([&] { ForceCouplingDefinition{type}; }),
              std::make_pair(50065L, std::string("ForceCouplingDefinition")));
    EXPECT_EQ(PPError([&] { ForceCouplingDefinition(type, false); }).first, 50065);
    EXPECT_EQ(PPError([&] { ForceCouplingDefinition(type, Vector3d(0, 0, 1)); }).first, 50065);
  }
  // World axes, variables 1, 2, 3.
  ForceCouplingRestriction axes("Head", "", ForceCouplingDefinition(1));
  forces_.set(1, 2, 3);
  // Without geometry or a given direction, the three variables act along x, y and z, so the force
  // equals the values and the derivative for the second variable is the unit y vector.
  axes.setForceDOFs(forces_.getDOF(0), forces_.getDOF(1), forces_.getDOF(2));
  EXPECT_EQ(axes.getForce(), Vector3d(1, 2, 3));
  EXPECT_EQ(axes.calcForceDerivative(forces_.getDOF(1)), Vector3d(0, 1, 0));
  EXPECT_EQ(axes.getInfluencingDOFs().size(), 3u);
  // Direction (0, 0, 1) with stored values (0, 0, 5), then (2, 0, 5).
  ForceCouplingRestriction given("Head", "", ForceCouplingDefinition(1, Vector3d(0, 0, 1)));
  forces_.set(0, 0, 5);
  // A single variable is the force along the direction itself, the third component; the two
  // tangential components stay zero.
  given.setForceDOFs(forces_.getDOF(2));
  // Storing takes over the present values and lets go of the variables, which is why no
  // influencing degrees of freedom are left while the force stays at (0, 0, 5).
  given.storeForceValues();
  EXPECT_TRUE(given.getInfluencingDOFs().empty());
  EXPECT_EQ(given.getForce(), Vector3d(0, 0, 5));
  forces_.set(2, 0, 5);
  // The variables have to be bound again before the second store, since the first one released
  // them. The order is first tangent, second tangent, direction: 2 along (1, 0, 0) plus 5 along
  // (0, 0, 1) gives (2, 0, 5).
  given.setForceDOFs(forces_.getDOF(0), forces_.getDOF(1), forces_.getDOF(2));
  given.storeForceValues();
  EXPECT_EQ(given.getForceValues(), (std::array<double, 3>{2, 0, 5}));
  EXPECT_EQ(given.getForce(), Vector3d(2, 0, 5));
  given.resetForceValues();
  EXPECT_EQ(given.getForce(), Vector3d());
}

TEST_F(ForceCouplingTest, TangentDirections) {
  struct Case {
    Vector3d n, t1, t2;
  };
  // In these rows t1 is horizontal, (-n.y, n.x, 0), and t2 is the cross product of n and t1. For n
  // = (-0.6, -0.8, 0) that gives (0.8, -0.6, 0) and z = 0.36 + 0.64 = 1. A vertical n leaves no
  // horizontal part, so t1 falls back to (1, 0, 0); a zero n does the same and makes t2 zero.
  const Case cases[] = {
      {{0, 0, -1}, {1, 0, 0}, {0, -1, 0}},          {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
      {{-0.6, -0.8, 0}, {0.8, -0.6, 0}, {0, 0, 1}}, {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}},
      {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    Vector3d t1, t2;
    ForceCouplingRestriction::tangentDirections(c.n, t1, t2);
    EXPECT_TRUE(Same(t1, c.t1));
    EXPECT_TRUE(Same(t2, c.t2));
  }
}

TEST_F(ForceCouplingTest, DerivativesOfEveryDirectionRule) {
  // All three values are nonzero and differ in size and sign, so no component drops out of the
  // force and swapped components would show.
  forces_.set(3, -4, 7);
  // 1: world axes; 3: a given direction.
  ForceCouplingRestriction axes("Head", "", ForceCouplingDefinition(1));
  // This direction is neither of unit length nor along an axis, so the tangent directions do not
  // coincide with the world axes.
  ForceCouplingRestriction given("Head", "", ForceCouplingDefinition(2, Vector3d(1, 2, 2)));
  for (auto* r : {&axes, &given}) {
    r->setForceDOFs(forces_.getDOF(0), forces_.getDOF(1), forces_.getDOF(2));
    for (int i = 0; i < 3; ++i) CheckDerivative(*r, forces_.getDOF(i));
  }
  // 2 on a plane, inverted: pushes along the negative normal.
  GeometryArchive::getInstance().addGeometryObject(new Plane("pl", Vector3d(0, 0, 2), 1));
  ForceCouplingRestriction plane("Head", "pl", ForceCouplingDefinition(1, true));
  // The plane was put into the archive beforehand, because updateGeomRef looks the target up by
  // its name.
  plane.updateManRef(manikin_.get());
  plane.updateGeomRef();
  plane.setForceDOFs(forces_.getDOF(2));
  // The plane's normal (0, 0, 2) is normalised and then inverted, so a force of 7 gives -7 along z
  // and not -14.
  EXPECT_TRUE(Same(plane.getForce(), Vector3d(0, 0, -7)));
  // Binding all three variables replaces the single one and brings in the tangential components.
  plane.setForceDOFs(forces_.getDOF(0), forces_.getDOF(1), forces_.getDOF(2));
  for (int i = 0; i < 3; ++i) CheckDerivative(plane, forces_.getDOF(i));
  // 2 on a surface, inverted, with the surface parameters.
  std::mt19937 random(41);
  // The generator has a fixed seed, so a failure can be repeated with the same surface.
  const target_geometry_testing::SurfaceData sd =
      target_geometry_testing::RandomSurface(random, 4, 4, 6, 6, true);
  GeometryArchive::getInstance().addGeometryObject(
      new BSplineSurface("surf", 4, 4, sd.u_knots, sd.v_knots, sd.net, sd.weights));
  ForceCouplingRestriction surface("Head", "surf", ForceCouplingDefinition(2, true));
  surface.updateManRef(manikin_.get());
  surface.updateGeomRef();
  surface.setForceDOFs(forces_.getDOF(0), forces_.getDOF(1), forces_.getDOF(2));
  const DOFSet influencing = surface.getInfluencingDOFs();
  // Three force variables plus the two surface parameters: the normal turns as the contact point
  // moves, so the force depends on the parameters too.
  ASSERT_EQ(influencing.size(), 5u);
  // The surface parameters belong to the coupling's sub-restriction, so they are set there. The
  // cast gives null for another type, hence the assertion before use.
  auto* target = dynamic_cast<TargetRestriction*>(surface.getSubRestrictions().front());
  ASSERT_NE(target, nullptr);
  // Both parameters are set anew for each point, since the derivative checks move them. Two points
  // away from the borders leave room for a step to either side.
  for (const auto& [u, v] : {std::pair<double, double>{0.3, 0.6}, {0.71, 0.12}}) {
    target->setCurrentValue(0, u);
    target->setCurrentValue(1, v);
    for (const DegreeOfFreedom& dof : influencing) CheckDerivative(surface, dof);
  }
  // A degree of freedom whose limits coincide has no numerical derivative.
  forces_.setLimits(1, 2.0, 2.0);
  // Zero here means that there is no room for a step, not that the force ignores the variable:
  // with open limits its derivative was (0, 1, 0).
  EXPECT_EQ(axes.calcForceDerivativeNumerically(forces_.getDOF(1)), Vector3d());
}

TEST_F(ForceCouplingTest, GeometryBindingAndSubRestriction) {
  ForceCouplingRestriction none("Head", "", ForceCouplingDefinition(1));
  EXPECT_TRUE(none.getSubRestrictions().empty());
  // With an empty geometry name there is nothing to look up, so the geometry counts as consistent
  // from the start; the manikin flag still waits for updateManRef.
  EXPECT_EQ(none.getStateFlags() & Restriction::kGeomConsistent, Restriction::kGeomConsistent);
  EXPECT_EQ(none.getStateFlags() & Restriction::kManConsistent, 0);
  none.updateManRef(manikin_.get());
  EXPECT_NE(none.getBodyPoint(), nullptr);
  EXPECT_EQ(none.getStatus(manikin_.get()), 0);
  EXPECT_FALSE(none.getTangentialRestriction());
  // Tangential restriction needs a geometry, so the setter is silently ignored here.
  none.setTangentialRestriction(true);
  EXPECT_FALSE(none.getTangentialRestriction());
  ForceCouplingRestriction on("Head", "missing", ForceCouplingDefinition(1));
  on.updateManRef(manikin_.get());
  on.updateGeomRef();
  EXPECT_EQ(on.getStateFlags() & Restriction::kGeomConsistent, 0);
  // The sub-restriction follows from the geometry name alone; it exists even though the lookup
  // failed.
  EXPECT_EQ(on.getSubRestrictions().size(), 1u);
  // Switching the coupling off has to reach its sub-restriction as well.
  on.setActive(false);
  EXPECT_FALSE(on.getSubRestrictions().front()->isActive());
  // clone reports on standard output and returns null, so the capture must start before the call.
  // The expected text stops before the line number, which may change.
  testing::internal::CaptureStdout();
  EXPECT_EQ(on.clone(), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStdout().find(
                "Method ForceCouplingRestriction::clone not yet implemented in file "
                "ForceCouplingRestriction, line "),
            std::string::npos);
  // Ordering: body point name, then geometry before none.
  EXPECT_TRUE(on.lessThan(none));
  EXPECT_FALSE(none.lessThan(on));
  // The body point name decides first: "A" sorts before "Head" although this coupling has no
  // geometry.
  EXPECT_TRUE(ForceCouplingRestriction("A", "", ForceCouplingDefinition(1)).lessThan(on));
}

TEST_F(ForceCouplingTest, SavesAndRestoresItsAttributes) {
  // Each case lists attributes that must be written and others that must be left out because its
  // kind of definition does not use them.
  struct Case {
    const char* what;
    std::string geom;
    ForceCouplingDefinition definition;
    std::vector<std::string> present, absent;
  };
  const Case cases[] = {
      {"constant",
       "",
       {Vector3d(1, 2, 3), 4},
       {"Const-Force-U", "Const-Force-Value"},
       {"GeomObject", "Var-Force-Direction-Type"}},
      {"plane inverted",
       "pl",
       ForceCouplingDefinition(1, true),
       {"GeomObject", "Invert-Direction", "Var-Force-Direction-Type"},
       {"Var-Force-U"}},
      {"given",
       "pl",
       ForceCouplingDefinition(2, Vector3d(0, 1, 0)),
       {"Var-Force-W"},
       {"Invert-Direction", "Const-Force-U"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ForceCouplingRestriction r("Head", c.geom, c.definition);
    // Set in each case, but ignored for the one without geometry; the last expectation of the loop
    // relies on that.
    r.setTangentialRestriction(true);
    const std::string xml = SaveToString(r, ModelFile::Plain);
    // The appended equals sign keeps a longer attribute name with the same beginning from
    // matching.
    for (const auto& name : c.present) EXPECT_NE(xml.find(name + "="), std::string::npos) << name;
    for (const auto& name : c.absent) EXPECT_EQ(xml.find(name + "="), std::string::npos) << name;
    std::string content = xml;
    ModelFile file(content, ModelFile::StringIO);
    std::unique_ptr<NSModelFoundation::Storable> created(file.create(nullptr));
    auto* back = dynamic_cast<ForceCouplingRestriction*>(created.get());
    ASSERT_NE(back, nullptr);
    const ForceCouplingDefinition& d = back->getDefinition();
    EXPECT_EQ(d.getForceCouplingType(), c.definition.getForceCouplingType());
    EXPECT_EQ(d.getForceDirectionType(), c.definition.getForceDirectionType());
    EXPECT_EQ(d.getInvertDirection(), c.definition.getInvertDirection());
    // Values that a case does not write are compared too, so after restoring they must equal what
    // the constructor left in them.
    EXPECT_EQ(d.getVarForceDirection(), c.definition.getVarForceDirection());
    EXPECT_EQ(d.getConstForceDirection(), c.definition.getConstForceDirection());
    EXPECT_EQ(d.getConstForceValue(), c.definition.getConstForceValue());
    EXPECT_EQ(back->getGeomObjName(), c.geom);
    EXPECT_EQ(back->getBodyPointName(), "Head");
    EXPECT_EQ(back->getTangentialRestriction(), !c.geom.empty());
  }
  // Types out of range: code 2
  ForceCouplingRestriction r("Head", "pl", ForceCouplingDefinition(1, true));
  for (const auto& [from, to] :
       {std::pair<std::string, std::string>{"ForceCouplingType=\"1\"", "ForceCouplingType=\"3\""},
        {"Var-Force-Direction-Type=\"2\"", "Var-Force-Direction-Type=\"4\""}}) {
    std::string xml = SaveToString(r, ModelFile::Plain);
    const std::size_t at = xml.find(from);
    // Stops the test if the attribute is not in the text, because replace at npos would throw.
    ASSERT_NE(at, std::string::npos) << xml;
    xml.replace(at, from.size(), to);
    ModelFile file(xml, ModelFile::StringIO);
    // (the model file turns it into its own error 51 when it creates).
    EXPECT_EQ(PPError([&] { ForceCouplingRestriction(file.getTopNode(), ""); }).first, 50002) << to;
    // Restoring an existing coupling from it changes nothing.
    EXPECT_EQ(PPError([&] { r.restore(file.getTopNode()); }).first, 50002);
    // The failed restore must leave r whole; the second pass also saves r again and searches that
    // text for the original values.
    EXPECT_EQ(r.getDefinition().getForceDirectionType(), 2);
  }
}

}  // namespace KORVEL_UNITY_ID
