// Start vector into the box, index sets, packing and the sign conditions.
#include "base/bounds.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "testsupport/trace_capture.h"

namespace KORVEL_UNITY_ID {

using I32 = std::int32_t;

bool Has(const std::string& text, const std::string& what) {
  return text.find(what) != std::string::npos;
}

TEST(Bounds, StartVectorIntoTheBox) {
  struct Case {
    double x, expected;
    I32 ierr;
  };
  // U = 0, O = 1, TOL = 1e-6: only components more than TOL outside move.
  const std::vector<Case> cases = {
      {1.5, 0.5, 1}, {-0.1, 0.5, 1}, {1.0000005, 1.0000005, 0}, {-1e-6, -1e-6, 0}, {0.3, 0.3, 0}};
  for (const Case& c : cases) {
    korvel_test::TraceCapture trace(0);
    const I32 n = 1;
    double x = c.x;
    const double u = 0.0, o = 1.0, tol = 1e-6;
    I32 ierr = -5;
    BNDIZL(&n, &x, &u, &o, &tol, &ierr);
    EXPECT_EQ(x, c.expected) << c.x;
    EXPECT_EQ(ierr, c.ierr) << c.x;
    const std::string text = trace.Text();
    EXPECT_EQ(Has(text, "DIAGNOSE AUS BNDIZL") && Has(text, "KOEFFIZIENT ") &&
                  Has(text, "UNZULAESSIG, WIRD AUF MITTELPUNKT GEZOGEN"),
              c.ierr == 1)
        << text;
  }
}

TEST(Bounds, IndexSetsLowerBoundFirstAndOutsidersReported) {
  korvel_test::TraceCapture trace(0);
  // 1: within TOL of both bounds (interval narrower than 2·TOL) → lower;
  // 2: outside; 3: at the upper bound within TOL; 4: free; 5: at the lower.
  const I32 n = 5;
  const double x[] = {5e-7, 2.0, 0.9999995, 0.5, -1e-6};
  const double u[] = {0.0, 0.0, 0.0, 0.0, 0.0};
  const double o[] = {1e-6, 1.0, 1.0, 1.0, 1.0};
  const double tol = 1e-6;
  I32 nakut = -1, nakob = -1, nfrei = -1, ierr = -1;
  I32 iakut[5], iakob[5], ifrei[5];
  BNDAKT(&n, x, u, o, &tol, &nakut, iakut, &nakob, iakob, &nfrei, ifrei, &ierr);
  EXPECT_EQ(ierr, 1);
  ASSERT_EQ(nakut, 2);
  EXPECT_EQ(iakut[0], 1);
  EXPECT_EQ(iakut[1], 5);
  ASSERT_EQ(nakob, 1);
  EXPECT_EQ(iakob[0], 3);
  ASSERT_EQ(nfrei, 1);
  EXPECT_EQ(ifrei[0], 4);
  const std::string text = trace.Text();
  EXPECT_TRUE(Has(text, "DIAGNOSE AUS BNDAKT") && Has(text, "NICHT INNERHALB DER SCHRANKEN"));
}

TEST(Bounds, PackingAndSignConditions) {
  const I32 n = 4;
  const double v[] = {10, 20, 30, 40};
  double out[4] = {-1, -1, -1, -1};
  const I32 idx[] = {4, 2};
  I32 ierr = -1, m = 2;
  BNDPAK(&n, &m, idx, v, out, &ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(out[0], 40);
  EXPECT_EQ(out[1], 20);
  m = 0;
  BNDPAK(&n, &m, idx, v, out + 2, &ierr);
  EXPECT_EQ(out[2], -1);  // M = 0 copies nothing

  // Sign conditions: the boundary value ±TOL passes, a hair beyond fails.
  const double tol = 1e-6;
  struct Case {
    double g;
    I32 lower, upper;
  };
  const std::vector<Case> cases = {
      {-tol, -1, -1}, {-tol - 1e-12, 0, -1}, {tol, -1, -1}, {tol + 1e-12, -1, 0}, {0.0, -1, -1}};
  for (const Case& c : cases) {
    const double g[] = {0.0, c.g};
    const I32 list[] = {2}, one = 1, none = 0;
    EXPECT_EQ(BNDVZU(&one, g, list, &tol), c.lower) << c.g;
    EXPECT_EQ(BNDVZO(&one, g, list, &tol), c.upper) << c.g;
    EXPECT_EQ(BNDVZU(&none, g, list, &tol), -1);
    EXPECT_EQ(BNDVZO(&none, g, list, &tol), -1);
  }
}

}  // namespace KORVEL_UNITY_ID
