// The limit-surface restriction and its distance searches: objectives and
// gradients against differences, search results against Open CASCADE and
// closed forms, the direction check, values, the cache, derivatives over
// posture degrees of freedom for a body point, a body part and a skin
// surface, distance points, persistence, and the binding of skin surfaces.
#include "ngkernel/common_code/posture_prediction/restrictions/limit_surface_restriction.h"

#include <gtest/gtest.h>
#include <GeomAPI_IntCS.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_Line.hxx>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "ngkernel/common_code/posture_prediction/restrictions/bspline_surface.h"
#include "ngkernel/common_code/posture_prediction/restrictions/curve_on_surface.h"
#include "ngkernel/common_code/posture_prediction/restrictions/face.h"
#include "ngkernel/common_code/posture_prediction/restrictions/fixed_point_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/line.h"
#include "ngkernel/common_code/posture_prediction/restrictions/plane.h"
#include "ngkernel/common_code/posture_prediction/restrictions/tests/body_restriction_test_support.h"
#include "ngkernel/common_code/posture_prediction/restrictions/tests/restriction_test_support.h"
#include "ngkernel/common_code/posture_prediction/restrictions/tests/target_geometry_support.h"
#include "ngkernel/common_code/ref_point/body_part_2_body_point_adapter.h"
#include "ngkernel/common_code/ref_point/man_surf_2_body_point_adapter.h"
#include "ngkernel/model_foundation/base_mechanisms/io/numerical_param_file.h"
#include "ngkernel/model_foundation/inner_model/tamber_point.h"
#include "ngkernel/model_foundation/manikin/dp_based_surf_descr.h"
#include "ngkernel/model_foundation/manikin/tests/surface_test_support.h"
#include "testsupport/finite_diff.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/occt_bspline.h"
#include "testsupport/restriction_check.h"
#include "testsupport/xml_document.h"

namespace KORVEL_UNITY_ID {

using namespace restriction_testing;
using NSModelFoundation::BasicManikin;
using NSModelFoundation::DOFSet;
using NSModelFoundation::DPBasedSurfDescr;
using NSModelFoundation::IModelNode;
using NSModelFoundation::ModelFile;
using NSModelFoundation::NumericalParamFile;
using NSModelFoundation::SimpleBodyPart;
using NSModelFoundation::manikin_testing::FixedSurf;
using NSModelFoundation::manikin_testing::MakeManikin;
using NSModelFoundation::manikin_testing::SurfaceBag;
using target_geometry_testing::MakePlaneSurface;
using LSR = LimitSurfaceRestriction;

// A bicubic sheet over [x0, x0 + size] x [y0, y0 + size] at height z with
// bumps of `bump`, parameters on [0, 1]; the same sheet in Open CASCADE.
struct Sheet {
  std::vector<std::vector<Point3d>> net;
  std::vector<double> knots{0, 0, 0, 0, 1.0 / 3, 2.0 / 3, 1, 1, 1, 1};

  Sheet(double x0, double y0, double z, double size, double bump) {
    for (int i = 0; i < 6; ++i) {
      net.emplace_back();
      for (int j = 0; j < 6; ++j) {
        net.back().emplace_back(x0 + size * i / 5, y0 + size * j / 5,
                                z + bump * std::sin(1.3 * i) * std::cos(0.9 * j));
      }
    }
  }
  BSplineSurface* make(const std::string& name) const {
    return new BSplineSurface(name, 4, 4, knots, knots, net, {});
  }
  Handle(Geom_BSplineSurface) occt() const {
    return korvel_test::MakeOcctSurface(net, {}, knots, knots, 4, 4);
  }
};

// The central difference of every variable of a search's objective against
// its gradient, at seeded points inside the bounds.
::testing::AssertionResult GradientMatches(const LSR::QuasiNewtonUser& user, int n, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> unit(0.1, 0.9);
  korvel_test::FiniteDiffOptions options;
  options.step = 1e-5;
  options.rel_tol = 1e-6;
  for (int trial = 0; trial < 10; ++trial) {
    std::vector<double> x(n);
    for (int i = 0; i < n; ++i) {
      double lo, hi;
      user.getLimits(i, lo, hi);
      x[i] = lo + (hi - lo) * unit(random);
    }
    const std::vector<double> gradient = user.computeDerivative(x);
    for (int i = 0; i < n; ++i) {
      auto f = [&](double value) {
        std::vector<double> y = x;
        y[i] = value;
        return std::vector<double>{user.computeFunc(y)};
      };
      auto match = korvel_test::MatchesCentralDifference(
          {gradient[i]}, f, x[i],
          "trial " + std::to_string(trial) + " variable " + std::to_string(i), options);
      if (!match) return match;
    }
  }
  return ::testing::AssertionSuccess();
}

class LimitSurfaceTest : public ::testing::Test {
 protected:
  LimitSurfaceTest() : manikin_(MakeManikin()) {
    NarrowTranslation(*manikin_);
    NumericalParamFile::resetCache();
    thigh_ = &manikin_->getInnerModel().findRef<SimpleBodyPart>("LThigh");
    // A bulging patch of 3 x 4 points fixed on the left thigh, and one
    // without a parent body part.
    auto* bag = new SurfaceBag("Bag", *manikin_);
    bag->addSurface(Patch("Patch", thigh_));
    bag->addSurface(Patch("Loose", nullptr));
  }
  ~LimitSurfaceTest() override { NumericalParamFile::resetCache(); }

