// Joining curves that meet.
#include "geom/silhouette_post.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/modeller/occt_geometry.h"
#include "platform/modeller/operations.h"
#include "platform/modeller/queries.h"

#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>

namespace {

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

}  // namespace
