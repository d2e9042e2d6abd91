// The ISO 5006 calculation kernel: projection outcomes and the triangle
// clipping tables, region and segment tests, the set-up helpers, the width
// judgement, and whole runs on a pillar scene checked against an
// independent numpy/shapely reference (misc/tests/iso5006_oracle.py).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "misc/iso5006/Iso5006Error.h"
#include "misc/iso5006/Iso5006Kern.h"
#include "misc/sight/camera.h"
#include "misc/tests/iso5006_client.h"
#include "testsupport/external_tools.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using korvel_test::TempDir;
using namespace NSIso5006Kern;
using namespace iso5006_client;
typedef ISO_5006::VTCSector Sec;
typedef VisibilityTestCircle::Shadow Sh;

// A plane is written as its normal followed by its offset along that normal, so this is the ground
// at z = 0. The eye-level plane used further down has the same form, {0, 0, 1, 2000}.
const tPlane kGround = {0, 0, 1, 0};

// ------------------------------------------------------------ projection

TEST(Iso5006Projection, PointOutcomes) {
  // `expected` is the point after the call. In the first row the ray drops 1000 over 1000 and so
  // meets the ground at x = 2000. At z = 1990 it drops only 10 per 1000 and would land at x =
  // 200000, so it is pulled back to 100000 yet still counts as a hit. Level and upward rays get
  // the same 100000 but report PE_NO_HIT. For the point under the ground the ray crosses z = 0
  // after 2000/3000 of its length, hence 666.667.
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
    // The projection overwrites its argument, so each case works on a copy. With the eye on the
    // plane the copy must come back unchanged, which is why that row expects its own input point.
    t3DPoint p = c.point;
    EXPECT_EQ(projectPointFromEye(c.eye, p, kGround), c.outcome) << c.name;
    EXPECT_NEAR(p.x, c.expected.x, 1e-2) << c.name;
    EXPECT_NEAR(p.y, c.expected.y, 1e-2) << c.name;
    EXPECT_NEAR(p.z, c.expected.z, 1e-2) << c.name;
  }
}

// The piece count shows how many corners survive the clipping: three give one triangle, four give
// a fan of two. Whatever the count, each corner handed back has to lie on the ground, because
// later steps treat the pieces as flat shapes in that plane.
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
  // Corner 2 lies on the edge from (1000, 500, 1000) to (1200, 0, -500). That edge falls by 1500
  // and reaches z = 0 after 1000/1500 of its length, so x = 1000 + 200 * 2/3 = 1133.33. Corner 0
  // is the projected first vertex, so the pieces keep the order of the input vertices.
  EXPECT_NEAR(p[0].corners[2].x, 1000 + 200 * 1000.0 / 1500, 1e-6);  // the crossing
}

// An edge that crosses the eye's level yields the projection of one of its
// own points below that level, whichever end is the hidden one: the point
// lies on a ray from the eye through the edge, not on the horizon.
TEST(Iso5006Projection, EdgeCrossingTheEyeLevelStaysOnTheEdgesShadow) {
  const t3DPoint eye = {0, 0, 2000};
  const tPlane eyePlane = {0, 0, 1, 2000};
  const t3DPoint up = {1000, 0, 3000}, down = {1000, 500, 1000};
  for (bool hiddenFirst : {true, false}) {
    const t3DPoint a = hiddenFirst ? up : down, b = hiddenFirst ? down : up;
    // projectEdge needs the ends both before and after projection together with their outcomes.
    // The originals a and b therefore stay untouched while qa and qb are overwritten.
    t3DPoint qa = a, qb = b;
    const ProjectionError sa = projectPointFromEye(eye, qa, kGround);
    const ProjectionError sb = projectPointFromEye(eye, qb, kGround);
    const std::vector<t3DPoint> pts = projectEdge(a, b, qa, qb, sa, sb, eye, kGround, eyePlane);
    ASSERT_EQ(pts.size(), 2u);
    // The two points come back in the order a, b, so the substitute for the hidden end is at the
    // front exactly when the hidden end was passed first.
    const t3DPoint p = hiddenFirst ? pts[0] : pts[1];
    // A point that was merely pushed out to the far limit would be 100000 away. Staying under
    // 90000 shows that a real point of the edge, below eye level, was projected.
    EXPECT_LT(std::hypot(p.x, p.y), 90000) << hiddenFirst;
    // The ray from the eye through p meets the edge's line.
    const t3DVector r = {p.x - eye.x, p.y - eye.y, p.z - eye.z};
    const t3DVector e = {b.x - a.x, b.y - a.y, b.z - a.z};
    const t3DVector w = {a.x - eye.x, a.y - eye.y, a.z - eye.z};
    // c is perpendicular to both the ray and the edge. The distance between the two lines is the
    // part of w along c, that is |w · c| / |c|, and it is zero when the lines meet.
    const t3DVector c = {r.y * e.z - r.z * e.y, r.z * e.x - r.x * e.z, r.x * e.y - r.y * e.x};
    const double dist =
        std::fabs(w.x * c.x + w.y * c.y + w.z * c.z) / std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
    EXPECT_LT(dist, 1e-6) << hiddenFirst;
  }
}

// Bit k of the mask lifts vertex k to 2500, above the eye at 2000, so that it has no ground hit.
// One hidden vertex leaves a four-cornered rest and thus two pieces, two hidden ones leave a
// single triangle, and three leave nothing. The outcome must not depend on which vertices are
// hidden, so all eight masks are run.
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
  // The rays to all three corners are reflected downwards, so nothing is clipped and one piece
  // results. For the corner (1000, -100, 1500) the incoming direction is (1000, -100, -500). Its
  // product with the normal is -500, and the reflected direction is (200, -100, -1100).
  const Pieces r = projectMirrorTriangle(m.listOfTriangles[0], {0, 0, 2000}, kGround);
  ASSERT_EQ(r.size(), 1u);
  for (const auto& q : r[0].corners) EXPECT_NEAR(q.z, 0.0, 1e-6);
  // This mirror is never handed to a simulation input, which would free its lists, so the test has
  // to release them itself.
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
  // Both regions are closed outlines that repeat their first point at the end. The side stands
  // upright in the plane y = 0 and the sector lies flat at z = 0, so the region test has to cope
  // with either orientation.
  const std::vector<t3DPoint> sector = {{0, 0, 0}, {1000, 0, 0}, {0, 1000, 0}, {0, 0, 0}};
  // `outside` may only be true when no part of the triangle can touch the region, so the rows that
  // straddle an edge expect false. The row beyond the hypotenuse needs more than a bounding box:
  // its corners lie between 0 and 1000 in x and y, but their sums start at 1200 while the sector
  // ends at x + y = 1000.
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
  // A single point is no region. The answer is then false, even for a triangle that the side above
  // rejects, so a caller does not drop geometry because of a degenerate outline.
  EXPECT_FALSE(triangleOutsideRegion(T({1, 0, 1600}, {2, 0, 1700}, {3, 0, 1800}), {{0, 0, 0}}));
}

// ------------------------------------------------------------ kernel helpers

