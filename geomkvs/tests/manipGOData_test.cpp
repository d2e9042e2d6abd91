// Transforms against Eigen's 4 × 4 products, on objects built by the curve
// library where it can build them.
#include "geomkvs/manipGOData.h"

#include <gtest/gtest.h>
#include <Eigen/Dense>

#include <cmath>
#include <cstring>
#include <random>

#include "geomkvs/CreateCircle.h"
#include "geomkvs/CreateConeFromPolygons.h"
#include "geomkvs/CreateSphere.h"
#include "geomkvs/konvGOD.h"
#include "geomkvs/tests/geomkvs_test_util.h"

namespace KORVEL_UNITY_ID {

using geomkvs_test::Dist;
using geomkvs_test::Obj;
using geomkvs_test::OcctCurve;
using geomkvs_test::OcctSurface;
using geomkvs_test::Polygon;
using Mat = Eigen::Matrix<double, 4, 4, Eigen::RowMajor>;

// For plain types only, as no constructor runs; the Obj that holds the array releases it.
template <class T>
T* Arr(int n) {
  return static_cast<T*>(MemAlloc0F2(n * sizeof(T), __FILE__, __LINE__));
}

// A rigid motion with a scaling: rotation about a random axis, scale 1.7,
// translation.
Mat RandomMotion(unsigned seed) {
  // The seed fixes the generator's sequence, but the compiler chooses the order in which
  // constructor arguments are drawn, so no test may rely on a particular matrix.
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> d(-2, 2);
  Mat m = Mat::Identity();
  const Eigen::Vector3d axis = Eigen::Vector3d(d(rng), d(rng), d(rng)).normalized();
  m.block<3, 3>(0, 0) = 1.7 * Eigen::AngleAxisd(d(rng), axis).toRotationMatrix();
  m.block<3, 1>(0, 3) = Eigen::Vector3d(d(rng), d(rng), d(rng));
  return m;
}

// w = 1 moves p as a point, translation included; w = 0 turns and scales it as a direction. The
// fourth component of the product is dropped without a division.
t3DPoint Apply(const Mat& m, const t3DPoint& p, double w = 1.0) {
  const Eigen::Vector4d r = m * Eigen::Vector4d(p.x, p.y, p.z, w);
  return {r.x(), r.y(), r.z()};
}

TEST(Transform, BSplinesEvaluateToTheTransformedPoints) {
  const Mat m = RandomMotion(3);
  // A rational curve (a circle) and a rational surface (a sphere).
  const t3DPoint c{1, 2, 3};
  const t3DVector n{0.3, -1, 2};
  Obj curve(GT_BSPLINE_CURVE), moved(GT_BSPLINE_CURVE);
  ASSERT_EQ(KGSU_CreateCircle(&c, 2.0, &n, &curve.curve()), 0);
  // The transform works in place, so an identical second circle is built and the first one stays
  // as the reference.
  ASSERT_EQ(KGSU_CreateCircle(&c, 2.0, &n, &moved.curve()), 0);
  // Mat is declared row-major, so data() has the translation at indices 3, 7 and 11. Eigen's
  // default column-major order would hand over the transposed matrix.
  ASSERT_EQ(manipulateGeoObjData(moved.get(), m.data()), 0);
  Handle(Geom_BSplineCurve) before = OcctCurve(curve.curve()), after = OcctCurve(moved.curve());
  for (int i = 0; i < 200; ++i) {
    const double t = i / 199.0;
    EXPECT_NEAR(Dist(after->Value(t), Apply(m, geomkvs_test::P(before->Value(t)))), 0, 1e-12);
  }
  // An affine map of a rational B-spline acts on its control points alone, so the weights must
  // come back bit for bit.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(moved.curve().weights[i], curve.curve().weights[i]);

  Obj sphere(GT_BSPLINE_SURFACE), movedSphere(GT_BSPLINE_SURFACE);
  ASSERT_EQ(KGSU_CreateSphere(&c, 1.5, nullptr, &sphere.surface()), 0);
  ASSERT_EQ(KGSU_CreateSphere(&c, 1.5, nullptr, &movedSphere.surface()), 0);
  ASSERT_EQ(manipulateGeoObjData(movedSphere.get(), m.data()), 0);
  Handle(Geom_BSplineSurface) sb = OcctSurface(sphere.surface()),
                              sa = OcctSurface(movedSphere.surface());
  for (int i = 0; i < 200; ++i) {
    // u steps through 11 values from 0 to pi, both included, while v makes one full turn over the
    // 200 samples.
    const double u = M_PI * (i % 11) / 10.0, v = 2 * M_PI * i / 199.0;
    EXPECT_NEAR(Dist(sa->Value(u, v), Apply(m, geomkvs_test::P(sb->Value(u, v)))), 0, 1e-12);
  }
}

TEST(Transform, PolynomialFormsMoveTheirConstantsAsPointsAndTheRestAsDirections) {
  const Mat m = RandomMotion(5);
  Polygon poly({{0, 0, 0}, {1, 2, 0}, {3, 1, 1}, {4, 4, 2}});
  Obj bs;
  ASSERT_EQ(KGSU_CreateBSplineCurveFromPolygonOrd4(&poly.p, &bs.curve()), 0);
  // The curve function receives only the inner record and cannot set the type of the object around
  // it, which the conversion needs to choose its direction.
  bs->type = GT_BSPLINE_CURVE;
  Obj pc, moved;
  ASSERT_EQ(konvGeoObjDataC(bs.get(), GT_POLYNOMIAL_CURVE, pc.get()), 0);
  ASSERT_EQ(konvGeoObjDataC(bs.get(), GT_POLYNOMIAL_CURVE, moved.get()), 0);
  ASSERT_EQ(manipulateGeoObjData(moved.get(), m.data()), 0);
  for (int i = 0; i <= 100; ++i) {
    const double t = 3.0 * i / 100.0;
    t3DPoint a, b;
    ASSERT_EQ(EvalPolyCurve(pc.get(), t, &a), 0);
    ASSERT_EQ(EvalPolyCurve(moved.get(), t, &b), 0);
    EXPECT_NEAR(Dist(b, Apply(m, a)), 0.0, 1e-12) << t;
  }
  // A translation changes only every segment's constant coefficient.
  Mat shift = Mat::Identity();
  shift.block<3, 1>(0, 3) = Eigen::Vector3d(1, 2, 3);
  Obj shifted;
  ASSERT_EQ(konvGeoObjDataC(bs.get(), GT_POLYNOMIAL_CURVE, shifted.get()), 0);
  ASSERT_EQ(manipulateGeoObjData(shifted.get(), shift.data()), 0);
  const tPolyCurve& s0 = pc->data.polyCurve;
  const tPolyCurve& s1 = shifted->data.polyCurve;
  for (int s = 0; s < s0.numOfSegments; ++s) {
    // Under a pure translation the coefficient is multiplied by 1, gets zeros from the other two
    // and then the shift, so exact equality can be asked for.
    EXPECT_EQ(s1.segments[s].weights[0].u, s0.segments[s].weights[0].u + 1);
    EXPECT_EQ(s1.segments[s].weights[0].w, s0.segments[s].weights[0].w + 3);
    // The higher coefficients are directions and take no translation. Adding the shift to them as
    // well would bend the curve instead of moving it.
    for (int k = 1; k < s0.segments[s].order; ++k)
      EXPECT_EQ(
          std::memcmp(&s1.segments[s].weights[k], &s0.segments[s].weights[k], sizeof(tCoefficient)),
          0);
  }
  EXPECT_EQ(s1.limits[1], s0.limits[1]);

  // A polynomial surface (from a bilinear-by-cubic B-spline): Horner of the
  // moved patches equals the moved Horner values.
  Obj srf(GT_BSPLINE_SURFACE), ps, movedPs;
  Polygon other({{0, 0, 2}, {1, 1, 2}, {2, 1, 3}, {3, 2, 2}});
  ASSERT_EQ(KGSU_CreateConeFromPolygonsSpecial(&poly.p, &other.p, srf.get(), 1, 0), 0);
  ASSERT_EQ(konvGeoObjDataC(srf.get(), GT_POLYNOMIAL_SURFACE, ps.get()), 0);
  ASSERT_EQ(konvGeoObjDataC(srf.get(), GT_POLYNOMIAL_SURFACE, movedPs.get()), 0);
  ASSERT_EQ(manipulateGeoObjData(movedPs.get(), m.data()), 0);
  // Sums the powers directly, which is enough for these low orders. pow(0, 0) is 1, so the
  // constant coefficient survives at a = 0 or b = 0. Denominators are not read, so it suits
  // polynomial patches only.
  auto horner = [](const tPolySurfacePatch& p, double a, double b) {
    t3DPoint r{0, 0, 0};
    for (int i = 0; i < p.ordU; ++i)
      for (int j = 0; j < p.ordV; ++j) {
        const double f = std::pow(a, i) * std::pow(b, j);
        r.x += f * p.weights[i][j].u;
        r.y += f * p.weights[i][j].v;
        r.z += f * p.weights[i][j].w;
      }
    return r;
  };
  const tPolySurface& a = ps->data.polySurface;
  const tPolySurface& b = movedPs->data.polySurface;
  for (int iu = 0; iu < a.numOfSegmentsU; ++iu)
    for (int iv = 0; iv < a.numOfSegmentsV; ++iv)
      for (double s : {0.0, 0.3, 1.0})
        for (double t : {0.0, 0.6, 1.0}) {
          // The parameters are local to the patch, from 0 to 1, so the samples include its borders
          // and corners.
          const t3DPoint before = horner(a.segments[iu][iv], s, t);
          const t3DPoint after = horner(b.segments[iu][iv], s, t);
          EXPECT_NEAR(Dist(after, Apply(m, before)), 0.0, 1e-12);
        }
}

TEST(Transform, SimpleTypesAndTheTable) {
  const Mat m = RandomMotion(7);
  // Line: point moved, direction turned (w = 0), not normalised.
  Obj line(GT_LINE);
  line->data.line = {{1, 2, 3}, {0, 0, 1}};
  ASSERT_EQ(manipulateGeoObjData(line.get(), m.data()), 0);
  EXPECT_NEAR(Dist(line->data.line.p1, Apply(m, {1, 2, 3})), 0, 1e-14);
  EXPECT_NEAR(Dist(line->data.line.p2, Apply(m, {0, 0, 1}, 0.0)), 0, 1e-14);
  // Translation by (1, 2, 3): the line's point moves, its direction stays.
  Mat shift = Mat::Identity();
  shift.block<3, 1>(0, 3) = Eigen::Vector3d(1, 2, 3);
  Obj l2(GT_LINE);
  l2->data.line = {{0, 0, 0}, {0.6, 0.8, 0}};
  ASSERT_EQ(manipulateGeoObjData(l2.get(), shift.data()), 0);
  EXPECT_EQ(Dist(l2->data.line.p1, {1, 2, 3}), 0.0);
  EXPECT_EQ(Dist(l2->data.line.p2, {0.6, 0.8, 0}), 0.0);
  // Scaling by 2: the arc's axes double, its radius stays.
  Mat scale = Mat::Identity();
  // The last entry stays 1, as it belongs to the homogeneous coordinate and not to the scaling.
  scale.diagonal() << 2, 2, 2, 1;
  Obj arc(GT_CIRCLE);
  arc->data.circle = {1.5, 0.1, 2.0, {1, 1, 1}, {1, 0, 0}, {0, 1, 0}};
  ASSERT_EQ(manipulateGeoObjData(arc.get(), scale.data()), 0);
  EXPECT_EQ(arc->data.circle.radius, 1.5);
  EXPECT_EQ(arc->data.circle.endAngle, 2.0);
  EXPECT_EQ(Dist(arc->data.circle.center, {2, 2, 2}), 0.0);
  EXPECT_EQ(Dist(arc->data.circle.majorAxis, {2, 0, 0}), 0.0);
  EXPECT_EQ(Dist(arc->data.circle.minorAxis, {0, 2, 0}), 0.0);
  // Plane (point-vector form), point, segment, polyline.
  Obj plane(GT_PLANE);
  // Point and normal hold the same numbers, (1, 0, 0), so their expected results differ only by
  // the translation, which the point alone receives.
  plane->data.planePV = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}};
  ASSERT_EQ(manipulateGeoObjData(plane.get(), m.data()), 0);
  EXPECT_NEAR(Dist(plane->data.planePV.point, Apply(m, {1, 0, 0})), 0, 1e-14);
  EXPECT_NEAR(Dist(plane->data.planePV.normal, Apply(m, {1, 0, 0}, 0.0)), 0, 1e-14);
  EXPECT_NEAR(Dist(plane->data.planePV.v, Apply(m, {0, 0, 1}, 0.0)), 0, 1e-14);
  Obj seg(GT_LINE_SEGMENT);
  seg->data.line = {{1, 2, 3}, {4, 5, 6}};
  ASSERT_EQ(manipulateGeoObjData(seg.get(), m.data()), 0);
  // A segment uses the same data.line fields as a line, but its second triple is an end point:
  // here it takes the translation, whereas a line's direction does not.
  EXPECT_NEAR(Dist(seg->data.line.p2, Apply(m, {4, 5, 6})), 0, 1e-14);
  Obj pt(GT_POINT);
  pt->data.point = {-1, 0.5, 2};
  ASSERT_EQ(manipulateGeoObjData(pt.get(), m.data()), 0);
  EXPECT_NEAR(Dist(pt->data.point, Apply(m, {-1, 0.5, 2})), 0, 1e-14);
  Obj pl(GT_POLYLINE);
  pl->data.polyline.numOfPoints = 3;
  pl->data.polyline.points = Arr<t3DPoint>(3);
  for (int i = 0; i < 3; ++i) pl->data.polyline.points[i] = {double(i), 1.0, -2.0 * i};
  ASSERT_EQ(manipulateGeoObjData(pl.get(), m.data()), 0);
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(Dist(pl->data.polyline.points[i], Apply(m, {double(i), 1.0, -2.0 * i})), 0, 1e-14);
  // A fourth row other than (0, 0, 0, 1) changes nothing: w' is dropped.
  Mat odd = m;
  odd.row(3) << 0.5, -2, 3, 7;
  Obj pt2(GT_POINT);
  pt2->data.point = {-1, 0.5, 2};
  ASSERT_EQ(manipulateGeoObjData(pt2.get(), odd.data()), 0);
  // pt went through m with its regular fourth row. A distance of exactly 0 shows that the other
  // row had no influence at all.
  EXPECT_EQ(Dist(pt2->data.point, pt->data.point), 0.0);
}

