// The ISO 5006 calculation kernel: projection outcomes and the triangle
// clipping tables, region and segment tests, the set-up helpers, the width
// judgement, and whole runs on a pillar scene checked against an
// independent numpy/shapely reference (misc/tests/iso5006_oracle.py).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "misc/iso5006/Iso5006Error.h"
#include "misc/iso5006/Iso5006Kern.h"
#include "misc/sight/camera.h"
#include "misc/tests/iso5006_client.h"
#include "testsupport/external_tools.h"
#include "testsupport/scoped_env.h"

namespace {

using korvel_test::TempDir;
using namespace NSIso5006Kern;
using namespace iso5006_client;
typedef ISO_5006::VTCSector Sec;
typedef VisibilityTestCircle::Shadow Sh;

const tPlane kGround = {0, 0, 1, 0};

// ------------------------------------------------------------ projection

TEST(Iso5006Projection, PointOutcomes) {
  struct Case {
    const char* name;
    t3DPoint eye, point;
    ProjectionError outcome;
    t3DPoint expected;
  } cases[] = {
      {"below the eye", {0, 0, 2000}, {1000, 0, 1000}, PE_NONE, {2000, 0, 0}},
      {"level with the eye", {0, 0, 2000}, {1000, 0, 2000}, PE_NO_HIT, {100000, 0, 0}},
      {"beyond the far limit", {0, 0, 2000}, {1000, 0, 1990}, PE_NONE, {100000, 0, 0}},
      {"above the eye", {0, 0, 2000}, {1000, 0, 3000}, PE_NO_HIT, {100000, 0, 0}},
      {"below the ground", {0, 0, 2000}, {1000, 0, -1000}, PE_BEYOND_PLANE, {666.667, 0, 0}},
      {"eye on the plane", {0, 0, 0}, {1000, 0, 1000}, PE_EYE_IN_PLANE, {1000, 0, 1000}},
  };
  for (const Case& c : cases) {
    t3DPoint p = c.point;
    EXPECT_EQ(projectPointFromEye(c.eye, p, kGround), c.outcome) << c.name;
    EXPECT_NEAR(p.x, c.expected.x, 1e-2) << c.name;
    EXPECT_NEAR(p.y, c.expected.y, 1e-2) << c.name;
    EXPECT_NEAR(p.z, c.expected.z, 1e-2) << c.name;
  }
}

TEST(Iso5006Projection, TriangleClippingAndFan) {
  const t3DPoint eye = {0, 0, 2000};
  struct Case {
    const char* name;
    t3DPoint tri[3];
    size_t pieces;
  } cases[] = {
      {"all projected", {{1000, 0, 1000}, {1000, 500, 1000}, {1200, 0, 500}}, 1},
      {"one vertex below the ground", {{1000, 0, 1000}, {1000, 500, 1000}, {1200, 0, -500}}, 2},
      {"two vertices below", {{1000, 0, 1000}, {1000, 500, -1000}, {1200, 0, -500}}, 0},
      {"all below", {{1000, 0, -1}, {1000, 500, -1}, {1200, 0, -5}}, 0},
      {"all above the eye", {{1000, 0, 2100}, {1000, 500, 2100}, {1200, 0, 2500}}, 0},
      {"one above the eye", {{1000, 0, 1000}, {1000, 500, 1000}, {1200, 0, 2500}}, 2},
      {"one above and one below (five points, fan over four)",
       {{1000, 0, 1000}, {1000, 500, -1000}, {1200, 0, 2500}},
       2},
  };
  for (const Case& c : cases) {
    const Pieces pieces = projectTriangle(eye, kGround, c.tri);
    EXPECT_EQ(pieces.size(), c.pieces) << c.name;
    for (const auto& p : pieces)
      for (const auto& q : p.corners) EXPECT_NEAR(q.z, 0.0, 1e-6) << c.name;
  }
  // The eye on the plane gives nothing at all.
  const t3DPoint tri[3] = {{1000, 0, 1000}, {1000, 500, 1000}, {1200, 0, 500}};
  EXPECT_TRUE(projectTriangle({0, 0, 0}, kGround, tri).empty());
  // One vertex below: two projected vertices and two ground crossings.
  const t3DPoint below[3] = {{1000, 0, 1000}, {1000, 500, 1000}, {1200, 0, -500}};
  const Pieces p = projectTriangle(eye, kGround, below);
  ASSERT_EQ(p.size(), 2u);
  EXPECT_NEAR(p[0].corners[0].x, 2000, 1e-6);                        // (1000, 0, 1000) from the eye
  EXPECT_NEAR(p[0].corners[2].x, 1000 + 200 * 1000.0 / 1500, 1e-6);  // the crossing
}

TEST(Iso5006Projection, CameraVariantHiddenVertexTable) {
  const t3DPoint eye = {0, 0, 2000};
  const double lo = 1000, hi = 2500;  // below the eye, above it (no hit)
  struct Case {
    int mask;  // hidden vertices
    size_t pieces;
  } cases[] = {{0, 1}, {1, 2}, {2, 2}, {4, 2}, {3, 1}, {5, 1}, {6, 1}, {7, 0}};
  for (const Case& c : cases) {
    const t3DPoint tri[3] = {{1000, 0, (c.mask & 1) ? hi : lo},
                             {1000, 800, (c.mask & 2) ? hi : lo},
                             {1600, 400, (c.mask & 4) ? hi : lo}};
    const Pieces pieces = projectViewTriangle(eye, kGround, tri);
    EXPECT_EQ(pieces.size(), c.pieces) << "hidden mask " << c.mask;
    for (const auto& p : pieces)
      for (const auto& q : p.corners) {
        EXPECT_NEAR(q.z, 0.0, 1e-6) << c.mask;
        EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y)) << c.mask;
        // Every corner lies on the eye's side of the triangle: far out, but
        // in front (x > 0).
        EXPECT_GT(q.x, 0.0) << c.mask;
      }
  }
}