struct Scene {
  // The order of the members matters: they are initialised as declared, and the initialiser of
  // `config` already writes its file into `dir`.
  TempDir dir;
  Iso5006SimulParams input;
  Iso5006ConfigParam config;
  // The kernel is constructed together with the scene. A test that steers it through an
  // environment variable has to set the variable before it creates the Scene.
  Iso5006Kern kernel;
  // The one accuracy value, in millimetres, serves both the circle and the boundary. A coarse 50
  // keeps the driver tests quick, while comparisons with the reference use 10 or 20. Tests may
  // still change `input` between construction and Run.
  explicit Scene(double accuracy = 10, std::vector<Sec> sectors = {ISO_5006::SECTOR_A},
                 bool boundary = false, const std::string& vehicle = "")
      : config(Config(dir.path(), "", vehicle)) {
    StandardInput(input, accuracy, sectors, boundary);
  }
  // The pillar 400 × 400 × 2000, 3000 in front of the lamp centre.
  void Pillar(double front = 3000) {
    // The box is placed relative to the lamp centre, which lies at y = 20. With the default
    // distance it reaches from y = 2820 to y = 3220, and several tests use these two face
    // positions as plain numbers. A second call adds another box to the same part.
    input.parts["pillar"].push_back(
        Box({-200, 20 + front - 200, 0}, {200, 20 + front + 200, 2000}));
  }
  // Run may be called repeatedly on one scene. The result is returned by value, while rasters,
  // circle and boundary are read from the kernel afterwards and belong to its latest run.
  Iso5006Kern::tResult Run(std::ostream* protocol = nullptr,
                           Iso5006Kern::ProgressCallback cb = nullptr) {
    return kernel.startCalculation(input, config, 0, cb, nullptr, protocol);
  }
};

TEST(Iso5006KernelHelpers, MeanAngleFpcpTransformAndRadiusPredicate) {
  Scene s;
  // The mean lies halfway along the turn from a to b in the direction of growing angles, taken
  // modulo 360. From 350 to 10 the turn is 20, which gives 0; from 10 to 350 it is 340, which
  // gives 180. Equal angles count as a full turn, so 30 and 30 give 30 + 180 = 210.
  struct {
    double a, b, mean;
  } means[] = {{350, 10, 0}, {10, 350, 180}, {30, 30, 210}, {0, 90, 45}, {270, 90, 0}};
  for (const auto& m : means) EXPECT_NEAR(s.kernel.calcMeanAngle(m.a, m.b), m.mean, 1e-9);

  TempDir dir;
  const Iso5006ConfigParam cfg = Config(dir.path(), "", "");  // horizontal distance 20, height 680
  // The lamp centre is moved 20 along the machine's forward axis and 680 upwards. Looking along -Y
  // from the origin this gives y = -20.
  t3DPoint f = Iso5006Kern::calculateFPCP({0, 0, 0}, ISO_5006::NEG_Y_AXIS, cfg);
  EXPECT_NEAR(f.x, 0, 1e-12);
  EXPECT_NEAR(f.y, -20, 1e-12);
  EXPECT_NEAR(f.z, 680, 1e-12);
  // With a seat index point away from the origin the offsets are added to it: x = 10 + 20 and z =
  // 30 + 680.
  f = Iso5006Kern::calculateFPCP({10, 20, 30}, ISO_5006::POS_X_AXIS, cfg);
  EXPECT_NEAR(f.x, 30, 1e-12);
  EXPECT_NEAR(f.z, 710, 1e-12);

  // The scene was built without a boundary. It has to be switched on before the run, because the
  // assertions below read the boundary's front and left coordinates from the kernel.
  s.input.limitRBDistances.active = true;
  s.Run();
  tCoord first = 0, second = 0;
  double third = 0;
  // `first` and `second` name the world axes that span the side's raster, and `third` is the
  // constant coordinate of the side on the remaining axis. The front side is spanned by X and Z at
  // a fixed y, the left side starts with Y and has a fixed x.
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
  // The raster has one sample more than it has cells, so its middle lies (sx - 1) / 2 steps from
  // the minimum. Using sx here would shift the centre by half a cell and spoil the exact
  // comparison with the radius.
  const double cx = r.getMinX() + r.getRealResolutionX() * (sx - 1) * 0.5;
  const double cy = r.getMinY() + r.getRealResolutionY() * (sy - 1) * 0.5;
  // The limit itself belongs to the circle: a point at exactly the radius is kept, and one a
  // millionth of a millimetre further out is ignored.
  EXPECT_FALSE(keep.ignorePoint(cx + c.getRadius(), cy));
  EXPECT_TRUE(keep.ignorePoint(cx + c.getRadius() + 1e-6, cy));
}

TEST(Iso5006KernelHelpers, SegmentsEndingOnASurfaceAreNotBlocked) {
  Scene s;
  s.Pillar();
  // No run takes place in this test, so the boxes around the parts are built by hand before the
  // segment tests are called directly.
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
  // The width of a shadow is the distance between its two end points, so placing them at 0 and w
  // on the X axis sets it exactly. The angles and the arc are fillers that stay the same in every
  // case.
  return Sh(type, {0, 0, 0}, {w, 0, 0}, 10, 20, tArc{});
}

// A negative number stands for the vehicle width. Such an entry carries the value 0 and a marker,
// and the judgement has to look the real limit up in the map of special values. An empty list
// yields a parameter without alternatives.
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
  // Within an alternative the widest shadow is held against the largest limit, the next against
  // the next, and a shadow without a limit left fails. With 1000 and 400 both 900 and 300 pass;
  // with 1000 alone only 900 does. Under 800 and 800 the 900 fails and the 300 passes. With a
  // vehicle width of 2500 the 2600 takes the only limit and fails, and the 2400 has none left.
  // Each shadow carries at least two flags, padded with false.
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
    // The judgement stores its flags in the shadows themselves, which is why the cases are not
    // constant. The flags are then compared as whole lists, so a missing or surplus flag fails as
    // well.
    judgeSectorShadows(c.shadows, Alternatives(c.alternatives), c.specials);
    EXPECT_EQ(Flags(c.shadows), c.flags) << c.name;
  }
}

// ------------------------------------------------------------ whole runs

// The reference's answer to a request (JSON texts).
std::string Oracle(const TempDir& dir, const std::string& request) {
  // The request and the answer travel through files in the caller's temporary directory, and each
  // call overwrites the previous pair. The exit code is checked with EXPECT because an ASSERT
  // cannot be used in a function that returns a value.
  const std::string in = dir.write("oracle_in.json", request);
  const std::string out = dir.file("oracle_out.json");
  const std::string script = korvel_test::SourceDir() + "/misc/tests/iso5006_oracle.py";
  EXPECT_EQ(korvel_test::RunTool({"/usr/bin/python3", script, in, out}), 0);
  return TempDir::read(out);
}

// The number after "key": in a JSON text (the first occurrence after `from`).
double Num(const std::string& json, const std::string& key, std::size_t from = 0) {
  // The key is searched with its quotes, so it does not match inside a longer key. A missing key
  // gives NAN, and since a comparison with NAN is false, the EXPECT_NEAR that uses it fails
  // instead of passing by accident.
  const std::size_t k = json.find("\"" + key + "\"", from);
  if (k == std::string::npos) return NAN;
  return std::strtod(json.c_str() + json.find(':', k) + 1, nullptr);
}

