// Silhouettes against closed forms: the circle of tangency of a sphere, the
// generators of a cylinder; the parameter files, the progress reports and
// the appended group curves.
#include "geom/silhouette.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "geom/geom_manager.h"
#include "geom/kgs.h"
#include "geom/silhouette_detail.h"
#include "geom/silhouette_params.h"
#include "geom/tests/shape_fixture.h"
#include "korvel_source_dir.h"
#include "platform/modeller/entity.h"

namespace KORVEL_UNITY_ID {

using shape_test::P3;

// Record reaches this list as a plain function without a user pointer, which is why the reports
// live at namespace scope. SetUp empties it, and a test that runs twice has to clear it in
// between, because Record numbers the reports by the list's size.
std::vector<int> g_reports;
int g_abortAt = -1;  // the report number that asks for an abort

// The report is stored before its number is compared, so the number is the index of the entry just
// added: g_abortAt = 0 stops at the first report and 2 at the third. With -1 nothing matches,
// since the index is at least 0. The abort flag is written only on a match.
void Record(int percent, int* abort) {
  g_reports.push_back(percent);
  if (static_cast<int>(g_reports.size()) - 1 == g_abortAt) *abort = 1;
}

// Holds the result of the latest Run and a lazily made LOCAL_DIR. Tests call Run as often as they
// like, each call dropping the curves of the one before, and TearDown releases whatever is left.
class Silhouette : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("KORVEL_RT", KORVEL_SOURCE_DIR "/runtime", 1);
    // A LOCAL_DIR inherited from the shell could bring in other parameter files, so each test
    // starts without one and gets it only through Local.
    unsetenv("LOCAL_DIR");
    ASSERT_EQ(KGS_Init(), 0);
    gm_ = GEOMETRY_MANAGER::Exemplar("korvel.jou");
    g_reports.clear();
    g_abortAt = -1;
  }
  void TearDown() override {
    // Also runs for tests that registered no callback or have deregistered it already. The order
    // then goes from the inside out: the curves, the stored objects, the manager, and KGS_End
    // last.
    KGSU_DeregisterCalcSilhouettesProgressCallback();
    Free();
    gm_->DeleteAll();
    gm_->Lose();
    EXPECT_EQ(KGS_End(), 0);
    unsetenv("LOCAL_DIR");
    // rmdir removes only an empty directory, so the files go first. unlink simply fails for a name
    // the test never wrote. A test that passes a new file name to Local needs that name in this
    // list too, or the directory stays behind.
    if (!local_.empty()) {
      for (const char* f : {"PHLParameter.txt", "PHLShowSegment.txt", "CalcSilParameter.txt"})
        unlink((local_ + "/" + f).c_str());
      rmdir(local_.c_str());
    }
  }
  // A private LOCAL_DIR holding the file with the text.
  void Local(const char* file, const std::string& text) {
    // The directory is made by the first call and reused by later ones in the same test. A second
    // call with the same name replaces that file, while the other files stay in force for the
    // following runs.
    if (local_.empty()) {
      // mkdtemp writes the final name over the X characters, so this must be a writable array and
      // not a pointer to a literal.
      char tmpl[] = "/tmp/silhouette_testXXXXXX";
      ASSERT_NE(mkdtemp(tmpl), nullptr);
      local_ = tmpl;
      setenv("LOCAL_DIR", local_.c_str(), 1);
    }
    // The stream is a temporary and is closed at the end of this statement, so the text is on disk
    // before a following Run looks for it.
    std::ofstream(local_ + "/" + file) << text;
  }
  int Run(unsigned long group, const P3& eye, const P3& target, int centre = 1,
          int withoutGroupCurves = 1) {
    // Resets n_ and curves_ to 0 and null before the call, so values seen afterwards come from
    // this run and the earlier array is not leaked.
    Free();
    return KGSU_CalcSilhouettes(1, &group, eye.x, eye.y, eye.z, target.x, target.y, target.z,
                                centre, withoutGroupCurves, &n_, &curves_);
  }
  // The contents of each curve go first, then the array that holds them. Resetting both members
  // makes a repeated call harmless: the loop has nothing to visit and the pointer handed on is
  // null.
  void Free() {
    for (int i = 0; i < n_; ++i) DestroyGeoObjCont(&curves_[i]);
    MemFreeF2(&curves_, "silhouette_test", __LINE__);
    curves_ = nullptr;
    n_ = 0;
  }
  // An empty member list is allowed and gives a group without geometry, which ViewTarget uses as
  // the case with no box.
  unsigned long Group(const std::vector<unsigned long>& members) {
    ID* g = gm_->CreateObject(KORVEL_GROUP, "", 0);
    for (unsigned long m : members) gm_->AddToGroup(g->Identifier(), m);
    return g->Identifier();
  }

  GEOMETRY_MANAGER* gm_ = nullptr;
  std::string local_;
  // The count and the array belong together: Run fills both, and Free uses n_ to know how many
  // elements of curves_ have contents to release.
  int n_ = 0;
  kvs_geometry_object* curves_ = nullptr;
};

