// The restriction tables' test scene, shared by the tests of the task
// editor's modules: the program's dialog (with the six tables of
// "W_KV_Restriction"), dialog texts looked up from it, the standard Man as
// the active manikin, and in the geometry store
//   "PLANE"  a horizontal plane through the origin (z = 0, normal +z),
//   "POINT"  a point at kPoint,
//   "PATCH"  a bilinear B-spline patch over the corners kCorner (order 2 in
//            u and v, knots 0 0 1 1), see PatchPoint and PatchNormal,
//   "FACE"   a face on the patch bounded by the parameter square
//            [0.25, 0.75]², four curves on the surface "FACE_C0" ... "FACE_C3",
//   "GROUP"  a group holding one point "GROUP_P".
#ifndef KORVEL_APP_TESTS_RESTRICTION_FIXTURE_H
#define KORVEL_APP_TESTS_RESTRICTION_FIXTURE_H

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "app/posture/restrutil.h"
#include "app/tests/shell_fixture.h"
#include "base/str.h"
#include "geom/kgs.h"
#include "misc/tools/enum_texts.h"
#include "ngkernel/flat_interface/kvs.h"
#include "testsupport/kvs_typology_manikin.h"
#include "testsupport/standard_body_installation.h"

class RestrictionSceneTest : public ShellTest {
 protected:
  static constexpr t3DPoint kPoint{400.0, -250.0, 900.0};
  // P00, P10 (u = 1), P01 (v = 1), P11.
  static constexpr t3DPoint kCorner[4] = {
      {0.0, 0.0, 100.0}, {1000.0, 0.0, 200.0}, {0.0, 800.0, 300.0}, {1000.0, 800.0, 700.0}};

  void SetUp() override {
    ShellTest::SetUp();
    KV_SetGetStringFunc(KV_GetStringFromISA);
    ASSERT_EQ(KVS_Init(), KVSERR_OK);
    ASSERT_EQ(korvel_test::CreateTypologyManikin("Man", &man_), KVSERR_OK);
    ASSERT_EQ(KVS_SetActiveManikin(man_), KVSERR_OK);
    ASSERT_EQ(KGS_Init(), 0);
    plane_ = Make(GT_PLANE, "PLANE");
    ASSERT_EQ(set_Plane(plane_, 0, 0, 1, 0, 0, 0), 0);
    point_ = Make(GT_POINT, "POINT");
    ASSERT_EQ(set_point(point_, kPoint.x, kPoint.y, kPoint.z), 0);
    patch_ = Make(GT_BSPLINE_SURFACE, "PATCH");
    const double knots[4] = {0, 0, 1, 1};
    t3DPoint row0[2] = {kCorner[0], kCorner[2]};  // u = 0: v = 0, 1
    t3DPoint row1[2] = {kCorner[1], kCorner[3]};  // u = 1
    t3DPoint* rows[2] = {row0, row1};
    ASSERT_EQ(set_BSplineSurface(patch_, 2, 2, 0, 0, 4, 4, knots, knots, rows, nullptr), 0);
    const double corner[5][2] = {
        {0.25, 0.25}, {0.75, 0.25}, {0.75, 0.75}, {0.25, 0.75}, {0.25, 0.25}};
    tCurveOnSurfacePart parts[4];
    for (int i = 0; i < 4; ++i) {
      cons_[i] = Make(GT_CONS, ("FACE_C" + std::to_string(i)).c_str());
      double k[4] = {0, 0, 1, 1};
      tParamPoint pts[2] = {{corner[i][0], corner[i][1]}, {corner[i + 1][0], corner[i + 1][1]}};
      tCurveOnSurface c{};
      c.numKnots = 4;
      c.knots = k;
      c.numCtrlPoints = 2;
      c.ctrlPoints = pts;
      c.order = 2;
      c.actualSurface.typeOfObj = GT_BSPLINE_SURFACE;
      c.actualSurface.objGlobalID = static_cast<long>(patch_);
      ASSERT_EQ(set_CurveOnSurface(cons_[i], &c), 0);
      parts[i] = tCurveOnSurfacePart{
          {GT_CONS, static_cast<int>(cons_[i]), static_cast<long>(cons_[i]), nullptr}, 0.0, 1.0};
    }
    face_ = Make(GT_FACE, "FACE");
    const tFaceBoundary boundary{4, parts};
    ASSERT_EQ(set_Face(face_, patch_, 1, &boundary), 0);
    group_ = Make(GT_GROUP, "GROUP");
    groupPoint_ = Make(GT_POINT, "GROUP_P", group_);
    ASSERT_EQ(set_point(groupPoint_, -300.0, 0.0, 500.0), 0);
    for (int kind : {0, 1, 2, 3, 9, 10}) ASSERT_EQ(ResUtil_EmptyTable(kind), 0) << kind;
  }
  void TearDown() override {
    EXPECT_EQ(KGS_End(), 0);
    EXPECT_EQ(KVS_End(), KVSERR_OK);
    KV_SetGetStringFunc(nullptr);
    ShellTest::TearDown();
  }