  DPBasedSurfDescr* Patch(const std::string& name, SimpleBodyPart* parent) {
    DPBasedSurfDescr::Grid grid;
    DPBasedSurfDescr::Points owned;
    for (int i = 0; i < 3; ++i) {
      grid.emplace_back();
      for (int j = 0; j < 4; ++j) {
        auto* point = new NSKorvel::TamberPoint(
            *thigh_, name + "_" + std::to_string(i) + "_" + std::to_string(j));
        point->setLocalCoordinates(
            Point3d(6 + 0.5 * (i == 1) + 0.25 * (j % 3 == 1), -8 + 5.0 * j, -35 + 12.0 * i));
        grid.back().push_back(point);
        owned.push_back(point);
      }
    }
    return new DPBasedSurfDescr(name, parent, grid, owned, false, false, "Bag");
  }

  // A restriction of `body` on the archived `target`, bound.
  template <class... Args>
  std::unique_ptr<LSR> On(GeometryObject* target, const std::string& body, Args... args) {
    if (target && !GeometryArchive::getInstance().findGeometryObject(target->getName()))
      GeometryArchive::getInstance().addGeometryObject(target);
    auto r = std::make_unique<LSR>(body, target ? target->getName() : "None", args...);
    r->updateManRef(manikin_.get());
    r->updateGeomRef();
    return r;
  }
  Point3d head() const { return manikin_->getWorldCoordinates("Head"); }
  DegreeOfFreedom dof(const std::string& name) { return DOF(*manikin_, name); }
  // A few posture degrees of freedom, narrowed so that the closest pairs
  // stay inside the surfaces.
  DOFSet narrowPostureDOFs() {
    DOFSet dofs;
    const std::pair<const char*, double> narrow[] = {
        {"Translation-x", 3}, {"Translation-y", 3}, {"Translation-z", 3}, {"HipL-x", 0.3},
        {"HipL-y", 0.3},      {"KneeL-y", 0.3},     {"LWS-x", 0.2},       {"GHZ-y", 0.1}};
    for (const auto& [name, limit] : narrow) {
      DegreeOfFreedom d = dof(name);
      d.setLimits(-limit, limit);
      dofs.insert(d);
    }
    return dofs;
  }

