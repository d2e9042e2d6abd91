// Joining curves that meet.
#include "geom/silhouette_post.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/modeller/bodies.h"
#include "platform/modeller/construct.h"
#include "platform/modeller/facet.h"
#include "platform/modeller/kinds.h"
#include "platform/modeller/occt_geometry.h"
#include "platform/modeller/operations.h"
#include "platform/modeller/queries.h"

#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>

namespace KORVEL_UNITY_ID {

// A cubic through four points along x from x0 to x0 + 3, with a bend.
bs3_curve Cubic(double x0, double y0, bool backwards = false) {
  TColgp_Array1OfPnt poles(1, 4);
  for (int i = 0; i < 4; ++i) {
    const int k = backwards ? 3 - i : i;
    poles(i + 1) = gp_Pnt(x0 + k, y0 + 0.2 * k * (3 - k), 0.0);
  }
  TColStd_Array1OfReal knots(1, 2);
  TColStd_Array1OfInteger mults(1, 2);
  knots(1) = 0.0;
  knots(2) = 1.0;
  mults(1) = mults(2) = 4;
  return bs3_curve_of(new Geom_BSplineCurve(poles, knots, mults, 3));
}

double Length(bs3_curve c) { return bs3_curve_length(c, bs3_curve_range(c)); }

void Free(std::vector<bs3_curve>& list) {
  for (bs3_curve& c : list) bs3_curve_delete(c);
  list.clear();
}

TEST(ConnectCurves, MeetingCurvesBecomeOne) {
  struct Case {
    const char* name;
    bs3_curve a, b;
    std::size_t count;  // curves afterwards
    double length_tol;  // of the joined length against the sum
  };
  const Case cases[] = {
      {"end to start", Cubic(0, 0), Cubic(3, 0), 1, 1e-7},
      {"end to end", Cubic(0, 0), Cubic(3, 0, true), 1, 1e-7},
      {"start to start", Cubic(3, 0), Cubic(0, 0, true), 1, 1e-7},
      {"start to end", Cubic(3, 0), Cubic(0, 0), 1, 1e-7},
      {"0.05 apart: moved, then joined", Cubic(0, 0), Cubic(3.05, 0), 1, 0.1},
      {"0.5 apart: both stay", Cubic(0, 0), Cubic(3.5, 0), 2, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double total = Length(c.a) + Length(c.b);
    std::vector<bs3_curve> list{c.a, c.b};
    connectCurves(list, 0.1);
    ASSERT_EQ(list.size(), c.count);
    if (c.count == 1) {
      EXPECT_NEAR(Length(list[0]), total, c.length_tol);
    }
    Free(list);
  }
  // A third curve far away stays, and the joined one goes to the end.
  std::vector<bs3_curve> list{Cubic(0, 0), Cubic(20, 20), Cubic(3, 0)};
  const bs3_curve far = list[1];
  connectCurves(list, 0.1);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0], far);
  const SPAinterval r = bs3_curve_range(list[1]);
  const SPAposition s = bs3_curve_eval(list[1], r.start_pt()),
                    e = bs3_curve_eval(list[1], r.end_pt());
  EXPECT_NEAR(std::min(s.x(), e.x()), 0.0, 1e-9);
  EXPECT_NEAR(std::max(s.x(), e.x()), 6.0, 1e-9);
  Free(list);
  std::vector<bs3_curve> one{Cubic(0, 0)};
  connectCurves(one, 0.1);
  EXPECT_EQ(one.size(), 1u);
  Free(one);
}

// ---------------------------------------------------------------- edges

EDGE* Line(const SPAposition& a, const SPAposition& b) {
  EDGE* e = nullptr;
  EXPECT_TRUE(api_mk_ed_line(a, b, e).ok());
  return e;
}

// A straight curve from (x0, y0) to (x1, y1) at z = 0.
bs3_curve Straight(double x0, double y0, double x1, double y1) {
  TColgp_Array1OfPnt poles(1, 2);
  poles(1) = gp_Pnt(x0, y0, 0);
  poles(2) = gp_Pnt(x1, y1, 0);
  TColStd_Array1OfReal knots(1, 2);
  TColStd_Array1OfInteger mults(1, 2);
  knots(1) = 0;
  knots(2) = 1;
  mults(1) = mults(2) = 2;
  return bs3_curve_of(new Geom_BSplineCurve(poles, knots, mults, 1));
}

