// Free-form target geometry against Open CASCADE: B-spline curves and
// surfaces (points, first and second derivatives), curves on surfaces and
// their closest-point search, trimmed faces (inside test, boundary vector),
// arcs and half-lines, and the errors of their constructors and parameter
// interfaces.
#include <gtest/gtest.h>
#include <Adaptor3d_CurveOnSurface.hxx>
#include <Extrema_ExtPC.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array1OfPnt2d.hxx>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ngkernel/common_code/posture_prediction/posture_prediction_exception.h"
#include "ngkernel/common_code/posture_prediction/restrictions/arc.h"
#include "ngkernel/common_code/posture_prediction/restrictions/bounded_line.h"
#include "ngkernel/common_code/posture_prediction/restrictions/bspline_curve.h"
#include "ngkernel/common_code/posture_prediction/restrictions/bspline_surface.h"
#include "ngkernel/common_code/posture_prediction/restrictions/curve_on_surface.h"
#include "ngkernel/common_code/posture_prediction/restrictions/face.h"
#include "ngkernel/common_code/posture_prediction/restrictions/tests/target_geometry_support.h"
#include "ngkernel/model_foundation/base_mechanisms/io/numerical_param_file.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/model_error.h"
#include "testsupport/occt_bspline.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using namespace NSCommonCode::NSPosturePrediction;
using namespace target_geometry_testing;
using korvel_test::AnyErrorOf;
using korvel_test::ErrorOf;
using korvel_test::ToPoint;
using korvel_test::ToVector;

// |a - b| <= tol * max(1, |b|), per coordinate of the vector.
::testing::AssertionResult Near(const Vector3d& a, const Vector3d& b, double tol) {
  const double scale = std::max(1.0, b.length());
  if ((a - b).length() <= tol * scale) return ::testing::AssertionSuccess();
  std::ostringstream out;
  out.precision(17);
  out << "(" << a.x() << ", " << a.y() << ", " << a.z() << ") vs (" << b.x() << ", " << b.y()
      << ", " << b.z() << ")";
  return ::testing::AssertionFailure() << out.str();
}
Vector3d V(const Point3d& p) { return p - Point3d(); }

class TargetGeometryTest : public ::testing::Test {
 protected:
  void SetUp() override { NSModelFoundation::NumericalParamFile::resetCache(); }
  korvel_test::KernelInstallation installation_;
};

// ---- B-spline curves ----

TEST_F(TargetGeometryTest, CurvesMatchOpenCascadeToSecondDerivative) {
  std::mt19937 random(11);
  for (const bool rational : {false, true}) {
    for (const int order : {2, 4, 6}) {
      const CurveData data = RandomCurve(random, order, 9, rational);
      const BSplineCurve curve("c", order, data.knots, data.points, data.weights);
      const Handle(Geom_BSplineCurve) occt = MakeOcctCurve(data, order);
      std::uniform_real_distribution<double> t_of(data.knots.front(), data.knots.back());
      for (int i = 0; i < 1000; ++i) {
        const double t = i == 0 ? data.knots.back() : t_of(random);
        gp_Pnt p;
        gp_Vec d1, d2;
        occt->D2(t, p, d1, d2);
        const std::string what = "order " + std::to_string(order) + " t " + std::to_string(t);
        ASSERT_TRUE(Near(V(curve.evalAt({t})), V(ToPoint(p)), 1e-12)) << what;
        ASSERT_TRUE(Near(curve.evalDerAt({t}, 0), ToVector(d1), 1e-12)) << what;
        ASSERT_TRUE(Near(V(curve.getSecondDerivative(t)), ToVector(d2), 1e-11)) << what;
      }
    }
  }
}

TEST_F(TargetGeometryTest, CurveRangeEndsAndPullIn) {
  const std::vector<Point3d> points{{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, 5}};
  const BSplineCurve curve("c", 4, {0, 0, 0, 0, 1, 1, 1, 1}, points, {});
  EXPECT_EQ(curve.evalAt({1.0}), points.back());
  EXPECT_EQ(curve.evalAt({1.0 + 5e-8}), curve.evalAt({1.0 - 5e-8}));
  EXPECT_EQ(curve.evalAt({-5e-8}), curve.evalAt({5e-8}));
  EXPECT_EQ(ErrorOf([&] { curve.evalAt({1.0 + 2e-7}); }), 44);
  EXPECT_EQ(ErrorOf([&] { curve.evalDerAt({-2e-7}, 0); }), 44);
  EXPECT_EQ(ErrorOf([&] { curve.evalAt({std::nan("")}); }), 44);
  // Sums that overflow give no infinite or NaN point: the evaluation fails.
  const BSplineCurve huge("h", 2, {0, 0, 1, 1}, {{1e308, 0, 0}, {1e308, 0, 0}}, {1e10, 1e10});
  EXPECT_EQ(ErrorOf([&] { huge.evalAt({0.5}); }), 44);
  EXPECT_EQ(ErrorOf([&] { huge.getMidPoint(); }), 44);
  // Equal weights give the polynomial curve.
  const BSplineCurve weighted("w", 4, {0, 0, 0, 0, 1, 1, 1, 1}, points, {3, 3, 3, 3});
  EXPECT_TRUE(Near(V(weighted.evalAt({0.3})), V(curve.evalAt({0.3})), 1e-15));
  EXPECT_EQ(curve.getMidPoint(), curve.evalAt({0.5}));
  EXPECT_EQ(curve.getBoundingBox().distance(Point3d(4, 2, 5)), 0.0);
  EXPECT_EQ(curve.getBoundingBox().xMin(), 0.0);
  EXPECT_EQ(curve.getBoundingBox().zMax(), 5.0);
}