  korvel_test::KernelInstallation installation_;
  ArchiveGuard archive_;
  std::unique_ptr<BasicManikin> manikin_;
  SimpleBodyPart* thigh_ = nullptr;
};

// ---------------------------------------------------------------- searches

TEST_F(LimitSurfaceTest, EverySearchGradientMatchesItsObjective) {
  const Sheet sheet(-20, -20, -10, 40, 3);
  std::unique_ptr<BSplineSurface> surface(sheet.make("S"));
  const Sheet skin_sheet(-5, -5, 8, 10, 1);
  FixedSurf skin("B", "", skin_sheet.net, skin_sheet.knots, skin_sheet.knots, 4, 4);
  const Plane plane("P", Vector3d(0.2, -0.1, 1), -30);
  BodyPart2BodyPointAdapter part(*thigh_);
  const Point3d p(1, 2, 12);
  Vector3d unit(0.3, -0.2, -1);
  unit.normalize();
  for (const Vector3d& d : {unit, Vector3d()}) {
    SCOPED_TRACE(d.length());
    EXPECT_TRUE(GradientMatches(LSR::PointToSurfDistCalc(&p, surface.get(), &d), 3, 1));
    EXPECT_TRUE(GradientMatches(LSR::SurfToSurfDistCalc(&skin, surface.get(), &d), 4, 2));
    EXPECT_TRUE(GradientMatches(LSR::BodyPartToSurfDistCalc(&part, surface.get(), &d), 3, 3));
  }
  EXPECT_TRUE(GradientMatches(LSR::SurfToPlaneDistCalc(&skin, &plane, &unit), 2, 4));
  EXPECT_TRUE(GradientMatches(LSR::BodyPartToPlaneDistCalc(&part, &plane, &unit), 1, 5));
  // With d = 0 the gradient in s is 0; within 1e-5 of the surface every
  // component is.
  const Vector3d zero;
  const LSR::PointToSurfDistCalc closest(&p, surface.get(), &zero);
  EXPECT_EQ(closest.computeDerivative({0.3, 0.6, 5.0})[2], 0.0);
  const Point3d on = surface->evalAt({0.3, 0.6});
  const LSR::PointToSurfDistCalc touching(&on, surface.get(), &zero);
  EXPECT_EQ(touching.computeDerivative({0.3, 0.6, 0.0}), (std::vector<double>{0, 0, 0}));
  // A plane parallel to d: every plane objective refuses it.
  const Vector3d along(1, 0, 0);
  const Plane flat("F", Vector3d(0, 0, 1), 0);
  EXPECT_EQ(PPError([&] {
              LSR::SurfToPlaneDistCalc(&skin, &flat, &along).computeFunc({0, 0});
            }),
            std::make_pair(50060L, std::string("LimitSurfaceRestriction")));
  double t = 0;
  EXPECT_EQ(PPError([&] { LSR::computeMinDistBodyPartToPlane(part, flat, along, t); }).first,
            50002);  // inside the search: the wrapper fails, code 2
}

TEST_F(LimitSurfaceTest, SearchesAgreeWithOpenCascadeAndClosedForms) {
  const Sheet sheet(-20, -20, -10, 40, 3);
  std::unique_ptr<BSplineSurface> surface(sheet.make("S"));
  const Handle(Geom_BSplineSurface) occt = sheet.occt();
  std::mt19937 random(7);
  std::uniform_real_distribution<double> across(-8, 8), above(2, 10), tilt(-0.3, 0.3);
  for (int trial = 0; trial < 20; ++trial) {
    const Point3d p(across(random), across(random), -10 + above(random));
    // Along a fixed direction: where the line meets the surface.
    Vector3d d(tilt(random), tilt(random), -1);
    d.normalize();
    double u = 0, v = 0;
    const double lambda = LSR::computeMinDistPointToSurf(p, *surface, d, u, v);
    GeomAPI_IntCS meet(new Geom_Line(gp_Pnt(p.x(), p.y(), p.z()), gp_Dir(d.x(), d.y(), d.z())),
                       occt);
    ASSERT_TRUE(meet.IsDone());
    ASSERT_GE(meet.NbPoints(), 1);
    double best = 1e30;
    for (int k = 1; k <= meet.NbPoints(); ++k) {
      best = std::min(best, dist(korvel_test::ToPoint(meet.Point(k)), p - lambda * d));
    }
    // The search stops within about 1e-3 of the line; the Newton steps
    // after it put the foot on the line to rounding.
    EXPECT_LT(best, 1e-7) << trial;
    EXPECT_LT(dist(surface->evalAt({u, v}), p - lambda * d), 1e-9) << trial;
    // With d = 0: the closest surface point, the foot itself within 0.1 um.
    const Vector3d zero;
    LSR::computeMinDistPointToSurf(p, *surface, zero, u, v);
    GeomAPI_ProjectPointOnSurf project(gp_Pnt(p.x(), p.y(), p.z()), occt);
    ASSERT_TRUE(project.IsDone());
    EXPECT_NEAR(dist(surface->evalAt({u, v}), p), project.LowerDistance(), 1e-9) << trial;
    EXPECT_LT(dist(surface->evalAt({u, v}), korvel_test::ToPoint(project.NearestPoint())), 1e-4)
        << trial;
  }

  // A body part against a plane: the objective is linear in t, so the
  // lower end wins.
  BodyPart2BodyPointAdapter part(*thigh_);
  for (const Vector3d& n : {Vector3d(0, 0, 1), Vector3d(0.3, 0.2, -1), Vector3d(1, 0, 0.1)}) {
    const Plane plane("P", n, -50);
    const Vector3d& unit = plane.getNormal();
    double t = 0;
    const double value = LSR::computeMinDistBodyPartToPlane(part, plane, unit, t);
    const double at0 = unit * part.eval(0) - plane.getDistance();
    const double at1 = unit * part.eval(1) - plane.getDistance();
    EXPECT_NEAR(value, std::min(at0, at1), 1e-9);
    EXPECT_EQ(t, at0 < at1 ? 0.0 : 1.0);
  }

  // Parallel planes 2 apart, d from the target towards the skin surface.
  const Sheet skin_sheet(-5, -5, 2, 10, 0);
  const Sheet target_sheet(-20, -20, 0, 40, 0);
  FixedSurf skin("B", "", skin_sheet.net, skin_sheet.knots, skin_sheet.knots, 4, 4);
  std::unique_ptr<BSplineSurface> target(target_sheet.make("T"));
  const Vector3d up(0, 0, 1);
  double bu, bv, su, sv;
  EXPECT_NEAR(LSR::computeMinDistSurfToSurf(skin, *target, up, bu, bv, su, sv), 2.0, 1e-9);
  const Vector3d gap = skin.eval(bu, bv) - target->evalAt({su, sv});
  EXPECT_NEAR(std::hypot(gap.x(), gap.y()), 0.0, 1e-4);
}

TEST_F(LimitSurfaceTest, NormalAndDirectionCheck) {
  // A parabolic trough z = 10 (u - 0.5)^2 over the unit square: its normal at
  // the middle is (0, 0, 1), off the middle it leans in x.
  const std::vector<double> knots{0, 0, 0, 1, 1, 1};
  BSplineSurface::ControlNet trough;
  for (int i = 0; i < 3; ++i) {
    trough.emplace_back();
    for (int j = 0; j < 3; ++j) trough.back().emplace_back(0.5 * i, 0.5 * j, i == 1 ? -2.5 : 2.5);
  }
  const BSplineSurface curved("C", 3, 3, knots, knots, trough, {});
  EXPECT_NEAR(LSR::computeSurfaceNormal(curved, 0.5, 0.5).z(), 1.0, 1e-12);
  const Vector3d leaning = LSR::computeSurfaceNormal(curved, 0.2, 0.3);
  EXPECT_NEAR(leaning.length(), 1.0, 1e-12);
  EXPECT_NEAR(leaning * (curved.evalDerAt({0.2, 0.3}, 0)), 0.0, 1e-12);
  EXPECT_GT(leaning.x(), 0.0);  // (1, 0, -6) x (0, 1, 0) leans to +x
  std::unique_ptr<BSplineSurface> flat(MakePlaneSurface("F", 0, 1, 0, 1));
  // A collapsed edge (all of row 0 in one point): S_v vanishes along it.
  BSplineSurface::ControlNet cone = trough;
  for (auto& point : cone[0]) point = Point3d(0, 0, 0);
  const BSplineSurface pointed("K", 3, 3, knots, knots, cone, {});
  EXPECT_EQ(PPError([&] { LSR::computeSurfaceNormal(pointed, 0.0, 0.3); }).first, 50062);

  struct Case {
    const BSplineSurface* surface;
    Vector3d direction;
    bool passes;
  } cases[] = {
      {flat.get(), {0, 0, 1}, true},   // the middle passes
      {flat.get(), {1, 0, 0}, false},  // parallel everywhere
      {&curved, {1, 0, 0}, true},      // not at the middle, at the grid
      {&curved, {0, 1, 0}, false},     // the trough runs along y
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PPError([&] { LSR::checkDirectionAgainstSurface(*c.surface, c.direction); }).first,
              c.passes ? 0 : 50060)
        << c.surface->getName() << " " << c.direction.x();
  }
}

