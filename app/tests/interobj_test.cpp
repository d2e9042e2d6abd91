// The intersection window with the standard Man's scene: the type filter,
// the result names and counter, the group of several results with one undo,
// taken names, the name check of groups, and the curves against the
// intersection called directly.
#include "app/geometry/interobj.h"

#include <string>

#include <gtest/gtest.h>

#include "app/core/kvdlgutil.h"
#include "app/core/undoredo.h"
#include "app/tests/geoenv_fixture.h"
#include "geom/offsets.h"
#include "graphic/bdm.h"

namespace interobj_test {

class InterObjTest : public GeoEnvTest {
 protected:
  void SetUp() override {
    GeoEnvTest::SetUp();
    if (HasFatalFailure()) return;
    KV_InterObjSetCounter(1);
    ASSERT_EQ(KV_InterObjInit(), 0);
  }
  unsigned long Plane(const char* name, t3DVector n, t3DPoint p) {
    unsigned long local = 0, global = 0;
    long changed = 0;
    char* unique = nullptr;
    EXPECT_EQ(KGS_Create(GT_PLANE, 0, name, &changed, &local, &global, &unique), 0);
    StrFreeF2(&unique, __FILE__, __LINE__);
    EXPECT_EQ(set_Plane(global, n.x, n.y, n.z, p.x, p.y, p.z), 0);
    return global;
  }
  void Enter(int k, const char* name) {
    DM_ID e = KV_FindObject(k == 1 ? "W_KV_IntersectObjects.GB_Object1.ET_Name"
                                   : "W_KV_IntersectObjects.GB_Object2.ET_Name");
    KV_SetStringNoRule(e, DMA_content, 0, name);
  }
  // n line records along x at heights 0, 10, ...
  static std::vector<kvs_geometry_object> Lines(int n) {
    std::vector<kvs_geometry_object> r(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
      r[static_cast<std::size_t>(k)] = kvs_geometry_object{};
      r[static_cast<std::size_t>(k)].type = GT_LINE_SEGMENT;
      r[static_cast<std::size_t>(k)].data.line = CLine{{0, 0, 10.0 * k}, {100, 0, 10.0 * k}};
    }
    return r;
  }
};

TEST(InterObjType, TheFilterTable) {
  struct Case {
    int type, flag, allowed;
  };
  for (const Case c :
       {Case{GT_PLANE, 0, 1}, Case{GT_BSPLINE_SURFACE, 0, 1}, Case{GT_FACE, 0, 1},
        Case{GT_GROUP, 0, 0}, Case{GT_GROUP, 1, 1}, Case{GT_POINT, 1, 0},
        Case{GT_BSPLINE_CURVE, 0, 0}, Case{GT_CONS, 0, 0}, Case{GT_TRIANGLE_LIST, 0, 0}})
    EXPECT_EQ(KV_InterObjTypeAllowed(c.type, c.flag), c.allowed) << c.type << " " << c.flag;
}

TEST_F(InterObjTest, TwoPlanesGiveOneNamedLineAndTheCounterGrows) {
  Plane("PA", {0, 0, 1}, {0, 0, 100});
  Plane("PB", {0, 1, 0}, {0, 50, 0});
  Enter(1, "PA");
  Enter(2, "PB");
  // The curves the intersection itself gives.
  int count = 0;
  kvs_geometry_object* direct = nullptr;
  ASSERT_EQ(KGSU_IntersectObjects(IdOf("PA"), IdOf("PB"), &count, &direct), 0);
  ASSERT_EQ(count, 1);
  ASSERT_EQ(KV_InterObjCompute(), 0);
  const unsigned long made = IdOf("INTER_OBJS_01");
  ASSERT_NE(made, 0u);
  EXPECT_EQ(KV_InterObjCounter(), 2);
  ScopedGeoObject stored;
  ASSERT_EQ(KGS_GetData(TypeOf(made), made, &stored.r), 0);
  EXPECT_EQ(stored.r.type, direct[0].type);
  if (stored.r.type == GT_LINE) {
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR((&stored.r.data.line.p1.x)[k], (&direct[0].data.line.p1.x)[k], 1e-9);
      EXPECT_NEAR((&stored.r.data.line.p2.x)[k], (&direct[0].data.line.p2.x)[k], 1e-9);
    }
  }
  DestroyGeoObjCont(&direct[0]);
  MemFreeF2(&direct, __FILE__, __LINE__);
  ASSERT_EQ(KV_InterObjCompute(), 0);
  EXPECT_NE(IdOf("INTER_OBJS_02"), 0u) << "the second use numbers 2";
  EXPECT_EQ(KV_InterObjCounter(), 3);
  // Parallel planes do not meet: information, nothing made, counter kept.
  Plane("PC", {0, 0, 1}, {0, 0, 300});
  Enter(2, "PC");
  ASSERT_EQ(KV_InterObjCompute(), 0);
  EXPECT_EQ(KV_InterObjCounter(), 3);
  // Missing and unknown names, other kinds.
  Enter(2, "");
  EXPECT_EQ(KV_InterObjCompute(), 2);
  Enter(2, "NO_SUCH");
  EXPECT_EQ(KV_InterObjCompute(), 132);
  Enter(2, "P_Scene");
  EXPECT_EQ(KV_InterObjCompute(), 907);
}