TEST_F(TargetGeometryTest, CurveDefinitionErrors) {
  const std::vector<Point3d> four{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
  const std::vector<double> clamped{0, 0, 0, 0, 1, 1, 1, 1};
  struct Case {
    const char* what;
    int order;
    std::vector<double> knots;
    std::vector<Point3d> points;
    std::vector<double> weights;
  };
  const Case cases[] = {
      {"knot count one short", 4, {0, 0, 1, 1, 1}, {{0, 0, 0}, {1, 0, 0}}, {}},
      {"first knots differ", 4, {0, 0, 1, 1, 1, 1}, {{0, 0, 0}, {1, 0, 0}}, {}},
      {"last knots differ", 4, {0, 0, 0, 0, 0.5, 1, 1, 1}, four, {}},
      {"order 0", 0, {0, 0, 0, 0}, four, {}},
      {"fewer points than order", 4, {0, 0, 0, 1, 1, 1}, {{0, 0, 0}, {1, 0, 0}}, {}},
      {"decreasing knots", 2, {0, 0, 1, 0.5, 1, 1}, four, {}},
      {"all weights zero", 4, clamped, four, {0, 0, 0, 0}},
      {"mixed sign weights", 4, clamped, four, {1, -1, 1, 1}},
      {"weight count", 4, clamped, four, {1, 1, 1}},
      {"NaN weight", 4, clamped, four, {1, std::nan(""), 1, 1}},
      {"NaN knot",
       4,
       {0, 0, 0, 0, std::nan(""), 1, 1, 1, 1},
       {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}},
       {}},
      {"infinite point", 4, clamped, {{0, 0, 0}, {1, 0, 0}, {HUGE_VAL, 0, 0}, {3, 0, 0}}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorOf([&] { BSplineCurve("c", c.order, c.knots, c.points, c.weights); }), 43)
        << c.what;
  }
  // Order 1: piecewise constant, one knot more than points.
  const BSplineCurve steps("s", 1, {0, 1, 2, 3, 4}, four, {});
  EXPECT_EQ(steps.evalAt({1.5}), four[1]);
  EXPECT_EQ(steps.evalAt({4.0}), four[3]);
}

TEST_F(TargetGeometryTest, ParameterInterfaceErrorsCarryTheName) {
  const BSplineCurve curve("curve-a", 2, {0, 0, 1, 1}, {{0, 0, 0}, {1, 1, 1}}, {});
  const auto surface = MakePlaneSurface("surf-a", 0, 2, 0, 4);
  double lo = 0, hi = 0;
  struct Case {
    const char* what;
    std::function<void()> call;
    long error;
    std::string name;
  };
  const Case cases[] = {
      {"curve limits 1", [&] { curve.getParamLimits(1, lo, hi); }, 11, "curve-a"},
      {"curve two params",
       [&] {
         curve.evalAt({0.1, 0.2});
       },
       12, "curve-a"},
      {"curve der index 1", [&] { curve.evalDerAt({0.1}, 1); }, 12, "curve-a"},
      {"surface limits 2", [&] { surface->getParamLimits(2, lo, hi); }, 11, "surf-a"},
      {"surface limits -1", [&] { surface->getParamLimits(-1, lo, hi); }, 11, "surf-a"},
      {"surface one param", [&] { surface->evalAt({0.1}); }, 12, "surf-a"},
      {"surface der index 2",
       [&] {
         surface->evalDerAt({0.1, 0.1}, 2);
       },
       12, "surf-a"},
      {"surface der2 (0, 2)",
       [&] {
         surface->evalDer2At({0.1, 0.1}, 0, 2);
       },
       12, "surf-a"},
  };
  for (const Case& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << c.what << ": no error";
    } catch (const PosturePredictionException& e) {
      EXPECT_EQ(e.getErrorNum(), 50000 + c.error) << c.what;
      EXPECT_EQ(e.getAddInfo(), c.name) << c.what;
    }
  }
  testing::internal::CaptureStdout();
  const Vector3d zero = curve.evalDer2At({0.5}, 0, 0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(zero, Vector3d());
  EXPECT_NE(out.find("evalDer2At not yet implemented in file"), std::string::npos) << out;
}

