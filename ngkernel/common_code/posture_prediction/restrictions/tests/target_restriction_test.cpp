// The target restriction on each target kind: values against independent
// answers (closed forms, dense sampling, Open CASCADE), derivatives against
// differences, the mended edge cases, the group search, the auxiliary
// tangentiality and face restrictions, persistence and ordering.
#include "ngkernel/common_code/posture_prediction/restrictions/target_restriction.h"

#include <gtest/gtest.h>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/distance.h"
#include "ngkernel/common_code/posture_prediction/restrictions/arc.h"
#include "ngkernel/common_code/posture_prediction/restrictions/bounded_line.h"
#include "ngkernel/common_code/posture_prediction/restrictions/bspline_curve.h"
#include "ngkernel/common_code/posture_prediction/restrictions/bspline_surface.h"
#include "ngkernel/common_code/posture_prediction/restrictions/curve_on_surface.h"
#include "ngkernel/common_code/posture_prediction/restrictions/face.h"
#include "ngkernel/common_code/posture_prediction/restrictions/group.h"
#include "ngkernel/common_code/posture_prediction/restrictions/line.h"
#include "ngkernel/common_code/posture_prediction/restrictions/line_segment.h"
#include "ngkernel/common_code/posture_prediction/restrictions/plane.h"
#include "ngkernel/common_code/posture_prediction/restrictions/point.h"
#include "ngkernel/common_code/posture_prediction/restrictions/polygon.h"
#include "ngkernel/common_code/posture_prediction/restrictions/tangentiality_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/tests/restriction_test_support.h"
#include "ngkernel/common_code/posture_prediction/restrictions/tests/target_geometry_support.h"
#include "ngkernel/model_foundation/base_mechanisms/io/numerical_param_file.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"
#include "ngkernel/model_foundation/inner_model/skeleton_point.h"
#include "ngkernel/model_foundation/manikin/tests/manikin_test_support.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/restriction_check.h"

namespace KORVEL_UNITY_ID {

using namespace restriction_testing;
using namespace target_geometry_testing;
using NSModelFoundation::BasicManikin;
using NSModelFoundation::DOFSet;
using NSModelFoundation::ModelFile;
using NSModelFoundation::manikin_testing::MakeManikin;

// A skeleton point whose normal is its position vector (so that the normal
// turns with the posture): normal derivatives = position derivatives.
class NormalPoint : public NSModelFoundation::SkeletonPoint {
 public:
  using SkeletonPoint::SkeletonPoint;
  Vector3d getNormal() const override { return getWorldCoordinates() - Point3d(); }
  NSModelFoundation::DOFPointMap getNormalDerivatives(const DOFSet& dofs) const override {
    return getDerivatives(dofs);
  }
};

// A skeleton point with a normal set by the test.
class FixedNormalPoint : public NSModelFoundation::SkeletonPoint {
 public:
  using SkeletonPoint::SkeletonPoint;
  Vector3d getNormal() const override { return normal; }
  Vector3d normal;
};

Vector3d AsVector(const ValueVector& v) { return Vector3d(v[0], v[1], v[2]); }

// base/distance: a point is a segment of length zero.
double PointSegment(const Point3d& x, const Point3d& start, const Point3d& end) {
  const t3DPoint origin{x.x(), x.y(), x.z()}, zero{0, 0, 0}, s{start.x(), start.y(), start.z()};
  const t3DVector d{end.x() - start.x(), end.y() - start.y(), end.z() - start.z()};
  return DistanceSegmentSegment(origin, zero, s, d, nullptr, nullptr);
}

class TargetRestrictionTest : public ::testing::Test {
 protected:
  TargetRestrictionTest() : manikin_(MakeManikin()) {
    for (const char* name : {"Translation-x", "Translation-y", "Translation-z"}) {
      manikin_->getInnerModel().findRef<DegreeOfFreedom>(name).setLimits(-100.0, 100.0);
    }
  }
  void SetUp() override { NSModelFoundation::NumericalParamFile::resetCache(); }

  // A restriction of "Head" on the archived `target`, bound.
  std::unique_ptr<TargetRestriction> On(GeometryObject* target, bool tangential = false,
                                        const std::string& point = "Head") {
    GeometryArchive::getInstance().addGeometryObject(target);
    auto r = std::make_unique<TargetRestriction>(point, target->getName(), tangential);
    r->updateManRef(manikin_.get());
    r->updateGeomRef();
    return r;
  }
  Point3d head() const { return manikin_->getWorldCoordinates("Head"); }
  DOFSet postureDOFs() const {
    DOFSet dofs;
    for (auto it = manikin_->begin<DegreeOfFreedom>(); it != manikin_->end<DegreeOfFreedom>();
         ++it) {
      if (it->getType() == DegreeOfFreedom::kPosture) dofs.insert(*it);
    }
    return dofs;
  }
  DOFSet allDOFs(const TargetRestriction& r) const {
    DOFSet dofs = postureDOFs();
    for (const DegreeOfFreedom& dof : r.getDOFs()) dofs.insert(dof);
    return dofs;
  }