TEST_F(Silhouette, SphereOutlineIsTheCircleOfTangency) {
  const double R = 100.0, d = 1000.0;
  const unsigned long sphere = shape_test::StoreSurface(shape_test::Sphere(R), "BALL");
  ASSERT_NE(sphere, 0u);
  ASSERT_EQ(Run(sphere, {0, -d, 0}, {0, 0, 0}), 0);
  ASSERT_GT(n_, 0);
  // Eye, centre and tangent point form a right triangle with the right angle at the tangent point.
  // With R = 100 and d = 1000 the circle lies in the plane y = -10, on the side of the eye, and
  // has radius 100 * sqrt(0.99), about 99.5.
  const double plane = -R * R / d, radius = R * std::sqrt(1 - R * R / (d * d));
  // The outline may arrive in several curves, so the lengths are summed. The point checks alone
  // would also pass for a partial circle or for pieces returned twice; the total of about 625.2
  // rules out both.
  double total = 0.0;
  for (int i = 0; i < n_; ++i) {
    ASSERT_EQ(curves_[i].type, GT_BSPLINE_CURVE);
    // Silhouette curves carry no name, although the sphere was stored as "BALL".
    EXPECT_EQ(curves_[i].name, nullptr);
    const tBSplineCurve& c = curves_[i].data.bsplineCurve;
    for (const P3& p : shape_test::Samples(c, 100)) {
      EXPECT_NEAR(p.y, plane, 0.05);
      EXPECT_NEAR(std::hypot(p.x, p.z), radius, 0.05);
    }
    total += shape_test::Length(c);
  }
  // The whole circle is visible.
  EXPECT_NEAR(total, 2 * M_PI * radius, 1.0);
}

TEST_F(Silhouette, CylinderFromTheSideGivesTwoGenerators) {
  const double r = 50.0, h = 200.0, d = 1000.0;
  const unsigned long cyl = shape_test::StoreSurface(shape_test::Cylinder(r, h));
  ASSERT_NE(cyl, 0u);
  // Outlines only: the rims are model edges.
  Local("PHLShowSegment.txt", "inner = 0\nouter = 1\nvisible = 1\nhidden = 1\n");
  // The name of a parameter file taken from LOCAL_DIR is printed to stdout. Capturing it lets the
  // test prove that the file written above was the one used.
  testing::internal::CaptureStdout();
  ASSERT_EQ(Run(cyl, {0, -d, h / 2}, {0, 0, h / 2}), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("using local parameter '" + local_ + "/PHLShowSegment.txt'\n"),
            std::string::npos);
  // This has to be fatal: the loop below reads exactly two curves and fills the two elements of
  // sides.
  ASSERT_EQ(n_, 2);
  // Same right triangle as for the sphere, in the cross-section: with r = 50 and d = 1000, y =
  // -2.5 and x is about 49.94. The eye is at half height, which does not change either value.
  const double y = -r * r / d, x = r * std::sqrt(1 - r * r / (d * d));
  double sides[2];
  for (int i = 0; i < 2; ++i) {
    const tBSplineCurve& c = curves_[i].data.bsplineCurve;
    const std::vector<P3> s = shape_test::Samples(c, 50);
    for (const P3& p : s) {
      EXPECT_NEAR(p.y, y, 0.05);
      EXPECT_NEAR(std::fabs(p.x), x, 0.05);
      EXPECT_NEAR(p.x, s[0].x, 0.05);  // straight, along z
    }
    // The direction in which a generator runs is left open, hence the absolute value; its length
    // must be the full height of 200.
    EXPECT_NEAR(std::fabs(s.back().z - s.front().z), h, 0.05);
    // Keeps the sign that the absolute value above drops. Which side comes first is left open, so
    // only the product of the two is tested.
    sides[i] = s[0].x;
  }
  EXPECT_LT(sides[0] * sides[1], 0.0);  // one on each side
}

