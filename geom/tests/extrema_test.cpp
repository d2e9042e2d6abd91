// Extreme points along a direction against closed forms.
#include "geom/extrema.h"

#include <gtest/gtest.h>

#include <cmath>

#include "geom/geom_manager.h"
#include "geom/kgs.h"
#include "geom/tests/shape_fixture.h"
#include "platform/modeller/entity.h"

namespace KORVEL_UNITY_ID {

class Extrema : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(KGS_Init(), 0);
    gm_ = GEOMETRY_MANAGER::Exemplar("korvel.jou");
  }
  void TearDown() override {
    // The order matters: the store is emptied while gm_ is still held, then the handle is given
    // up, and KGS_End comes last.
    gm_->DeleteAll();
    gm_->Lose();
    EXPECT_EQ(KGS_End(), 0);
  }
  GEOMETRY_MANAGER* gm_ = nullptr;
};

TEST_F(Extrema, SphereAlongDirections) {
  const unsigned long sphere = shape_test::StoreSurface(shape_test::Sphere(100));
  ASSERT_NE(sphere, 0u);
  // Counted after the sphere is stored, so a difference at the end can come from the searches
  // alone.
  const std::size_t alive = mmgr_live_entities();
  struct Case {
    double d[3];
    double high[3];
  };
  // The point at radius 100 along (1, 1, 1) has three equal coordinates of 100 / √3, about 57.735.
  const double s = 100 / std::sqrt(3.0);
  const Case cases[] = {
      {{0, 0, 1}, {0, 0, 100}},
      {{0, 0, 5}, {0, 0, 100}},  // the length does not matter
      {{1, 0, 0}, {100, 0, 0}},
      {{1, 1, 1}, {s, s, s}},
  };
  for (const Case& c : cases) {
    // No expected coordinate is 9, so an output that was not written fails the check.
    double lo[3] = {9, 9, 9}, hi[3] = {9, 9, 9};
    ASSERT_EQ(KGSU_FindExtremaInDir(sphere, c.d, lo, hi), 0);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(hi[i], c.high[i], 1e-3);
      // The sphere is centred on the origin, so the low point is the high point mirrored.
      EXPECT_NEAR(lo[i], -c.high[i], 1e-3);
    }
  }
  // The collecting body is deleted.
  EXPECT_EQ(mmgr_live_entities(), alive);
}

TEST_F(Extrema, NothingToMeasure) {
  kvs_geometry_object plane{};
  plane.type = GT_PLANE;
  plane.data.planePV = CPlanePV{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const unsigned long p = shape_test::Store(plane);
  kvs_geometry_object line{};
  line.type = GT_LINE;
  line.data.line = CLine{{0, 0, 0}, {1, 0, 0}};
  const unsigned long l = shape_test::Store(line);
  ID* g = gm_->CreateObject(KORVEL_GROUP, "G", 0);
  gm_->AddToGroup(g->Identifier(), p);
  gm_->AddToGroup(g->Identifier(), l);
  const double d[3] = {0, 0, 1};
  double lo[3] = {7, 7, 7}, hi[3] = {7, 7, 7};
  const unsigned long group = g->Identifier();
  // A plane, a line, a group of just these two and an id that is not in the store all give -1, and
  // the 7s show that the outputs stay untouched.
  for (unsigned long id : {p, l, group, 999999ul}) {
    EXPECT_EQ(KGSU_FindExtremaInDir(id, d, lo, hi), -1) << id;
    EXPECT_EQ(hi[0], 7);
    EXPECT_EQ(lo[0], 7);
  }
  // A group of a sphere and a line: the sphere counts.
  const unsigned long sphere = shape_test::StoreSurface(shape_test::Sphere(10));
  // The same group, now with the sphere as a third member. Its plane and line no longer matter,
  // and the result is the sphere's -10 and 10.
  gm_->AddToGroup(g->Identifier(), sphere);
  ASSERT_EQ(KGSU_FindExtremaInDir(g->Identifier(), d, lo, hi), 0);
  EXPECT_NEAR(hi[2], 10, 1e-3);
  EXPECT_NEAR(lo[2], -10, 1e-3);
  // A zero direction: the search fails.
  const double zero[3] = {0, 0, 0};
  // -2 differs from the -1 above: there is a shape to measure, but no direction to measure it in.
  EXPECT_EQ(KGSU_FindExtremaInDir(sphere, zero, lo, hi), -2);
}

}  // namespace KORVEL_UNITY_ID
