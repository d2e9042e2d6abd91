// Directions and point pairs that geometry records specify; curves only
// when the store judges them straight.
#include "app/toolkit/geodir.h"

#include <gtest/gtest.h>

#include <tuple>

#include "base/str.h"
#include "geom/kgs.h"

namespace KORVEL_UNITY_ID {

// Each record is checked for a direction and for a pair of points. The polyline records only
// borrow the arrays above, so they are not passed to DestroyGeoObjCont.
TEST(GeoDirection, RecordsByType) {
  t3DPoint two[2] = {{1, 2, 3}, {4, 6, 3}};
  t3DPoint three[3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  struct Case {
    kvs_geometry_object record;
    int direction, distance;
    double d[3];
  };
  auto make = [](int type) {
    kvs_geometry_object r{};
    r.type = type;
    return r;
  };
  kvs_geometry_object line = make(GT_LINE);
  // A line holds a point and a direction, which comes back unscaled as (0, 0, 2). It has no end
  // points, hence no distance.
  line.data.line = {{5, 5, 5}, {0, 0, 2}};
  kvs_geometry_object segment = make(GT_LINE_SEGMENT);
  // A segment uses the same member for its two end points, so the direction is their difference:
  // (1, 4, 5) minus (1, 1, 1) is (0, 3, 4).
  segment.data.line = {{1, 1, 1}, {1, 4, 5}};
  kvs_geometry_object poly2 = make(GT_POLYLINE);
  poly2.data.polyline = {2, two};
  kvs_geometry_object poly3 = make(GT_POLYLINE);
  // Three points with a corner name no single direction, although the two-point polyline does.
  poly3.data.polyline = {3, three};
  kvs_geometry_object plane = make(GT_PLANE);
  // The last of the four vectors is the one expected as the plane's direction.
  plane.data.planePV = {{0, 0, 7}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  kvs_geometry_object circle = make(GT_CIRCLE);
  kvs_geometry_object point = make(GT_POINT);
  const Case cases[] = {
      {line, 1, 0, {0, 0, 2}},  {segment, 1, 1, {0, 3, 4}}, {poly2, 1, 1, {3, 4, 0}},
      {poly3, 0, 0, {0, 0, 0}}, {plane, 1, 0, {0, 0, 1}},   {circle, 0, 0, {0, 0, 0}},
      {point, 0, 0, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    double d[3] = {}, a[3] = {}, b[3] = {};
    EXPECT_EQ(KV_ObjectSpecifiesDirection(&c.record, d), c.direction) << c.record.type;
    if (c.direction) {
      for (int k = 0; k < 3; ++k) EXPECT_EQ(d[k], c.d[k]) << c.record.type;
    }
    EXPECT_EQ(KV_ObjectSpecifiesDistance(&c.record, a, b), c.distance) << c.record.type;
    if (c.distance) {
      // The two points must come in order, start first, or the difference changes sign.
      for (int k = 0; k < 3; ++k) EXPECT_EQ(b[k] - a[k], c.d[k]) << c.record.type;
    }
  }
  EXPECT_EQ(KV_ObjectSpecifiesDirection(nullptr, nullptr), 0);
}

class StoreCurves : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(KGS_Init(), 0); }
  void TearDown() override { KGS_End(); }
  unsigned long Curve(const char* name, const t3DPoint* points) {
    unsigned long local = 0, id = 0;
    long changed = 0;
    char* unique = nullptr;
    EXPECT_EQ(KGS_Create(GT_BSPLINE_CURVE, 0, name, &changed, &local, &id, &unique), 0);
    StrFreeF2(&unique, __FILE__, __LINE__);
    // Order 4 with four control points needs eight knots. Repeating each end four times makes the
    // curve start at the first control point and end at the last.
    const double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    EXPECT_EQ(set_BSplineCurve(id, 4, 0, 8, knots, points, nullptr), 0);
    return id;
  }
};

// A straight B-spline gives end minus start; a bent one none.
TEST_F(StoreCurves, StraightCurvesOnly) {
  const t3DPoint straight[4] = {{0, 0, 0}, {100, 0, 0}, {200, 0, 0}, {300, 0, 0}};
  // Its ends are 400 apart, so the refusal comes from the bend and not from a missing chord.
  const t3DPoint bent[4] = {{0, -700, 0}, {0, -600, 200}, {0, -400, 200}, {0, -300, 0}};
  for (auto [name, points, expected] :
       {std::tuple{"C_STRAIGHT", straight, 1}, std::tuple{"C_BENT", bent, 0}}) {
    kvs_geometry_object record{};
    ASSERT_EQ(KGS_GetData(GT_BSPLINE_CURVE, Curve(name, points), &record), 0);
    double d[3] = {};
    EXPECT_EQ(KV_ObjectSpecifiesDirection(&record, d), expected) << name;
    if (expected) {
      EXPECT_NEAR(d[0], 300, 1e-6);
      EXPECT_NEAR(d[1], 0, 1e-6);
      EXPECT_NEAR(d[2], 0, 1e-6);
    }
    // The record was filled by the store, so its contents are released here, unlike the hand-made
    // records above.
    DestroyGeoObjCont(&record);
  }
}

}  // namespace KORVEL_UNITY_ID
