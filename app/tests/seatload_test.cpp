// The seat load evaluation: the triangle distance rules, signed vertex
// distances to a cushion and a slanted back (closed forms), the pressure
// distribution's load methods on a one-cell mesh, a mesh without area, the
// above/below check; the buttock objective, grid and simplex search on a
// stub posture whose objective has a known minimum.
#include <gtest/gtest.h>

#include <cmath>

#include "app/toolkit/kvprogress.h"
#include "app/vehicle/autmov_seatinteraction.h"
#include "app/vehicle/seatstiffness.h"

namespace seatload_test {

// A rectangle as two triangles.
SeatTriangles Rectangle(t3DPoint o, t3DPoint u, t3DPoint v) {
  auto at = [&](double a, double b) {
    return t3DPoint{o.x + a * u.x + b * v.x, o.y + a * u.y + b * v.y, o.z + a * u.z + b * v.z};
  };
  return {SeatTriangle{{at(0, 0), at(1, 0), at(1, 1)}},
          SeatTriangle{{at(0, 0), at(0, 1), at(1, 1)}}};
}

// The cushion: z = 0 over x, y in [−500, 500].
SeatTriangles Cushion() { return Rectangle({-500, -500, 0}, {1000, 0, 0}, {0, 1000, 0}); }

TEST(SeatLoadTest, TriangleDistanceRules) {
  struct Case {
    double d[3];
    bool useMax;
    double expected;
  } cases[] = {
      {{2, -1, -1}, false, 2.0 / 3},  // one vertex in the seat
      {{-1, 2, 4}, false, 1.5},       // one vertex in front
      {{-1, 2, 4}, true, 4},          // the largest
      {{1, 2, 3}, false, 2},          // all in the seat: the mean
      {{-1, -2, 0}, false, -1},       // all in front or on it
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(c.expected, KV_SeatTriangleDistance(c.d, c.useMax))
        << c.d[0] << " " << c.d[1] << " " << c.d[2];
}

TEST(SeatLoadTest, SignedVertexDistances) {
  SeatPressureOptions cushion;
  double d = 0;
  ASSERT_TRUE(KV_SeatVertexDistance(Cushion(), {10, 20, -2}, cushion, &d));
  EXPECT_NEAR(2, d, 1e-12);  // below the surface: in the seat
  ASSERT_TRUE(KV_SeatVertexDistance(Cushion(), {10, 20, 1}, cushion, &d));
  EXPECT_NEAR(-1, d, 1e-12);
  EXPECT_FALSE(KV_SeatVertexDistance(SeatTriangles(), {0, 0, 0}, cushion, &d));
  // A back x = 0.5 z: beyond it (greater x) is in the seat.
  const SeatTriangles back = Rectangle({0, -500, 0}, {500, 0, 1000}, {0, 1000, 0});
  SeatPressureOptions o;
  o.element = 0;
  ASSERT_TRUE(KV_SeatVertexDistance(back, {10, 0, 10}, o, &d));
  EXPECT_NEAR(5 / std::sqrt(1.25), d, 1e-9);  // the normal distance
  o.xDirection = true;
  ASSERT_TRUE(KV_SeatVertexDistance(back, {10, 0, 10}, o, &d));
  EXPECT_NEAR(5, d, 1e-9);  // along x
  ASSERT_TRUE(KV_SeatVertexDistance(back, {2, 0, 10}, o, &d));
  EXPECT_NEAR(-3, d, 1e-9);
}

class SeatPressureTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() { KV_SeatStiffnessState().cushion = SeatPartStiffness(); }
  // A linear cushion: indentation k·pressure everywhere.
  static void LinearCushion(double k) {
    SeatPartStiffness& m = KV_SeatStiffnessState().cushion;
    m.defined = 1;
    m.rows = m.cols = 1;
    m.degree = 1;
    m.points.assign(1, std::vector<SeatStiffnessPoint>(1));
    m.points[0][0].coefficients = {k};
  }
  // One cell of w × h at height z.
  static SeatPartMesh Cell(double w, double h, double z, double dx = 0) {
    SurfaceReferenceNet net;
    net.rows = net.cols = 2;
    net.points = {{0, 1}, {2, 3}};
    struct Shape {
      double w, h, z, dx;
    } shape{w, h, z, dx};
    SeatPartMesh m;
    KV_SeatPartMeshBuild(
        net,
        [](int n, t3DPoint* at, void* user) {
          const Shape& s = *static_cast<Shape*>(user);
          *at = {s.dx + (n % 2) * s.w, (n / 2) * s.h, s.z};
          return true;
        },
        &shape, &m);
    return m;
  }
};

TEST_F(SeatPressureTest, LoadMethods) {
  LinearCushion(0.5);
  const SeatPartMesh mesh = Cell(100, 50, -4);  // 4 deep
  ASSERT_EQ(2u, mesh.normals.size());
  EXPECT_DOUBLE_EQ(5000, KV_SeatPartMeshArea(mesh));
  // δ = 0.5 · F / 5000, δM = 4.
  struct Case {
    double force;
    int method;
    double expected;
  } cases[] = {
      {60000, 1, 2},  {60000, 2, 2}, {60000, 3, 0},  // δ = 6: excess 2
      {20000, 1, -2}, {20000, 2, 2}, {20000, 3, 2},  // δ = 2: gap 2
      {20000, 4, 0},
  };
  for (const Case& c : cases) {
    SeatPressureOptions o;
    o.method = c.method;
    EXPECT_NEAR(c.expected, KV_SeatPressureDistribution(mesh, Cushion(), c.force, o), 1e-9)
        << c.force << " " << c.method;
  }
  // A part without area contributes nothing (no division by 0).
  SeatPressureOptions o;
  EXPECT_EQ(0.0, KV_SeatPressureDistribution(Cell(0, 50, -4), Cushion(), 1000, o));
  // Beside the seat with the above/below check: every triangle ignored.
  o.aboveBelow = true;
  EXPECT_EQ(0.0, KV_SeatPressureDistribution(Cell(100, 50, -4, 2000), Cushion(), 60000, o));
  EXPECT_NEAR(2, KV_SeatPressureDistribution(mesh, Cushion(), 60000, o), 1e-9);
}

// The stub: the pelvis part alone, a square 12 in front of "GHZ"'s x at
// the back x = 0; no back stiffness, so the part's error is −(x + 12).
struct Stub {
  SeatTriangles back = Rectangle({0, -100, 300}, {0, 0, 300}, {0, 200, 0});
  KinematicSimulationParameter p;
  t3DPoint h{0, 0, 0};
  int abortAfter = -1;
};

int StubPosture(SeatSearchContext* c, t3DPoint h) {
  Stub& s = *static_cast<Stub*>(c->user);
  s.h = h;
  if (s.abortAfter >= 0 && c->evaluations > s.abortAfter) KV_UpdateProgressAbort(1);
  return 0;
}
int StubMeshes(SeatSearchContext* c, int, int, std::vector<SeatPartMesh>* out) {
  out->assign(KS_NET_COUNT, SeatPartMesh());
  SurfaceReferenceNet net;
  net.rows = net.cols = 2;
  net.points = {{0, 1}, {2, 3}};
  KV_SeatPartMeshBuild(
      net,
      [](int n, t3DPoint* at, void* user) {
        const t3DPoint h = static_cast<Stub*>(user)->h;
        *at = {h.x + 12, -10.0 + 20 * (n % 2), 400.0 + 20 * (n / 2)};
        return true;
      },
      c->user, &(*out)[2]);
  return 0;
}
int StubLoads(SeatSearchContext*, double L[6]) {
  const double v[6] = {100, 200, 300, 400, 0, 0};
  for (int i = 0; i < 6; ++i) L[i] = v[i];
  return 0;
}

class SeatButtockSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KV_UpdateProgressAbort(0);
    KV_SeatStiffnessState().back = SeatPartStiffness();
    Stub& s = stub_;
    s.p.usedParts[KS_PART_P] = 1;
    s.p.partLoadMethods[KS_PART_P] = 1;
    s.p.exponent = 2;
    s.p.hipIntervalX[0] = s.p.hipIntervalZ[0] = -30;
    s.p.hipIntervalX[1] = s.p.hipIntervalZ[1] = 30;
    s.p.epsGrid = 5;
    s.p.offset[0] = s.p.offset[1] = 10;
    s.p.buttockMaxIterations = 60;
    c_.p = &s.p;
    c_.back = &s.back;
    c_.cushion = &s.back;
    c_.posture = StubPosture;
    c_.meshes = StubMeshes;
    c_.loads = StubLoads;
    c_.user = &s;
  }
  void TearDown() override { KV_UpdateProgressAbort(0); }
  Stub stub_;
  SeatSearchContext c_;
};

