#include "misc/sight/polygon_measures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "misc/tests/sight_test_util.h"

namespace KORVEL_UNITY_ID {

using Ring = std::vector<t3DPoint>;
using sight_test::P;
using sight_test::Rect;

// The ring turned by a about the x axis and moved: a ring in a tilted plane.
Ring Tilted(const Ring& ring, double a) {
  Ring out;
  for (const t3DPoint& p : ring)
    out.push_back(P(p.x + 7, p.y * std::cos(a) + 3, p.y * std::sin(a) - 2));
  return out;
}

TEST(CalculateArea, RingsAndRegions) {
  // A U: the 3 x 3 square without the 1 x 2 notch from its top, area 7.  It
  // is not star-shaped from its mean point.
  const Ring u = {P(0, 0), P(3, 0), P(3, 3), P(2, 3), P(2, 1), P(1, 1), P(1, 3), P(0, 3), P(0, 0)};
  struct Case {
    const char* what;
    std::vector<Ring> region;
    double area;
  } cases[] = {
      {"square 2", {Rect(0, 0, 2, 2)}, 4},
      {"square 2 with 1 x 1 hole", {Rect(0, 0, 2, 2), Rect(0.5, 0.5, 1.5, 1.5)}, 3},
      {"two points", {{P(0, 0), P(5, 5)}}, 0},
      {"empty region", {}, 0},
      {"U ring", {u}, 7},
      {"U ring clockwise", {Ring(u.rbegin(), u.rend())}, 7},
      {"U ring in a tilted plane", {Tilted(u, 0.7)}, 7},
      {"L ring", {{P(0, 0), P(10, 0), P(10, 2), P(3, 2), P(3, 8), P(0, 8), P(0, 0)}}, 20 + 18},
  };
  for (const Case& c : cases) EXPECT_NEAR(calculateArea(c.region), c.area, 1e-12) << c.what;
  EXPECT_EQ(calculateArea(Ring{P(0, 0), P(1, 0)}), 0);
}

TEST(CalculateArea, AgainstClipper) {
  // A comb ring with many reflex corners on the 0.0001 grid.
  Ring comb = {P(0, 0)};
  for (int i = 0; i < 20; ++i) {
    comb.push_back(P(i * 1.5, 0));
    comb.push_back(P(i * 1.5 + 0.5, 0));
    comb.push_back(P(i * 1.5 + 0.5, 4.0 + 0.1234 * i));
    comb.push_back(P(i * 1.5 + 1.0, 4.0 + 0.1234 * i));
    comb.push_back(P(i * 1.5 + 1.0, 0));
  }
  comb.push_back(P(30, 0));
  comb.push_back(P(30, -1));
  comb.push_back(P(0, -1));
  comb.push_back(P(0, 0));
  const double peer = sight_test::Area(sight_test::ToPath(comb));
  EXPECT_NEAR(calculateArea(comb), peer, 1e-9 * peer);
}

std::vector<double> Widths(const std::vector<t3DLineSection>& sections) {
  std::vector<double> widths;
  for (const t3DLineSection& s : sections)
    widths.push_back(std::hypot(s.p2.x - s.p1.x, s.p2.y - s.p1.y));
  return widths;
}

bool HasSection(const std::vector<t3DLineSection>& sections, t3DPoint a, t3DPoint b) {
  return std::any_of(sections.begin(), sections.end(), [&](const t3DLineSection& s) {
    return std::hypot(s.p1.x - a.x, s.p1.y - a.y) < 1e-9 &&
           std::hypot(s.p2.x - b.x, s.p2.y - b.y) < 1e-9;
  });
}

TEST(CalculateMinimalWidth, Rectangle) {
  int total = -1, narrow = -1;
  std::vector<t3DLineSection> sections;
  EXPECT_DOUBLE_EQ(calculateMinimalWidth({Rect(0, 0, 10, 2)}, 1e9, total, narrow, &sections), 2);
  EXPECT_EQ(narrow, total);
  EXPECT_EQ(sections.size(), static_cast<std::size_t>(total));
  const std::vector<double> widths = Widths(sections);
  // From a corner along a side to the opposite corner: 10 counts as well.
  EXPECT_NE(std::find(widths.begin(), widths.end(), 10.0), widths.end());
  EXPECT_NE(std::find(widths.begin(), widths.end(), 2.0), widths.end());
  // Only those below the threshold are narrow.
  sections.clear();
  calculateMinimalWidth({Rect(0, 0, 10, 2)}, 5, total, narrow, &sections);
  EXPECT_GT(total, narrow);
  EXPECT_EQ(static_cast<int>(sections.size()), narrow);
  for (double w : Widths(sections)) EXPECT_EQ(w, 2);
  // Without a vector only the counts.
  EXPECT_DOUBLE_EQ(calculateMinimalWidth({Rect(0, 0, 10, 2)}, 5, total, narrow, nullptr), 2);
}

TEST(CalculateMinimalWidth, NothingAdmissible) {
  int total = -1, narrow = -1;
  EXPECT_EQ(calculateMinimalWidth({}, 1, total, narrow, nullptr), DBL_MAX);
  EXPECT_EQ(total, 0);
  EXPECT_EQ(narrow, 0);
  EXPECT_EQ(calculateMinimalWidth({{P(0, 0), P(1, 0)}}, 1, total, narrow, nullptr), DBL_MAX);
  EXPECT_EQ(total, 0);
}

TEST(CalculateMinimalWidth, LShapeClosedForm) {
  // Vertical arm of thickness a, horizontal arm of thickness b: the region is
  // as narrow as its thinner arm.
  struct Case {
    double a, b;
  } cases[] = {{3, 2}, {1.5, 2.5}, {2, 2}, {0.75, 4}};
  for (const Case& c : cases) {
    const Ring l = {P(0, 0), P(10, 0), P(10, c.b), P(c.a, c.b), P(c.a, 8), P(0, 8), P(0, 0)};
    int total, narrow;
    EXPECT_NEAR(calculateMinimalWidth({l}, 0, total, narrow, nullptr), std::min(c.a, c.b), 1e-12)
        << c.a << " " << c.b;
    EXPECT_EQ(narrow, 0);
  }
}

TEST(CalculateMinimalWidth, Holes) {
  // The outer ring has a straight corner at (3, 0); the holes lie side by
  // side, the first with a straight corner at (4, 3).
  const std::vector<Ring> region = {
      {P(0, 0), P(3, 0), P(10, 0), P(10, 10), P(0, 10), P(0, 0)},
      {P(2, 2), P(4, 2), P(4, 3), P(4, 4), P(2, 4), P(2, 2)},
      Rect(6, 1.5, 8, 5),
  };
  int total, narrow;
  std::vector<t3DLineSection> sections;
  const double width = calculateMinimalWidth(region, 1e9, total, narrow, &sections);
  EXPECT_NEAR(width, 1.5, 1e-12);  // (6, 1.5) down to the outer edge
  // From the outer ring to a hole's edge, crossing nothing: admissible.
  EXPECT_TRUE(HasSection(sections, P(3, 0), P(3, 2)));
  // Between the holes: admissible; on through the second hole: refused.
  EXPECT_TRUE(HasSection(sections, P(4, 3), P(6, 3)));
  EXPECT_FALSE(HasSection(sections, P(4, 3), P(8, 3)));
  // Across the inside of a hole: refused.
  EXPECT_FALSE(HasSection(sections, P(4, 3), P(2, 3)));
  // From the straight corner along its own edge: refused.
  EXPECT_FALSE(HasSection(sections, P(3, 0), P(10, 0)));
}

}  // namespace KORVEL_UNITY_ID
