// Test geometry in the store: a B-spline surface "S" with a face "F" bounded
// by four curves on it ("c0" to "c3"), and a group "G" holding the face and
// a point "P".
#ifndef KORVEL_MISCGEOM_TESTS_STORE_FIXTURE_H
#define KORVEL_MISCGEOM_TESTS_STORE_FIXTURE_H

#include <gtest/gtest.h>

#include <string>

#include "base/str.h"
#include "geom/geom_manager.h"
#include "geom/kgs.h"
#include "geom/tests/surface_fixture.h"

namespace korvel_test {

class StoreWithFace : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(KGS_Init(), 0);
    GEOMETRY_MANAGER* gm = GEOMETRY_MANAGER::MainStore();
    ID* s = gm->CreateObject(KORVEL_BSPLINE_SURFACE, "S", 0);
    dynamic_cast<SPLINE*>(s->Entity())->set_def(bs3_surface_of(WavySurface(0)));
    surface = s->Identifier();
    const double ring[5][2] = {{0.2, 0.2}, {0.8, 0.2}, {0.8, 0.8}, {0.2, 0.8}, {0.2, 0.2}};
    tCurveOnSurfacePart parts[4];
    for (int i = 0; i < 4; ++i) {
      ID* c = gm->CreateObject(KORVEL_CONS, "c" + std::to_string(i), 0);
      dynamic_cast<COEDGE*>(c->Entity())->set_owner(s->Entity());
      double knots[4] = {0, 0, 1, 1};
      tParamPoint pts[2] = {{ring[i][0], ring[i][1]}, {ring[i + 1][0], ring[i + 1][1]}};
      tCurveOnSurface in{};
      in.numKnots = 4;
      in.knots = knots;
      in.numCtrlPoints = 2;
      in.ctrlPoints = pts;
      in.order = 2;
      in.actualSurface.objGlobalID = static_cast<long>(surface);
      ASSERT_EQ(set_CurveOnSurface(c->Identifier(), &in), 0);
      cons[i] = c->Identifier();
      parts[i] = tCurveOnSurfacePart{
          {GT_CONS, static_cast<int>(cons[i]), static_cast<long>(cons[i]), nullptr}, 0.0, 1.0};
    }
    group = Make(GT_GROUP, "G", 0);
    face = Make(GT_FACE, "F", 0);
    tFaceBoundary b{4, parts};
    ASSERT_EQ(set_Face(face, surface, 1, &b), 0);
    ASSERT_EQ(KGS_InsertGeoObjectIntoGroup(face, group, 1), 0);
    point = Make(GT_POINT, "P", group);
    ASSERT_EQ(set_point(point, 1, 2, 3), 0);
  }
  void TearDown() override { EXPECT_EQ(KGS_End(), 0); }

  static unsigned long Make(long type, const char* name, unsigned long inGroup) {
    long changed;
    unsigned long local = 0, global = 0;
    char* unique = nullptr;
    EXPECT_EQ(
        KGS_CreateGeoObjectEntry(type, name, 0, inGroup, 0, &changed, &local, &global, &unique), 0);
    StrFreeF2(&unique, nullptr, 0);
    return global;
  }

  unsigned long surface = 0, face = 0, group = 0, point = 0;
  unsigned long cons[4] = {};
};

}  // namespace korvel_test

#endif  // KORVEL_MISCGEOM_TESTS_STORE_FIXTURE_H