TEST_F(SeatButtockSearchTest, ObjectiveGridAndSimplex) {
  // In front of the back (x + 12 < 0) the error is the gap; in it (more
  // than the stiffness predicts) the error raised to the exponent's power.
  EXPECT_NEAR(3, KV_SeatButtockObjective(&c_, {-15, 0, 0}), 1e-9);
  EXPECT_NEAR(4, KV_SeatButtockObjective(&c_, {-10, 0, 0}), 1e-9);
  EXPECT_NEAR(9, KV_SeatButtockObjective(&c_, {-9, 0, 0}), 1e-9);
  // Grid of 13 × 13 from the highest z: x = −15 (gap 3) beats x = −10
  // (2 in: 4); the first of the equal rows, at z + 30.
  t3DPoint best{};
  c_.evaluations = 0;
  ASSERT_EQ(0, KV_SeatButtockGrid(&c_, &best));
  EXPECT_EQ(13 * 13 + 1, c_.evaluations);
  EXPECT_DOUBLE_EQ(-15, best.x);
  EXPECT_DOUBLE_EQ(30, best.z);
  EXPECT_DOUBLE_EQ(-15, stub_.h.x);  // the manikin ends at the best point
  // A grid of 1 × 1 evaluates only its corner (x + x0, z + z1).
  stub_.p.hipIntervalX[0] = 1;
  stub_.p.hipIntervalX[1] = 3;
  stub_.p.hipIntervalZ[0] = -2;
  stub_.p.hipIntervalZ[1] = 2;
  c_.evaluations = 0;
  ASSERT_EQ(0, KV_SeatButtockGrid(&c_, &best));
  EXPECT_EQ(2, c_.evaluations);
  EXPECT_DOUBLE_EQ(1, best.x);
  EXPECT_DOUBLE_EQ(2, best.z);
  // A cancel during the grid.
  stub_.p.hipIntervalX[0] = stub_.p.hipIntervalZ[0] = -30;
  stub_.p.hipIntervalX[1] = stub_.p.hipIntervalZ[1] = 30;
  stub_.abortAfter = 3;
  c_.evaluations = 0;
  EXPECT_EQ(118, KV_SeatButtockGrid(&c_, &best));
  EXPECT_LE(c_.evaluations, 5);
}

TEST_F(SeatButtockSearchTest, SimplexFindsTheMinimum) {
  // The minimum at x = −12: found within the grid's tolerance, y kept, z
  // inside its interval.
  c_.start = {0, 7, 500};
  t3DPoint best{};
  ASSERT_EQ(0, KV_SeatButtockSimplex(&c_, &best));
  EXPECT_NEAR(-12, best.x, 5);
  EXPECT_DOUBLE_EQ(7, best.y);
  EXPECT_GE(best.z, 470 - 1e-9);
  EXPECT_LE(best.z, 530 + 1e-9);
  EXPECT_DOUBLE_EQ(best.x, stub_.h.x);
}

}  // namespace seatload_test
