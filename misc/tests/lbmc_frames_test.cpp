// Frames of the landmark-based creation against numpy, degenerate frames,
// landmark alternatives and the segment mapping.
#include <gtest/gtest.h>

#include <iomanip>
#include <random>

#include "misc/tests/lbmc_test_support.h"

namespace KORVEL_UNITY_ID {

using korvel_test::TempDir;

// Taking the generator by reference makes each call advance the caller's sequence; a copy would
// hand back the same point every time. Braced initialisation evaluates left to right, so x, y and
// z are drawn in that order.
t3DPoint RandomPoint(std::mt19937& rng) {
  std::uniform_real_distribution<double> d(-500.0, 500.0);
  return {d(rng), d(rng), d(rng)};
}

// Runs the same random points through the C++ functions and an external Python script, then
// compares the two results number by number. The flattened order of the C++ results has to match
// the order in which the script writes its values.
TEST(LbmcFrames, FramesMatricesAndRebasingAgreeWithNumpy) {
  if (!lbmc_test::HaveNumpy()) GTEST_SKIP() << "python3-numpy not installed";
  TempDir dir;
  // The fixed seed keeps runs repeatable. Both sides see the same points because they are written
  // to the file and kept in cases.
  std::mt19937 rng(119);
  std::ofstream in(dir.file("in.txt"));
  std::vector<std::vector<t3DPoint>> cases;
  for (int i = 0; i < 40; ++i) {
    std::vector<t3DPoint> points;
    // Ten points make one case: 0-2, 3-5 and 6-8 define the frames a, b and c, and 9 is the point
    // converted to local coordinates. Seventeen significant digits below let every double survive
    // the trip through text unchanged.
    for (int k = 0; k < 10; ++k) points.push_back(RandomPoint(rng));
    for (const t3DPoint& p : points)
      in << std::setprecision(17) << p.x << ' ' << p.y << ' ' << p.z << ' ';
    in << '\n';
    cases.push_back(points);
  }
  // Closing flushes the buffered text; without it the script could read a truncated file.
  in.close();
  ASSERT_EQ(korvel_test::RunTool({lbmc_test::Python(),
                                  korvel_test::SourceDir() + "/testsupport/lbmc/frames_oracle.py",
                                  dir.file("in.txt"), dir.file("out.txt")}),
            0);
  std::ifstream out(dir.file("out.txt"));
  for (const auto& p : cases) {
    // 55 values per case: 12 for frame a, 16 for its matrix, 3 for the local point, and 12 each
    // for the transformed and rebased frames. A short output file stops the test at the read.
    std::vector<double> expected(55);
    for (double& v : expected) ASSERT_TRUE(out >> v);
    const tLbmcCoordSys a = coordSysFromPoints(p[0], p[1], p[2]);
    const tLbmcCoordSys b = coordSysFromPoints(p[3], p[4], p[5]);
    const tLbmcCoordSys c = coordSysFromPoints(p[6], p[7], p[8]);
    std::vector<double> got = lbmc_test::Flat(a);
    const tLbmcMatrix m = coordSysToMatrix(a);
    got.insert(got.end(), m.m, m.m + 16);
    const t3DPoint local = globalToLocal(a, p[9]);
    got.insert(got.end(), {local.x, local.y, local.z});
    const std::vector<double> t = lbmc_test::Flat(transformCoordSys(a, coordSysToMatrix(b)));
    got.insert(got.end(), t.begin(), t.end());
    const std::vector<double> r = lbmc_test::Flat(rebaseCoordSys(a, b, c));
    got.insert(got.end(), r.begin(), r.end());
    for (std::size_t k = 0; k < expected.size(); ++k) {
      // Relative tolerance above magnitude 1, absolute below: an expected 500 allows 5e-7, an
      // expected 0.2 allows 1e-9. The streamed k tells which of the 55 values differs.
      EXPECT_NEAR(got[k], expected[k], 1e-9 * std::max(1.0, std::fabs(expected[k]))) << k;
    }
    // matrixFromPoints is the matrix of the frame.
    const tLbmcMatrix n = matrixFromPoints(p[0], p[1], p[2]);
    // Compared exactly, unlike the values above, so both routes must give identical doubles.
    for (int k = 0; k < 16; ++k) EXPECT_EQ(n.m[k], m.m[k]);
  }
}

TEST(LbmcFrames, DegenerateThreePointFramesAreRefused) {
  const t3DPoint p0{1, 2, 3}, p1{11, 2, 3};
  // Members follow the argument order of coordSysFromPoints, with p1 before p0. The initialisers
  // use the outer p0 and p1, which lie 10 apart along x; in the last row p2 is only 1e-9 from p0.
  struct Case {
    t3DPoint p1, p0, p2;
  } cases[] = {
      {p0, p0, {0, 5, 0}},         // coincident p1 and p0
      {p1, p0, {21, 2, 3}},        // p2 on the line
      {p1, p0, p0},                // p2 on p0
      {p1, p0, {1 - 1e-9, 2, 3}},  // nearly on the line
  };
  for (const Case& c : cases) {
    try {
      coordSysFromPoints(c.p1, c.p0, c.p2);
      // Reached only if the call returns normally. The error is a thrown std::string, so a handler
      // for std::exception would not catch it.
      ADD_FAILURE() << "no exception";
    } catch (const std::string& text) {
      EXPECT_EQ(text, "markers are too close");
    }
  }
  // Counter-check: p2 - p0 is (0, 1, 0), perpendicular to p1 - p0 = (10, 0, 0), so the frame is
  // well defined.
  EXPECT_NO_THROW(coordSysFromPoints(p1, p0, {1, 3, 3}));
}

TEST(LbmcFrames, AlternativesSplitAndResolveInOrder) {
  EXPECT_EQ(splitAlternatives("MSJN / SJN"), (std::vector<std::string>{"MSJN", "SJN"}));
  // The separator includes its spaces; a bare slash is part of the name.
  EXPECT_EQ(splitAlternatives("MSJN/SJN"), (std::vector<std::string>{"MSJN/SJN"}));
  EXPECT_EQ(splitAlternatives("A / B / C / D").size(), 4u);
  // Empty text still gives one empty element, and a trailing separator gives an empty last one, so
  // the result is not an empty vector in either case.
  EXPECT_EQ(splitAlternatives(""), (std::vector<std::string>{""}));
  EXPECT_EQ(splitAlternatives("A / "), (std::vector<std::string>{"A", ""}));

  std::map<std::string, t3DPoint> only{{"TV8", {1, 2, 3}}};
  // MTV8 has no position here, so the lookup falls through to TV8, whose x is 1. With both present
  // below, the first-named MTV8 supplies 4.
  EXPECT_EQ(findAlternativePosition("MTV8 / TV8", only).x, 1.0);
  std::map<std::string, t3DPoint> both{{"TV8", {1, 2, 3}}, {"MTV8", {4, 5, 6}}};
  EXPECT_EQ(findAlternativePosition("MTV8 / TV8", both).x, 4.0);
  try {
    // When no alternative has a position, the exception carries the whole unsplit text.
    findAlternativePosition("MSXS / SXS", both);
    ADD_FAILURE() << "no exception";
  } catch (const std::string& text) {
    EXPECT_EQ(text, "MSXS / SXS");
  }
}

TEST(LbmcFrames, SegmentsAndMarkersMapOntoElements) {
  auto l = LbmcTestAccess::Bare();
  EXPECT_EQ(LbmcTestAccess::ElementForSegment(*l, "Pelvis"), "BEC");
  EXPECT_EQ(LbmcTestAccess::ElementForSegment(*l, "RightHand"), "HAR");
  EXPECT_EQ(LbmcTestAccess::ElementForSegment(*l, "LeftClavicle"), "SBL");
  // Lookup is case-sensitive, and an unknown segment yields an empty string instead of an
  // exception.
  EXPECT_EQ(LbmcTestAccess::ElementForSegment(*l, "pelvis"), "");
  EXPECT_EQ(LbmcTestAccess::ElementForSegment(*l, "Head"), "");
  // A marker listed under two segments belongs to the one that sorts first.
  LbmcTestAccess::Markers(*l)["RightThigh"] = {"M1", "M2"};
  // Pelvis is filled in second yet wins M2, so insertion order does not decide.
  LbmcTestAccess::Markers(*l)["Pelvis"] = {"M2", "M3"};
  EXPECT_EQ(LbmcTestAccess::SegmentForMarker(*l, "M2"), "Pelvis");
  EXPECT_EQ(LbmcTestAccess::SegmentForMarker(*l, "M1"), "RightThigh");
  EXPECT_EQ(LbmcTestAccess::SegmentForMarker(*l, "M9"), "");
}

TEST(LbmcFrames, UnknownElementAxisIsThrownAsZeroVector) {
  try {
    // The failure is signalled by throwing a t3DVector by value, so handlers for std::string or
    // std::exception would let it pass.
    getElementAxis("BEC", -1, 12345);
    ADD_FAILURE() << "no exception";
  } catch (const t3DVector& v) {
    EXPECT_EQ(v.x, 0.0);
    EXPECT_EQ(v.y, 0.0);
    EXPECT_EQ(v.z, 0.0);
  }
}

}  // namespace KORVEL_UNITY_ID