std::string Pt(const t3DPoint& p) {
  std::ostringstream o;
  // Seventeen significant digits are enough to carry a double through text and back unchanged, so
  // the reference computes with the very same coordinates as the kernel.
  o.precision(17);
  o << "[" << p.x << "," << p.y << "," << p.z << "]";
  return o.str();
}

// These corners must stay the same as those of Scene::Pillar; otherwise kernel and reference would
// be compared on different scenes. Bit 0 of the index picks x, bit 1 picks y and bit 2 picks z.
std::string PillarVertices(double front = 3000) {
  std::string v = "[";
  for (int i = 0; i < 8; ++i) {
    const t3DPoint p = {(i & 1) ? 200.0 : -200.0, 20 + front + ((i & 2) ? 200.0 : -200.0),
                        (i & 4) ? 2000.0 : 0.0};
    v += (i ? "," : "") + Pt(p);
  }
  return v + "]";
}

// Visible stretches are stored among the shadows and are left out here. Of equal widths the first
// one wins, and a sector without an entry or without a shadow gives null. The pointer leads into
// r, so the result has to outlive it.
const Sh* Widest(const Iso5006Kern::SectorRanges& r, Sec sector) {
  auto it = r.find(sector);
  if (it == r.end()) return nullptr;
  const Sh* best = nullptr;
  for (const Sh& s : it->second)
    if (s.getShadowType() != Sh::SHADOW_VISIBLE &&
        (!best || s.getShadowWidth() > best->getShadowWidth()))
      best = &s;
  return best;
}

TEST(Iso5006DirectView, PillarShadowOnTheCircleMatchesTheTwoLampOverlap) {
  for (bool raw : {false, true}) {
    Scene s(10);
    s.Pillar();
    // In raw mode the reference gets one lamp at the lamp centre. Otherwise it gets two lamps
    // 202.5 to either side, offset along X because the machine looks along +Y, and only the ground
    // dark for both counts as shadow.
    s.input.onlyRawShadows = raw;
    const Iso5006Kern::tResult r = s.Run();
    const t3DPoint f = s.kernel.getFPCP();
    ASSERT_NEAR(f.y, 20, 1e-9);
    ASSERT_NEAR(f.z, 680, 1e-9);
    const std::string lamps =
        raw ? "[" + Pt(f) + "]"
            : "[" + Pt({f.x - 202.5, f.y, f.z}) + "," + Pt({f.x + 202.5, f.y, f.z}) + "]";
    const std::string answer = Oracle(s.dir, "{\"mode\":\"direct\",\"lamps\":" + lamps +
                                                 ",\"vertices\":" + PillarVertices() +
                                                 ",\"centre\":[0,20],\"radius\":12000}");
    const Sh* shadow = Widest(r.shadowsVTC, ISO_5006::SECTOR_A);
    ASSERT_NE(shadow, nullptr) << raw;
    // The raster's edge walk rounds towards zero, so each drawn edge may
    // reach up to about one cell beyond the true one: 0.05° and one cell
    // (0.048° at 12 m) per angle, 10 mm and two cells on the chord.
    const double cell = 10.0 / 12000.0 * 180.0 / M_PI;
    EXPECT_NEAR(shadow->getStartAngle(), Num(answer, "start"), 0.05 + cell) << raw;
    EXPECT_NEAR(shadow->getEndAngle(), Num(answer, "end"), 0.05 + cell) << raw;
    EXPECT_NEAR(shadow->getShadowWidth(), Num(answer, "width"), 30) << raw;
    // The two lamps' overlap is narrower than the one lamp's shadow.
    if (raw) {
      // Seen from the centre, the near face is 400 wide at a distance of 2800. On the circle at
      // 12000 this grows to about 400 * 12000 / 2800 = 1714, well above the bound.
      EXPECT_GT(shadow->getShadowWidth(), 1500);
    } else {
      // The lamp at x = -202.5 sees the pillar's left side at an offset of only 2.5, so its shadow
      // starts near x = -202.5 + 2.5 * 12000 / 3200 = -193. The other lamp mirrors this at +193,
      // and the overlap is roughly 386 wide.
      EXPECT_LT(shadow->getShadowWidth(), 600);
    }
    EXPECT_EQ(r.shadowsVTC.at(ISO_5006::SECTOR_A).size(), 1u) << raw;
  }
}

TEST(Iso5006DirectView, PillarShadowOnTheBoundaryFootLine) {
  Scene s(10, {}, true);
  // The boundary stands 1000 beyond the vehicle edge. With the standard edge at 2000 the front
  // side would be at y = 3000, in the middle of the pillar, and would receive no proper shadow
  // from it.
  s.input.vehicleEdgeFront = {0, 5000, 0};  // the front face at y = 6000
  s.Pillar();
  s.Run();
  const t3DPoint f = s.kernel.getFPCP();
  const std::string answer =
      Oracle(s.dir, "{\"mode\":\"direct\",\"lamps\":[" + Pt({f.x - 202.5, f.y, f.z}) + "," +
                        Pt({f.x + 202.5, f.y, f.z}) + "],\"vertices\":" + PillarVertices() +
                        ",\"centre\":[0,20],\"radius\":12000,\"line_y\":6000}");
  const std::size_t foot = answer.find("\"foot\"");
  ASSERT_NE(foot, std::string::npos);
  const double lo = std::strtod(answer.c_str() + answer.find('[', foot) + 1, nullptr);
  const double hi = std::strtod(answer.c_str() + answer.find(',', foot) + 1, nullptr);
  const ScanLineAlgPoly* front = s.kernel.getRBRaster(ISO_5006::RB_FRONT);
  ASSERT_NE(front, nullptr);
  double first = NAN, last = NAN;
  // The foot line is the row z = 0 of the front raster, whose axes are x and z. It is sampled
  // every millimetre on plane 0. If nothing is set, both ends stay NAN and the comparisons below
  // fail.
  for (double x = -1500; x <= 1500; x += 1)
    if (front->isSet(x, 0.0, 0)) {
      if (std::isnan(first)) first = x;
      last = x;
    }
  EXPECT_NEAR(first, lo, 10);
  EXPECT_NEAR(last, hi, 10);
  // With an empty list of sectors no test circle is created, so the boundary has to work on its
  // own.
  EXPECT_EQ(s.kernel.getVisibilityTestCircle(), nullptr);
}

// ------------------------------------------------------------ driver

std::vector<double> g_reports;
// The number of the report, counted from 1, at which Record asks for the abort. The value -1 never
// equals a count and so lets a run finish. Both globals outlive a test, so each user sets them
// before its run.
int g_abortAt = -1;
void Record(double percent, bool& abort) {
  g_reports.push_back(percent);
  if (static_cast<int>(g_reports.size()) == g_abortAt) abort = true;
}