  korvel_test::KernelInstallation installation_;
  ArchiveGuard archive_;
  std::unique_ptr<BasicManikin> manikin_;
};

TEST_F(TargetRestrictionTest, EdgeCaseValuesOfTheSimpleKinds) {
  const Point3d p = head();
  struct Case {
    const char* what;
    GeometryObject* target;
    Vector3d expected;
    bool derivative_is_dp;
  };
  const Case cases[] = {
      {"point", new Point("pt", p - Vector3d(0, 0, 2)), {0, 0, 2}, true},
      {"line", new Line("ln", Vector3d(0, 0, 2), p - Vector3d(1, 0, 7)), {1, 0, 0}, false},
      {"half-line behind start",
       new BoundedLine("bl", Vector3d(1, 0, 0), p + Vector3d(3, -1, 0)),
       {-3, 1, 0},
       true},
      {"segment past end",
       new LineSegment("sg", p - Vector3d(2, 1, 0), p - Vector3d(1, 1, 0)),
       {1, 1, 0},
       true},
      {"polygon second edge",
       new Polygon("pg",
                   {p - Vector3d(2, 0.5, 0), p - Vector3d(1, 0.5, 0), p - Vector3d(1, -0.5, 0)}),
       {1, 0, 0},
       false},
      {"plane", new Plane("pl", Vector3d(0, 0, 1), p.z() - 2), {0, 0, 2}, false},
      {"zero line direction", new Line("l0", Vector3d(), p - Vector3d(1, 2, 3)), {1, 2, 3}, true},
      {"zero half-line direction",
       new BoundedLine("b0", Vector3d(), p - Vector3d(1, 2, 3)),
       {1, 2, 3},
       true},
      {"zero-length segment",
       new LineSegment("s0", p - Vector3d(1, 2, 3), p - Vector3d(1, 2, 3)),
       {1, 2, 3},
       true},
      {"polygon with coincident corners",
       new Polygon("p0", {p - Vector3d(1, 2, 3), p - Vector3d(1, 2, 3)}),
       {1, 2, 3},
       true},
  };
  const DOFSet dofs = postureDOFs();
  const NSModelFoundation::DOFPointMap dp =
      manikin_->getInnerModel().findRef<NSModelFoundation::BodyPoint>("Head").getDerivatives(dofs);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = On(c.target);
    const Vector3d v = AsVector(r->getValues());
    EXPECT_NEAR((v - c.expected).length(), 0.0, 1e-9);
    const DerivativeMap d = r->getDerivatives(dofs);
    EXPECT_EQ(d.size(), dofs.size());
    bool all_dp = true;
    for (const auto& [dof, vec] : d) {
      const auto hit = dp.find(dof);
      const Vector3d expected = hit == dp.end() ? Vector3d() : hit->second - Point3d();
      all_dp = all_dp && (Vector3d(vec[0], vec[1], vec[2]) - expected).length() < 1e-12;
    }
    if (c.derivative_is_dp) {
      EXPECT_TRUE(all_dp);
    }
    // Components that are zero by construction meet differences of the
    // order of the rounding of positions of some hundred millimetres.
    korvel_test::RestrictionCheckOptions options;
    options.diff.abs_floor = 1e-3;
    EXPECT_TRUE(korvel_test::DerivativesMatchValues(*r, dofs, options));
  }
}