TEST_F(LimitSurfaceTest, PointToSurfaceAcceptsOnlyConvergence) {
  // One iteration: the iteration limit ends every search.
  korvel_test::TempDir dir;
  dir.write("bw.par",
            "LimitSurfaceRestriction.QuasiNewton_Epsilon = 1e-8\n"
            "LimitSurfaceRestriction.QuasiNewton_LineSearchEpsilon = 1e-4\n"
            "LimitSurfaceRestriction.QuasiNewton_MaxIterations = 1\n"
            "LimitSurfaceRestriction.QuasiNewton_MsgLevel = -1\n"
            "LimitSurfaceRestriction.QuasiNewton_Tolerance = 1e-6\n");
  const std::string ini = dir.write(
      "korvelng.ini", "ERR_MSG \"" + korvel_test::SourceDir() +
                          "/runtime/msg\"\nMODEL_DEFINITION \"" + korvel_test::SourceDir() +
                          "/runtime/model_definition\"\nNUMERICAL_PARAMS \"" + dir.path() + "\"\n");
  korvel_test::KernelInstallation other(ini);
  NumericalParamFile::resetCache();
  const Sheet sheet(-20, -20, -10, 40, 3);
  std::unique_ptr<BSplineSurface> surface(sheet.make("S"));
  const Sheet skin_sheet(-5, -5, 8, 10, 1);
  FixedSurf skin("B", "", skin_sheet.net, skin_sheet.knots, skin_sheet.knots, 4, 4);
  const Vector3d zero;
  double u, v, w, x;
  EXPECT_EQ(PPError([&] {
              LSR::computeMinDistPointToSurf(Point3d(3, 2, 5), *surface, zero, u, v);
            }).first,
            50002);
  EXPECT_EQ(PPError([&] { LSR::computeMinDistSurfToSurf(skin, *surface, zero, u, v, w, x); }).first,
            0);
}

// ------------------------------------------------------------- restriction