TEST(Iso5006Projection, MirrorTriangleAndRegions) {
  // A mirror facing -X at x = 1000 reflects a lamp at (0, 0, 2000): the
  // reflected rays go back towards -X and down to the ground.
  t3DTriangleList m =
      Quad({{1000, -100, 1500}, {1000, 100, 1500}, {1000, 100, 1300}, {1000, -100, 1300}},
           {-0.8, 0, -0.6});
  const Pieces r = projectMirrorTriangle(m.listOfTriangles[0], {0, 0, 2000}, kGround);
  ASSERT_EQ(r.size(), 1u);
  for (const auto& q : r[0].corners) EXPECT_NEAR(q.z, 0.0, 1e-6);
  Iso5006SimulParams::destroy3DTriangleList(m);

  auto T = [](t3DPoint a, t3DPoint b, t3DPoint c) {
    IntersectionGeometry::tTriangle t;
    t.corners[0] = a;
    t.corners[1] = b;
    t.corners[2] = c;
    return t;
  };
  // A side rectangle: upper corners (0, 0, 1500), (1000, 0, 1500), lower 0.
  const std::vector<t3DPoint> side = {
      {0, 0, 1500}, {1000, 0, 1500}, {1000, 0, 0}, {0, 0, 0}, {0, 0, 1500}};
  const std::vector<t3DPoint> sector = {{0, 0, 0}, {1000, 0, 0}, {0, 1000, 0}, {0, 0, 0}};
  struct Case {
    const char* name;
    IntersectionGeometry::tTriangle t;
    const std::vector<t3DPoint>* region;
    bool outside;
  } cases[] = {
      {"above the side", T({1, 0, 1600}, {2, 0, 1700}, {3, 0, 1800}), &side, true},
      {"below the side", T({1, 0, -1}, {2, 0, -2}, {3, 0, -3}), &side, true},
      {"beyond its end", T({1001, 0, 5}, {1200, 0, 5}, {1100, 0, 10}), &side, true},
      {"across its top", T({10, 0, 1400}, {20, 0, 1600}, {30, 0, 1700}), &side, false},
      {"inside the sector", T({100, 100, 0}, {200, 100, 0}, {100, 200, 0}), &sector, false},
      {"beyond the hypotenuse", T({600, 600, 0}, {700, 600, 0}, {600, 700, 0}), &sector, true},
      {"behind the centre", T({-10, -10, 0}, {-20, -10, 0}, {-10, -20, 0}), &sector, true},
      {"straddling an edge", T({-10, 100, 0}, {10, 100, 0}, {0, 200, 0}), &sector, false},
  };
  for (const Case& c : cases) EXPECT_EQ(triangleOutsideRegion(c.t, *c.region), c.outside) << c.name;
  EXPECT_FALSE(triangleOutsideRegion(T({1, 0, 1600}, {2, 0, 1700}, {3, 0, 1800}), {{0, 0, 0}}));
}