TEST(Iso5006Driver, ProgressWeights) {
  {
    Scene s(50,
            {ISO_5006::SECTOR_A, ISO_5006::SECTOR_B, ISO_5006::SECTOR_C, ISO_5006::SECTOR_D,
             ISO_5006::SECTOR_E, ISO_5006::SECTOR_F},
            true);
    s.Pillar();
    g_reports.clear();
    g_abortAt = -1;
    s.Run(nullptr, Record);
    const std::vector<double> shares = s.kernel.getShares();
    // The shares are scaled so that the work of this scene makes up 100 percent. Without mirrors
    // and cameras the figures match weights of 1, 18, 5, 1 and 1, a sum of 26: 18/26 is 69.23
    // percent. The last report, 96.15 percent, is 25/26, so it comes before the final step is
    // counted.
    EXPECT_NEAR(shares[2], 69.23, 0.005);
    ASSERT_FALSE(g_reports.empty());
    EXPECT_NEAR(g_reports.back(), 96.15, 0.005);
    for (std::size_t i = 1; i < g_reports.size(); ++i) EXPECT_GE(g_reports[i], g_reports[i - 1]);
  }
  {
    Scene s(50, {ISO_5006::SECTOR_A}, true);
    s.Pillar();
    Iso5006SimulParams::TSpiegel m;
    m.name = "M1";
    m.triangles = Quad({{1500, 0, 1500}, {1500, 300, 1500}, {1500, 300, 1200}, {1500, 0, 1200}},
                       {-0.7071, 0, -0.7071});
    s.input.mirrors.push_back(std::move(m));
    // The input stores just the address of the camera, so the object has to live until the run is
    // over.
    Camera cam("C1", {0, -2000, 2500}, {0, -1, -1}, {0, 0, 1}, {0, 0, 0}, 60, 60, "");
    s.input.cameras.push_back({"C1", "", Iso5006SimulParams::ACTIVE, &cam});
    s.Run();
    // These eight weights add up to exactly 100. With the boundary, a mirror and a camera all
    // present, the shares therefore equal the weights without any scaling.
    const std::vector<double> raw = {4, 1, 18, 5, 55, 15, 1, 1};
    const std::vector<double> shares = s.kernel.getShares();
    for (std::size_t i = 0; i < raw.size(); ++i) EXPECT_NEAR(shares[i], raw[i], 1e-12) << i;
  }
}

TEST(Iso5006Driver, ProtocolLinesAndTimings) {
  for (bool ignore : {false, true}) {
    Scene s(50, {ISO_5006::SECTOR_A}, true);
    s.Pillar();
    s.input.ignoreDirectView = ignore;
    std::ostringstream protocol;
    s.Run(&protocol);
    const std::string p = protocol.str();
    // Searching backwards from position 0 can only match at the very start, so this is a test for
    // the prefix. The author's name after it varies with the environment and is left open.
    EXPECT_EQ(p.rfind("Korvel V3.9.17\nISO 5006 Protocol- / Performancefile\n\nauthor: ", 0), 0u);
    for (const char* line :
         {"\nstart time: ", "\nsystem: ", "\nhost: ", "\n   Number of Parts:             1\n",
          "\n   Number of TriangleMeshes:    1\n", "\n   Number of Triangles:         12\n",
          "\n   Number of active Sectors:    1\n", "\n   RB Active:                   1\n",
          "\n   Accuracy VTC:                50mm\n", "\nEnd time: "})
      EXPECT_NE(p.find(line), std::string::npos) << line;
    const std::regex time("[0-9]{2}/[0-9]{1,2}/[0-9]{4}, [0-9]{1,2}:[0-9]{2}:[0-9]{2}");
    EXPECT_TRUE(std::regex_search(p, time));
    const std::string number = "( +[0-9]+\\.[0-9]) s \\(clock: ( +[0-9]+\\.[0-9]) s\\)\n";
    // The label goes into the regular expression as it stands, so its dots must arrive escaped.
    // Its trailing blanks are significant too, because the protocol pads the labels to one width.
    // The number n is how often the phase was timed.
    auto timing = [&](const std::string& label, int n) {
      return std::regex(label + ":    " + std::to_string(n) + "\\. Average time: " + number);
    };
    EXPECT_TRUE(
        std::regex_search(p, timing("1\\. ISO 5006 Kernel Calculation: Init            ", 1)));
    if (ignore) {
      EXPECT_NE(p.find("\n2. ISO 5006 Kernel Calculation: Direct View ignored\n"),
                std::string::npos);
      EXPECT_TRUE(
          std::regex_search(p, timing("3\\. ISO 5006 Kernel Calculation: Mirror View     ", 2)));
    } else {
      EXPECT_TRUE(
          std::regex_search(p, timing("2\\. ISO 5006 Kernel Calculation: Direct View     ", 2)));
      EXPECT_TRUE(
          std::regex_search(p, timing("5\\. ISO 5006 Kernel Calculation: Evaluate Shadows", 5)));
    }
  }
}

TEST(Iso5006Driver, DirectViewIgnoredKeepsTheWholeShadow) {
  Scene s(50, {ISO_5006::SECTOR_A}, false);
  s.Pillar();
  s.input.ignoreDirectView = true;
  const Iso5006Kern::tResult r = s.Run();
  EXPECT_TRUE(r.visibleRangesVTC.empty());
  const Sh* whole = Widest(r.shadowsVTC, ISO_5006::SECTOR_A);
  ASSERT_NE(whole, nullptr);
  // Sector A is shadowed end to end.
  const auto range = s.kernel.getVisibilityTestCircle()->getSectorRanges().at(ISO_5006::SECTOR_A);
  // Without the direct view nothing lights the ground, so the shadow has to span the sector from
  // end to end. The tolerance of 0.5 degrees is about two raster cells, since 50 mm at a radius of
  // 12000 are 0.24 degrees.
  EXPECT_NEAR(whole->getStartAngle(), range.start, 0.5);
  EXPECT_NEAR(whole->getEndAngle(), range.end, 0.5);
}

TEST(Iso5006Driver, PgmDumpNames) {
  TempDir out;
  // The variable has to be set before the scene exists, because its kernel is asked for the
  // directory right after construction. The kernel appends the slash, so the file names can simply
  // be joined to the directory.
  korvel_test::ScopedEnv pgm("KORVEL_ISO5006_WRITE_SHADOWS_AS_PGMS", out.path());
  Scene s(50, {ISO_5006::SECTOR_A}, true);
  EXPECT_TRUE(s.kernel.writesPGMs());
  EXPECT_EQ(s.kernel.getPGMDirectory(), out.path() + "/");
  s.Pillar();
  Iso5006SimulParams::TSpiegel m;
  m.name = "M1";
  m.triangles = Quad({{1500, 0, 1500}, {1500, 300, 1500}, {1500, 300, 1200}, {1500, 0, 1200}},
                     {-0.7071, 0, -0.7071});
  s.input.mirrors.push_back(std::move(m));
  s.Run();
  for (const char* name :
       {"ScanLine_VTC_DirectView.pgm", "ScanLine_RB_Front_DirectView.pgm",
        "ScanLine_RB_Rear_DirectView.pgm", "ScanLine_RB_Left_DirectView.pgm",
        "ScanLine_RB_Right_DirectView.pgm", "ScanLine_VTC_MirrorView_M1.pgm",
        "ScanLine_RB_Front_MirrorView_M1.pgm", "ScanLine_VTC_MirrorView_All.pgm"}) {
    const std::string text = TempDir::read(out.file(name));
    EXPECT_EQ(text.rfind("P2", 0), 0u) << name;
  }
  // The test circle's raster is 480 cells of 50 mm across (481 samples).
  std::istringstream head(TempDir::read(out.file("ScanLine_VTC_DirectView.pgm")));
  std::string line, size;
  // A text PGM starts with its magic number and may carry comment lines. The first line that is
  // neither holds the width and the height.
  while (std::getline(head, line))
    if (line != "P2" && line.rfind("#", 0) != 0) {
      size = line;
      break;
    }
  int w = 0, h = 0;
  std::istringstream(size) >> w >> h;
  EXPECT_EQ(w, 481);
  EXPECT_EQ(h, 481);
  korvel_test::ScopedEnv empty("KORVEL_ISO5006_WRITE_SHADOWS_AS_PGMS", std::string());
  Iso5006Kern k;
  EXPECT_TRUE(k.writesPGMs());
  EXPECT_EQ(k.getPGMDirectory(), "");
}