TEST_F(Silhouette, HiddenPiecesFollowTheSelection) {
  // A small sphere in front hides part of the outline of a large one
  // behind it and to the side.
  Handle(Geom_BSplineSurface) back = shape_test::Sphere(100);
  // Seen from the eye, the front sphere covers about 2.9 degrees to each side of the axis. The
  // back one is centred about 2.3 degrees to the right with a half angle of about 3.8, so its left
  // edge, near -1.5 degrees, falls behind the front sphere while its right edge stays clear.
  back->Translate(gp_Vec(60, 500, 0));
  const unsigned long group =
      Group({shape_test::StoreSurface(shape_test::Sphere(50)), shape_test::StoreSurface(back)});
  const P3 eye{0, -1000, 0};
  // Clearly behind the front sphere: the sight line passes well inside it.
  auto hidden = [&](const P3& p) {
    const double dx = p.x - eye.x, dy = p.y - eye.y, dz = p.z - eye.z;
    // Parameter of the point on the line from eye to p that is nearest the origin, the centre of
    // the front sphere. For p = (0, 500, 0) it is 1500000 / 2250000, about 0.67, and the nearest
    // point is the origin itself.
    const double t = -(eye.x * dx + eye.y * dy + eye.z * dz) / (dx * dx + dy * dy + dz * dz);
    // At 0 or below the nearest point is not in front of the eye, and at 1 or above it is not
    // before p, so the front sphere's centre is not passed on the way to p.
    if (t <= 0 || t >= 1) return false;
    const double cx = eye.x + t * dx, cy = eye.y + t * dy, cz = eye.z + t * dz;
    // The margins of 5 around the radius of 50 keep out doubtful points: 45 drops sight lines that
    // only graze the front sphere, and 55 drops points lying on the front sphere itself.
    return std::sqrt(cx * cx + cy * cy + cz * cz) < 45 && std::hypot(p.x, p.y, p.z) > 55;
  };
  auto count = [&] {
    int n = 0;
    // Counts sampled points and not curves, so a curve that is hidden only in part still
    // contributes.
    for (int i = 0; i < n_; ++i)
      for (const P3& p : shape_test::Samples(curves_[i].data.bsplineCurve, 200)) n += hidden(p);
    return n;
  };
  // Inner edges stay: the hidden part of the outline behind the front
  // sphere would go as one.
  Local("CalcSilParameter.txt",
        "splitEdges = 0\nsplitEdges.rayRadius = 0.5\nsplitEdges.epsDistanceEndPoints = 0.1\n"
        "splitEdges.epsDistanceRay = 0.1\nsplitEdges.maxIterations = 10\nremoveInnerEdges = 0\n");
  testing::internal::CaptureStdout();
  // Centre is 0, so the given target is kept. This run shows that hidden points are found at all;
  // without it the zero expected further down would prove nothing.
  ASSERT_EQ(Run(group, eye, {0, 0, 0}, 0), 0);
  testing::internal::GetCapturedStdout();
  EXPECT_GT(count(), 10);
  // Only the hidden flag is off. CalcSilParameter.txt from the first run is still in LOCAL_DIR, so
  // the edge handling stays the same.
  Local("PHLShowSegment.txt", "inner = 1\nouter = 1\nvisible = 1\nhidden = 0\n");
  testing::internal::CaptureStdout();
  ASSERT_EQ(Run(group, eye, {0, 0, 0}, 0), 0);
  testing::internal::GetCapturedStdout();
  // Guards the next check: an empty result would also count zero hidden points.
  EXPECT_GT(n_, 0);
  EXPECT_EQ(count(), 0);
  // All four flags off: no segment passes.
  Local("PHLShowSegment.txt", "inner = 0\nouter = 0\nvisible = 0\nhidden = 0\n");
  testing::internal::CaptureStdout();
  // Selecting nothing is not an error: the call returns 0 with an empty result.
  ASSERT_EQ(Run(group, eye, {0, 0, 0}, 0), 0);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(n_, 0);
}