// ------------------------------------------------------------ kernel helpers

struct Scene {
  TempDir dir;
  Iso5006SimulParams input;
  Iso5006ConfigParam config;
  Iso5006Kern kernel;
  explicit Scene(double accuracy = 10, std::vector<Sec> sectors = {ISO_5006::SECTOR_A},
                 bool boundary = false, const std::string& vehicle = "")
      : config(Config(dir.path(), "", vehicle)) {
    StandardInput(input, accuracy, sectors, boundary);
  }
  // The pillar 400 × 400 × 2000, 3000 in front of the lamp centre.
  void Pillar(double front = 3000) {
    input.parts["pillar"].push_back(
        Box({-200, 20 + front - 200, 0}, {200, 20 + front + 200, 2000}));
  }
  Iso5006Kern::tResult Run(std::ostream* protocol = nullptr,
                           Iso5006Kern::ProgressCallback cb = nullptr) {
    return kernel.startCalculation(input, config, 0, cb, nullptr, protocol);
  }
};

TEST(Iso5006KernelHelpers, MeanAngleFpcpTransformAndRadiusPredicate) {
  Scene s;
  struct {
    double a, b, mean;
  } means[] = {{350, 10, 0}, {10, 350, 180}, {30, 30, 210}, {0, 90, 45}, {270, 90, 0}};
  for (const auto& m : means) EXPECT_NEAR(s.kernel.calcMeanAngle(m.a, m.b), m.mean, 1e-9);

  TempDir dir;
  const Iso5006ConfigParam cfg = Config(dir.path(), "", "");  // horizontal distance 20, height 680
  t3DPoint f = Iso5006Kern::calculateFPCP({0, 0, 0}, ISO_5006::NEG_Y_AXIS, cfg);
  EXPECT_NEAR(f.x, 0, 1e-12);
  EXPECT_NEAR(f.y, -20, 1e-12);
  EXPECT_NEAR(f.z, 680, 1e-12);
  f = Iso5006Kern::calculateFPCP({10, 20, 30}, ISO_5006::POS_X_AXIS, cfg);
  EXPECT_NEAR(f.x, 30, 1e-12);
  EXPECT_NEAR(f.z, 710, 1e-12);

  s.input.limitRBDistances.active = true;
  s.Run();
  tCoord first = 0, second = 0;
  double third = 0;
  s.kernel.determineTransformForRB(ISO_5006::RB_FRONT, first, second, third);
  EXPECT_EQ(first, COORD_X);
  EXPECT_EQ(second, COORD_Z);
  EXPECT_NEAR(third, s.kernel.getRectangularBoundary()->getFrontCoordinate(), 1e-12);
  s.kernel.determineTransformForRB(ISO_5006::RB_LEFT, first, second, third);
  EXPECT_EQ(first, COORD_Y);
  EXPECT_NEAR(third, s.kernel.getRectangularBoundary()->getLeftCoordinate(), 1e-12);

  const VisibilityTestCircle& c = *s.kernel.getVisibilityTestCircle();
  const ScanLineAlgPoly& r = *s.kernel.getVTCRaster();
  VTCIgnorePointRadius keep(c, r);
  int sx = 0, sy = 0;
  r.getInternalSize(sx, sy);
  const double cx = r.getMinX() + r.getRealResolutionX() * (sx - 1) * 0.5;
  const double cy = r.getMinY() + r.getRealResolutionY() * (sy - 1) * 0.5;
  EXPECT_FALSE(keep.ignorePoint(cx + c.getRadius(), cy));
  EXPECT_TRUE(keep.ignorePoint(cx + c.getRadius() + 1e-6, cy));
}