// Values against independent answers over many postures: the closed forms
// and base/distance for the straight kinds, dense sampling for arcs.
TEST_F(TargetRestrictionTest, ValuesAndDerivativesOverPostures) {
  const Point3d p = head();
  const auto line = On(new Line("ln", Vector3d(1, 2, 0.5), p + Vector3d(3, -4, 10)));
  const auto segment = On(new LineSegment("sg", p + Vector3d(-20, 5, 0), p + Vector3d(20, -5, 8)));
  const auto polygon = On(new Polygon("pg", {p + Vector3d(-30, 0, 0), p + Vector3d(0, 20, 5),
                                             p + Vector3d(30, 0, -5), p + Vector3d(0, -20, 0)}));
  const auto arc = On(new Arc("arc", p + Vector3d(0, 0, -10), 25, Vector3d(1, 0, 0),
                              Vector3d(0, 0.6, 0.8), -0.5, 2.5));
  const auto plane = On(new Plane("pl", Vector3d(1, 1, 1), 7));
  const auto* arc_target = dynamic_cast<const Arc*>(arc->getGeomObject());
  std::mt19937 random(21);
  const DOFSet dofs = postureDOFs();
  // Drawn in name order, not in the set's (address) order.
  std::vector<DegreeOfFreedom> list(dofs.begin(), dofs.end());
  std::stable_sort(list.begin(), list.end(), DegreeOfFreedom::LessByName());
  for (int posture = 0; posture < 40; ++posture) {
    for (const DegreeOfFreedom& dof : list) {
      double lo = 0, hi = 0;
      dof.getLimits(lo, hi);
      dof.setCurrentValue(lo +
                          (hi - lo) * std::uniform_real_distribution<double>(0.2, 0.8)(random));
    }
    const Point3d x = head();
    const auto* l = dynamic_cast<const Line*>(line->getGeomObject());
    const Vector3d d = l->getDirection();
    const Point3d foot = l->getPoint() + ((d * (x - l->getPoint())) / (d * d)) * d;
    EXPECT_NEAR((AsVector(line->getValues()) - (x - foot)).length(), 0, 1e-9);
    const auto* s = dynamic_cast<const LineSegment*>(segment->getGeomObject());
    EXPECT_NEAR(AsVector(segment->getValues()).length(),
                PointSegment(x, s->getStartPoint(), s->getEndPoint()), 1e-9);
    const auto* pg = dynamic_cast<const Polygon*>(polygon->getGeomObject());
    double best = HUGE_VAL;
    for (int i = 0; i < pg->getNumSegments(); ++i) {
      best = std::min(best, PointSegment(x, pg->getStartPoint(i), pg->getEndPoint(i)));
    }
    EXPECT_NEAR(AsVector(polygon->getValues()).length(), best, 1e-9);
    double arc_best = HUGE_VAL;
    for (int i = 0; i <= 300000; ++i) {
      arc_best = std::min(arc_best, dist(x, arc_target->getPointAtAngle(-0.5 + 3.0 * i / 300000)));
    }
    EXPECT_NEAR(AsVector(arc->getValues()).length(), arc_best, 1e-6);
    EXPECT_NEAR(AsVector(plane->getValues()).length(),
                std::fabs(((x - Point3d()) * Vector3d(1, 1, 1) - 7) / std::sqrt(3.0)), 1e-9);
  }
  korvel_test::RestrictionCheckOptions options;
  options.postures = 10;
  options.diff.abs_floor = 1e-3;
  for (const auto* r : {line.get(), segment.get(), polygon.get(), arc.get(), plane.get()}) {
    SCOPED_TRACE(r->getGeomObjName());
    EXPECT_TRUE(korvel_test::DerivativesMatchValues(*r, dofs, options));
  }
}

TEST_F(TargetRestrictionTest, ArcEdgeCases) {
  const Point3d p = head();
  // The projection at angle pi of a quarter arc: the nearer end, dp.
  const auto quarter =
      On(new Arc("q", p + Vector3d(5, 0, 0), 2, Vector3d(1, 0, 0), Vector3d(0, 1, 0), 0, M_PI / 2));
  EXPECT_NEAR((AsVector(quarter->getValues()) - Vector3d(-5, -2, 0)).length(), 0, 1e-12);
  // Over the centre: the start angle, no NaN; the derivative refuses (48).
  const auto centred =
      On(new Arc("c", p + Vector3d(0, 0, 3), 2, Vector3d(1, 0, 0), Vector3d(0, 1, 0), 0.3, 1.0));
  const Vector3d v = AsVector(centred->getValues());
  EXPECT_NEAR((v - (p - (p + Vector3d(2 * std::cos(0.3), 2 * std::sin(0.3), 3)))).length(), 0,
              1e-12);
  EXPECT_EQ(PPError([&] { centred->getDerivatives(postureDOFs()); }).first, 50048);
  // An arc from -30 to 30 degrees: a point at -10 degrees stays there.
  const double a = -10 * M_PI / 180;
  const auto around = On(new Arc("a", p - Vector3d(4 * std::cos(a), 4 * std::sin(a), 0), 4,
                                 Vector3d(1, 0, 0), Vector3d(0, 1, 0), M_PI / 6, -M_PI / 6));
  EXPECT_NEAR(AsVector(around->getValues()).length(), 0, 1e-12);
  korvel_test::RestrictionCheckOptions options;
  options.postures = 5;
  EXPECT_TRUE(korvel_test::DerivativesMatchValues(*around, postureDOFs(), options));
}