// ---- B-spline surfaces ----

TEST_F(TargetGeometryTest, SurfacesMatchOpenCascadeToSecondDerivative) {
  std::mt19937 random(12);
  for (const bool rational : {false, true}) {
    for (const auto& orders : {std::pair<int, int>{4, 4}, {3, 5}, {2, 6}}) {
      const SurfaceData data = RandomSurface(random, orders.first, orders.second, 8, 9, rational);
      const BSplineSurface surface("s", orders.first, orders.second, data.u_knots, data.v_knots,
                                   data.net, data.weights);
      const auto occt = korvel_test::MakeOcctSurface(data.net, data.weights, data.u_knots,
                                                     data.v_knots, orders.first, orders.second);
      std::uniform_real_distribution<double> u_of(data.u_knots.front(), data.u_knots.back());
      std::uniform_real_distribution<double> v_of(data.v_knots.front(), data.v_knots.back());
      for (int i = 0; i < 1000; ++i) {
        const double u = i == 0 ? data.u_knots.back() : u_of(random);
        const double v = i == 0 ? data.v_knots.back() : v_of(random);
        gp_Pnt p;
        gp_Vec du, dv, duu, dvv, duv;
        occt->D2(u, v, p, du, dv, duu, dvv, duv);
        const std::string what = "u " + std::to_string(u) + " v " + std::to_string(v);
        ASSERT_TRUE(Near(V(surface.evalAt({u, v})), V(ToPoint(p)), 1e-12)) << what;
        ASSERT_TRUE(Near(surface.evalDerAt({u, v}, 0), ToVector(du), 1e-12)) << what;
        ASSERT_TRUE(Near(surface.evalDerAt({u, v}, 1), ToVector(dv), 1e-12)) << what;
        ASSERT_TRUE(Near(surface.evalDer2At({u, v}, 0, 0), ToVector(duu), 1e-11)) << what;
        ASSERT_TRUE(Near(surface.evalDer2At({u, v}, 0, 1), ToVector(duv), 1e-11)) << what;
        ASSERT_TRUE(Near(surface.evalDer2At({u, v}, 1, 0), ToVector(duv), 1e-11)) << what;
        ASSERT_TRUE(Near(surface.evalDer2At({u, v}, 1, 1), ToVector(dvv), 1e-11)) << what;
      }
    }
  }
}

TEST_F(TargetGeometryTest, SurfaceRangePullInMidPointAndBox) {
  const auto surface = MakePlaneSurface("s", 0, 2, 0, 4);
  EXPECT_EQ(surface->getMidPoint(), surface->evalAt({1, 2}));
  EXPECT_EQ(surface->evalAt({2 + 5e-8, 4}), surface->evalAt({2 - 5e-8, 4}));
  EXPECT_EQ(ErrorOf([&] { surface->evalAt({2 + 2e-7, 1}); }), 45);
  EXPECT_EQ(ErrorOf([&] { surface->evalAt({1, -2e-7}); }), 46);
  EXPECT_EQ(ErrorOf([&] { surface->evalDerAt({-2e-7, 1}, 1); }), 45);
  EXPECT_EQ(ErrorOf([&] { surface->evalDer2At({1, 4 + 2e-7}, 1, 1); }), 46);
  double lo = 0, hi = 0;
  surface->getParamLimits(1, lo, hi);
  EXPECT_EQ(lo, 0.0);
  EXPECT_EQ(hi, 4.0);
  EXPECT_EQ(surface->getBoundingBox().xMax(), 2.0);
  EXPECT_EQ(surface->getBoundingBox().yMax(), 4.0);
  // The geometry-object part lies elsewhere than the surface part.
  const ParametrizedGeometryObject* part = surface.get();
  EXPECT_NE(static_cast<const void*>(part), static_cast<const void*>(surface.get()));
  EXPECT_EQ(part->getName(), "s");
}