TEST_F(Silhouette, GroupCurvesAreAppended) {
  const unsigned long sphere = shape_test::StoreSurface(shape_test::Sphere(100));
  // A polyline of four points and a named B-spline curve.
  kvs_geometry_object poly{};
  poly.type = GT_POLYLINE;
  poly.data.polyline.numOfPoints = 4;
  poly.data.polyline.points = shape_test::Array<t3DPoint>(4);
  for (int i = 0; i < 4; ++i) poly.data.polyline.points[i] = t3DPoint{200.0 + i, 10.0 * i, 0};
  const unsigned long line = shape_test::Store(poly, "POLY");
  // The local contents are released once Store has returned; from here on the test uses only the
  // identifier.
  DestroyGeoObjCont(&poly);
  TColgp_Array1OfPnt poles(1, 2);
  poles(1) = gp_Pnt(0, 0, 300);
  poles(2) = gp_Pnt(10, 0, 300);
  TColStd_Array1OfReal knots(1, 2);
  TColStd_Array1OfInteger mults(1, 2);
  knots(1) = 0;
  knots(2) = 1;
  // Double knots at both ends of a degree 1 curve: the multiplicities add up to 4, which equals
  // two poles plus degree plus one, as Open CASCADE requires.
  mults(1) = mults(2) = 2;
  const unsigned long curve =
      shape_test::StoreCurve(new Geom_BSplineCurve(poles, knots, mults, 1), "ARC");
  ASSERT_NE(line, 0u);
  ASSERT_NE(curve, 0u);
  const unsigned long group = Group({sphere, line, curve});
  ASSERT_EQ(Run(group, {0, -1000, 0}, {0, 0, 0}, 1, 1), 0);
  // Kept in a local because the next Run replaces n_. It is also the index of the first appended
  // curve in that second result.
  const int silhouettes = n_;
  ASSERT_GT(silhouettes, 0);
  ASSERT_EQ(Run(group, {0, -1000, 0}, {0, 0, 0}, 1, 0), 0);
  // The same view now gives two more curves, one for each curve in the group. The group lists the
  // polyline before the B-spline curve, yet the result has them the other way round.
  ASSERT_EQ(n_, silhouettes + 2);
  // The B-spline curve with its name, then the polyline.
  ASSERT_NE(curves_[silhouettes].name, nullptr);
  EXPECT_STREQ(curves_[silhouettes].name, "ARC");
  const kvs_geometry_object& last = curves_[n_ - 1];
  // The name "POLY" given to the polyline does not come through, unlike "ARC".
  EXPECT_EQ(last.name, nullptr);
  EXPECT_EQ(last.type, GT_BSPLINE_CURVE);
  const tBSplineCurve& b = last.data.bsplineCurve;
  EXPECT_EQ(b.order, 2);
  EXPECT_EQ(b.bspType, 0);
  // Six knots are four control points plus order 2. They are evenly spaced, 0, 0.2 up to 1,
  // without repeated end knots.
  ASSERT_EQ(b.numOfKnots, 6);
  ASSERT_EQ(b.numOfControlPts, 4);
  for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(b.knots[i], i / 5.0);
  for (int i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(b.controlPts[i].x, 200.0 + i);
    EXPECT_DOUBLE_EQ(b.controlPts[i].y, 10.0 * i);
    EXPECT_DOUBLE_EQ(b.weights[i], 1.0);
  }
  // An order 2 curve with single knots is fully defined only from its second knot to its last but
  // one, here 0.2 to 0.8. Over that range it starts at the first point, x = 200, and ends at the
  // last, x = 203.
  EXPECT_DOUBLE_EQ(b.tmin, 0.2);
  EXPECT_DOUBLE_EQ(b.tmax, 0.8);
  // The range is the polyline itself.
  const P3 s = shape_test::Eval(b, b.tmin), e = shape_test::Eval(b, b.tmax);
  EXPECT_NEAR(s.x, 200.0, 1e-12);
  EXPECT_NEAR(e.x, 203.0, 1e-12);
}