  // A new store object of the type (in `group` when given), its identifier.
  static unsigned long Make(long type, const char* name, unsigned long group = 0) {
    long changed = 0;
    unsigned long local = 0, global = 0;
    char* unique = nullptr;
    EXPECT_EQ(KGS_CreateGeoObjectEntry(type, name, 0, group, 0, &changed, &local, &global, &unique),
              0);
    EXPECT_STREQ(unique, name);
    StrFreeF2(&unique, nullptr, 0);
    return global;
  }

  DM_ID Table(int kind) {
    DM_ID table = 0;
    EXPECT_EQ(ResUtil_GetTableFieldId(kind, &table), 0) << kind;
    return table;
  }
  std::string Cell(DM_ID table, int row, int col) {
    const char* s =
        BdmGetStringIdx(table, DMA_content, static_cast<DM_UInt>(row), static_cast<DM_UInt>(col));
    return s ? s : "";
  }
  long Data(DM_ID table, int row, int col) {
    return BdmGetIntegerIdx(table, DMA_userdata, static_cast<DM_UInt>(row),
                            static_cast<DM_UInt>(col));
  }
  void SetCell(DM_ID table, int row, int col, const std::string& text) {
    ASSERT_EQ(BdmSetStringIdx(table, DMA_content, static_cast<DM_UInt>(row),
                              static_cast<DM_UInt>(col), text.c_str()),
              0);
  }

  // The patch in closed form.
  static t3DPoint PatchPoint(double u, double v) {
    const double w[4] = {(1 - u) * (1 - v), u * (1 - v), (1 - u) * v, u * v};
    t3DPoint p{0, 0, 0};
    for (int i = 0; i < 4; ++i) {
      p.x += w[i] * kCorner[i].x;
      p.y += w[i] * kCorner[i].y;
      p.z += w[i] * kCorner[i].z;
    }
    return p;
  }
  // The unit normal dP/du × dP/dv.
  static t3DVector PatchNormal(double u, double v) {
    const t3DPoint* c = kCorner;
    const t3DVector du{(1 - v) * (c[1].x - c[0].x) + v * (c[3].x - c[2].x),
                       (1 - v) * (c[1].y - c[0].y) + v * (c[3].y - c[2].y),
                       (1 - v) * (c[1].z - c[0].z) + v * (c[3].z - c[2].z)};
    const t3DVector dv{(1 - u) * (c[2].x - c[0].x) + u * (c[3].x - c[1].x),
                       (1 - u) * (c[2].y - c[0].y) + u * (c[3].y - c[1].y),
                       (1 - u) * (c[2].z - c[0].z) + u * (c[3].z - c[1].z)};
    t3DVector n{du.y * dv.z - du.z * dv.y, du.z * dv.x - du.x * dv.z, du.x * dv.y - du.y * dv.x};
    const double l = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    return t3DVector{n.x / l, n.y / l, n.z / l};
  }

  korvel_test::StandardBodyInstallation installation_;
  long man_ = 0;
  unsigned long plane_ = 0, point_ = 0, patch_ = 0, face_ = 0, group_ = 0, groupPoint_ = 0;
  unsigned long cons_[4] = {};
};

#endif  // KORVEL_APP_TESTS_RESTRICTION_FIXTURE_H