// Turns a result into text so that two runs can be compared with a single equality. For the circle
// each judged shadow is printed with its sector; for the boundary the length and the number of
// points stand for each shadow.
std::string Summary(const Iso5006Kern::tResult& r) {
  std::ostringstream o;
  for (const auto& e : r.shadowsVTC)
    for (const Sh& s : e.second) o << e.first << " " << s << "\n";
  for (const auto& s : r.shadowsRB.shadows) o << s.length << " " << s.points.size() << "\n";
  return o.str();
}

TEST(Iso5006Driver, UserAbortAtAnyPhaseLeavesTheKernelUsable) {
  Scene s(50, {ISO_5006::SECTOR_A}, true);
  s.Pillar();
  g_abortAt = -1;
  g_reports.clear();
  const std::string clean = Summary(s.Run(nullptr, Record));
  // The undisturbed run also counts the progress reports. The loop then aborts at each of them in
  // turn, so every point where the kernel can be stopped is covered without knowing its phases.
  const int steps = static_cast<int>(g_reports.size());
  ASSERT_GT(steps, 3);
  for (int k = 1; k <= steps; ++k) {
    g_reports.clear();
    g_abortAt = k;
    std::string what;
    try {
      s.Run(nullptr, Record);
    } catch (const char* text) {
      what = text;
    }
    // The abort arrives as a thrown C string. If a run ignores the request, `what` stays empty and
    // this comparison fails.
    EXPECT_EQ(what, "User Abort") << k;
    g_abortAt = -1;
    // The same kernel runs again right after the abort. Anything left behind by the broken-off
    // run, such as set raster cells, would change the text and show up here.
    EXPECT_EQ(Summary(s.Run(nullptr, Record)), clean) << k;
  }
}

TEST(Iso5006Driver, ConfigurationWithoutVehicleTypeAndGeometryErrors) {
  Scene s(50, {ISO_5006::SECTOR_A}, true);
  s.Pillar();
  const Iso5006ConfigParam unprepared = Config(s.dir.path(), "", "", false);
  long code = 0;
  try {
    s.kernel.startCalculation(s.input, unprepared, 0, nullptr, nullptr, nullptr);
  } catch (const Iso5006Error& e) {
    code = e.getErrorCode();
  }
  // The code starts at 0, so a run that accepts the unprepared configuration without an exception
  // fails here as well.
  EXPECT_EQ(code, 308);
  // A zero radius reaches the caller as the circle's text; the kernel can
  // run again afterwards.
  const Iso5006ConfigParam bad = Config(s.dir.path(), "RADIUS_OF_TEST_CIRCLE_VTC = 0\n");
  // The extra line follows the shipped radius of 12000 in the same section, so this case relies on
  // the later entry taking effect. The failure comes as a C string and not as an Iso5006Error,
  // hence the different handler.
  std::string what;
  try {
    s.kernel.startCalculation(s.input, bad, 0, nullptr, nullptr, nullptr);
  } catch (const char* text) {
    what = text;
  }
  EXPECT_FALSE(what.empty());
  EXPECT_EQ(s.kernel.getVisibilityTestCircle(), nullptr);
  EXPECT_NO_THROW(s.Run());
  EXPECT_NE(s.kernel.getVisibilityTestCircle(), nullptr);
}

TEST(Iso5006Driver, ExportsOfPlaneZeroAgreeWithTheShadows) {
  Scene s(20, {ISO_5006::SECTOR_A}, true);
  s.Pillar();
  const Iso5006Kern::tResult r = s.Run();
  const Sh* shadow = Widest(r.shadowsVTC, ISO_5006::SECTOR_A);
  ASSERT_NE(shadow, nullptr);
  t3DTriangleList mesh = s.kernel.createTriangleListVTC();
  ASSERT_GT(mesh.numOfTriangles, 0);
  // The shadow's middle, pulled 100 mm inwards, lies on the mesh.
  t3DPoint m = shadow->getMiddlePoint();
  const t3DPoint f = s.kernel.getFPCP();
  const double len = std::hypot(m.x - f.x, m.y - f.y);
  // The middle point lies on the rim of the circle, where the mesh ends. Moving it 100 mm, or five
  // cells, towards the centre makes the containment test independent of how the rim is rastered.
  m = {m.x - 100 * (m.x - f.x) / len, m.y - 100 * (m.y - f.y) / len, 0};
  bool covered = false;
  double zmax = -1e9, zmin = 1e9;
  for (int i = 0; i < mesh.numOfTriangles; ++i) {
    const t3DTriangle& t = mesh.listOfTriangles[i];
    const t3DPoint &a = *t.vertices[0], &b = *t.vertices[1], &c = *t.vertices[2];
    zmax = std::max({zmax, a.z, b.z, c.z});
    zmin = std::min({zmin, a.z, b.z, c.z});
    // Twice the signed area of the triangle p, q, x: positive when x lies to the left of the line
    // from p to q. Three values of the same sign mean that the point is inside, and accepting both
    // signs makes the winding irrelevant.
    auto side = [](const t3DPoint& p, const t3DPoint& q, const t3DPoint& x) {
      return (q.x - p.x) * (x.y - p.y) - (q.y - p.y) * (x.x - p.x);
    };
    const double d1 = side(a, b, m), d2 = side(b, c, m), d3 = side(c, a, m);
    if ((d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0)) covered = true;
  }
  EXPECT_TRUE(covered);
  EXPECT_EQ(zmax, 0.0);
  EXPECT_EQ(zmin, 0.0);
  // The exported mesh belongs to the caller, who has to free it; the kernel keeps no hold on it.
  Iso5006SimulParams::destroy3DTriangleList(mesh);
  const auto polygons = s.kernel.calculateVTCShadowPolygons();
  ASSERT_FALSE(polygons.empty());
  // The front side's mesh lies in its plane; a kernel without a boundary
  // has no side to export.
  t3DTriangleList front = s.kernel.createTriangleListRB(ISO_5006::RB_FRONT);
  ASSERT_GT(front.numOfTriangles, 0);
  const double yFront = s.kernel.getRectangularBoundary()->getFrontCoordinate();
  for (int i = 0; i < front.numOfPoints; ++i) EXPECT_EQ(front.listOfPoints[i].y, yFront);
  Iso5006SimulParams::destroy3DTriangleList(front);
  EXPECT_FALSE(s.kernel.calculateRBShadowPolygons(ISO_5006::RB_FRONT).empty());
  Scene noBoundary(50);
  noBoundary.Pillar();
  noBoundary.Run();
  EXPECT_TRUE(noBoundary.kernel.calculateRBShadowPolygons(ISO_5006::RB_FRONT).empty());
  t3DTriangleList none = noBoundary.kernel.createTriangleListRB(ISO_5006::RB_FRONT);
  EXPECT_EQ(none.numOfTriangles, 0);
}