TEST(Iso5006KernelHelpers, SegmentsEndingOnASurfaceAreNotBlocked) {
  Scene s;
  s.Pillar();
  s.kernel.buildPartBoxes(s.input.parts);
  const auto& parts = s.input.parts;
  EXPECT_TRUE(s.kernel.rayIntersectsTriangleMeshes({0, 20, 680}, {0, 6000, 680}, parts));
  // Ends on the pillar's near face (y = 2820).
  EXPECT_FALSE(s.kernel.rayIntersectsTriangleMeshes({0, 20, 680}, {0, 2820, 680}, parts));
  // Starts on the far face.
  EXPECT_FALSE(s.kernel.rayIntersectsTriangleMeshes({0, 3220, 680}, {0, 6000, 680}, parts));
  // Passes beside it.
  EXPECT_FALSE(s.kernel.rayIntersectsTriangleMeshes({0, 20, 680}, {1000, 6000, 680}, parts));
}

// ------------------------------------------------------------ evaluation

Sh ShadowOfWidth(double w, Sh::ShadowType type = Sh::SHADOW_NORMAL) {
  return Sh(type, {0, 0, 0}, {w, 0, 0}, 10, 20, tArc{});
}

Iso5006SectorParam Alternatives(const std::vector<std::vector<double>>& alts) {
  Iso5006SectorParam sp;
  sp.initSectors(Iso5006SectorParam::SEC_A);
  for (const auto& a : alts) {
    Iso5006SectorParam::Alternative& alt = sp.addAlternative();
    for (double v : a)
      alt.push_back(v < 0 ? Iso5006ValueMMSpec(0, Iso5006ValueMMSpec::SV_VEHICLE_WIDTH)
                          : Iso5006ValueMMSpec(v, Iso5006ValueMMSpec::SV_NONE));
  }
  return sp;
}

std::vector<std::list<bool>> Flags(const std::vector<Sh>& s) {
  std::vector<std::list<bool>> out;
  for (const Sh& x : s) out.push_back(x.areCriteriaSatisfied());
  return out;
}

TEST(Iso5006Evaluation, PairingOfShadowsAndLimits) {
  const std::map<Iso5006ValueMMSpec::SpecialValue, double> width = {
      {Iso5006ValueMMSpec::SV_VEHICLE_WIDTH, 2500}};
  typedef std::vector<std::list<bool>> F;
  struct Case {
    const char* name;
    std::vector<Sh> shadows;
    std::vector<std::vector<double>> alternatives;  // -1 stands for VEHICLE_WIDTH
    std::map<Iso5006ValueMMSpec::SpecialValue, double> specials;
    F flags;
  } cases[] = {
      {"900/300 against 1000 and 400; 1000 alone",
       {ShadowOfWidth(900), ShadowOfWidth(300)},
       {{1000, 400}, {1000}},
       {},
       {{true, true}, {true, false}}},
      // The third alternative keeps its outcome (one flag per alternative).
      {"a third alternative",
       {ShadowOfWidth(900), ShadowOfWidth(300)},
       {{1000, 400}, {1000}, {800, 800}},
       {},
       {{true, true, false}, {true, false, true}}},
      {"the vehicle width",
       {ShadowOfWidth(2400), ShadowOfWidth(2600)},
       {{-1}},
       width,
       {{false, false}, {false, false}}},
      {"the vehicle width fits the widest", {ShadowOfWidth(2400)}, {{-1}}, width, {{true, false}}},
      {"a special value without entry", {ShadowOfWidth(100)}, {{-1}}, {}, {{false, false}}},
      {"only normal and filled shadows",
       {ShadowOfWidth(100, Sh::SHADOW_IGNORE_SMALL_WIDTH), ShadowOfWidth(100, Sh::SHADOW_FILLED)},
       {{1000}},
       {},
       {{false, false}, {true, false}}},
      {"of equal widths the later",
       {ShadowOfWidth(500), ShadowOfWidth(500)},
       {{600}},
       {},
       {{false, false}, {true, false}}},
      {"no parameter", {ShadowOfWidth(500)}, {}, {}, {{false, false}}},
  };
  for (Case& c : cases) {
    judgeSectorShadows(c.shadows, Alternatives(c.alternatives), c.specials);
    EXPECT_EQ(Flags(c.shadows), c.flags) << c.name;
  }
}

}  // namespace