TEST(Transform, TriangleListsKeepTheirNormals) {
  Obj tl(GT_TRIANGLE_LIST);
  t3DTriangleList& t = tl->data.triangleList;
  t.numOfTriangles = 1;
  t.listOfTriangles = Arr<t3DTriangle>(1);
  t.numOfPoints = 3;
  t.listOfPoints = Arr<t3DPoint>(3);
  t.numOfNormals = 3;
  t.listOfNormals = Arr<t3DVector>(3);
  for (int k = 0; k < 3; ++k) {
    t.listOfPoints[k] = {double(k), 0, 0};
    t.listOfNormals[k] = {0, 0, 1};
    // Triangles point into the shared lists, so moving the listed points once in place moves the
    // vertices too; going through the triangles would move a shared point repeatedly.
    t.listOfTriangles[0].vertices[k] = &t.listOfPoints[k];
    t.listOfTriangles[0].normals[k] = &t.listOfNormals[k];
  }
  Mat rot = Mat::Identity();
  // A quarter turn about x would take the normal (0, 0, 1) to (0, -1, 0), so an unchanged normal
  // is clearly told from a turned one. The points lie on the axis and keep their places.
  rot.block<3, 3>(0, 0) = Eigen::AngleAxisd(M_PI / 2, Eigen::Vector3d::UnitX()).toRotationMatrix();
  ASSERT_EQ(manipulateGeoObjData(tl.get(), rot.data()), 0);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(Dist(t.listOfPoints[k], Apply(rot, {double(k), 0, 0})), 0, 1e-15);
    EXPECT_EQ(Dist(t.listOfNormals[k], {0, 0, 1}), 0.0);
  }
}