TEST_F(LimitSurfaceTest, ValuesAgainstAPlane) {
  const Point3d p = head();
  auto* plane = new Plane("Floor", Vector3d(0, 0, 1), p.z() - 5);
  struct Case {
    std::function<std::unique_ptr<LSR>()> make;
    double value;
    long error;
  } cases[] = {
      {[&] { return On(plane, "Head", false, 2.0); }, 3, 0},
      {[&] { return On(plane, "Head", true, 2.0); }, -7, 0},
      {[&] { return On(plane, "Head", Vector3d(0, 0, 2), 2.0); }, 3, 0},
      {[&] { return On(plane, "Head", Vector3d(1, 0, 0), 2.0); }, 0, 50060},
  };
  for (const Case& c : cases) {
    auto r = c.make();
    EXPECT_EQ(r->getStatus(manikin_.get()), 0);
    if (c.error) {
      EXPECT_EQ(PPError([&] { r->getValues(); }).first, c.error);
      EXPECT_EQ(PPError([&] { r->getDistPoints(); }),
                std::make_pair(50061L, std::string("LimitSurfaceRestriction")));
      continue;
    }
    EXPECT_NEAR(r->getValues().front(), c.value, 1e-12);
    EXPECT_EQ(r->isFulfilled(), c.value >= 0);
  }
  // Distance points and measuring directions.
  auto above = On(plane, "Head", false, 2.0);
  auto below = On(plane, "Head", true, 2.0);
  auto fixed = On(plane, "Head", Vector3d(0, 0.6, 0.8), 2.0);
  EXPECT_EQ(above->calcDir(), Vector3d(0, 0, 1));
  EXPECT_EQ(below->calcDir(), Vector3d(0, 0, -1));
  EXPECT_EQ(PPError([&] { fixed->calcDir(); }).first, 50003);
  for (const LSR* r : {above.get(), below.get(), fixed.get()}) {
    const auto points = r->getDistPoints();
    EXPECT_EQ(points.first, p);
    EXPECT_NEAR(points.second.z(), p.z() - 5, 1e-12);
  }
  EXPECT_NEAR(fixed->getDistPoints().second.y(), p.y() - 0.6 * 6.25, 1e-12);
}

TEST_F(LimitSurfaceTest, SquaredErrorAndItsFactor) {
  const Point3d p = head();
  auto* plane = new Plane("Floor", Vector3d(0, 0, 1), p.z());
  const DOFSet dofs = {dof("Translation-z")};
  const std::pair<double, std::pair<double, double>> cases[] = {
      {-1, {0.5, -0.75}}, {0, {0, 0}}, {1, {0.5, 0.5}}};
  for (const auto& [x, expected] : cases) {
    auto r = On(plane, "Head", false, -x);  // value = 0 - min distance
    EXPECT_DOUBLE_EQ(r->getValues().front(), x);
    EXPECT_DOUBLE_EQ(r->getSqrError(), expected.first) << x;
    // d value / d Translation-z is 1.
    EXPECT_DOUBLE_EQ(r->getSqrErrorDer(dofs).at(*dofs.begin()), expected.second) << x;
  }
}

TEST_F(LimitSurfaceTest, CacheSkipsTheSearchWhileTheObjectStays) {
  const Point3d p = head();
  const Sheet sheet(p.x() - 20, p.y() - 20, p.z() - 10, 40, 3);
  auto r = On(sheet.make("S"), "Head", false, 0.0);
  const long start = LSR::getSearchCount();
  const double first = r->getValues().front();
  EXPECT_EQ(LSR::getSearchCount(), start + 1);
  EXPECT_EQ(r->getValues().front(), first);
  EXPECT_EQ(LSR::getSearchCount(), start + 1);
  DegreeOfFreedom x = dof("Translation-x");
  x.setCurrentValue(x.getCurrentValue() + 1e-9);
  r->getValues();
  EXPECT_EQ(LSR::getSearchCount(), start + 2);
  // Derivatives always search; looking the target up again forgets.
  r->getDerivatives({x});
  EXPECT_EQ(LSR::getSearchCount(), start + 3);
  r->updateGeomRef();
  r->getValues();
  EXPECT_EQ(LSR::getSearchCount(), start + 4);
}