// Curves, surfaces, curves on surfaces and faces: the target point at the
// restriction's parameter degrees of freedom, against Open CASCADE; the
// derivatives over posture and parameter degrees of freedom.
TEST_F(TargetRestrictionTest, FreeFormTargetsAtTheirParameters) {
  std::mt19937 random(22);
  const CurveData curve_data = RandomCurve(random, 4, 8, true);
  const auto curve =
      On(new BSplineCurve("curve", 4, curve_data.knots, curve_data.points, curve_data.weights));
  const SurfaceData sd = RandomSurface(random, 4, 3, 6, 5, true);
  auto* surface_object =
      new BSplineSurface("surf", 4, 3, sd.u_knots, sd.v_knots, sd.net, sd.weights);
  const auto surface = On(surface_object);
  auto* cos_object = new CurveOnSurface("cos", surface_object, 3, {0, 0, 0, 1, 1, 1},
                                        {{0.1, 0.1}, {0.5, 0.9}, {0.9, 0.3}}, {});
  const auto on_surface = On(cos_object);
  const auto occt_curve = MakeOcctCurve(curve_data, 4);
  const auto occt_surface =
      korvel_test::MakeOcctSurface(sd.net, sd.weights, sd.u_knots, sd.v_knots, 4, 3);
  ASSERT_EQ(curve->getNumDOFs(), 1);
  ASSERT_EQ(surface->getNumDOFs(), 2);
  std::uniform_real_distribution<double> unit(0.05, 0.95);
  for (int i = 0; i < 20; ++i) {
    double lo = 0, hi = 0;
    curve->getLimits(0, lo, hi);
    curve->setCurrentValue(0, lo + (hi - lo) * unit(random));
    surface->setCurrentValue(0, unit(random));
    surface->setCurrentValue(1, unit(random));
    const Point3d x = head();
    const gp_Pnt c = occt_curve->Value(curve->getCurrentValue(0));
    EXPECT_NEAR((AsVector(curve->getValues()) - (x - Point3d(c.X(), c.Y(), c.Z()))).length(), 0,
                1e-9);
    const gp_Pnt s = occt_surface->Value(surface->getCurrentValue(0), surface->getCurrentValue(1));
    EXPECT_NEAR((AsVector(surface->getValues()) - (x - Point3d(s.X(), s.Y(), s.Z()))).length(), 0,
                1e-9);
    const auto points = curve->getDistPoints();
    EXPECT_NEAR((points.second - (points.first - AsVector(curve->getValues()))).length(), 0, 1e-12);
  }
  for (const auto* r : {curve.get(), surface.get(), on_surface.get()}) {
    SCOPED_TRACE(r->getGeomObjName());
    korvel_test::RestrictionCheckOptions options;
    options.postures = 8;
    EXPECT_TRUE(korvel_test::DerivativesMatchValues(*r, allDOFs(*r), options));
    EXPECT_EQ(r->getInfluencingDOFs().size(),
              r->getBodyObject()->getInfluencingDOFs(DegreeOfFreedom::kPosture).size() +
                  static_cast<std::size_t>(r->getNumDOFs()));
  }
}