// ------------------------------------------------------------ mirror and camera

t3DVector Unit(t3DVector v) {
  // The vector must not be zero, since its length is the divisor.
  const double l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return {v.x / l, v.y / l, v.z / l};
}
t3DVector Cross(const t3DVector& a, const t3DVector& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// A square mirror of side 300 centred at m that reflects the ray from the
// lamp f towards the target t.
Iso5006SimulParams::TSpiegel Mirror(const std::string& name, t3DPoint f, t3DPoint m, t3DPoint t,
                                    t3DPoint corners[4], t3DVector& normal) {
  const t3DVector d = Unit({m.x - f.x, m.y - f.y, m.z - f.z});
  const t3DVector r = Unit({t.x - m.x, t.y - m.y, t.z - m.z});
  // A mirror changes a direction only along its normal, so the difference of the incoming and
  // outgoing unit vectors has that direction. The target must not lie straight behind the mirror,
  // because the difference would then vanish.
  normal = Unit({d.x - r.x, d.y - r.y, d.z - r.z});
  // a is horizontal and b completes it within the mirror's plane; both have length 1. This needs a
  // normal that is not vertical, as its product with the Z axis would otherwise be zero.
  const t3DVector a = Unit(Cross(normal, {0, 0, 1}));
  const t3DVector b = Cross(normal, a);
  const double h = 150;
  const int sa[4] = {-1, 1, 1, -1}, sb[4] = {-1, -1, 1, 1};
  // The sign tables go once round the square, which the split into the triangles 0, 1, 2 and 0, 2,
  // 3 requires. The corners are also passed back to the caller, who sends them to the reference.
  for (int k = 0; k < 4; ++k)
    corners[k] = {m.x + h * (sa[k] * a.x + sb[k] * b.x), m.y + h * (sa[k] * a.y + sb[k] * b.y),
                  m.z + h * (sa[k] * a.z + sb[k] * b.z)};
  Iso5006SimulParams::TSpiegel mirror;
  mirror.name = name;
  const t3DPoint c[4] = {corners[0], corners[1], corners[2], corners[3]};
  mirror.triangles = Quad(c, normal);
  return mirror;
}

// Plane bits of the test circle's raster at the sample points inside the
// circle, one character per point.
std::string Bits(const Iso5006Kern& k, int bit) {
  const ScanLineAlgPoly& r = *k.getVTCRaster();
  int sx = 0, sy = 0;
  r.getInternalSize(sx, sy);
  std::string out;
  const t2DPoint c = k.getVisibilityTestCircle()->getCenter();
  const double rad = k.getVisibilityTestCircle()->getRadius();
  for (int i = 0; i < sx; ++i)
    for (int j = 0; j < sy; ++j) {
      const auto p = r.getExternalCoords(i, j);
      // Samples less than 30 mm from the rim or outside it are left out, so rounding at the rim
      // cannot matter. The skipped samples depend only on the raster and circle, so strings from
      // equal set-ups can be compared character by character.
      if (std::hypot(p.first - c.x, p.second - c.y) > rad - 30) continue;
      out += r.isSet(i, j, bit) ? '1' : '0';
    }
  return out;
}

TEST(Iso5006MirrorView, FlatMirrorShowsTheGroundBehindThePillar) {
  auto scene = [](Scene& s) {
    s.Pillar();
    // Moving both lamps to the centre makes them coincide, which matches the single lamp given to
    // the reference for the mirror.
    s.input.sectorDistances[ISO_5006::SECTOR_A].distLeftLamp.setValueMM(0);
    s.input.sectorDistances[ISO_5006::SECTOR_A].distRightLamp.setValueMM(0);
  };
  Scene direct(20);
  scene(direct);
  direct.Run();
  const std::string plane0 = Bits(direct.kernel, 0);

  Scene s(20);
  scene(s);
  const t3DPoint f = {0, 20, 680};
  t3DPoint corners[4];
  t3DVector n;
  // The target (0, 12020, 0) is the point of the circle straight ahead, in the middle of the
  // pillar's shadow. The mirror stands beside the pillar and brings just that ground into view.
  s.input.mirrors.push_back(Mirror("M1", f, {1500, 1500, 1200}, {0, 12020, 0}, corners, n));
  const Iso5006Kern::tResult r = s.Run();
  std::ostringstream req;
  req.precision(17);
  req << "{\"mode\":\"mirror\",\"lamp\":" << Pt(f) << ",\"corners\":[" << Pt(corners[0]) << ","
      << Pt(corners[1]) << "," << Pt(corners[2]) << "," << Pt(corners[3])
      << "],\"normal\":" << Pt(n) << ",\"centre\":[0,20],\"radius\":12000}";
  const std::string answer = Oracle(s.dir, req.str());
  ASSERT_TRUE(r.mirrorRangesVTC.count("M1"));
  const auto& ranges = r.mirrorRangesVTC.at("M1");
  ASSERT_TRUE(ranges.count(ISO_5006::SECTOR_A));
  ASSERT_EQ(ranges.at(ISO_5006::SECTOR_A).size(), 1u);
  const Sh& seen = ranges.at(ISO_5006::SECTOR_A).front();
  EXPECT_NEAR(seen.getStartAngle(), Num(answer, "start"), 0.1);
  EXPECT_NEAR(seen.getEndAngle(), Num(answer, "end"), 0.1);

  // Plane 0 = the direct shadow without what the mirror shows (plane 1).
  const std::string final0 = Bits(s.kernel, 0), mirror1 = Bits(s.kernel, 1);
  ASSERT_EQ(final0.size(), plane0.size());
  int lost = 0, wrong = 0;
  for (std::size_t i = 0; i < final0.size(); ++i) {
    // A set bit means shadow. A cell stays dark in the end only if the direct view misses it and
    // the mirror misses it too.
    const bool expected = plane0[i] == '1' && mirror1[i] == '1';
    if ((final0[i] == '1') != expected) ++wrong;
    if (plane0[i] == '1' && final0[i] == '0') ++lost;
  }
  EXPECT_EQ(wrong, 0);
  // Without this bound the comparison would also pass for a mirror that shows nothing of the
  // shadow.
  EXPECT_GT(lost, 100);

  // Turned so that its centre ray goes upwards, the mirror shows nothing.
  Scene up(20);
  scene(up);
  up.input.mirrors.push_back(Mirror("M1", f, {1500, 1500, 1200}, {0, 12020, 5000}, corners, n));
  const Iso5006Kern::tResult u = up.Run();
  std::size_t visible = 0;
  // The mirror still has its entry in the result although it shows nothing, so at() finds it; only
  // the lists inside are empty.
  for (const auto& e : u.mirrorRangesVTC.at("M1")) visible += e.second.size();
  EXPECT_EQ(visible, 0u);
  EXPECT_EQ(Bits(up.kernel, 0), plane0);
}

TEST(Iso5006MirrorView, MirrorsWithoutTrianglesOrInactiveAreSkipped) {
  Scene s(50);
  s.Pillar();
  Iso5006SimulParams::TSpiegel empty;
  empty.name = "E";
  s.input.mirrors.push_back(std::move(empty));
  Iso5006SimulParams::TSpiegel off;
  off.name = "O";
  off.status = Iso5006SimulParams::INACTIVE;
  s.input.mirrors.push_back(std::move(off));
  std::ostringstream protocol;
  const Iso5006Kern::tResult r = s.Run(&protocol);
  EXPECT_TRUE(r.mirrorRangesVTC.empty());
  // The mirror without triangles still counts as active in the protocol, while the inactive one
  // does not. Neither of them gets an entry among the results.
  EXPECT_NE(protocol.str().find("   Number of active Mirrors:    1\n"), std::string::npos);
}

// Whether the segment from a to b meets the axis-parallel box (slabs).
bool SegmentMeetsBox(t3DPoint a, t3DPoint b, t3DPoint lo, t3DPoint hi) {
  double t0 = 0, t1 = 1;
  const double o[3] = {a.x, a.y, a.z}, d[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
  const double l[3] = {lo.x, lo.y, lo.z}, h[3] = {hi.x, hi.y, hi.z};
  for (int k = 0; k < 3; ++k) {
    // A segment that runs parallel to a pair of faces would divide by zero. It can only meet the
    // box if it already lies between them, and then this axis puts no limit on it.
    if (std::fabs(d[k]) < 1e-12) {
      if (o[k] < l[k] || o[k] > h[k]) return false;
      continue;
    }
    double u = (l[k] - o[k]) / d[k], v = (h[k] - o[k]) / d[k];
    if (u > v) std::swap(u, v);
    // [t0, t1] is the part of the segment that lies within all slabs handled so far. It starts as
    // the whole segment and only shrinks; once it is empty the box is missed. A mere touch leaves
    // t0 equal to t1 and counts as a meeting.
    t0 = std::max(t0, u);
    t1 = std::min(t1, v);
    if (t0 > t1) return false;
  }
  return true;
}

TEST(Iso5006CameraView, FootprintClearsPlaneOneExceptWhereAPartHides) {
  Scene s(50, {ISO_5006::SECTOR_A, ISO_5006::SECTOR_B, ISO_5006::SECTOR_C, ISO_5006::SECTOR_D,
               ISO_5006::SECTOR_E, ISO_5006::SECTOR_F});
  s.Pillar();
  const t3DPoint lo = {-300, -4200, 0}, hi = {300, -3800, 800};  // a block behind the machine
  s.input.parts["rear"].push_back(Box(lo, hi));
  Camera cam("C1", {0, -2000, 2500}, {0, -1, -0.6}, {0, 0, 1}, {0, 0, 0}, 40, 60, "");
  s.input.cameras.push_back({"C1", "", Iso5006SimulParams::ACTIVE, &cam});
  Camera unused("C2", {0, 0, 3000}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}, 40, 60, "");
  s.input.cameras.push_back({"C2", "", Iso5006SimulParams::INACTIVE, &unused});
  s.input.cameras.push_back({"C3", "", Iso5006SimulParams::ACTIVE, nullptr});
  const Iso5006Kern::tResult r = s.Run();
  // Only C1 may appear: C2 is inactive, and C3 is active but has no Camera object.
  EXPECT_EQ(r.cameraRangesVTC.size(), 1u);
  EXPECT_TRUE(r.cameraRangesVTC.count("C1"));

  const std::vector<t3DPoint> c = cam.getViewPlanePoints(100);
  const t3DPoint eye = cam.getCameraCenter();
  std::ostringstream req;
  req.precision(17);
  req << "{\"mode\":\"camera\",\"eye\":" << Pt(eye) << ",\"corners\":[" << Pt(c[0]) << ","
      << Pt(c[1]) << "," << Pt(c[2]) << "," << Pt(c[3]) << "]}";
  const std::string answer = Oracle(s.dir, req.str());
  std::vector<t2DPoint> quad;
  std::size_t at = answer.find("[[");
  for (int k = 0; k < 4; ++k) {
    // The search starts at the outer bracket of the list, so each step lands on the opening
    // bracket of the next point. The y value begins one character after the place where reading x
    // stopped.
    at = answer.find('[', at + 1);
    const char* p = answer.c_str() + at + 1;
    char* end = nullptr;
    const double x = std::strtod(p, &end);
    const double y = std::strtod(end + 1, nullptr);
    quad.push_back({x, y});
  }
  auto edgeDistance = [&](t2DPoint p, bool& inside) {
    double best = 1e300;
    int sign = 0;
    inside = true;
    for (int k = 0; k < 4; ++k) {
      const t2DPoint a = quad[k], b = quad[(k + 1) % 4];
      const double ex = b.x - a.x, ey = b.y - a.y, len = std::hypot(ex, ey);
      // The signed distance from the edge's line. The point is inside when the sign is the same
      // for all four edges, which holds for a convex footprint in either winding.
      const double cross = (ex * (p.y - a.y) - ey * (p.x - a.x)) / len;
      const int sg = cross > 0 ? 1 : -1;
      if (sign == 0) sign = sg;
      if (sg != sign) inside = false;
      const double t = std::clamp(((p.x - a.x) * ex + (p.y - a.y) * ey) / (len * len), 0.0, 1.0);
      best = std::min(best, std::hypot(p.x - a.x - t * ex, p.y - a.y - t * ey));
    }
    return best;
  };
  const ScanLineAlgPoly& raster = *s.kernel.getVTCRaster();
  const double cell = 50;
  int checked = 0, wrong = 0, hiddenSeen = 0, clearSeen = 0;
  for (double x = -11000; x <= 11000; x += 100)
    for (double y = -11000; y <= 11000; y += 100) {
      if (std::hypot(x, y - 20) > 11800) continue;
      bool inside = false;
      // Close to the outline the raster may round either way, so cells within 75 mm of it are not
      // judged.
      if (edgeDistance({x, y}, inside) < 1.5 * cell) continue;
      bool hidden = SegmentMeetsBox(eye, {x, y, 0}, lo, hi);
      bool border = false;
      // The same caution applies to the block's shadow: if a point 100 mm away in x and y has a
      // different answer, the sample is near that shadow's border and is passed over.
      for (double dx : {-2 * cell, 2 * cell})
        for (double dy : {-2 * cell, 2 * cell})
          if (SegmentMeetsBox(eye, {x + dx, y + dy, 0}, lo, hi) != hidden) border = true;
      if (border) continue;
      const bool expectedShadow = !inside || hidden;
      ++checked;
      if (inside && hidden) ++hiddenSeen;
      if (inside && !hidden) ++clearSeen;
      if (raster.isSet(x, y, 1) != expectedShadow) ++wrong;
    }
  // These lower bounds make sure that enough samples survive the exclusions and that both hidden
  // and clearly visible ground was really looked at.
  EXPECT_GT(checked, 1000);
  EXPECT_GT(hiddenSeen, 10);
  EXPECT_GT(clearSeen, 100);
  EXPECT_EQ(wrong, 0);
}

// ------------------------------------------------------------ both occlusion methods

// The method in use, the segment tests over a fan of segments and a run's
// judged shadows through a mirror on the pillar scene.
std::string OcclusionDigest() {
  std::ostringstream o;
  Scene s(50);  // its kernel reads the switch
  o << "method " << Iso5006Kern::usesNewIntersectionMethod() << "\n";
  s.Pillar();
  s.input.parts["rear"].push_back(Box({-300, -4200, 0}, {300, -3800, 800}));
  t3DPoint corners[4];
  t3DVector n;
  s.input.mirrors.push_back(
      Mirror("M1", {0, 20, 680}, {1500, 1500, 1200}, {0, 12020, 0}, corners, n));
  const Iso5006Kern::tResult r = s.Run();
  // The fan has 720 directions at four heights, all starting from the lamp centre and ending 5000
  // from it, beyond both the pillar and the rear block. One character per segment lets a single
  // differing answer show up in the text.
  for (double a = 0; a < 360; a += 0.5)
    for (double z : {0.0, 500.0, 1999.0, 2100.0}) {
      const t3DPoint to = {5000 * std::cos(a * M_PI / 180), 20 + 5000 * std::sin(a * M_PI / 180),
                           z};
      o << s.kernel.rayIntersectsTriangleMeshes({0, 20, 680}, to, s.input.parts);
    }
  // Segments that end on a face.
  o << s.kernel.rayIntersectsTriangleMeshes({0, 20, 680}, {0, 2820, 500}, s.input.parts)
    << s.kernel.rayIntersectsTriangleMeshes({0, 3220, 500}, {0, 9000, 500}, s.input.parts) << "\n";
  o << Summary(r);
  for (const auto& e : r.mirrorRangesVTC.at("M1"))
    for (const Sh& x : e.second) o << x << "\n";
  return o.str();
}

TEST(Iso5006Occlusion, BothMethodsAgreeOnTheScenes) {
  const std::string own = OcclusionDigest();
  // This test runs in two roles. When the variable is set, the process is the child started below:
  // it writes its digest to the named file and stops, so it does not start a further child.
  if (const char* out = std::getenv("ISO5006_KERNEL_DIGEST_OUT")) {
    std::ofstream(out) << own;
    return;
  }
  ASSERT_EQ(own.rfind("method 1\n", 0), 0u);
  TempDir dir;
  const std::string file = dir.file("digest.txt");
  {
    // The child process inherits both variables and so works with the old method from its start.
    // It runs this same binary through /proc/self/exe, narrowed to this one test.
    korvel_test::ScopedEnv old("KORVEL_ISO5006_USE_OLD_RAY_INTERSECTION_METHOD", std::string("1"));
    korvel_test::ScopedEnv digest("ISO5006_KERNEL_DIGEST_OUT", file);
    ASSERT_EQ(
        korvel_test::RunToolWithOutput(
            {"/proc/self/exe", "--gtest_filter=Iso5006Occlusion.BothMethodsAgreeOnTheScenes"}),
        0);
  }
  const std::string other = TempDir::read(file);
  ASSERT_EQ(other.rfind("method 0\n", 0), 0u);
  // The first line, nine characters with its line end, names the method and must differ. All the
  // rest has to be identical.
  EXPECT_EQ(other.substr(9), own.substr(9));
  // The search also starts after the first line, since the method number there is itself a 1.
  EXPECT_NE(own.find('1', 9), std::string::npos);  // some segments are blocked
}

// ------------------------------------------------------------ test client

TEST(Iso5006Client, SimulationFileAndObjSceneGiveTheSameRun) {
  Scene direct(50, {ISO_5006::SECTOR_A}, true);
  direct.Pillar();
  const std::string expected = Summary(direct.Run());

  TempDir dir;
  {
    Iso5006SimulParams named;
    // The positions written here match the points of the OBJ scene, but the names set below make
    // LoadScene fetch them from the scene by group.
    StandardInput(named, 50, {ISO_5006::SECTOR_A}, true);
    named.vehicleGeometry = {"pillar"};
    named.seatIndexPointName = "SIP";
    named.vehicleEdgeFrontName = "EdgeFront";
    named.vehicleEdgeBackName = "EdgeBack";
    named.vehicleEdgeLeftName = "EdgeLeft";
    named.vehicleEdgeRightName = "EdgeRight";
    named.groundLevelName = "Ground";
    ASSERT_TRUE(named.writeParameters(dir.file("scene.sim")));
  }
  std::string obj;
  int vertices = 0;
  // OBJ numbers its vertices from 1 across the whole file and not per group, so the counter runs
  // on through all calls and serves as the offset for the pillar's faces.
  auto point = [&obj, &vertices](const char* name, double x, double y, double z) {
    obj += std::string("g ") + name + "\nv " + std::to_string(x) + " " + std::to_string(y) + " " +
           std::to_string(z) + "\np " + std::to_string(++vertices) + "\n";
  };
  point("SIP", 0, 0, 0);
  point("EdgeFront", 0, 2000, 0);
  point("EdgeBack", 0, -2000, 0);
  point("EdgeLeft", -1200, 0, 0);
  point("EdgeRight", 1200, 0, 0);
  point("Ground", 0, 0, 0);
  obj += "g pillar\n";
  for (int i = 0; i < 8; ++i)
    obj += "v " + std::to_string((i & 1) ? 200 : -200) + " " +
           std::to_string((i & 2) ? 3220 : 2820) + " " + std::to_string((i & 4) ? 2000 : 0) + "\n";
  // The same twelve triangles as in Box, counted from 0. Six points come first in the file, so
  // corner 0 becomes vertex 7.
  const int faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                            {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
  for (const auto& f : faces)
    obj += "f " + std::to_string(f[0] + vertices + 1) + " " + std::to_string(f[1] + vertices + 1) +
           " " + std::to_string(f[2] + vertices + 1) + "\n";
  const std::string objFile = dir.write("scene.obj", obj);

  // This scene starts without sectors and without a boundary, so both can only become active
  // through the simulation file.
  Scene loaded(50, {}, false);
  std::string error;
  ASSERT_TRUE(LoadScene(dir.file("scene.sim"), objFile, loaded.input, error)) << error;
  ASSERT_EQ(loaded.input.parts.at("pillar").size(), 1u);
  EXPECT_EQ(loaded.input.parts.at("pillar")[0].numOfTriangles, 12);
  EXPECT_EQ(loaded.input.vehicleEdgeFront.y, 2000);
  EXPECT_EQ(Summary(loaded.Run()), expected);

  Iso5006SimulParams missing;
  const std::string bare = dir.write("bare.obj", "g SIP\nv 0 0 0\np 1\n");
  EXPECT_FALSE(LoadScene(dir.file("scene.sim"), bare, missing, error));
  // LoadScene collects all missing names in one message and does not stop at the first, so the
  // pillar is looked for within the text.
  EXPECT_NE(error.find("pillar"), std::string::npos);
}

}  // namespace KORVEL_UNITY_ID