TEST_F(TargetGeometryTest, SurfaceDefinitionErrors) {
  using Net = BSplineSurface::ControlNet;
  const Net net{{{0, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {1, 1, 0}}};
  const std::vector<double> k{0, 0, 1, 1};
  struct Case {
    const char* what;
    Net net;
    BSplineSurface::WeightNet weights;
    std::vector<double> u_knots, v_knots;
    int u_order, v_order;
    long error;
  };
  const Case cases[] = {
      {"u knots one too many", net, {}, {0, 0, 0.5, 1, 1}, k, 2, 2, 48},
      {"v knots one too few", net, {}, k, {0, 0, 1}, 2, 2, 49},
      {"weight net one row short", net, {{1, 1}}, k, k, 2, 2, 50},
      {"ragged control row", {{{0, 0, 0}, {0, 1, 0}}, {{1, 0, 0}}}, {}, k, k, 2, 2, 50},
      {"ragged weight row", net, {{1, 1}, {1}}, k, k, 2, 2, 50},
      {"empty net", {}, {}, k, k, 2, 2, 50},
      {"decreasing u knots", net, {}, {0, 1, 0, 1}, k, 2, 2, 48},
      {"negative weight", net, {{1, 1}, {1, -1}}, k, k, 2, 2, 50},
      {"fewer rows than u order", net, {}, {0, 0, 0, 1, 1}, k, 3, 2, 48},
      {"fewer columns than v order", net, {}, k, {0, 0, 0, 1, 1}, 2, 3, 49},
      {"NaN control point",
       {{{0, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {1, std::nan(""), 0}}},
       {},
       k,
       k,
       2,
       2,
       50},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorOf([&] {
                BSplineSurface("s", c.u_order, c.v_order, c.u_knots, c.v_knots, c.net, c.weights);
              }),
              c.error)
        << c.what;
  }
}

// ---- Arcs and half-lines ----

TEST_F(TargetGeometryTest, ArcPointsAnglesAndBox) {
  for (const auto& angles : {std::pair<double, double>{0, M_PI / 2}, {M_PI / 2, 0}}) {
    const Arc arc("a", Point3d(), 2, Vector3d(1, 0, 0), Vector3d(0, 1, 0), angles.first,
                  angles.second);
    EXPECT_TRUE(
        Near(V(arc.getPointAtAngle(M_PI / 4)), Vector3d(std::sqrt(2), std::sqrt(2), 0), 1e-15));
    EXPECT_TRUE(Near(V(arc.getMidPoint()), Vector3d(std::sqrt(2), std::sqrt(2), 0), 1e-15));
    EXPECT_EQ(arc.getNormalVec(), Vector3d(0, 0, 1));
    EXPECT_EQ(AnyErrorOf([&] { arc.getPointAtAngle(M_PI / 2 + 1e-9); }), 50016);
    EXPECT_EQ(AnyErrorOf([&] { arc.getPointAtAngle(-1e-9); }), 50016);
    // The box holds the quarter circle with the widening on every side.
    const double widen = (1 - std::cos(M_PI / 100)) * 2;
    const BoundingBox& box = arc.getBoundingBox();
    EXPECT_NEAR(box.xMin(), -widen, 1e-15);
    EXPECT_NEAR(box.xMax(), 2 + widen, 1e-15);
    EXPECT_NEAR(box.zMax(), widen, 1e-15);
  }
  // Directions given unnormalised are stored normalised.
  const Arc scaled("s", Point3d(1, 1, 1), 1, Vector3d(3, 0, 0), Vector3d(0, 0, 5), 0, M_PI);
  EXPECT_EQ(scaled.getDir1(), Vector3d(1, 0, 0));
  EXPECT_TRUE(Near(V(scaled.getPointAtAngle(M_PI / 2)), Vector3d(1, 1, 2), 1e-15));
  EXPECT_EQ(Arc("zero", Point3d(), 0, Vector3d(1, 0, 0), Vector3d(0, 1, 0), 0, 1).getRadius(), 0);
}

TEST_F(TargetGeometryTest, ArcConstructionErrors) {
  struct Case {
    const char* what;
    double radius;
    Vector3d d1, d2;
    long error;
  };
  const Case cases[] = {
      {"negative radius", -1, {1, 0, 0}, {0, 1, 0}, 14},
      {"not perpendicular", 1, {1, 0, 0}, {0.001, 1, 0}, 15},
      {"zero first direction", 1, {0, 0, 0}, {0, 1, 0}, 15},
      {"zero second direction", 1, {1, 0, 0}, {0, 0, 0}, 15},
      {"NaN direction", 1, {std::nan(""), 0, 0}, {0, 1, 0}, 15},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AnyErrorOf([&] { Arc("a", Point3d(), c.radius, c.d1, c.d2, 0, 1); }), 50000 + c.error)
        << c.what;
  }
}

TEST_F(TargetGeometryTest, BoundedLineKeepsItsDataAndHasAnAxisBox) {
  const BoundedLine line("l", Vector3d(0, 0, 2), Point3d(1, 2, 3));
  EXPECT_EQ(line.getDir(), Vector3d(0, 0, 2));
  EXPECT_EQ(line.getPoint(), Point3d(1, 2, 3));
  const BoundingBox& box = line.getBoundingBox();
  EXPECT_EQ(box.xMin(), 1.0);
  EXPECT_EQ(box.xMax(), 1.0);
  EXPECT_EQ(box.yMin(), 2.0);
  EXPECT_EQ(box.zMin(), BoundingBox::kHuge);
  EXPECT_EQ(AnyErrorOf([&] { line.getMidPoint(); }), 50054);
  EXPECT_EQ(BoundingBox(0, 1, 0, 1, 0, 1).distance(Point3d(3, 0, 0)), 2.0);
  EXPECT_EQ(BoundingBox(0, 1, 0, 1, 0, 1).distance(Point3d(0.5, 0.5, 0.5)), 0.0);
}