// A face target: the face restriction first, then (tangential, a point
// with a normal) the tangentiality restriction; correctTargetParams moves
// (u, v) inside.
TEST_F(TargetRestrictionTest, FaceTargetSubRestrictionsAndCorrection) {
  auto* surface = new BSplineSurface(
      "fs", 2, 2, {0, 0, 1, 1}, {0, 0, 1, 1},
      BSplineSurface::ControlNet{{{0, 0, 0}, {0, 100, 0}}, {{100, 0, 0}, {100, 100, 0}}}, {});
  GeometryArchive::getInstance().addGeometryObject(surface);
  std::vector<Face::_dummy> loop;
  const std::vector<Point2d> corners{{0.25, 0.25}, {0.75, 0.25}, {0.75, 0.75}, {0.25, 0.75}};
  for (std::size_t i = 0; i < corners.size(); ++i) {
    auto* edge = new CurveOnSurface("e" + std::to_string(i), surface, 2, {0, 0, 1, 1},
                                    {corners[i], corners[(i + 1) % 4]}, {});
    GeometryArchive::getInstance().addGeometryObject(edge);
    loop.push_back({edge, 0.0, 1.0});
  }
  new NormalPoint(manikin_->getInnerModel().findRef<NSModelFoundation::SimpleBodyPart>("Trunk"),
                  "Nose");
  const auto r = On(new Face("face", surface, {loop}), true, "Nose");
  ASSERT_NE(r->getBodyObject(), nullptr);
  auto subs = r->getSubRestrictions();
  ASSERT_EQ(subs.size(), 2u);
  auto* face_restriction = dynamic_cast<FaceRestriction*>(subs.front());
  ASSERT_NE(face_restriction, nullptr);
  EXPECT_EQ(face_restriction->getName(), "TAFR-Nose-face-T-ON-" + std::to_string(r->getSerial()));
  EXPECT_NE(dynamic_cast<TangentialityRestriction*>(subs.back()), nullptr);
  EXPECT_EQ(subs.front()->getStatus(manikin_.get()), 0);
  // The face restriction: |c|^2 outside, exact derivatives over u and v,
  // exactly the two entries whatever is asked.
  r->setCurrentValue(0, 0.9);
  r->setCurrentValue(1, 0.5);
  EXPECT_NEAR(face_restriction->getValues()[0], 15.0 * 15.0, 1e-6);
  const DerivativeMap fd = face_restriction->getDerivatives(postureDOFs());
  EXPECT_EQ(fd.size(), 2u);
  korvel_test::RestrictionCheckOptions options;
  options.postures = 10;
  options.margin = 0.0;
  options.diff.abs_floor = 1e-2;  // |c|^2 up to some hundred square millimetres
  DOFSet uv{r->getDOF(0), r->getDOF(1)};
  const TightSearch tight;
  // Away from the corners: u in the outer band.
  r->setLimits(0, 0.8, 1.0);
  r->setLimits(1, 0.3, 0.7);
  EXPECT_TRUE(korvel_test::DerivativesMatchValues(*face_restriction, uv, options));
  r->setLimits(0, 0.0, 1.0);
  r->setLimits(1, 0.0, 1.0);
  r->setCurrentValue(0, 0.5);
  r->setCurrentValue(1, 0.5);
  EXPECT_EQ(face_restriction->getValues()[0], 0.0);
  // Correction: (0.9, 0.1) moves to the corner (0.75, 0.25).
  r->setCurrentValue(0, 0.9);
  r->setCurrentValue(1, 0.1);
  r->correctTargetParams();
  EXPECT_NEAR(r->getCurrentValue(0), 0.75, 1e-6);
  EXPECT_NEAR(r->getCurrentValue(1), 0.25, 1e-6);
  r->deleteSubRestrictions();
  // Not tangential: the face restriction only.
  r->setTangentialRestriction(false);
  EXPECT_EQ(r->getSubRestrictions().size(), 1u);
}

TEST_F(TargetRestrictionTest, TangentialityOnPlanesAndSurfaces) {
  auto* part = &manikin_->getInnerModel().findRef<NSModelFoundation::SimpleBodyPart>("Trunk");
  (new NormalPoint(*part, "Nose"))->setLocalCoordinates(Point3d(10, 0, 40));
  const auto plane = On(new Plane("pl", Vector3d(0, 0, 1), 0), true, "Nose");
  auto subs = plane->getSubRestrictions();
  ASSERT_EQ(subs.size(), 1u);
  auto* t = dynamic_cast<TangentialityRestriction*>(subs.front());
  ASSERT_NE(t, nullptr);
  const Vector3d m = manikin_->getWorldCoordinates("Nose") - Point3d();
  EXPECT_NEAR(t->getValues()[0], 1 - std::fabs(m.z()) / m.length(), 1e-15);
  EXPECT_EQ(t->getBounds()[0].second, 0.0);
  EXPECT_TRUE(korvel_test::DerivativesMatchValues(*t, postureDOFs()));
  // A plain body point (zero normal) gets none.
  EXPECT_TRUE(
      On(new Plane("p2", Vector3d(0, 0, 1), 0), true, "Head")->getSubRestrictions().empty());
  // Surface form on the plane z = 0: normal (0, 0, 1) everywhere.
  auto* surface = MakePlaneSurface("flat", -100, 100, -100, 100).release();
  const auto on_surface = On(surface, true, "Nose");
  subs = on_surface->getSubRestrictions();
  ASSERT_EQ(subs.size(), 1u);
  t = dynamic_cast<TangentialityRestriction*>(subs.front());
  t->getValues();
  const Vector3d n = t->getNormal();
  EXPECT_EQ(n / n.length(), Vector3d(0, 0, 1));
  // The derivative ignores the surface normal's change with (u, v).
  EXPECT_TRUE(korvel_test::DerivativesMatchValues(*t, postureDOFs()));
  // Plane-form values: anti-parallel 0, 45 degrees 1 - 1/sqrt(2).
  NSModelFoundation::BodyPoint& nose =
      manikin_->getInnerModel().findRef<NSModelFoundation::BodyPoint>("Nose");
  TangentialityRestriction zero_normal(Vector3d(), &nose);
  EXPECT_EQ(zero_normal.getValues()[0], 0.0);  // vanishing normal: no NaN
  EXPECT_EQ(zero_normal.getDerivatives(postureDOFs()).begin()->second[0], 0.0);
  TangentialityRestriction no_point(Vector3d(0, 0, 1), nullptr);
  EXPECT_EQ(PPError([&] { no_point.getValues(); }),
            std::make_pair(50001L, std::string("TangentialityRestriction")));
  EXPECT_EQ(PPError([&] { no_point.clone(); }).first, 50002);
  // Ordering by class name: face restrictions before tangentiality ones.
  FaceRestriction a("A", nullptr, DegreeOfFreedom(), DegreeOfFreedom());
  FaceRestriction b("A", nullptr, DegreeOfFreedom(), DegreeOfFreedom());
  EXPECT_TRUE(a.lessThan(*t));
  EXPECT_FALSE(t->lessThan(a));
  EXPECT_TRUE(a.lessThan(b));
  EXPECT_FALSE(b.lessThan(a));
}