TEST_F(InterObjTest, SeveralResultsFormOneGroupAndOneUndoRemovesThem) {
  KV_InterObjSetCounter(2);
  std::vector<kvs_geometry_object> three = Lines(3);
  const int undos = KV_UndoCount();
  KV_InterObjCreateResultObjects(three.data(), 3);
  for (kvs_geometry_object& r : three) DestroyGeoObjCont(&r);  // the names the creation gave them
  const unsigned long group = IdOf("INTER_OBJS_02");
  ASSERT_NE(group, 0u);
  EXPECT_EQ(TypeOf(group), GT_GROUP);
  for (const char* m : {"INTER_OBJS_02_01", "INTER_OBJS_02_02", "INTER_OBJS_02_03"}) {
    const unsigned long id = IdOf(m);
    ASSERT_NE(id, 0u) << m;
    unsigned long father = 0, root = 0;
    char *fname = nullptr, *rname = nullptr;
    long alone = 0;
    ASSERT_EQ(KGS_GetFatherAndRoot(id, &father, &fname, &root, &rname, &alone), 0);
    EXPECT_EQ(father, group) << m;
    StrFreeF2(&fname, __FILE__, __LINE__);
    StrFreeF2(&rname, __FILE__, __LINE__);
  }
  EXPECT_EQ(KV_InterObjCounter(), 3);
  EXPECT_EQ(KV_UndoCount(), undos + 1);
  ASSERT_EQ(KV_Undo(1), 0);
  for (const char* m :
       {"INTER_OBJS_02", "INTER_OBJS_02_01", "INTER_OBJS_02_02", "INTER_OBJS_02_03"})
    EXPECT_EQ(IdOf(m), 0u) << m;
  // A taken group name raises the number: the members follow the group.
  MakePoint("INTER_OBJS_03", 5);
  std::vector<kvs_geometry_object> two = Lines(2);
  KV_InterObjCreateResultObjects(two.data(), 2);
  for (kvs_geometry_object& r : two) DestroyGeoObjCont(&r);  // the names the creation gave them
  EXPECT_EQ(TypeOf(IdOf("INTER_OBJS_04")), GT_GROUP);
  EXPECT_NE(IdOf("INTER_OBJS_04_01"), 0u);
  EXPECT_NE(IdOf("INTER_OBJS_04_02"), 0u);
  EXPECT_EQ(KV_InterObjCounter(), 5);
  // Nothing at all for no results.
  const int before = KV_UndoCount();
  KV_InterObjCreateResultObjects(nullptr, 0);
  EXPECT_EQ(KV_InterObjCounter(), 5);
  EXPECT_EQ(KV_UndoCount(), before);
  // A single result takes its name even when it is taken: no undo entry.
  KV_InterObjSetCounter(100);
  MakePoint("INTER_OBJS_100", 6);
  std::vector<kvs_geometry_object> one = Lines(1);
  KV_InterObjCreateResultObjects(one.data(), 1);
  for (kvs_geometry_object& r : one) DestroyGeoObjCont(&r);  // the names the creation gave them
  EXPECT_EQ(KV_UndoCount(), before);
  EXPECT_EQ(KV_InterObjCounter(), 101);
}

TEST_F(InterObjTest, GroupsNeedASurfaceMember) {
  PressBox(1);
  EXPECT_EQ(KV_InterObjCheckName("G_Scene"), 909) << "the scene's group holds a point";
  Plane("PG", {0, 0, 1}, {0, 0, 0});
  ASSERT_EQ(KGS_AddToGroup(IdOf("PG"), group_), 0);
  EXPECT_EQ(KV_InterObjCheckName("G_Scene"), 0);
  EXPECT_EQ(KV_InterObjCheckName("E_Scene"), 0);
  EXPECT_EQ(KV_InterObjCheckName("C_Scene"), 907);
  EXPECT_EQ(KV_InterObjCheckName("NO_SUCH"), 132);
}

}  // namespace interobj_test