// ---- Curves on surfaces ----

TEST_F(TargetGeometryTest, CurveOnSurfaceMatchesOpenCascade) {
  std::mt19937 random(13);
  const SurfaceData data = RandomSurface(random, 4, 3, 7, 6, true);
  const BSplineSurface surface("s", 4, 3, data.u_knots, data.v_knots, data.net, data.weights);
  const auto occt_surface =
      korvel_test::MakeOcctSurface(data.net, data.weights, data.u_knots, data.v_knots, 4, 3);
  // A rational cubic plane curve inside the unit parameter square.
  const std::vector<Point2d> plane{{0.05, 0.1}, {0.3, 0.9}, {0.6, 0.2}, {0.8, 0.7}, {0.95, 0.4}};
  const std::vector<double> knots{0, 0, 0, 0, 0.4, 1, 1, 1, 1};
  const std::vector<double> weights{1, 2, 0.5, 1.5, 1};
  const CurveOnSurface curve("cos", &surface, 4, knots, plane, weights);
  const auto occt_plane = MakeOcctCurve2d(plane, weights, knots, 4);
  Adaptor3d_CurveOnSurface occt(new Geom2dAdaptor_Curve(occt_plane),
                                new GeomAdaptor_Surface(occt_surface));
  std::uniform_real_distribution<double> t_of(0, 1);
  for (int i = 0; i < 1000; ++i) {
    const double t = t_of(random);
    gp_Pnt p;
    gp_Vec d1;
    occt.D1(t, p, d1);
    ASSERT_TRUE(Near(V(curve.evalAt({t})), V(ToPoint(p)), 1e-12)) << t;
    ASSERT_TRUE(Near(curve.evalDerAt({t}, 0), ToVector(d1), 1e-11)) << t;
  }
  EXPECT_EQ(curve.getMidPoint(), curve.evalAt({0.5}));
  const auto subs = curve.getSubObjects();
  ASSERT_EQ(subs.size(), 1u);
  EXPECT_EQ(subs[0], static_cast<const GeometryObject*>(&surface));
  // The box holds the 101 sampled points and no more.
  const BoundingBox& box = curve.getBoundingBox();
  double x_max = -HUGE_VAL;
  for (int i = 0; i <= 100; ++i) x_max = std::max(x_max, curve.evalAt({i / 100.0}).x());
  EXPECT_EQ(box.xMax(), x_max);
  EXPECT_EQ(AnyErrorOf([&] { curve.evalDerAt({0.5}, 1); }), 50012);
  // A plane curve leaving the surface's range fails at evaluation.
  const CurveOnSurface outside("out", &surface, 2, {0, 0, 1, 1}, {{0.5, 0.5}, {1.5, 0.5}}, {});
  EXPECT_EQ(ErrorOf([&] { outside.evalAt({1.0}); }), 45);
}