// A face is measured on its surface; its boundaries take no part (the foot
// point lies outside the small loop).
TEST_F(LimitSurfaceTest, AFaceIsMeasuredOnItsSurface) {
  const Point3d p = head();
  const Sheet sheet(p.x() - 20, p.y() - 20, p.z() - 10, 40, 3);
  BSplineSurface* surface = sheet.make("S");
  GeometryArchive::getInstance().addGeometryObject(surface);
  std::vector<Face::_dummy> loop;
  const std::vector<Point2d> corners{{0.05, 0.05}, {0.2, 0.05}, {0.2, 0.2}, {0.05, 0.2}};
  for (std::size_t i = 0; i < corners.size(); ++i) {
    auto* edge = new CurveOnSurface("e" + std::to_string(i), surface, 2, {0, 0, 1, 1},
                                    {corners[i], corners[(i + 1) % 4]}, {});
    GeometryArchive::getInstance().addGeometryObject(edge);
    loop.push_back({edge, 0.0, 1.0});
  }
  auto on_face = On(new Face("F", surface, {loop}), "Head", false, 1.0);
  auto on_surface = On(surface, "Head", false, 1.0);
  ASSERT_EQ(on_face->getStatus(manikin_.get()), 0);
  EXPECT_EQ(on_face->getValues(), on_surface->getValues());
  const DOFSet dofs = {dof("LWS-x"), dof("Translation-z")};
  EXPECT_EQ(on_face->getDerivatives(dofs), on_surface->getDerivatives(dofs));
  EXPECT_EQ(on_face->getDistPoints(), on_surface->getDistPoints());
}

TEST_F(LimitSurfaceTest, ABodyPartTurningAboutItsAdapterPointIsMeasuredAfresh) {
  // A flat sheet above the hanging thigh, measured against its normal: the
  // hip (t = 0) is nearest.  Swinging the thigh up moves the knee above the
  // hip while the point at t = 0 stays where it is.
  dof("Translation-z").setCurrentValue(-50);
  const Point3d hip = manikin_->getWorldCoordinates("HipL");
  auto* sheet = MakePlaneSurface("Ceiling", -200, 200, -200, 200).release();
  auto r = On(sheet, "LThigh", true, 0.0);
  ASSERT_EQ(r->getStatus(manikin_.get()), 0);
  r->getDerivatives({dof("HipL-x")});  // the adapter moves to t = 0
  const double hanging = r->getValues().front();
  EXPECT_NEAR(hanging, -hip.z(), 1e-6);
  dof("HipL-x").setCurrentValue(2.8);
  const double knee = manikin_->getWorldCoordinates("KneeL").z();
  EXPECT_GT(knee, hip.z());
  EXPECT_NEAR(r->getValues().front(), -knee, 1e-6);
}

TEST_F(LimitSurfaceTest, DerivativesMatchDifferencesOverThePosture) {
  const DOFSet dofs = narrowPostureDOFs();
  const Sheet sheet(-150, -150, -130, 300, 4);
  auto* surface = sheet.make("Ground");
  auto* plane = new Plane("Slope", Vector3d(0.1, 0.2, 1), -140);
  Vector3d up(0.2, 0.1, 1);
  struct Case {
    const char* body;
    GeometryObject* target;
    int type;
  } cases[] = {
      {"Head", plane, 0},        {"Head", surface, 0},   {"Head", surface, 1},
      {"LShank", plane, 1},      {"LShank", surface, 2}, {"Bag.Patch", plane, 2},
      {"Bag.Patch", surface, 1},
  };
  korvel_test::RestrictionCheckOptions options;
  options.postures = 5;
  // The searches stop at about 1e-4 of a length: the differences of their
  // distances are good to about 1e-5.
  options.diff.step = 1e-3;
  options.diff.rel_tol = 1e-3;
  options.diff.abs_floor = 1e-4;
  for (const Case& c : cases) {
    auto r = c.type == 0 ? On(c.target, c.body, up, 1.0) : On(c.target, c.body, c.type == 2, 1.0);
    ASSERT_EQ(r->getStatus(manikin_.get()), 0) << c.body;
    EXPECT_TRUE(korvel_test::DerivativesMatchValues(*r, dofs, options))
        << c.body << " on " << c.target->getName() << ", type " << c.type;
  }
}

// A body point's foot is exact, so its derivatives hold against
// differences at small steps on every surface and for every type.
TEST_F(LimitSurfaceTest, PointDerivativesMatchFineDifferencesOnSeveralSurfaces) {
  const DOFSet dofs = narrowPostureDOFs();
  const Sheet sheets[] = {Sheet(-150, -150, -130, 300, 4), Sheet(-200, -100, -125, 350, 12),
                          Sheet(-120, -180, -140, 280, 25)};
  Vector3d up(0.2, 0.1, 1);
  korvel_test::RestrictionCheckOptions options;
  options.postures = 4;
  // Before the Newton steps the derivatives were off by about 4e-4
  // relative; at a step of 1e-6 the differences themselves carry about
  // 1e-7 of rounding.
  // The archive owns the surfaces (one each: a second of the same name
  // would not be archived).
  std::vector<BSplineSurface*> surfaces;
  for (const Sheet& sheet : sheets) {
    surfaces.push_back(sheet.make("Sheet" + std::to_string(surfaces.size())));
  }
  for (double step : {1e-6, 1e-3}) {
    options.diff.step = step;
    options.diff.rel_tol = step < 1e-4 ? 1e-5 : 1e-6;
    options.diff.abs_floor = step < 1e-4 ? 0.1 : 1e-6;
    for (BSplineSurface* surface : surfaces) {
      for (int type : {0, 1, 2}) {
        auto r = type == 0 ? On(surface, "Head", up, 1.0) : On(surface, "Head", type == 2, 1.0);
        ASSERT_EQ(r->getStatus(manikin_.get()), 0) << surface->getName();
        EXPECT_TRUE(korvel_test::DerivativesMatchValues(*r, dofs, options))
            << surface->getName() << ", type " << type << ", step " << step;
      }
    }
  }
}