TEST_F(Silhouette, ViewTarget) {
  // A flat patch over [0, 20] x [0, 10] at z = 5: its box is exact.
  TColgp_Array2OfPnt poles(1, 2, 1, 2);
  poles(1, 1) = gp_Pnt(0, 0, 5);
  poles(2, 1) = gp_Pnt(20, 0, 5);
  poles(1, 2) = gp_Pnt(0, 10, 5);
  poles(2, 2) = gp_Pnt(20, 10, 5);
  TColStd_Array1OfReal k(1, 2);
  TColStd_Array1OfInteger m(1, 2);
  k(1) = 0;
  k(2) = 1;
  m(1) = m(2) = 2;
  // The identifier called sphere stands for the flat patch in this test.
  const unsigned long sphere =
      shape_test::StoreSurface(new Geom_BSplineSurface(poles, k, k, m, m, 1, 1));
  const unsigned long empty = Group({});
  // Differs from the box centre (10, 5, 5) in every coordinate, so a result that mixed the two
  // would fail.
  const SPAposition given(5, 6, 7);
  struct Case {
    const char* name;
    unsigned long group;
    int centre;
    SPAposition expected;
  };
  const Case cases[] = {
      {"centre off", sphere, 0, given},
      {"box fails: given target", empty, 1, given},
      {"box centre", sphere, 1, SPAposition(10, 5, 5)},
      {"any non-zero flag", sphere, 2, SPAposition(10, 5, 5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The target function is called directly, without a silhouette run. With the centre flag set,
    // the box of the patch gives ((0 + 20) / 2, (0 + 10) / 2, 5); the empty group falls back to
    // the given target.
    const SPAposition t = silhouetteViewTarget(1, &c.group, given, c.centre);
    EXPECT_NEAR(t.x(), c.expected.x(), 1e-3);
    EXPECT_NEAR(t.y(), c.expected.y(), 1e-3);
    EXPECT_NEAR(t.z(), c.expected.z(), 1e-3);
  }
}

TEST_F(Silhouette, ProgressMilestonesInOrder) {
  const unsigned long sphere = shape_test::StoreSurface(shape_test::Sphere(100));
  KGSU_RegisterCalcSilhouettesProgressCallback(Record);
  ASSERT_EQ(Run(sphere, {0, -1000, 0}, {0, 0, 0}), 0);
  ASSERT_FALSE(g_reports.empty());
  EXPECT_EQ(g_reports.front(), 0);
  // A completed run ends at 97. The value 100 must not appear here; it is the last report of the
  // run that returns -20 in MilestonesRunOutWithNoIterations.
  EXPECT_EQ(g_reports.back(), 97);
  // Equal neighbours are allowed, since several step reports can round to the same percentage;
  // only a step back fails.
  for (std::size_t i = 1; i < g_reports.size(); ++i) EXPECT_LE(g_reports[i - 1], g_reports[i]);
  for (int m : {0, 3, 6, 40, 70, 95, 97})
    EXPECT_NE(std::find(g_reports.begin(), g_reports.end(), m), g_reports.end()) << m;
  EXPECT_EQ(std::find(g_reports.begin(), g_reports.end(), 100), g_reports.end());
  // Step reports between the milestones (edges converted, split, tested).
  EXPECT_GT(g_reports.size(), 7u);
}

TEST_F(Silhouette, AbortAtTheFirstReportDoesNoModellerWork) {
  const unsigned long sphere = shape_test::StoreSurface(shape_test::Sphere(100));
  KGSU_RegisterCalcSilhouettesProgressCallback(Record);
  g_abortAt = 0;
  mmgr_statistics before, after;
  // Taken after the sphere is stored, so the difference covers the aborted run alone.
  mmgr_debug_stats(before);
  EXPECT_EQ(Run(sphere, {0, -1000, 0}, {0, 0, 0}), -10);
  mmgr_debug_stats(after);
  EXPECT_EQ(after.allocation_calls, before.allocation_calls);
  // One report only: nothing is reported once the callback has asked for the abort.
  EXPECT_EQ(g_reports, std::vector<int>{0});
  EXPECT_EQ(n_, 0);
  EXPECT_EQ(curves_, nullptr);
  // An abort later on (at the third milestone) also gives -10.
  g_reports.clear();
  g_abortAt = 2;
  EXPECT_EQ(Run(sphere, {0, -1000, 0}, {0, 0, 0}), -10);
  EXPECT_EQ(g_reports.size(), 3u);
}

TEST_F(Silhouette, MilestonesRunOutWithNoIterations) {
  // Four patches side by side: sixteen boundary edges reach the split.
  std::vector<unsigned long> patches;
  // Each patch is 20 wide and they start 30 apart, at x = 0, 30, 60 and 90. The gaps of 10 keep
  // them from sharing an edge.
  for (int i = 0; i < 4; ++i) {
    TColgp_Array2OfPnt poles(1, 2, 1, 2);
    poles(1, 1) = gp_Pnt(30 * i, 0, 0);
    poles(2, 1) = gp_Pnt(30 * i + 20, 0, 0);
    poles(1, 2) = gp_Pnt(30 * i, 20, 0);
    poles(2, 2) = gp_Pnt(30 * i + 20, 20, 0);
    TColStd_Array1OfReal k(1, 2);
    TColStd_Array1OfInteger m(1, 2);
    k(1) = 0;
    k(2) = 1;
    m(1) = m(2) = 2;
    patches.push_back(shape_test::StoreSurface(new Geom_BSplineSurface(poles, k, k, m, m, 1, 1)));
  }
  const unsigned long group = Group(patches);
  Local("CalcSilParameter.txt",
        "splitEdges = 1\nsplitEdges.rayRadius = 0.5\nsplitEdges.epsDistanceEndPoints = 0.1\n"
        "splitEdges.epsDistanceRay = 0.1\nsplitEdges.maxIterations = 0\n");
  KGSU_RegisterCalcSilhouettesProgressCallback(Record);
  testing::internal::CaptureStdout();
  // With a callback registered and no iterations granted, the split gives up: -20, a last report
  // of 100 and no curves.
  EXPECT_EQ(Run(group, {50, 10, 500}, {50, 10, 0}), -20);
  testing::internal::GetCapturedStdout();
  ASSERT_FALSE(g_reports.empty());
  EXPECT_EQ(g_reports.back(), 100);
  EXPECT_EQ(n_, 0);
  // Without a callback the same run is never interrupted.
  KGSU_DeregisterCalcSilhouettesProgressCallback();
  g_reports.clear();
  testing::internal::CaptureStdout();
  EXPECT_EQ(Run(group, {50, 10, 500}, {50, 10, 0}), 0);
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(g_reports.empty());
  EXPECT_GT(n_, 0);
}

TEST(SilhouetteParams, FilesAndDefaults) {
  struct Case {
    const char* name;
    const char* text;
    double resolution, sag;
    int calibrate;
    double cosine;
    int approx;
  };
  // The keys are expected in a fixed order, and one that does not match is left at its default
  // without using up text. In the out of order case resolution stays 0.001, then sagResolution
  // matches and reads 0.3. After the broken name none of the later keys match at that place, so
  // selfCalibrate stays 1.
  const Case cases[] = {
      {"empty: defaults", "", 0.001, 0.02, 1, 1.0, 1},
      {"all keys",
       "resolution = 0.5\nsagResolution = 0.25\nselfCalibrate = 0\nsmoothCosine = "
       "0.75\nselfApproxSurface = 0\n",
       0.5, 0.25, 0, 0.75, 0},
      {"no blanks, CRLF", "resolution=2e-3\r\nsagResolution=1\r\n", 0.002, 1.0, 1, 1.0, 1},
      {"out of order: later keys only from the mismatch on",
       "sagResolution = 0.3\nresolution = 0.7\n", 0.001, 0.3, 1, 1.0, 1},
      {"broken key name stops the rest",
       "resolution = 0.5\nsagRes\nolution = 0.3\n"
       "selfCalibrate = 0\n",
       0.5, 0.02, 1, 1.0, 1},
      {"not a number keeps the default", "resolution = abc\n", 0.001, 0.02, 1, 1.0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh object for each case, so a key that is not read shows the built-in default and not a
    // value from the case before.
    PhlParameters p;
    parsePhlParameters(c.text, std::strlen(c.text), p);
    EXPECT_DOUBLE_EQ(p.resolution, c.resolution);
    EXPECT_DOUBLE_EQ(p.sagResolution, c.sag);
    EXPECT_EQ(p.selfCalibrate, c.calibrate);
    EXPECT_DOUBLE_EQ(p.smoothCosine, c.cosine);
    EXPECT_EQ(p.selfApproxSurface, c.approx);
  }
  // Flags become 1 or 0; a later key counts when the keys before it match.
  CalcSilParameters q;
  const char* text = "splitEdges = 7\nsplitEdges.rayRadius = 2\n";
  parseCalcSilParameters(text, std::strlen(text), q);
  EXPECT_EQ(q.splitEdges, 1);
  EXPECT_DOUBLE_EQ(q.splitEdgesRayRadius, 2.0);
  // The text has no such key, so the default of 10 remains.
  EXPECT_EQ(q.splitEdgesMaxIterations, 10);
  const char* only = "connectEdges = 0\n";
  CalcSilParameters r;
  parseCalcSilParameters(only, std::strlen(only), r);
  EXPECT_EQ(r.connectEdges, 0);  // the keys before it do not match: it is found
  PhlShowSegment s;
  const char* seg = "inner = 0\nouter = 5\nvisible = 0\nhidden = 0\n";
  parsePhlShowSegment(seg, std::strlen(seg), s);
  EXPECT_EQ(s.inner, 0);
  EXPECT_EQ(s.outer, 1);
  EXPECT_EQ(s.visible, 0);
  EXPECT_EQ(s.hidden, 0);
}

TEST(SilhouetteParams, LookupAndShippedDefaults) {
  setenv("KORVEL_RT", KORVEL_SOURCE_DIR "/runtime", 1);
  unsetenv("LOCAL_DIR");
  EXPECT_EQ(findSilhouetteParameterFile("CalcSilParameter.txt"),
            KORVEL_SOURCE_DIR "/runtime/sightlimit/CalcSilParameter.txt");
  // The shipped files hold the built-in defaults, every key found.
  const CalcSilParameters shipped = readCalcSilParameters();
  // The shipped values equal the defaults, so reading them normally cannot tell a key that was
  // found from one that was missed. The impossible length of -1 can.
  CalcSilParameters marked;
  marked.removeShortEdgesMaxLength = -1;  // would stay when the last key were missed
  std::ifstream in(KORVEL_SOURCE_DIR "/runtime/sightlimit/CalcSilParameter.txt");
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  parseCalcSilParameters(text.data(), text.size(), marked);
  EXPECT_DOUBLE_EQ(marked.removeShortEdgesMaxLength, 0.5);
  EXPECT_EQ(shipped.splitEdgesMaxIterations, 10);
  const PhlParameters read = readPhlParameters();
  EXPECT_EQ(read.selfApproxSurface, 1);
  // A missing installation: defaults.
  setenv("KORVEL_RT", "/nonexistent", 1);
  const PhlShowSegment none = readPhlShowSegment();
  EXPECT_EQ(none.hidden, 1);
  EXPECT_EQ(none.inner, 1);
  // An unset variable must give the defaults just like a wrong path. It stays unset after this
  // test; the fixture above sets it again for its own tests.
  unsetenv("KORVEL_RT");
  const PhlParameters unset = readPhlParameters();
  EXPECT_DOUBLE_EQ(unset.resolution, 0.001);
}

}  // namespace KORVEL_UNITY_ID