TEST(Transform, UnchangedAndRefusedTypes) {
  const Mat m = RandomMotion(1);
  const struct {
    int type;
    int rc;
  } cases[] = {{GT_GROUP, KVSERR_NOT_YET_IMPLEMENTED},
               {GT_SPHERE, KVSERR_NOT_YET_IMPLEMENTED},
               {GT_ALL, KVSERR_NOT_YET_IMPLEMENTED},
               {4711, KVSERR_NOT_YET_IMPLEMENTED},
               {GT_FACE, 0},
               {GT_CONS, 0}};
  for (const auto& cs : cases) {
    kvs_geometry_object o;
    // The fill leaves meaningless pointers in the record, so the function must decide by the type
    // alone and follow none of them. It is no Obj for the same reason: releasing it would use
    // those pointers.
    std::memset(&o, 0x33, sizeof(o));
    o.type = cs.type;
    const kvs_geometry_object before = o;
    EXPECT_EQ(manipulateGeoObjData(&o, m.data()), cs.rc) << cs.type;
    // Holds for both outcomes: the types refused with an error and those accepted with 0 are left
    // as they were.
    EXPECT_EQ(std::memcmp(&o, &before, sizeof(o)), 0) << cs.type;
  }
  // An empty B-spline surface is left alone with 0.
  Obj empty(GT_BSPLINE_SURFACE);
  // The record has zero counts and null arrays, which must count as nothing to do and not as an
  // error.
  EXPECT_EQ(manipulateGeoObjData(empty.get(), m.data()), 0);
}

}  // namespace KORVEL_UNITY_ID