TEST_F(LimitSurfaceTest, InfluencingDOFsLeaveOutTheAdapterParameters) {
  auto* plane = new Plane("Floor", Vector3d(0, 0, 1), -200);
  for (const char* body : {"LShank", "Bag.Patch"}) {
    auto limit = On(plane, body, false, 0.0);
    FixedPointRestriction fixed(body, Point3d());
    fixed.updateManRef(manikin_.get());
    auto own = [](const DegreeOfFreedom& d) {
      return d.getName().find("-Adapter-") != std::string::npos;
    };
    std::size_t adapter_dofs = 0;
    for (const DegreeOfFreedom& d : fixed.getInfluencingDOFs()) adapter_dofs += own(d);
    EXPECT_GE(adapter_dofs, 1u) << body;
    EXPECT_EQ(limit->getInfluencingDOFs().size() + adapter_dofs, fixed.getInfluencingDOFs().size())
        << body;
    for (const DegreeOfFreedom& d : limit->getInfluencingDOFs()) {
      EXPECT_FALSE(own(d)) << d.getName();
    }
  }
}

TEST_F(LimitSurfaceTest, UnsupportedTargetsAndTheirErrors) {
  auto* line = new Line("Rail", Vector3d(1, 0, 0), Point3d());
  auto r = On(line, "Head", false, 0.0);
  EXPECT_EQ(r->getStatus(manikin_.get()), 3);
  EXPECT_EQ(PPError([&] { line->dispatchValues(*r); }).first, 50003);
  EXPECT_EQ(PPError([&] { r->getDistPoints(); }).first, 50003);
  auto none = On(nullptr, "Head", false, 0.0);
  EXPECT_EQ(none->getStatus(manikin_.get()), 3);
}

TEST_F(LimitSurfaceTest, ADestroyedRestrictionLeavesNoPassedCheckBehind) {
  // Two restrictions in turn in the same storage: the second, with a
  // direction along the flat surface, must run its own check (code 60
  // before any search) and not inherit the first one's.
  auto* flat = MakePlaneSurface("Flat", -100, 100, -100, 100).release();
  GeometryArchive::getInstance().addGeometryObject(flat);
  std::optional<LSR> slot;
  slot.emplace("Head", "Flat", Vector3d(0, 0, 1), 0.0);
  const LSR* first = &*slot;
  slot->updateManRef(manikin_.get());
  slot->updateGeomRef();
  slot->getValues();
  slot.emplace("Head", "Flat", Vector3d(1, 0, 0), 0.0);
  ASSERT_EQ(&*slot, first);
  slot->updateManRef(manikin_.get());
  slot->updateGeomRef();
  const long searches = LSR::getSearchCount();
  EXPECT_EQ(PPError([&] { slot->getValues(); }).first, 50060);
  EXPECT_EQ(LSR::getSearchCount(), searches);
}

