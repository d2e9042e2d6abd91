// Display math: arcs, curve resolution, normalisation, boxes and the planar
// projector against independent evaluations.
#include "graphic/kdsmath.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <cmath>
#include <vector>

#include "graphic/kdserror.h"
#include "graphic/kdsinit.h"

namespace KORVEL_UNITY_ID {

// Checks the display maths by comparing its results with closed formulas, hand-worked tables and
// Eigen. The tests share only the constant and the circle helper below, so they can run in any
// order. Within a test, buffers and definitions are reused from one call to the next, so the order
// of the steps matters there. Failure paths are checked by return code and, in places, by values
// that must stay unchanged.
constexpr double kPi = 3.14159265358979323846;

// The circle lies in the plane y = 2 around (1, 2, 3): angle 0 points along +x and a quarter turn
// along +z. Neither axis has unit length.
KDS_CircleDef circle(double r, double start, double end) {
  return KDS_CircleDef{r, start, end, {1, 2, 3}, {2, 0, 0}, {0, 0, 0.5}};
}

TEST(KdsMath, ArcPointCountsByRadiusAndSweep) {
  struct Case {
    double r, start, end;
    int32_t points;
  };
  // The radius picks the number of intervals, with steps at 50, 200, 500 and 1000, and a sweep of
  // 3.0 or less halves it; points are intervals plus one. Radius 50 has 40 intervals: a sweep of π
  // gives 41 points, a sweep of 3.0 gives 21.
  const Case cases[] = {
      {49.9, 0, kPi / 2, 13}, {49.9, 0, kPi, 25},     {50, 0, kPi, 41},
      {50, 0, 3.0, 21},       {199, 0, 1, 21},        {200, 0, 1, 31},
      {499, 0, 4, 61},        {500, 0, 1, 41},        {999, 0, 4, 81},
      {1000, 0, 1, 61},       {1e6, 0, 2 * kPi, 121}, {10, 1.0, 0.5, 25},  // sweep 2π − 0.5: large
      {10, 0.5, 1.0, 13},
  };
  for (const Case& c : cases) {
    const KDS_CircleDef def = circle(c.r, c.start, c.end);
    EXPECT_EQ(KDS_IntUtil_NumPointsOfCircle(&def), c.points)
        << c.r << " " << c.start << " " << c.end;
  }
}

TEST(KdsMath, ArcPointsLieOnTheCircle) {
  // Axes of lengths 2 and 0.5 are normalised; the description stays.
  const double start = 0.3, end = 2.2, r = 7.0;
  KDS_CircleDef def = circle(r, start, end);
  const int n = 9;
  std::vector<KDS_Float3> p(n);
  ASSERT_EQ(KDS_IntUtil_CirclePoints(&def, n, p.data()), 0);
  EXPECT_EQ(def.axis1[0], 2.0);
  for (int i = 0; i < n; ++i) {
    // Both ends of the arc are points, so 9 points make 8 equal steps of (2.2 - 0.3) / 8 = 0.2375.
    const double t = start + i * (end - start) / (n - 1);
    EXPECT_NEAR(p[i].x, 1 + r * std::cos(t), 1e-5);
    EXPECT_NEAR(p[i].y, 2, 1e-5);
    EXPECT_NEAR(p[i].z, 3 + r * std::sin(t), 1e-5);
  }
  // Start above end: the arc runs on through 2π.
  def = circle(1.0, 5.0, 1.0);
  ASSERT_EQ(KDS_IntUtil_CirclePoints(&def, 5, p.data()), 0);
  for (int i = 0; i < 5; ++i) {
    // The end angle 1.0 becomes 1.0 + 2π = 7.283, which gives four steps of about 0.571.
    const double t = 5.0 + i * (1.0 + 2 * kPi - 5.0) / 4;
    EXPECT_NEAR(p[i].x, 1 + std::cos(t), 1e-5) << i;
    EXPECT_NEAR(p[i].z, 3 + std::sin(t), 1e-5) << i;
  }
  // One point: the start point only; none: nothing written.
  p[0] = KDS_Float3{-9, -9, -9};
  // The marker in the second element shows whether a call for one point writes past the first.
  p[1] = KDS_Float3{-9, -9, -9};
  ASSERT_EQ(KDS_IntUtil_CirclePoints(&def, 1, p.data()), 0);
  EXPECT_NEAR(p[0].x, 1 + std::cos(5.0), 1e-6);
  EXPECT_EQ(p[1].x, -9);
  // A count of zero succeeds even with a null output, while a negative count is an error.
  EXPECT_EQ(KDS_IntUtil_CirclePoints(&def, 0, nullptr), 0);
  EXPECT_EQ(KDS_IntUtil_CirclePoints(&def, -1, p.data()), KDS_ERR_INVALID_NUMBER);
  // This leaves the second axis with a length of 1e-7, too short to be given a direction.
  def.axis2[2] = 1e-7;
  EXPECT_EQ(KDS_IntUtil_CirclePoints(&def, 3, p.data()), KDS_ERR_VECTOR_INVALID);
}

TEST(KdsMath, CurvePointCounts) {
  struct Case {
    float length, extent;
    int32_t points;
  };
  // Lengths below 10 give 6 points whatever the extent. Above that, the count grows with the
  // length and as extent / length falls, that is, as the curve bends more. The limit 0.8 belongs
  // to the more curved side: at length 100 an extent of 81 gives 11 points, but 80 gives 21.
  const Case cases[] = {{9.9f, 0, 6},   {9.9f, 9.9f, 6}, {0, 0, 6},      {120, 60, 31},
                        {10, 9, 11},    {10, 7, 16},     {10, 5, 21},    {10, 4, 26},
                        {100, 81, 11},  {100, 80, 21},   {499, 10, 41},  {500, 401, 21},
                        {500, 350, 41}, {500, 250, 51},  {500, 200, 76}, {1, 0, 6}};
  for (const Case& c : cases) {
    EXPECT_EQ(KDS_IntUtil_NumPointsOfCurve(c.length, c.extent), c.points)
        << c.length << " " << c.extent;
  }
}

TEST(KdsMath, VectorsPolynomialsAndBoxes) {
  float tiny[3] = {0, 0, 0.0000005f};
  EXPECT_EQ(KDS_Normalize_Vector3D(tiny), KDS_ERR_VECTOR_INVALID);
  // A refused vector keeps its old contents.
  EXPECT_EQ(tiny[2], 0.0000005f);
  float almost[3] = {1.0000005f, 0, 0};
  EXPECT_EQ(KDS_Normalize_Vector3D(almost), 0);
  // The exact comparison shows that a vector already within tolerance of unit length is not
  // divided again; a division would have given 1.0.
  EXPECT_EQ(almost[0], 1.0000005f);
  float v[3] = {3, 0, 4};
  EXPECT_EQ(KDS_Normalize_Vector3D(v), 0);
  EXPECT_FLOAT_EQ(v[0], 0.6f);
  EXPECT_FLOAT_EQ(v[2], 0.8f);
  float w[2] = {0, -2};
  EXPECT_EQ(KDS_Normalize_Vector2D(w), 0);
  EXPECT_FLOAT_EQ(w[1], -1.0f);

  const float a[3] = {1, 0, 0}, b[3] = {0, 1, 0};
  float c[3];
  KDS_CrossProduct(a, b, c);
  EXPECT_EQ(c[2], 1.0f);

  // Coefficients run from the constant term upwards, and the first argument below is the degree 3,
  // not the count 4. At x = 1.7 the sum is 1 - 3.4 + 1.445 + 14.739 = 13.784.
  const double coefficients[4] = {1, -2, 0.5, 3};
  const double x = 1.7;
  EXPECT_NEAR(KDS_Polynomauswert_Horner(3, coefficients, x),
              1 - 2 * x + 0.5 * x * x + 3 * x * x * x, 1e-12);

  // The segments measure 5 and 2, so the length is 7. The extents are 3, 4 and 2 in x, y and z,
  // and the largest is 4.
  std::vector<KDS_Float3> points = {{0, 0, 0}, {3, 4, 0}, {3, 4, -2}};
  KDS_Polyline line{3, points.data()};
  EXPECT_FLOAT_EQ(KDS_Laenge_Polygonzug(&line), 7.0f);
  EXPECT_FLOAT_EQ(KDS_MaxKoordDiff_Polygonzug(&line), 4.0f);
  float box[6];
  ASSERT_EQ(KDS_MinMaxBox_Polygonzug(&line, &box[0], &box[1], &box[2], &box[3], &box[4], &box[5]),
            0);
  EXPECT_EQ(box[0], 0);
  EXPECT_EQ(box[3], 4);
  EXPECT_EQ(box[4], -2);
  KDS_Polyline single{1, points.data() + 1};
  EXPECT_EQ(KDS_Laenge_Polygonzug(&single), 0.0f);
  KDS_Polyline empty{0, points.data()};
  // An empty line is reported by the return value 1, so the box must not be read after it.
  EXPECT_EQ(KDS_MinMaxBox_Polygonzug(&empty, &box[0], &box[1], &box[2], &box[3], &box[4], &box[5]),
            1);
  EXPECT_EQ(KDS_MaxKoordDiff_Polygonzug(&empty), 0.0f);
  // An empty box widened by one point is that point in every coordinate.
  KDS_MinMaxBox grow{1.0e20f, -1.0e20f, 1.0e20f, -1.0e20f, 1.0e20f, -1.0e20f};
  // The inverted start limits make the first point replace both minimum and maximum on each axis.
  KDS_IntUtil_ExtendMinMaxBox(&grow, &single);
  EXPECT_EQ(grow.xmin, 3);
  EXPECT_EQ(grow.xmax, 3);
  EXPECT_EQ(grow.ymin, 4);
  EXPECT_EQ(grow.ymax, 4);
  EXPECT_EQ(grow.zmax, 0);

  double m[16], out[16];
  for (int i = 0; i < 16; ++i) m[i] = i;
  KDS_IntUtil_Matrix3D_to_Vector(m, out);
  // The copy is a transpose: out[6] takes m[9], and out[3] takes m[12].
  EXPECT_EQ(out[4 * 1 + 2], m[4 * 2 + 1]);
  EXPECT_EQ(out[3], 12);
}

TEST(KdsMath, ProjectorProjectsOntoThePlaneAlongItsDirection) {
  const double origin[3] = {10, -5, 2};
  const double direction[3] = {1, 2, -2};  // not unit
  const double up[3] = {0, 1, 1};
  KDS_Projector p{};
  ASSERT_EQ(KDS_IntUtil_ProjectionSetup(&p, origin, direction, up, 1, 2, 3, 4, 77), 0);
  // The four numbers passed as 1, 2, 3, 4 are stored in the order 4, 3, 1, 2.
  EXPECT_EQ(p.values[0], 4);
  EXPECT_EQ(p.values[1], 3);
  EXPECT_EQ(p.values[2], 1);
  EXPECT_EQ(p.values[3], 2);
  EXPECT_EQ(p.flag, 77);
  const Eigen::Vector3d o(origin[0], origin[1], origin[2]);
  const Eigen::Vector3d d = Eigen::Vector3d(direction[0], direction[1], direction[2]).normalized();
  Eigen::Matrix4d P;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) P(r, c) = p.projection[4 * r + c];
  Eigen::Matrix4d V, Vi;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      V(r, c) = p.view[4 * r + c];
      Vi(r, c) = p.inverseView[4 * r + c];
    }
  EXPECT_TRUE((V * Vi).isApprox(Eigen::Matrix4d::Identity(), 1e-12));
  const Eigen::Vector3d xs[] = {{0, 0, 0}, {1, 2, 3}, {-40, 7, 0.5}, {10, -5, 2}};
  for (const Eigen::Vector3d& x : xs) {
    // Removes the part of x - o along the unit direction. For x = 0 that part is 4/3, so the
    // expected point is -4/3 · d = (-4/9, -8/9, 8/9).
    const Eigen::Vector3d expected = x - (x - o).dot(d) * d;
    const Eigen::Vector4d got = P * x.homogeneous();
    EXPECT_NEAR(got[3], 1.0, 1e-12);
    // isApprox is relative to the size of the vectors, so the absolute bound covers results close
    // to zero.
    EXPECT_TRUE(got.head<3>().isApprox(expected, 1e-12) ||
                (got.head<3>() - expected).norm() < 1e-12)
        << got.transpose() << " vs " << expected.transpose();
  }
  // The frame: V maps the origin to 0 and a step along D to +z.
  const Eigen::Vector4d front = V * (o + d).homogeneous();
  EXPECT_NEAR(front[2], 1.0, 1e-12);
  EXPECT_NEAR(front[0], 0.0, 1e-12);
  // This up vector is twice the direction, so the two span no plane and no frame can be built.
  const double parallel[3] = {2, 4, -4};
  EXPECT_EQ(KDS_IntUtil_ProjectionSetup(&p, origin, direction, parallel, 0, 0, 0, 0, 0),
            KDS_ERR_VECTOR_INVALID);
}

}  // namespace KORVEL_UNITY_ID