// The closest-point search against Extrema_ExtPC's global minimum, on
// points where the distance has one minimum on the interval.
TEST_F(TargetGeometryTest, ClosestParamFindsTheGlobalMinimumWhereItIsUnique) {
  std::mt19937 random(14);
  const SurfaceData data = RandomSurface(random, 4, 4, 6, 6, true);
  const BSplineSurface surface("s", 4, 4, data.u_knots, data.v_knots, data.net, data.weights);
  const auto occt_surface =
      korvel_test::MakeOcctSurface(data.net, data.weights, data.u_knots, data.v_knots, 4, 4);
  const std::vector<Point2d> plane{{0.1, 0.2}, {0.4, 0.3}, {0.6, 0.7}, {0.9, 0.8}};
  const std::vector<double> knots{0, 0, 0, 0, 1, 1, 1, 1};
  const CurveOnSurface curve("cos", &surface, 4, knots, plane, {});
  Adaptor3d_CurveOnSurface occt(new Geom2dAdaptor_Curve(MakeOcctCurve2d(plane, {}, knots, 4)),
                                new GeomAdaptor_Surface(occt_surface));
  std::uniform_real_distribution<double> t_of(0, 1), offset(-3, 3);
  struct Probe {
    Point3d p;
    double t;
  };
  std::vector<Probe> probes;
  for (int i = 0; i < 200; ++i) {
    const Point3d p =
        curve.evalAt({t_of(random)}) + Vector3d(offset(random), offset(random), offset(random));
    if (!Unimodal([&](double t) { return sqrDist(curve.evalAt({t}), p); }, 0, 1, 400)) continue;
    Extrema_ExtPC extrema(gp_Pnt(p.x(), p.y(), p.z()), occt, 0.0, 1.0);
    ASSERT_TRUE(extrema.IsDone());
    double best_t = 0, best = HUGE_VAL;
    for (int k = 1; k <= extrema.NbExt(); ++k) {
      if (extrema.SquareDistance(k) < best) {
        best = extrema.SquareDistance(k);
        best_t = extrema.Point(k).Parameter();
      }
    }
    for (double end : {0.0, 1.0}) {  // ends are no interior extrema
      if (sqrDist(curve.evalAt({end}), p) < best) {
        best = sqrDist(curve.evalAt({end}), p);
        best_t = end;
      }
    }
    probes.push_back({p, best_t});
  }
  ASSERT_GT(probes.size(), 50u);
  {
    // The installed settings are close too: a coarse line search (0.1) used
    // to stop the search after its first golden-section points, about 1e-2
    // short in the parameter.
    NSModelFoundation::NumericalParamFile::resetCache();
    for (const Probe& probe : probes)
      EXPECT_NEAR(curve.getClosestParam(probe.p, 0, 1), probe.t, 1e-4);
  }
  const TightSearch tight;
  for (const Probe& probe : probes) {
    EXPECT_NEAR(curve.getClosestParam(probe.p, 0, 1), probe.t, 1e-6);
  }
  // Beyond an end of the search interval the result is that end.
  EXPECT_EQ(curve.getClosestParam(curve.evalAt({0.9}), 0.2, 0.5), 0.5);
  EXPECT_EQ(curve.getClosestParam(curve.evalAt({0.0}), 0.2, 0.5), 0.2);
}

// Runs getClosestParam from inside a running minimisation, which the
// wrapper refuses (one minimisation at a time).
class NestedSearch : public NSModelFoundation::QuasiNewtonWrapper::QuasiNewtonUser {
 public:
  explicit NestedSearch(const CurveOnSurface& curve) : curve_(curve) {}
  double computeFunc(const std::vector<double>& x) const override {
    try {
      curve_.getClosestParam(Point3d(), 0, 1);
    } catch (const PosturePredictionException& e) {
      error = e.getErrorNum();
      file = e.getFile();
    }
    return x[0] * x[0];
  }
  std::vector<double> computeDerivative(const std::vector<double>& x) const override {
    return {2 * x[0]};
  }
  void getLimits(int, double& lower, double& upper) const override {
    lower = -1;
    upper = 1;
  }
  mutable long error = 0;
  mutable std::string file;

 private:
  const CurveOnSurface& curve_;
};

TEST_F(TargetGeometryTest, ClosestParamReportsAFailedSearch) {
  const auto surface = MakePlaneSurface("s", 0, 1, 0, 1);
  const CurveOnSurface curve("cos", surface.get(), 2, {0, 0, 1, 1}, {{0, 0}, {1, 1}}, {});
  NestedSearch user(curve);
  NSModelFoundation::QuasiNewtonWrapper wrapper;
  std::vector<double> x{0.5};
  double minimum = 0;
  wrapper.minimize(x, user, minimum);
  EXPECT_EQ(user.error, 50002);
  EXPECT_EQ(user.file, "CurveOnSurface");
}

// ---- Faces ----

class FaceTest : public TargetGeometryTest {
 protected:
  FaceTest() {
    std::mt19937 random(15);
    const SurfaceData data = RandomSurface(random, 4, 4, 6, 6, true);
    surface_ = std::make_unique<BSplineSurface>("s", 4, 4, data.u_knots, data.v_knots, data.net,
                                                data.weights);
  }
  // A closed loop of straight plane segments through the corners.
  Face::Loop Polyline(const std::vector<Point2d>& corners) {
    Face::Loop loop;
    for (std::size_t i = 0; i < corners.size(); ++i) {
      const Point2d a = corners[i], b = corners[(i + 1) % corners.size()];
      curves_.push_back(std::make_unique<CurveOnSurface>(
          "seg" + std::to_string(curves_.size()), surface_.get(), 2,
          std::vector<double>{0, 0, 1, 1}, std::vector<Point2d>{a, b}, std::vector<double>{}));
      loop.push_back({curves_.back().get(), 0.0, 1.0});
    }
    return loop;
  }
  // A closed loop of one cubic curve around (cu, cv), traversed backwards
  // over its parameter in four segments (1 to 0.75, ..., 0.25 to 0): the
  // inside test samples ten points per segment, so a segment must not wind
  // far around a point near it.
  Face::Loop Blob(double cu, double cv, double r) {
    std::vector<Point2d> points;
    const int n = 8;
    for (int i = 0; i <= n; ++i) {
      const double a = 2 * M_PI * i / n;
      const double rr = r * (1 + 0.25 * std::sin(3 * a));
      points.emplace_back(cu + rr * std::cos(a), cv + rr * std::sin(a));
    }
    points.back() = points.front();
    std::vector<double> knots{0, 0, 0, 0};
    for (int i = 1; i < n - 2; ++i) knots.push_back(static_cast<double>(i) / (n - 2));
    knots.insert(knots.end(), {1, 1, 1, 1});
    curves_.push_back(std::make_unique<CurveOnSurface>("blob", surface_.get(), 4, knots, points,
                                                       std::vector<double>{}));
    const CurveOnSurface* curve = curves_.back().get();
    return {{curve, 1.0, 0.75}, {curve, 0.75, 0.5}, {curve, 0.5, 0.25}, {curve, 0.25, 0.0}};
  }

