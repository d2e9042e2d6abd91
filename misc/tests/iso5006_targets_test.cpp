// The ISO 5006 targets: the visibility test circle (sectors, scans of a
// painted raster against closed forms, the joining and filling rules, the
// triangle tests) and the rectangular boundary (corners and planes for every
// axis, shadows along the faces, the corner join, gap columns, effective
// lengths and the ordering by angle).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/baseutils.h"
#include "misc/iso5006/RectangularBoundary.h"
#include "misc/iso5006/ScanLineAlgPoly.h"
#include "misc/iso5006/VisibilityTestCircle.h"

namespace KORVEL_UNITY_ID {

using ISO_5006::VTCSector;
typedef VisibilityTestCircle VTC;
typedef VTC::Shadow Sh;

std::string Thrown(const std::function<void()>& f) {
  try {
    f();
  } catch (const char* text) {
    return text;
  }
  return "";
}

const VTC::SectorSet kAll = {ISO_5006::SECTOR_C, ISO_5006::SECTOR_A, ISO_5006::SECTOR_B,
                             ISO_5006::SECTOR_D, ISO_5006::SECTOR_F, ISO_5006::SECTOR_E};

// The standard's circle about the origin, forward along +y.
VTC Circle(const VTC::SectorSet& active = kAll) {
  return VTC({0, 0}, {0, 1}, 0.0, 12000, 9500, 45, active);
}

// A raster over the circle with wedges from the centre painted into plane 0,
// each given by its angles (degrees, counter-clockwise from the right).
struct Painted {
  ScanLineAlgPoly raster{10.0};
  Painted() { raster.init(-12100, 12100, -12100, 12100); }
  void wedge(double fromDeg, double toDeg) {
    if (toDeg < fromDeg) toDeg += 360;
    for (double a = fromDeg; a < toDeg; a += 10) {
      const double b = std::min(a + 10, toDeg);
      // Angles from the right (+x), counter-clockwise.
      const double r = 13000;
      raster.addTriangle({0, 0}, {r * std::cos(a * M_PI / 180), r * std::sin(a * M_PI / 180)},
                         {r * std::cos(b * M_PI / 180), r * std::sin(b * M_PI / 180)}, 0, false);
    }
  }
};

TEST(TestCircle, SectorsAndConstruction) {
  const VTC c = Circle();
  const double ends[6] = {66.682, 113.318, 180, 225, 315, 360};
  const VTCSector order[6] = {ISO_5006::SECTOR_C, ISO_5006::SECTOR_A, ISO_5006::SECTOR_B,
                              ISO_5006::SECTOR_D, ISO_5006::SECTOR_F, ISO_5006::SECTOR_E};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(c.getSectorRanges().at(order[i]).end, ends[i], 1e-3) << i;
  EXPECT_NEAR(c.getDeltaAngle(), 180 / (M_PI * 12000), 1e-15);
  EXPECT_EQ(VTC::getSectorString(ISO_5006::SECTOR_F), "Sector F");
  EXPECT_EQ(VTC::getSectorString(static_cast<VTCSector>(9)), "");
  // Angles: forward 90, left 180, backward 270; exactly 0 is in C.
  EXPECT_NEAR(c.calcAngleOfPoint({0, 5}), 90, 1e-12);
  EXPECT_NEAR(c.calcAngleOfPoint({-5, 0}), 180, 1e-12);
  EXPECT_NEAR(c.calcAngleOfPoint({0, -5}), 270, 1e-12);
  EXPECT_EQ(c.getSectorFromDirection({1, 0}), ISO_5006::SECTOR_C);
  EXPECT_EQ(c.getSectorFromDirection({0, -1}), ISO_5006::SECTOR_F);
  EXPECT_EQ(c.getSectorFromDirection({-1, -0.1}), ISO_5006::SECTOR_D);
  const t3DPoint front = c.createPointOnVTC(M_PI / 2);
  EXPECT_NEAR(front.x, 0, 1e-9);
  EXPECT_NEAR(front.y, 12000, 1e-9);
  const tSectorGeometry g = c.getSectorGeometry(ISO_5006::SECTOR_A);
  EXPECT_NEAR(g.arc.startAngle * 180 / M_PI, 66.682, 1e-3);
  EXPECT_NEAR(g.endRadius[1].x, -12000 * std::sin(46.636 / 2 * M_PI / 180), 0.5);

  struct Case {
    double radius, chord, angleDE;
    const char* text;
  } bad[] = {{0.05, 9500, 45, "Invalid Radius"},
             {NAN, 9500, 45, "Invalid Radius"},
             {12000, 0.05, 45, "Invalid Chord Length Sector A"},
             {12000, 9500, 0.05, "Invalid Angle Sector D/E"},
             {12000, 9500, 90, "Invalid Angle Sector D/E"},
             {12000, 24000, 45, "Invalid Ratio Radius <-> Chord Length Sector A"}};
  for (const Case& b : bad)
    EXPECT_EQ(Thrown([&] { VTC({0, 0}, {0, 1}, 0, b.radius, b.chord, b.angleDE, kAll); }), b.text);
  VTC::SectorSet none;
  EXPECT_EQ(
      Thrown([&] {
        VTC({0, 0}, {0, 1}, 0, 12000, 9500, 45, none).getSectorGeometry(static_cast<VTCSector>(9));
      }),
      "Sector not found");
}

TEST(TestCircle, PointsAndTrianglesForTheKernel) {
  const VTC c = Circle();
  EXPECT_TRUE(c.pointIsInSectors({12000, 0}, kAll, false));  // on the circle counts inside
  EXPECT_FALSE(c.pointIsInSectors({12001, 0}, kAll, false));
  EXPECT_TRUE(c.pointIsInSectors({12001, 0}, kAll, true));
  EXPECT_FALSE(c.pointIsInSectors({0, 100}, {}, false));
  EXPECT_TRUE(c.pointIsInSector({0, 100}, ISO_5006::SECTOR_A, true));
  EXPECT_FALSE(c.pointIsInSector({0, 100}, ISO_5006::SECTOR_B, true));

  // Beyond the radius on one side: out of reach; on both sides: it crosses.
  EXPECT_TRUE(c.triangleNotInSectors({13000, 0}, {14000, 100}, {13500, -50}, kAll));
  EXPECT_FALSE(c.triangleNotInSectors({-13000, 10}, {13000, 0}, {13000, 20}, kAll));
  // A triangle well in front reaches A but not F.
  EXPECT_FALSE(c.triangleNotInSector({-100, 5000}, {100, 5000}, {0, 6000}, ISO_5006::SECTOR_A));
  EXPECT_TRUE(c.triangleNotInSector({-100, 5000}, {100, 5000}, {0, 6000}, ISO_5006::SECTOR_F));
  EXPECT_TRUE(c.triangleNotInSectors({-100, 5000}, {100, 5000}, {0, 6000}, {}));
}

TEST(TestCircle, RawShadowsOfPaintedWedges) {
  VTC c = Circle();
  c.setDeltaAngle(0.05);
  struct Case {
    double from, to;
  } cases[] = {{30, 50}, {80, 100}, {350, 10}, {200, 201.5}};
  for (const Case& w : cases) {
    Painted p;
    p.wedge(w.from, w.to);
    const VTC::ShadowList raw = c.calcRawShadows(p.raster, 0, false);
    ASSERT_EQ(raw.size(), 1u) << w.from;
    const Sh& s = raw.front();
    EXPECT_EQ(s.getShadowType(), Sh::SHADOW_NORMAL);
    EXPECT_NEAR(s.getStartAngle(), w.from, 2 * 0.05) << w.from;
    EXPECT_NEAR(s.getEndAngle(), w.to, 2 * 0.05) << w.from;
    double span = w.to - w.from;
    if (span < 0) span += 360;
    EXPECT_NEAR(s.getShadowWidth(), 2 * 12000 * std::sin(span / 2 * M_PI / 180), 25.0) << w.from;
    // Visible runs complement the shadow.
    const VTC::ShadowList seen = c.calcRawShadows(p.raster, 0, true);
    ASSERT_EQ(seen.size(), 1u) << w.from;
    EXPECT_NEAR(seen.front().getStartAngle(), s.getEndAngle(), 2 * 0.05);
    EXPECT_NEAR(seen.front().getEndAngle(), s.getStartAngle(), 2 * 0.05);
  }
  // The whole circle in shadow: one run from 0, the wrap-around left alone.
  Painted all;
  all.wedge(0, 359.99);
  const VTC::ShadowList raw = c.calcRawShadows(all.raster, 0, false);
  ASSERT_EQ(raw.size(), 1u);
  EXPECT_EQ(raw.front().getStartAngle(), 0.0);
  EXPECT_NEAR(raw.front().getEndAngle(), 360.0, 0.05);
}

TEST(TestCircle, SectorRulesJoinMarkAndFill) {
  VTC c = Circle();
  c.setDeltaAngle(0.05);
  const double ab = c.getSectorRanges().at(ISO_5006::SECTOR_A).end;
  {
    // Across the A-B boundary: two pieces, joined into the wider sector's.
    Painted p;
    p.wedge(ab - 5, ab + 2);
    const VTC::SectorShadows raw = c.calcShadows(kAll, p.raster, 0, true, 0, 0, 0);
    EXPECT_EQ(raw.at(ISO_5006::SECTOR_A).size(), 1u);
    EXPECT_EQ(raw.at(ISO_5006::SECTOR_B).size(), 1u);
    const VTC::SectorShadows joined = c.calcShadows(kAll, p.raster, 0, false, 0, 0, 0);
    const Sh& a = joined.at(ISO_5006::SECTOR_A).back();
    const Sh& b = joined.at(ISO_5006::SECTOR_B).front();
    EXPECT_EQ(a.getShadowType(), Sh::SHADOW_NORMAL);
    EXPECT_EQ(b.getShadowType(), Sh::SHADOW_NEIGHBOUR_SECTOR_BOUNDARY);
    EXPECT_NEAR(a.getStartAngle(), ab - 5, 0.1);
    EXPECT_NEAR(a.getEndAngle(), ab + 2, 0.1);
  }
  {
    // Across 0: pieces in E and C, joined by the (E, C) rule.
    Painted p;
    p.wedge(357, 8);
    const VTC::SectorShadows joined = c.calcShadows(kAll, p.raster, 0, false, 0, 0, 0);
    const Sh& e = joined.at(ISO_5006::SECTOR_E).back();
    const Sh& cc = joined.at(ISO_5006::SECTOR_C).front();
    EXPECT_EQ(cc.getShadowType(), Sh::SHADOW_NORMAL);  // C holds the wider piece
    EXPECT_EQ(e.getShadowType(), Sh::SHADOW_NEIGHBOUR_SECTOR_BOUNDARY);
    EXPECT_NEAR(cc.getStartAngle(), 357, 0.1);
    EXPECT_NEAR(cc.getEndAngle(), 8, 0.1);
  }
  {
    // Two shadows in F, 1° apart (about 209 mm): closer than 300, so both
    // are ignored and a filling and a filled shadow follow them.
    Painted p;
    p.wedge(250, 260);
    p.wedge(261, 266);
    VTC::SectorShadows s = c.calcShadows(kAll, p.raster, 0, false, 0, 300, 0);
    const VTC::ShadowList& f = s.at(ISO_5006::SECTOR_F);
    ASSERT_EQ(f.size(), 4u);
    auto it = f.begin();
    EXPECT_EQ((it++)->getShadowType(), Sh::SHADOW_IGNORE);
    EXPECT_EQ((it++)->getShadowType(), Sh::SHADOW_IGNORE);
    EXPECT_EQ(it->getShadowType(), Sh::SHADOW_FILLING_CLOSE);
    EXPECT_NEAR(it->getStartAngle(), 260, 0.15);
    EXPECT_NEAR((it++)->getEndAngle(), 261, 0.15);
    EXPECT_EQ(it->getShadowType(), Sh::SHADOW_FILLED);
    EXPECT_NEAR(it->getStartAngle(), 250, 0.15);
    EXPECT_NEAR(it->getEndAngle(), 266, 0.15);
    // Far apart but both narrow: the small filling instead.
    s = c.calcShadows(kAll, p.raster, 0, false, 0, 100, 2500);
    it = s.at(ISO_5006::SECTOR_F).begin();
    std::advance(it, 2);
    EXPECT_EQ(it->getShadowType(), Sh::SHADOW_FILLING_SMALL);
    // Narrower than the minimal width: marked, and then never filled.
    s = c.calcShadows(kAll, p.raster, 0, false, 1500, 300, 0);
    ASSERT_EQ(s.at(ISO_5006::SECTOR_F).size(), 2u);
    EXPECT_EQ(s.at(ISO_5006::SECTOR_F).back().getShadowType(), Sh::SHADOW_IGNORE_SMALL_WIDTH);
    EXPECT_EQ(s.at(ISO_5006::SECTOR_F).front().getShadowType(), Sh::SHADOW_NORMAL);
  }
  {
    // Only the active sectors are scanned; visible ranges per sector.
    VTC front({0, 0}, {0, 1}, 0.0, 12000, 9500, 45, {ISO_5006::SECTOR_A});
    front.setDeltaAngle(0.05);
    Painted p;
    p.wedge(85, 95);
    const VTC::SectorShadows seen = front.calcVisibleRanges({}, p.raster, 0);
    ASSERT_EQ(seen.size(), 1u);
    ASSERT_EQ(seen.at(ISO_5006::SECTOR_A).size(), 2u);
    EXPECT_NEAR(seen.at(ISO_5006::SECTOR_A).front().getEndAngle(), 85, 0.1);
    EXPECT_NEAR(seen.at(ISO_5006::SECTOR_A).back().getStartAngle(), 95, 0.1);
  }
}

TEST(TestCircle, ShadowsPrintThemselves) {
  const tArc arc = {};
  Sh s(Sh::SHADOW_FILLED, {1, 2, 0}, {4, 6, 0}, 10, 20, arc);
  std::ostringstream out;
  out << s;
  EXPECT_EQ(out.str(),
            "    Type: filled shadow\n    From  1 2 0 to 4 6 0\n          (10\xB0 to 20\xB0)\n"
            "    Width 5mm");
  s.setCriteriaSatisfied(1, true);
  EXPECT_EQ(s.areCriteriaSatisfied(), (std::list<bool>{false, true}));
  EXPECT_EQ(s.getMiddlePoint().y, 4.0);
}

// ------------------------------------------------------------ boundary

typedef RectangularBoundary RB;

RB Standard(ISO_5006::VehicleLongitudinalAxis axis = ISO_5006::POS_X_AXIS) {
  return RB({5000, 0, 0}, {-2000, 0, 0}, {0, 1200, 0}, {0, -1200, 0}, axis, 0, 1000, 1000, 1000,
            1000, 1500);
}

TEST(RectangularBoundaryGeometry, CornersPlanesAndChecks) {
  const RB rb = Standard();
  const auto bottom = rb.getRectangularBoundaryBottom();
  std::vector<t3DPoint> b(bottom.begin(), bottom.end());
  EXPECT_EQ(b[0].x, 6000);  // front-left
  EXPECT_EQ(b[0].y, 2200);
  EXPECT_EQ(b[2].x, -3000);  // rear-right
  EXPECT_EQ(b[2].y, -2200);
  EXPECT_EQ(rb.getFrontCoordinate(), 6000);
  EXPECT_EQ(rb.getLeftCoordinate(), 2200);
  EXPECT_EQ(rb.getTopCoordinate(), 1500);
  const tPlane front = rb.getPlane(ISO_5006::RB_FRONT);
  EXPECT_EQ(front.nx, 1);
  EXPECT_EQ(front.d, 6000);
  EXPECT_EQ(rb.getPlane(static_cast<ISO_5006::RBSide>(7)).d, 0);
  EXPECT_EQ(rb.getRectangularBoundary(ISO_5006::RB_LEFT).size(), 5u);
  EXPECT_TRUE(rb.getRectangularBoundary(static_cast<ISO_5006::RBSide>(7)).empty());

  // Every axis: the front-left corner lies ahead and to the left.
  struct Axis {
    ISO_5006::VehicleLongitudinalAxis axis;
    t3DPoint front, rear, left, right, frontLeft;
  } axes[] = {
      {ISO_5006::POS_X_AXIS,
       {5000, 0, 0},
       {-2000, 0, 0},
       {0, 1200, 0},
       {0, -1200, 0},
       {6000, 2200, 0}},
      {ISO_5006::NEG_X_AXIS,
       {-5000, 0, 0},
       {2000, 0, 0},
       {0, -1200, 0},
       {0, 1200, 0},
       {-6000, -2200, 0}},
      {ISO_5006::POS_Y_AXIS,
       {0, 5000, 0},
       {0, -2000, 0},
       {-1200, 0, 0},
       {1200, 0, 0},
       {-2200, 6000, 0}},
      {ISO_5006::NEG_Y_AXIS,
       {0, -5000, 0},
       {0, 2000, 0},
       {1200, 0, 0},
       {-1200, 0, 0},
       {2200, -6000, 0}},
  };
  for (const Axis& a : axes) {
    const RB r(a.front, a.rear, a.left, a.right, a.axis, 0, 1000, 1000, 1000, 1000, 1500);
    const t3DPoint fl = r.getRectangularBoundaryBottom().front();
    EXPECT_EQ(fl.x, a.frontLeft.x) << a.axis;
    EXPECT_EQ(fl.y, a.frontLeft.y) << a.axis;
    // The front plane's normal points away from the machine.
    const tPlane p = r.getPlane(ISO_5006::RB_FRONT);
    EXPECT_GT(p.nx * a.front.x + p.ny * a.front.y, 0) << a.axis;
    EXPECT_NEAR(p.nx * fl.x + p.ny * fl.y, p.d, 1e-9) << a.axis;
  }
  EXPECT_EQ(
      Thrown([] {
        RB({1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, -1, 0}, ISO_5006::POS_X_AXIS, 0, -1, 0, 0, 0, 0);
      }),
      "Invalid Height");
  EXPECT_EQ(
      Thrown([] {
        RB({1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, -1, 0}, ISO_5006::POS_X_AXIS, 0, 0, 0, -1, 0, 10);
      }),
      "Invalid Distance To Vehicle Left");
  EXPECT_EQ(
      Thrown([] {
        RB({1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, -1, 0}, ISO_5006::POS_X_AXIS, 0, 0, 0, 0, 0, 10);
      }),
      "");

  tBSplineSurface s = rb.getSurface(ISO_5006::RB_FRONT, 100);
  ASSERT_NE(s.controlPts, nullptr);
  EXPECT_EQ(s.controlPts[0][0].x, 5900);  // pulled in by the inset
  tBSplineSurface none = rb.getSurface(static_cast<ISO_5006::RBSide>(5), 1);
  EXPECT_EQ(none.controlPts, nullptr);
  kvs_geometry_object o = {};
  o.type = GT_BSPLINE_SURFACE;
  o.data.bsplineSurface = s;
  DestroyGeoObjCont(&o);
}

// Rasters for the four faces, X along the face at 100 mm cells, Y up it.
struct Faces {
  RB::Rasters rasters;
  explicit Faces(const RB& rb) {
    const double lengthLR = rb.getFrontCoordinate() - rb.getRearCoordinate();
    const double lengthFR = rb.getLeftCoordinate() - rb.getRightCoordinate();
    auto make = [&](ISO_5006::RBSide side, double u0, double u1) {
      ScanLineAlgPoly r(100);
      r.init(u0, u1, rb.getBottomCoordinate(), rb.getTopCoordinate());
      rasters.emplace(side, r);
    };
    make(ISO_5006::RB_FRONT, rb.getRightCoordinate(), rb.getLeftCoordinate());
    make(ISO_5006::RB_REAR, rb.getRightCoordinate(), rb.getLeftCoordinate());
    make(ISO_5006::RB_LEFT, rb.getRearCoordinate(), rb.getFrontCoordinate());
    make(ISO_5006::RB_RIGHT, rb.getRearCoordinate(), rb.getFrontCoordinate());
    (void)lengthLR;
    (void)lengthFR;
  }
  // Fills a band of the face from u0 to u1, heights z0 to z1.
  void band(ISO_5006::RBSide side, double u0, double u1, double z0, double z1) {
    ScanLineAlgPoly& r = rasters.at(side);
    r.addTriangle({u0, z0}, {u1, z0}, {u1, z1}, 0, false);
    r.addTriangle({u0, z0}, {u1, z1}, {u0, z1}, 0, false);
  }
};

TEST(RectangularBoundaryShadows, FacesCornersAndGaps) {
  const RB rb = Standard();
  const t3DPoint origin = {1500, 0, 0};
  {
    // A band over the front-left corner: one shadow of four points.
    Faces f(rb);
    f.band(ISO_5006::RB_FRONT, 1200, 2200, 0, 1500);
    f.band(ISO_5006::RB_LEFT, 4000, 6000, 0, 1500);
    const RB::tShadows s = rb.calcShadows(origin, f.rasters, 0, 500, 1e9, 0);
    ASSERT_EQ(s.shadows.size(), 1u);
    const std::vector<t3DPoint> p(s.shadows.front().points.begin(), s.shadows.front().points.end());
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[1].x, p[2].x);
    EXPECT_EQ(p[1].y, p[2].y);
    EXPECT_EQ(p[1].x, 6000);
    EXPECT_EQ(p[1].y, 2200);
    EXPECT_NEAR(s.shadows.front().length, 1000 + 2000, 1e-9);
    EXPECT_TRUE(s.gapShadows.empty());
  }
  {
    // A single covered column: two equal points and length 0; a column of
    // the face's last cell alone gives nothing.
    Faces f(rb);
    f.band(ISO_5006::RB_FRONT, 0, 0, 0, 1500);
    f.band(ISO_5006::RB_REAR, 2200, 2200, 0, 1500);
    const RB::tShadows s = rb.calcShadows(origin, f.rasters, 0, 500, 1e9, 0);
    ASSERT_EQ(s.shadows.size(), 1u);
    EXPECT_EQ(s.shadows.front().length, 0.0);
    EXPECT_EQ(s.shadows.front().points.size(), 2u);
  }
  {
    // Covered at the top with exactly the minimal visible height free below:
    // gap columns, not shadows.
    Faces f(rb);
    f.band(ISO_5006::RB_FRONT, -1000, 1000, 600, 1500);
    const RB::tShadows atLimit = rb.calcShadows(origin, f.rasters, 0, 600, 1e9, 0);
    EXPECT_TRUE(atLimit.shadows.empty());
    ASSERT_EQ(atLimit.gapShadows.size(), 1u);
    const RB::tShadows above = rb.calcShadows(origin, f.rasters, 0, 601, 1e9, 0);
    EXPECT_EQ(above.shadows.size(), 1u);
    EXPECT_TRUE(above.gapShadows.empty());
  }
  {
    // Effective length: the chord seen from the origin on the plane through
    // the midpoint, against its closed form; and the small marking.
    Faces f(rb);
    f.band(ISO_5006::RB_FRONT, -2000, 0, 0, 1500);
    const RB::tShadows s = rb.calcShadows(origin, f.rasters, 0, 500, 100, 1990);
    ASSERT_EQ(s.shadows.size(), 1u);
    const RB::Shadow& sh = s.shadows.front();
    EXPECT_NEAR(sh.length, 2000, 1e-9);
    // Ends (6000, -2000) and (6000, 0), midpoint M = (6000, -1000); n = M - O.
    const double mx = 6000 - 1500, my = -1000;
    auto proj = [&](double x, double y) {
      const double dx = x - 1500, dy = y;
      const double t = (mx * mx + my * my) / (mx * dx + my * dy);
      return std::make_pair(1500 + t * dx, t * dy);
    };
    const auto a = proj(6000, -2000), b = proj(6000, 0);
    EXPECT_NEAR(sh.effectiveLength, std::hypot(a.first - b.first, a.second - b.second), 1e-6);
    EXPECT_TRUE(sh.useEffectiveLength);
    EXPECT_LT(sh.effectiveLength, 1990);
    EXPECT_EQ(sh.type, RB::Shadow::RB_SHADOW_SMALL);  // judged by its effective length
  }
  {
    // Raw shadows come out by angle, each rising along its points.
    Faces f(rb);
    f.band(ISO_5006::RB_REAR, -1000, 0, 0, 1500);
    f.band(ISO_5006::RB_FRONT, -1000, 0, 0, 1500);
    f.band(ISO_5006::RB_LEFT, 0, 1000, 0, 1500);
    const RB::ShadowList raw = rb.calcRawShadows(origin, f.rasters, 0, false);
    ASSERT_EQ(raw.size(), 3u);
    double previous = -1;
    for (const RB::Shadow& s : raw) {
      const double a = rb.calcAngleOfPoint(origin, s.calculateCenter());
      EXPECT_GT(a, previous);
      previous = a;
      EXPECT_LE(rb.calcAngleOfPoint(origin, s.points.front()),
                rb.calcAngleOfPoint(origin, s.points.back()));
      EXPECT_EQ(s.type, RB::Shadow::RB_SHADOW_NORMAL);
    }
  }
  RB::Rasters missing;
  EXPECT_EQ(Thrown([&] { rb.calcVisibleRanges(origin, missing, 0); }), "invalid parameter");
  EXPECT_EQ(Thrown([] { RB::Shadow(RB::Shadow::RB_SHADOW_NORMAL).calculateCenter(); }),
            "Invalid Shadow");
  // The triangle test: corners only, angles from the right (forward, +x,
  // at 90), ranges across 0 included.
  EXPECT_TRUE(rb.triangleNotInSector(origin, {0, 5000, 0}, {10, 5000, 0}, {0, 5010, 0}, 0, 45));
  EXPECT_FALSE(
      rb.triangleNotInSector(origin, {5000, 100, 0}, {5000, 200, 0}, {5010, 0, 0}, 80, 100));
  EXPECT_FALSE(rb.triangleNotInSector(origin, {1600, -3000, 0}, {1400, -3000, 0}, {1500, -3100, 0},
                                      350, 10));
  EXPECT_TRUE(rb.triangleNotInSector(origin, {1600, -3000, 0}, {1400, -3000, 0}, {1500, -3100, 0},
                                     10, 350));
}

}  // namespace KORVEL_UNITY_ID