TEST_F(TargetRestrictionTest, TangentialityValueTable) {
  auto* point = new FixedNormalPoint(
      manikin_->getInnerModel().findRef<NSModelFoundation::SimpleBodyPart>("Trunk"), "Tip");
  const TangentialityRestriction t(Vector3d(0, 0, 1), point);
  struct Case {
    Vector3d m;
    double value;
  };
  const Case cases[] = {{{0, 0, -3}, 0.0},
                        {{0, 0, 2}, 0.0},
                        {{1, 0, 1}, 1 - 1 / std::sqrt(2.0)},
                        {{1, 0, 0}, 1.0},
                        {{0, 0, 0}, 0.0}};
  for (const Case& c : cases) {
    point->normal = c.m;
    EXPECT_NEAR(t.getValues()[0], c.value, 1e-15);
  }
  EXPECT_EQ(t.getNumOfValues(), 1);
  EXPECT_EQ(t.getInfluencingDOFs(), point->getInfluencingDOFs(DegreeOfFreedom::kPosture));
}

// A group: the nearest member by brute force, with Open CASCADE's
// projections for curve and surface members.
TEST_F(TargetRestrictionTest, GroupTakesTheNearestMember) {
  const TightSearch tight;
  const Point3d p = head();
  std::mt19937 random(23);
  // Gently curved members, so that the distance has one minimum on each
  // (the search finds a local minimum).
  CurveData cd = RandomCurve(random, 4, 6, true);
  for (std::size_t i = 0; i < cd.points.size(); ++i) {
    cd.points[i] = p + Vector3d(-30.0 + 12.0 * i, 5 * std::sin(i), 60 + 3 * std::cos(i));
  }
  SurfaceData sd = RandomSurface(random, 3, 3, 5, 5, true);
  for (auto& row : sd.net) {
    for (Point3d& q : row) q = p + Vector3d(q.x() * 5 - 25, q.y() * 5 - 25, q.z() - 40);
  }
  auto& archive = GeometryArchive::getInstance();
  archive.addGeometryObject(new BSplineCurve("gc", 4, cd.knots, cd.points, cd.weights));
  archive.addGeometryObject(
      new BSplineSurface("gs", 3, 3, sd.u_knots, sd.v_knots, sd.net, sd.weights));
  archive.addGeometryObject(new Point("gp", p + Vector3d(70, 0, 0)));
  archive.addGeometryObject(new Line("gl", Vector3d(0, 0, 1), p + Vector3d(0, 90, 0)));
  const auto r = On(new Group("g", {"gc", "gs", "gp", "gl"}));
  const auto occt_curve = MakeOcctCurve(cd, 4);
  const auto occt_surface =
      korvel_test::MakeOcctSurface(sd.net, sd.weights, sd.u_knots, sd.v_knots, 3, 3);
  const DOFSet dofs = postureDOFs();
  // Drawn in name order, not in the set's (address) order.
  std::vector<DegreeOfFreedom> list(dofs.begin(), dofs.end());
  std::stable_sort(list.begin(), list.end(), DegreeOfFreedom::LessByName());
  for (int posture = 0; posture < 10; ++posture) {
    for (const DegreeOfFreedom& dof : list) {
      double lo = 0, hi = 0;
      dof.getLimits(lo, hi);
      dof.setCurrentValue(lo +
                          (hi - lo) * std::uniform_real_distribution<double>(0.3, 0.7)(random));
    }
    const Point3d x = head();
    const gp_Pnt gx(x.x(), x.y(), x.z());
    double best =
        std::min(dist(x, p + Vector3d(70, 0, 0)), std::hypot(x.x() - p.x(), x.y() - p.y() - 90));
    GeomAPI_ProjectPointOnCurve on_curve(gx, occt_curve);
    if (on_curve.NbPoints() > 0) best = std::min(best, on_curve.LowerDistance());
    for (double t : {occt_curve->FirstParameter(), occt_curve->LastParameter()}) {
      best = std::min(best, occt_curve->Value(t).Distance(gx));
    }
    GeomAPI_ProjectPointOnSurf on_surface(gx, occt_surface);
    double surface_best = HUGE_VAL;
    if (on_surface.NbPoints() > 0) surface_best = on_surface.LowerDistance();
    // Boundary of the surface: dense sampling.
    for (int i = 0; i <= 400; ++i) {
      for (const auto& [u, v] : {std::pair<double, double>{i / 400.0, 0},
                                 {i / 400.0, 1},
                                 {0, i / 400.0},
                                 {1, i / 400.0}}) {
        surface_best = std::min(surface_best, occt_surface->Value(u, v).Distance(gx));
      }
    }
    best = std::min(best, surface_best);
    EXPECT_NEAR(AsVector(r->getValues()).length(), best, 1e-4 * (1 + best)) << posture;
  }
  // Derivatives: dp.
  const DerivativeMap d = r->getDerivatives(dofs);
  const auto dp =
      manikin_->getInnerModel().findRef<NSModelFoundation::BodyPoint>("Head").getDerivatives(dofs);
  for (const auto& [dof, vec] : d) {
    const auto hit = dp.find(dof);
    const Vector3d e = hit == dp.end() ? Vector3d() : hit->second - Point3d();
    EXPECT_EQ(Vector3d(vec[0], vec[1], vec[2]), e);
  }
}