  std::unique_ptr<BSplineSurface> surface_;
  std::vector<std::unique_ptr<CurveOnSurface>> curves_;
};

TEST_F(FaceTest, InsideTestAgreesWithEvenOddCrossings) {
  const std::vector<Face::Loop> loops{
      Polyline({{0.1, 0.1}, {0.9, 0.15}, {0.85, 0.9}, {0.5, 0.6}, {0.12, 0.88}}),
      Blob(0.35, 0.4, 0.1), Polyline({{0.6, 0.3}, {0.75, 0.35}, {0.7, 0.5}})};
  const Face face("f", surface_.get(), loops);
  std::vector<PlaneOutline> outlines;
  for (const Face::Loop& loop : loops) outlines.emplace_back(SampleLoop(loop, 2000));
  std::mt19937 random(16);
  std::uniform_real_distribution<double> unit(0, 1);
  int inside = 0;
  for (int i = 0; i < 10000; ++i) {
    const Point2d p(unit(random), unit(random));
    // Skip points within sampling distance of a boundary.
    if (NearOutline(outlines, p, 2e-3)) continue;
    bool expected = outlines[0].EvenOdd(p);
    for (std::size_t k = 1; k < outlines.size(); ++k)
      expected = expected && !outlines[k].EvenOdd(p);
    double u_out = -1, v_out = -1;
    const Vector3d c = face.calcInside(p.x(), p.y(), u_out, v_out);
    ASSERT_EQ(c == Vector3d(), expected) << p.x() << " " << p.y();
    inside += expected;
  }
  EXPECT_GT(inside, 1000);
}

TEST_F(FaceTest, BoundaryVectorMatchesBruteForce) {
  const TightSearch tight;
  const std::vector<Face::Loop> loops{
      Polyline({{0.25, 0.25}, {0.75, 0.25}, {0.75, 0.75}, {0.25, 0.75}}),
      Polyline({{0.4, 0.4}, {0.6, 0.4}, {0.6, 0.6}, {0.4, 0.6}})};
  const Face face("f", surface_.get(), loops);
  std::mt19937 random(17);
  std::uniform_real_distribution<double> unit(0, 1);
  int checked = 0;
  for (int i = 0; i < 300; ++i) {
    const double u = unit(random), v = unit(random);
    double u_out = -1, v_out = -1;
    const Vector3d c = face.calcInside(u, v, u_out, v_out);
    if (c == Vector3d()) continue;
    // The nearest point of the loop that calcInside measured to: the outer
    // loop when outside it, else the hole.
    const bool in_outer = u > 0.25 && u < 0.75 && v > 0.25 && v < 0.75;
    const Face::Loop& loop = in_outer ? loops[1] : loops[0];
    const Point3d s = surface_->evalAt({u, v});
    double best = HUGE_VAL;
    for (const Face::_dummy& seg : loop) {
      // Dense samples, then a ternary refinement around the best one.
      const auto d = [&](double t) { return dist(s, seg.cons->evalAt({t})); };
      int k_best = 0;
      double d_best = d(0.0);
      for (int k = 1; k <= 2000; ++k) {
        const double d_k = d(k / 2000.0);
        if (d_k < d_best) {
          k_best = k;
          d_best = d_k;
        }
      }
      double lo = std::max(0.0, (k_best - 1) / 2000.0), hi = std::min(1.0, (k_best + 1) / 2000.0);
      for (int it = 0; it < 100; ++it) {
        const double a = lo + (hi - lo) / 3, b = hi - (hi - lo) / 3;
        if (d(a) < d(b)) {
          hi = b;
        } else {
          lo = a;
        }
      }
      best = std::min(best, d((lo + hi) / 2));
    }
    // Local minima of the search may lose against brute force only where
    // the distance along an edge has more than one minimum; the plane
    // point returned is the one of the boundary point.
    EXPECT_NEAR(c.length(), best, 1e-4 * std::max(1.0, best)) << u << " " << v;
    EXPECT_TRUE(Near(V(surface_->evalAt({u_out, v_out})), V(s - c), 1e-9));
    ++checked;
  }
  EXPECT_GT(checked, 100);
}

