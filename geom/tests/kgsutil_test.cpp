// Utilities of the geometry interface: planes, lines and circles through
// points against closed forms, reading and deleting by identifier, the
// temporary archive functions, and an end of the interface that leaves
// nothing behind.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "base/cm_interface.h"
#include "base/str.h"
#include "geom/gtmp_arch.h"
#include "geom/kgs.h"

namespace KORVEL_UNITY_ID {

// Runs the tests of this file between KGS_Init and KGS_End. A failed KGS_Init is fatal and skips
// the test body, and the 0 demanded from KGS_End is checked after the test has left its objects
// and archive entries behind.
class Util : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(KGS_Init(), 0); }
  void TearDown() override { EXPECT_EQ(KGS_End(), 0); }
  // Returns the global identifier, the number the KGS and KGSU calls below take. The name handed
  // back through unique belongs to the caller and is released here.
  static unsigned long Make(long type, const char* name) {
    long changed;
    unsigned long local, global;
    char* unique = nullptr;
    KGS_Create(type, 0, name, &changed, &local, &global, &unique);
    StrFreeF2(&unique, nullptr, 0);
    return global;
  }
};

double Dot(const t3DVector& a, const t3DVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
t3DVector Sub(const t3DPoint& a, const t3DPoint& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

TEST_F(Util, PlaneLineAndCircleThroughPoints) {
  t3DPoint p[3] = {{1, 0, 0}, {0, 2, 0}, {0, 0, 3}};
  tPointList three{3, p};
  kvs_geometry_object plane{};
  plane.type = GT_PLANE;
  ASSERT_EQ(KGSU_ComputePlaneThroughPoints(&three, &plane), 0);
  // Closed form: x/1 + y/2 + z/3 = 1, normal ∝ (6, 3, 2).
  const CPlanePV& pv = plane.data.planePV;
  // The length of (6, 3, 2): 36 + 9 + 4 = 49, so 7.
  const double len = std::sqrt(49.0);
  const t3DVector n{6 / len, 3 / len, 2 / len};
  // The normal may point to either side of the plane, hence the absolute value.
  EXPECT_NEAR(std::fabs(Dot(pv.normal, n)), 1, 1e-12);
  // The plane's own point is free to lie anywhere in it, so the test asks that the three inputs
  // lie in the plane instead of comparing points.
  for (const t3DPoint& q : p) EXPECT_NEAR(Dot(Sub(q, pv.point), pv.normal), 0, 1e-12);
  EXPECT_NEAR(Dot(pv.u, pv.normal), 0, 1e-12);

  // Points on one line leave the plane's normal undefined and must be refused.
  t3DPoint collinear[3] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
  tPointList bad{3, collinear};
  EXPECT_EQ(KGSU_ComputePlaneThroughPoints(&bad, &plane), KVSERR_INVALID_PARAMETER);
  kvs_geometry_object line{};
  line.type = GT_LINE;
  // The caller sets the type before the call; good points do not help a record of type GT_LINE.
  EXPECT_EQ(KGSU_ComputePlaneThroughPoints(&three, &line), KVSERR_INVALID_PARAMETER);
  EXPECT_EQ(KGSU_ComputePlaneThroughPoints(nullptr, &plane), KVSERR_NULL_POINTER);

  // Same array with a count of 2: just (1, 0, 0) and (0, 2, 0) are used.
  tPointList two{2, p};
  ASSERT_EQ(KGSU_ComputeLineThroughPoints(&two, &line), 0);
  EXPECT_EQ(line.data.line.p1.x, 1);
  // p2 holds the unit direction, not the second point: (0, 2, 0) − (1, 0, 0) = (−1, 2, 0), divided
  // by its length √5.
  EXPECT_NEAR(line.data.line.p2.x, -1 / std::sqrt(5.0), 1e-12);
  EXPECT_NEAR(line.data.line.p2.y, 2 / std::sqrt(5.0), 1e-12);
  t3DPoint same[2] = {{1, 1, 1}, {1, 1, 1}};
  tPointList twice{2, same};
  EXPECT_EQ(KGSU_ComputeLineThroughPoints(&twice, &line), KVSERR_INVALID_PARAMETER);
  // A line takes exactly two points; a third is an error and is not ignored.
  EXPECT_EQ(KGSU_ComputeLineThroughPoints(&three, &line), KVSERR_INVALID_PARAMETER);

  // Circumcentre by the perpendicular bisectors: c = a + (|u|²(v·v)... in
  // the plane, with u = b − a, v = c − a: centre = a + (|u|² (v×(u×v)) +
  // |v|² ((u×v)×u)) / (2 |u×v|²).
  const t3DVector u = Sub(p[1], p[0]), v = Sub(p[2], p[0]);
  auto cross = [](const t3DVector& a, const t3DVector& b) {
    return t3DVector{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  };
  const t3DVector w = cross(u, v);
  const t3DVector t1 = cross(v, w), t2 = cross(w, u);
  // With u = (−1, 2, 0) and v = (−1, 0, 3), w is (6, 3, 2) and d is 2 · 49 = 98. Collinear points
  // would make it 0.
  const double d = 2 * Dot(w, w);
  // Comes to (13, 80, 135) / 98, about 1.82 away from the three points.
  const t3DPoint centre{p[0].x + (Dot(u, u) * t1.x + Dot(v, v) * t2.x) / d,
                        p[0].y + (Dot(u, u) * t1.y + Dot(v, v) * t2.y) / d,
                        p[0].z + (Dot(u, u) * t1.z + Dot(v, v) * t2.z) / d};
  double r = 0;
  t3DPoint c{};
  ASSERT_EQ(KGSU_ComputeCircleThroughPoints(&three, &r, &c), 0);
  EXPECT_NEAR(c.x, centre.x, 1e-12);
  EXPECT_NEAR(c.y, centre.y, 1e-12);
  EXPECT_NEAR(c.z, centre.z, 1e-12);
  EXPECT_NEAR(r, std::sqrt(Dot(Sub(p[0], centre), Sub(p[0], centre))), 1e-12);
  EXPECT_EQ(KGSU_ComputeCircleThroughPoints(&bad, &r, &c), KVSERR_INVALID_PARAMETER);
  EXPECT_EQ(KGSU_ComputeCircleThroughPoints(&two, &r, &c), KVSERR_INVALID_PARAMETER);
}

TEST_F(Util, ReadAndDeleteByIdentifier) {
  const unsigned long p = Make(GT_POINT, "p");
  set_point(p, 4, 5, 6);
  kvs_geometry_object g{};
  ASSERT_EQ(KGSU_GetData(p, &g), 0);
  EXPECT_EQ(g.type, GT_POINT);
  EXPECT_EQ(g.data.point.y, 5);
  EXPECT_STREQ(g.name, "p");
  DestroyGeoObjCont(&g);
  // Reading an unknown identifier is an error and leaves no name in the record, while deleting the
  // same identifier just below counts as success.
  EXPECT_EQ(KGSU_GetData(999999, &g), KVSERR_NOT_YET_IMPLEMENTED);
  EXPECT_EQ(g.name, nullptr);
  EXPECT_EQ(KGSU_DeleteByIndex(999999), 0);
  EXPECT_EQ(KGSU_DeleteByIndex(p), 0);
  // Starts at −1 so that the 0 read back proves the lookup wrote it: the deleted identifier has no
  // type any more.
  long type = -1;
  unsigned long local;
  KGS_GetLocalIndex(p, &type, &local);
  EXPECT_EQ(type, 0);
}

TEST_F(Util, ArchiveFunctions) {
  const unsigned long g = Make(GT_GROUP, "G"), s = Make(GT_GROUP, "S"), a = Make(GT_POINT, "a"),
                      b = Make(GT_POINT, "b"), lone = Make(GT_POINT, "lone");
  // G holds a and S, and S holds b, so b is reached just through the nested group.
  KGS_AddToGroup(a, g);
  KGS_AddToGroup(s, g);
  KGS_AddToGroup(b, s);
  EXPECT_EQ(KGS_GtmpArchAddGeomObject(0, 999999), -1);
  // Success returns the identifier passed in; adding the group brings in its members at both
  // depths.
  EXPECT_EQ(KGS_GtmpArchAddGeomObject(0, g), static_cast<long>(g));
  geometry_tmp_archiv* arch = getGeometryTmpArchiv();
  for (unsigned long id : {g, s, a, b}) EXPECT_TRUE(arch->hasObject(id));
  EXPECT_FALSE(arch->hasObject(lone));
  const long eye = KGS_GtmpArchAddManikinPoint(1, 2, 3, 7, "Eye");
  // The same 7 and "Eye" give back the first entry's identifier, although the coordinates differ.
  EXPECT_EQ(KGS_GtmpArchAddManikinPoint(4, 5, 6, 7, "Eye"), eye);
  kvs_geometry_object plane{};
  plane.type = GT_PLANE;
  // Size before the refused calls, to show that neither the plane nor the null record leaves an
  // entry.
  const size_t before = arch->get_IDlist().size();
  EXPECT_EQ(KGS_GtmpArchAddManikinSurface(&plane, 7, "Skin"), -1);
  EXPECT_EQ(KGS_GtmpArchAddManikinSurface(nullptr, 7, "Skin"), -1);
  EXPECT_EQ(arch->get_IDlist().size(), before);
  KGS_GtmpArchDeleteObject(lone);  // not in the archive: nothing
  EXPECT_EQ(arch->get_IDlist().size(), before);
  KGS_GtmpArchDeleteObject(static_cast<unsigned long>(eye));
  EXPECT_FALSE(arch->hasObject(static_cast<std::uint32_t>(eye)));
  KGS_GtmpArchDeleteGtmpArch();
  EXPECT_TRUE(arch->get_IDlist().empty());
  // Alive at the end: the archive and the colour-material record.
  KGS_GtmpArchAddManikinPoint(0, 0, 0, 1, "Knee");
  KGS_GtmpArchAddGeomObject(0, lone);
  const ColorMaterial* cm = nullptr;
  EXPECT_EQ(KGS_GetColorMaterial(GT_POINT, lone, &cm), 0);
  EXPECT_NE(cm, nullptr);
}

TEST_F(Util, SurfaceUnderCurvesAndFaces) {
  long type = 0;
  // Starts at 5, so the 0 expected at the end must have been written by a call.
  unsigned long surface = 5;
  EXPECT_EQ(GetSurfInfo(GT_POINT, 1, &type, &surface), 1);
  // The curve was created without data, so no surface lies under it: result 1 and surface 0.
  const unsigned long c = Make(GT_CONS, "c");
  EXPECT_EQ(GetSurfInfo(GT_CONS, c, &type, &surface), 1);
  EXPECT_EQ(surface, 0u);
}

}  // namespace KORVEL_UNITY_ID