// Members with more than one minimum of the distance, and a trimmed face,
// with the shipped search settings: a torus (a rational B-spline surface of
// revolution) whose nearest point is opposite the middle of its parameter
// domain, and a flat face whose surface is nearest outside the face.  The
// answers are closed forms.
TEST_F(TargetRestrictionTest, GroupFindsTheNearestPointOfARingAndOfATrimmedFace) {
  const Point3d p = head();
  auto& archive = GeometryArchive::getInstance();
  // A circle's nine control points (x, y) and weights, for the degree-2
  // rational B-spline of the knots below.
  const double s = std::sqrt(0.5);
  const double cx[9] = {1, 1, 0, -1, -1, -1, 0, 1, 1}, cy[9] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
  const double cw[9] = {1, s, 1, s, 1, s, 1, s, 1};
  const std::vector<double> knots{0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1};
  // A torus round an axis parallel to z, major radius 180 and minor 15,
  // placed so that the body point lies 7 mm off its tube, `alpha` degrees
  // round the axis from u = 0 and `beta` degrees up the tube from the outer
  // equator; its point nearest the body point.
  const double major = 180.0, minor = 15.0, gap = 7.0;
  auto ring = [&](const char* name, double alpha, double beta) {
    const double a = alpha * M_PI / 180.0, b = beta * M_PI / 180.0;
    auto round = [&](double tube) {
      const double radius = major + tube * std::cos(b);
      return Vector3d(radius * std::cos(a), radius * std::sin(a), tube * std::sin(b));
    };
    const Point3d c = p - round(minor + gap);
    BSplineSurface::ControlNet net(9, std::vector<Point3d>(9));
    BSplineSurface::WeightNet weights(9, std::vector<double>(9));
    for (int i = 0; i < 9; ++i) {
      for (int j = 0; j < 9; ++j) {
        const double radius = major + minor * cx[j];
        net[i][j] = c + Vector3d(radius * cx[i], radius * cy[i], minor * cy[j]);
        weights[i][j] = cw[i] * cw[j];
      }
    }
    archive.addGeometryObject(new BSplineSurface(name, 3, 3, knots, knots, net, weights));
    return c + round(minor);
  };
  // The nearest point off the parameter grid; and exactly opposite the
  // middle of the domain, where the distance is stationary.
  const Point3d on_ring = ring("ring", 10.0, 20.0);
  const Point3d on_ring_ahead = ring("ring_ahead", 0.0, 0.0);
  // A flat patch 30 mm below the body point, x from p.x to p.x + 400 and y
  // within 200 of p.y, trimmed to its parameter square [0.25, 0.75]^2: the
  // surface is nearest straight below p, the face at (p.x + 100, p.y).
  auto* sheet = new BSplineSurface(
      "sheet", 2, 2, {0, 0, 1, 1}, {0, 0, 1, 1},
      BSplineSurface::ControlNet{{p + Vector3d(0, -200, -30), p + Vector3d(0, 200, -30)},
                                 {p + Vector3d(400, -200, -30), p + Vector3d(400, 200, -30)}},
      {});
  archive.addGeometryObject(sheet);
  std::vector<Face::_dummy> loop;
  const std::vector<Point2d> corners{{0.25, 0.25}, {0.75, 0.25}, {0.75, 0.75}, {0.25, 0.75}};
  for (std::size_t i = 0; i < corners.size(); ++i) {
    auto* edge = new CurveOnSurface("sheet_e" + std::to_string(i), sheet, 2, {0, 0, 1, 1},
                                    {corners[i], corners[(i + 1) % 4]}, {});
    archive.addGeometryObject(edge);
    loop.push_back({edge, 0.0, 1.0});
  }
  archive.addGeometryObject(new Face("patch", sheet, {loop}));
  archive.addGeometryObject(new Point("far", p + Vector3d(0, 0, 1000)));
  const struct {
    const char* group;
    std::vector<std::string> members;
    Point3d nearest;
  } cases[] = {
      {"ring_group", {"ring", "far"}, on_ring},
      {"ring_ahead_group", {"ring_ahead", "far"}, on_ring_ahead},
      {"face_group", {"patch", "far"}, p + Vector3d(100, 0, -30)},
      {"both", {"patch", "ring", "far"}, on_ring},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.group);
    const auto r = On(new Group(t.group, t.members));
    const Vector3d v = AsVector(r->getValues());
    // The distance to 1e-3 mm; the point, along which the distance changes
    // only to second order, to 0.1 mm.
    EXPECT_NEAR(v.length(), dist(p, t.nearest), 1e-3);
    EXPECT_NEAR(dist(p - v, t.nearest), 0.0, 0.1);
  }
}