TEST_F(FaceTest, CacheAndDerivatives) {
  const Face face("f", surface_.get(),
                  {Polyline({{0.25, 0.25}, {0.75, 0.25}, {0.75, 0.75}, {0.25, 0.75}}),
                   Polyline({{0.4, 0.4}, {0.6, 0.4}, {0.6, 0.6}, {0.4, 0.6}})});
  const auto sd = [&](double u, double v) {
    return std::make_pair(Point3d() + surface_->evalDerAt({u, v}, 0),
                          Point3d() + surface_->evalDerAt({u, v}, 1));
  };
  // On the face: zero vector, zero pair.
  EXPECT_EQ(face.calcInside(0.3, 0.5), Vector3d());
  EXPECT_TRUE(face.isInside(0.3, 0.5));
  EXPECT_EQ(face.calcInsideDer(0.3, 0.5), std::make_pair(Point3d(), Point3d()));
  // In the hole: the boundary vector, and (S_u, S_v).
  const Vector3d hole = face.calcInside(0.5, 0.5);
  EXPECT_GT(hole.length(), 0.0);
  EXPECT_FALSE(face.isInside(0.5, 0.5));
  EXPECT_EQ(face.calcInsideDer(0.5, 0.5), sd(0.5, 0.5));
  // Outside the outer loop.
  EXPECT_GT(face.calcInside(0.9, 0.5).length(), 0.0);
  EXPECT_EQ(face.calcInsideDer(0.9, 0.5), sd(0.9, 0.5));
  // Uncached query for another point in the hole: the derivative still sees
  // the hole.
  EXPECT_EQ(face.calcInsideDer(0.45, 0.45), sd(0.45, 0.45));
  // The cache answers a repeated request without a search: the curves'
  // boxes, once computed, are not asked again either way; compare results.
  EXPECT_EQ(face.calcInside(0.5, 0.5), hole);
  // The mid point of the parameter ranges lies in the hole.
  EXPECT_TRUE(Near(V(face.getMidPoint()), V(surface_->evalAt({0.5, 0.5}) - hole), 1e-15));
  EXPECT_EQ(face.getSubObjects().size(), 9u);
  testing::internal::CaptureStdout();
  const BoundingBox& box = face.getBoundingBox();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "Method Face::computeBoundingBox not yet implemented in file Face, line 328\n");
  EXPECT_EQ(box.xMax(), surface_->getBoundingBox().xMax());
  EXPECT_EQ(AnyErrorOf([&] { face.evalDer2At({0.5}, 0, 0); }), 50012);
}

TEST_F(FaceTest, ConstructionErrors) {
  const auto other = MakePlaneSurface("other", 0, 1, 0, 1);
  const CurveOnSurface foreign("foreign", other.get(), 2, {0, 0, 1, 1}, {{0.2, 0.2}, {0.8, 0.2}},
                               {});
  Face::Loop square = Polyline({{0.2, 0.2}, {0.8, 0.2}, {0.8, 0.8}, {0.2, 0.8}});
  Face::Loop on_other = square;
  on_other[0].cons = &foreign;
  // Gaps: the last segment ends 4e-5 (accepted) or 1e-4 (refused) from the start.
  auto gap = [&](double d) {
    return Polyline({{0.2 + d, 0.2}, {0.8, 0.2}, {0.8, 0.8}, {0.2, 0.8}, {0.2, 0.2}});
  };
  Face::Loop gap_small = gap(4e-5), gap_large = gap(1e-4);
  gap_small.pop_back();
  gap_large.pop_back();
  // With the closing segment dropped the loop ends at (0.2, 0.2) and
  // starts d away.
  EXPECT_NO_THROW(Face("f", surface_.get(), {gap_small}));
  struct Case {
    const char* what;
    std::vector<Face::Loop> loops;
  };
  const Case cases[] = {
      {"no loop", {}},
      {"empty hole", {square, {}}},
      {"curve on another surface", {on_other}},
      {"gap 1e-4", {gap_large}},
      {"null curve", {{{nullptr, 0, 1}}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AnyErrorOf([&] { Face("f", surface_.get(), c.loops); }), 50017) << c.what;
  }
  EXPECT_TRUE(samePoint2d(Point2d(0, 0), Point2d(4e-5, 0)));
  EXPECT_FALSE(samePoint2d(Point2d(0, 0), Point2d(1e-4, 0)));
  EXPECT_TRUE(samePoint3d(Point3d(0, 0, 0), Point3d(1e-3, 0, 0)));
  EXPECT_FALSE(samePoint3d(Point3d(0, 0, 0), Point3d(1.1e-3, 0, 0)));
}

}  // namespace KORVEL_UNITY_ID