double EdgeLength(const EDGE* e) {
  bs3_curve c = edgeSpline(e, 1e-10);
  const double len = Length(c);
  bs3_curve_delete(c);
  return len;
}

TEST(IdenticalCurves, SamplesDecide) {
  struct Case {
    const char* name;
    int nrTestPoints;
    std::size_t left;
  };
  // Three curves: a line, the same line shifted 0.05 (identical within
  // 0.1), and a line that shares only its middle with the first.
  const Case cases[] = {
      {"three samples", 3, 2},
      {"one sample: the middle decides", 1, 1},  // no division by zero
      {"no samples: any two are identical", 0, 1},
      {"negative: any two are identical", -2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<bs3_curve> list{Straight(0, 0, 10, 0), Straight(0, 0.05, 10, 0.05),
                                Straight(0, -5, 10, 5)};
    const bs3_curve first = list[0];
    removeIdenticalCurves(list, 0.1, c.nrTestPoints);
    ASSERT_EQ(list.size(), c.left);
    EXPECT_EQ(list[0], first);
    Free(list);
  }
  // Opposite directions only match where the samples agree.
  std::vector<bs3_curve> flipped{Straight(0, 0, 10, 0), Straight(10, 0, 0, 0)};
  removeIdenticalCurves(flipped, 0.1, 3);
  EXPECT_EQ(flipped.size(), 2u);
  Free(flipped);
  std::vector<bs3_curve> middle{Straight(0, 0, 10, 0), Straight(10, 0, 0, 0)};
  removeIdenticalCurves(middle, 0.1, 1);
  EXPECT_EQ(middle.size(), 1u);
  Free(middle);
}

TEST(ShortCurves, BelowTheLengthGo) {
  std::vector<bs3_curve> list{Straight(0, 0, 0.4, 0), Straight(0, 1, 0.5, 1), Straight(0, 2, 3, 2)};
  removeShortCurves(list, 0.5);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_NEAR(Length(list[0]), 0.5, 1e-12);
  Free(list);
}

TEST(CleanUpCurves, IdenticalThenConnectThenShort) {
  // A long line, its duplicate, a short piece that meets its end, and a
  // short stray piece.
  auto edges = [] {
    return std::vector<EDGE*>{Line({0, 0, 0}, {10, 0, 0}), Line({0, 0, 0}, {10, 0, 0}),
                              Line({10, 0, 0}, {10.3, 0, 0}), Line({50, 0, 0}, {50.2, 0, 0})};
  };
  struct Case {
    const char* name;
    int identical, connect, shorts;
    std::vector<double> lengths;  // of the edges afterwards, sorted
  };
  const Case cases[] = {
      // The short piece is joined before the short curves go.
      {"all on", 1, 1, 1, {10.3}},
      {"connect off: nothing runs", 1, 0, 1, {0.2, 0.3, 10, 10}},
      {"short off", 1, 1, 0, {0.2, 10.3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CalcSilParameters p;
    p.removeIdenticalEdges = c.identical;
    p.connectEdges = c.connect;
    p.removeShortEdges = c.shorts;
    std::vector<EDGE*> list = edges();
    cleanUpCurves(list, p);
    std::vector<double> lengths;
    for (EDGE* e : list) lengths.push_back(EdgeLength(e));
    std::sort(lengths.begin(), lengths.end());
    ASSERT_EQ(lengths.size(), c.lengths.size());
    for (std::size_t i = 0; i < lengths.size(); ++i) EXPECT_NEAR(lengths[i], c.lengths[i], 1e-6);
    deleteEdges(list);
  }
}

TEST(SplitPeriodicEdges, ClosedEdgeBecomesTwoHalves) {
  const bounded_arc arc(SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1), SPAvector(5, 0, 0), 0.0,
                        2 * M_PI, 1.0);
  std::vector<EDGE*> list{make_edge(arc), Line({20, 0, 0}, {30, 0, 0})};
  splitPeriodicEdges(list);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_NEAR(EdgeLength(list[0]), 5 * M_PI, 1e-6);
  EXPECT_NEAR(EdgeLength(list[1]), 5 * M_PI, 1e-6);
  EXPECT_NEAR(EdgeLength(list[2]), 10.0, 1e-9);
  // They meet at the middle of the circle's range, and the connect step
  // joins them again.
  bs3_curve a = edgeSpline(list[0], 1e-10), b = edgeSpline(list[1], 1e-10);
  const SPAposition mid = bs3_curve_eval(a, bs3_curve_range(a).end_pt());
  EXPECT_NEAR(mid.x(), -5.0, 1e-9);
  EXPECT_NEAR(distance_to_point(mid, bs3_curve_eval(b, bs3_curve_range(b).start_pt())), 0.0, 1e-9);
  std::vector<bs3_curve> halves{a, b};
  connectCurves(halves, 0.1);
  ASSERT_EQ(halves.size(), 1u);
  EXPECT_NEAR(Length(halves[0]), 10 * M_PI, 1e-4);
  Free(halves);
  deleteEdges(list);
}

TEST(SplitCrossedEdges, PassesAndIterations) {
  // The eye at z = 100 above e (z = 0); o's start lies on a line of sight
  // that passes 0.09 beside e's middle, so e is split there.  f far below
  // (z = -900) is split by the line of sight through e's start in the first
  // pass; its rest is split by the one through e's end (the split piece is
  // the one tested on) and through e's new middle only in the second.
  const SPAposition eye(0, 0, 100);
  auto edges = [] {
    return std::vector<EDGE*>{Line({-200, 0, -900}, {200, 0, -900}),
                              Line({0, 0.045, 50}, {0, 20, 50}), Line({-10, 0, 0}, {10, 0, 0})};
  };
  struct Case {
    const char* name;
    int split, iterations;
    std::size_t count;
  };
  const Case cases[] = {
      {"off", 0, 10, 3},
      {"one pass", 1, 1, 5},
      {"no iterations: one pass", 1, 0, 5},
      {"passes while splits happen", 1, 10, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CalcSilParameters p;
    p.splitEdges = c.split;
    p.splitEdgesMaxIterations = c.iterations;
    std::vector<EDGE*> list = edges();
    EXPECT_EQ(splitCrossedEdges(list, p, eye), 0);
    EXPECT_EQ(list.size(), c.count);
    double total = 0.0;
    for (EDGE* e : list) total += EdgeLength(e);
    EXPECT_NEAR(total, 400 + 19.955 + 20, 1e-3);  // nothing lost
    deleteEdges(list);
  }
}

TEST(DropInnerEdges, CoveredOnBothSides) {
  // A flat sheet over [0, 20] x [0, 20] seen from above.
  TColgp_Array2OfPnt poles(1, 2, 1, 2);
  poles(1, 1) = gp_Pnt(0, 0, 0);
  poles(2, 1) = gp_Pnt(20, 0, 0);
  poles(1, 2) = gp_Pnt(0, 20, 0);
  poles(2, 2) = gp_Pnt(20, 20, 0);
  TColStd_Array1OfReal k(1, 2);
  TColStd_Array1OfInteger m(1, 2);
  k(1) = 0;
  k(2) = 1;
  m(1) = m(2) = 2;
  auto* spline = new SPLINE(bs3_surface_of(new Geom_BSplineSurface(poles, k, k, m, m, 1, 1)));
  BODY* sheet = nullptr;
  ASSERT_TRUE(api_make_spline(spline, sheet).ok());
  spline->lose();
  const SPAposition eye(10, 10, 100);
  struct Case {
    const char* name;
    int on, points;
    std::size_t left;
  };
  const Case cases[] = {
      {"inner dropped, rim and outside kept", 1, 3, 2},
      {"off", 0, 3, 3},
      {"no test points: all inner", 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CalcSilParameters p;
    p.removeInnerEdges = c.on;
    p.removeInnerEdgesNrTestPoints = c.points;
    std::vector<EDGE*> list{Line({5, 10, 0}, {15, 10, 0}), Line({0, 0, 0}, {20, 0, 0}),
                            Line({30, 0, 0}, {40, 0, 0})};
    const EDGE* rim = list[1];
    EXPECT_EQ(dropInnerEdges(eye, p, list, {sheet}), 0);
    ASSERT_EQ(list.size(), c.left);
    if (c.left == 2) {
      EXPECT_EQ(list[0], rim);
    }
    deleteEdges(list);
  }
  api_del_entity(sheet);
}

}  // namespace KORVEL_UNITY_ID