TEST_F(TargetRestrictionTest, GroupEdgeCases) {
  const Point3d p = head();
  auto& archive = GeometryArchive::getInstance();
  archive.addGeometryObject(new Point("a", Point3d()));
  archive.addGeometryObject(new Line("l", Vector3d(0, 0, 1), p + Vector3d(1, 0, 0)));
  archive.addGeometryObject(new Plane("pl", Vector3d(0, 0, 1), p.z() - 5));
  // A point member and an unbounded line: the point is used.
  const auto mixed = On(new Group("g1", {"a", "l"}));
  EXPECT_NEAR((AsVector(mixed->getValues()) - (p - Point3d())).length(), 0, 1e-12);
  // Only unbounded members: they are measured all the same.
  const auto unbounded = On(new Group("g2", {"l", "pl"}));
  EXPECT_NEAR((AsVector(unbounded->getValues()) - Vector3d(-1, 0, 0)).length(), 0, 1e-12);
  // No members: the start value.
  const auto empty = On(new Group("g3", {}));
  EXPECT_EQ(empty->getValues()[0], std::numeric_limits<double>::max());
}

TEST_F(TargetRestrictionTest, PersistenceCloneOrderingAndErrors) {
  GeometryArchive::getInstance().addGeometryObject(new Point("pt", Point3d()));
  for (const bool tangential : {false, true}) {
    TargetRestriction r("Head", "pt", tangential);
    const std::string xml = SaveToString(r, ModelFile::Plain);
    EXPECT_EQ(xml.find("Tangential") != std::string::npos, tangential) << xml;
    std::string content = xml;
    ModelFile file(content, ModelFile::StringIO);
    std::unique_ptr<NSModelFoundation::Storable> created(file.create(nullptr));
    auto* back = dynamic_cast<TargetRestriction*>(created.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getTangentialRestriction(), tangential);
    EXPECT_EQ(back->getGeomObjName(), "pt");
    EXPECT_EQ(back->getBodyObjectName(), "Head");
  }
  // Any value of "Tangential" restores as tangential.
  {
    std::string xml = SaveToString(TargetRestriction("Head", "pt", true), ModelFile::Plain);
    const std::size_t at = xml.find("\"YES\"");
    ASSERT_NE(at, std::string::npos) << xml;
    xml.replace(at, 5, "\"NO\"");
    ModelFile file(xml, ModelFile::StringIO);
    std::unique_ptr<NSModelFoundation::Storable> created(file.create(nullptr));
    auto* back = dynamic_cast<TargetRestriction*>(created.get());
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->getTangentialRestriction());
  }
  TargetRestriction r("Head", "pt", false);
  testing::internal::CaptureStdout();
  EXPECT_EQ(r.clone(), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Method TargetRestriction::clone not yet implemented in file TargetRestriction, line "
            "140\n");
  TargetRestriction tangential("Head", "pt", true), other("Head", "pt", false);
  EXPECT_TRUE(tangential.lessThan(other));
  EXPECT_FALSE(other.lessThan(tangential));
  EXPECT_TRUE(TargetRestriction("A", "pt", false).lessThan(other));
  // Unbound and unresolved.
  EXPECT_EQ(PPError([&] { r.getInfluencingDOFs(); }).first, 50001);
  r.updateGeomRef();
  EXPECT_EQ(PPError([&] { r.getValues(); }).first, 50001);
  EXPECT_EQ(r.getBounds(), BoundVector(3, {0.0, 0.0}));
}

}  // namespace KORVEL_UNITY_ID