TEST_F(LimitSurfaceTest, ConstructorsPersistenceAndOrder) {
  LSR side("Head", "Floor", true, 1.5);
  EXPECT_EQ(side.getOrientationType(), 2);
  EXPECT_EQ(LSR("Head", "Floor", false, 1.5).getOrientationType(), 1);
  EXPECT_EQ(side.getDir(), Vector3d(0.001, 0.001, 0.001));
  LSR fixed("Head", "Floor", Vector3d(0, 0, 4), 2.5);
  EXPECT_EQ(fixed.getDir(), Vector3d(0, 0, 1));
  EXPECT_EQ(fixed.getBounds(), (BoundVector{{0.0, std::numeric_limits<double>::max()}}));

  // Round trip; (0, 0, 2) kept by restore, normalised by the constructor.
  std::unique_ptr<LSR> back = RoundTrip<LSR>(fixed, ModelFile::Plain);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->getDir(), fixed.getDir());
  EXPECT_EQ(back->getMinDist(), 2.5);
  EXPECT_EQ(back->getGeomObjName(), "Floor");
  EXPECT_EQ(back->getBodyObjectName(), "Head");
  const std::string base =
      "<BGeomDepRestriction GeomObject=\"Floor\"><BBodyObjectDepRestriction-BodyPoint- "
      "BodyObjectName=\"Head\"><BRestriction State=\"1\" Condition=\"\" Dispersion=\"0\"/>"
      "</BBodyObjectDepRestriction-BodyPoint-></BGeomDepRestriction>";
  auto element = [&](const std::string& attributes) {
    return "<MLimitSurfaceRestriction " + attributes + ">" + base + "</MLimitSurfaceRestriction>";
  };
  korvel_test::XmlDocument two(element("Dir-X=\"0\" Dir-Y=\"0\" Dir-Z=\"2\" MinDist=\"1\""));
  LSR restored("Head", "Floor", true, 0.0);
  restored.restore(two.root());
  EXPECT_EQ(restored.getDir(), Vector3d(0, 0, 2));
  EXPECT_EQ(restored.getOrientationType(), 0);
  EXPECT_EQ(LSR(two.root(), "").getDir(), Vector3d(0, 0, 1));
  korvel_test::XmlDocument typed(
      element("Dir-X=\"0\" Dir-Y=\"0\" Dir-Z=\"2\" MinDist=\"1\" OrientationType=\"2\""));
  EXPECT_EQ(LSR(typed.root(), "").getDir(), Vector3d(0.001, 0.001, 0.001));
  // Refused: no "MinDist", an orientation type out of range; nothing changes.
  korvel_test::XmlDocument no_min(element("Dir-X=\"0\" Dir-Y=\"0\" Dir-Z=\"2\""));
  korvel_test::XmlDocument bad_type(
      element("Dir-X=\"0\" Dir-Y=\"0\" Dir-Z=\"1\" MinDist=\"1\" OrientationType=\"7\""));
  EXPECT_THROW(restored.restore(no_min.root()), NSModelFoundation::BaseException);
  EXPECT_EQ(PPError([&] { restored.restore(bad_type.root()); }).first, 50006);
  EXPECT_EQ(restored.getMinDist(), 1.0);

  // Order: names, then the minimum distance, then creation.
  LSR a("Head", "Floor", false, 1.0), b("Head", "Floor", false, 2.0), c("Head", "Floor", true, 1.0);
  EXPECT_TRUE(a.lessThan(b));
  EXPECT_FALSE(b.lessThan(a));
  EXPECT_TRUE(a.lessThan(c));
  EXPECT_FALSE(c.lessThan(a));
  EXPECT_TRUE(LSR("Arm", "Zzz", false, 9.0).lessThan(a));
  std::unique_ptr<LSR> copy(a.clone());
  EXPECT_EQ(copy->getMinDist(), 1.0);
  EXPECT_EQ(copy->getOrientationType(), 1);
}

// ------------------------------------------------- binding of skin surfaces

TEST_F(LimitSurfaceTest, SkinSurfacesBindThroughAnAdapter) {
  FixedPointRestriction r("Bag.Patch", Point3d());
  r.updateManRef(manikin_.get());
  auto* adapter = dynamic_cast<ManSurf2BodyPointAdapter*>(r.getBodyObject());
  ASSERT_NE(adapter, nullptr);
  EXPECT_EQ(&adapter->getSurface(), manikin_->findManSurf("Bag.Patch"));
  EXPECT_EQ(r.getStatus(manikin_.get()), 0);
  const int next = ManSurf2BodyPointAdapter::getIntId();
  r.updateManRef(manikin_.get());
  EXPECT_EQ(r.getBodyObject()->getName(), "Bag.Patch-Adapter-" + std::to_string(next));
  // A body part of the name wins over a surface; a surface without a
  // parent body part is code 44 and leaves the restriction unbound.
  FixedPointRestriction loose("Bag.Loose", Point3d());
  EXPECT_EQ(PPError([&] { loose.updateManRef(manikin_.get()); }),
            std::make_pair(50044L, std::string("BodyObjectDepRestrictionImpl")));
  EXPECT_EQ(loose.getBodyObject(), nullptr);
  EXPECT_EQ(loose.getStatus(manikin_.get()), 2);
  // The limit-surface restriction sees the adapter.
  auto* plane = new Plane("Floor", Vector3d(0, 0, 1), -300);
  auto limit = On(plane, "Bag.Patch", false, 0.0);
  double u, v;
  const double lowest = LSR::computeMinDistSurfToPlane(*manikin_->findManSurf("Bag.Patch"), *plane,
                                                       plane->getNormal(), u, v);
  EXPECT_NEAR(limit->getValues().front(), lowest, 1e-12);
  EXPECT_GT(lowest, 0.0);
  r.updateManRef(nullptr);
  EXPECT_EQ(r.getBodyObject(), nullptr);
}

}  // namespace KORVEL_UNITY_ID
