// Geometry objects of the environment over the scene fixture: creation
// under taken names and in place, groups and their counter, deletion of
// groups with every member and display object, colour and layer of a
// group, the selection lists, and the refusals that must leave nothing.
#include "app/geometry/kvgeoobj.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/geometry/kvlayer.h"
#include "app/tests/shell_fixture.h"
#include "app/toolkit/geostat.h"
#include "base/cm_interface.h"
#include "base/str.h"
#include "geom/kgs.h"

namespace KORVEL_UNITY_ID {

// Builds geometry in the scene and compares the two places that hold it: the store, read through
// the KGS calls, and the display, read through GraphOf and the display records. MakePoint and
// MakeGroup go through the module under test, while IdOf, LayerOf, TypeOf and NameOf ask the store
// directly, so a result is not confirmed by the code that produced it. Most checks rest on the
// helpers answering 0 or an empty string for an object that is not there.
class GeoObjTest : public WorkspaceSceneTest {
 protected:
  // A point record (released by the caller's ScopedGeoObject).
  static void Point(kvs_geometry_object* r, double x, double y, double z) {
    // Only the type and coordinates are set; the record's name is left alone, because the tests
    // pass the wanted name as a separate argument.
    r->type = GT_POINT;
    r->data.point = t3DPoint{x, y, z};
  }
  unsigned long IdOf(const std::string& name) {
    // notFound starts at 1, so a lookup that writes nothing also counts as absent. The result 0 is
    // what the deletion tests take as proof that a name is gone.
    unsigned long local = 0, global = 0;
    long type = 0, notFound = 1;
    KGS_GetTypeAndIdsByName(name.c_str(), &local, &type, &global, &notFound);
    return notFound ? 0 : global;
  }
  static long LayerOf(unsigned long id) {
    // The return code is ignored and 0 is also a valid layer, so a 0 here does not show that the
    // object exists. Use TypeOf or IdOf for that.
    long type = 0, layer = 0;
    KGS_GetTypeAndLayer(id, &type, &layer);
    return layer;
  }
  static long TypeOf(unsigned long id) {
    // Stays 0 when the store knows no such object, which is how the face test recognises deleted
    // identifiers whose names can no longer be asked for.
    long type = 0, layer = 0;
    KGS_GetTypeAndLayer(id, &type, &layer);
    return type;
  }
  // A point made and shown through the module, on a layer.
  unsigned long MakePoint(const char* name, double x, long layer = 0) {
    // The replace flag is 0, so the name must be free: a taken one returns 1102 and fails the
    // expectation. EXPECT is used because ASSERT cannot leave a function that returns a value.
    ScopedGeoObject p;
    Point(&p.r, x, 0, 0);
    long global = 0, local = 0;
    EXPECT_EQ(KV_UtilCreateGeoObjectWithNameOnAnyLayer(&p.r, layer, &global, &local, name, 0), 0);
    return static_cast<unsigned long>(global);
  }
  unsigned long MakeGroup(const char* name) {
    // With no counter the name is used as given if it is free. A taken name would silently become
    // another one, so callers that look the group up by name need a fresh one.
    long global = 0;
    EXPECT_EQ(KV_CreateGeoGroup(name, nullptr, &global), 0);
    return static_cast<unsigned long>(global);
  }
  std::string NameOf(unsigned long id) {
    char* name = nullptr;
    KGS_GetName(id, &name);
    // The text is copied before StrFreeF2 releases the store's string; a null name becomes an
    // empty string.
    std::string out = name ? name : "";
    StrFreeF2(&name, __FILE__, __LINE__);
    return out;
  }
  // The store identifiers of a selection list's entries.
  static std::vector<int32_t> Ids(const KDS_InputList& list) {
    std::vector<int32_t> out;
    for (const KDS_InputElem* e = list.first; e; e = e->next)
      out.push_back(e->payload.environ.storeId);
    // Sorting makes the comparison independent of list order, so expected vectors must be sorted
    // too. Duplicates are kept, so an object entered twice still makes the comparison fail.
    std::sort(out.begin(), out.end());
    return out;
  }
};

// The edge cases of creation, groups and deletion, one row each.
TEST_F(GeoObjTest, EdgeCases) {
  // The rows share one scene and run in this order. The second row moves P_Scene and changes its
  // layer, so the first, which expects the original coordinates, has to come before it. An ASSERT
  // inside a row leaves only that row's lambda, and the following rows still run.
  const struct {
    const char* what;
    std::function<void()> run;
  } cases[] = {
      {"a taken name gives 1102 and a second object under another name",
       [&] {
         ScopedGeoObject p;
         Point(&p.r, 1, 2, 3);
         long global = 0, local = 0;
         // Here 1102 is a notice and not a refusal: the object exists afterwards, and the name it
         // really got is written back into the record.
         ASSERT_EQ(KV_UtilCreateGeoObjectWithNameOnAnyLayer(&p.r, 0, &global, &local, "P_Scene", 0),
                   KV_GEO_NAME_TAKEN);
         ASSERT_NE(p.r.name, nullptr);
         EXPECT_NE(std::string(p.r.name), "P_Scene");
         EXPECT_EQ(NameOf(static_cast<unsigned long>(global)), p.r.name);
         EXPECT_NE(static_cast<unsigned long>(global), point_);
         EXPECT_EQ(local, global);
         double x = 0, y = 0, z = 0;
         ASSERT_EQ(get_point(point_, &x, &y, &z), 0);
         EXPECT_EQ(y, kPoint.y);  // the first one is untouched
         EXPECT_NE(GraphOf(GT_POINT, static_cast<unsigned long>(global)), 0);
       }},
      {"the replace flag updates in place and keeps the indices",
       [&] {
         // Read before the update, so that the comparison below can tell a kept display object
         // from one that was removed and made again.
         const int graph = GraphOf(GT_POINT, point_);
         ScopedGeoObject p;
         Point(&p.r, 7, 8, 9);
         long global = 0, local = 0;
         ASSERT_EQ(KV_UtilCreateGeoObjectWithNameOnAnyLayer(&p.r, 5, &global, &local, "P_Scene", 1),
                   0);
         EXPECT_EQ(static_cast<unsigned long>(global), point_);
         EXPECT_EQ(static_cast<unsigned long>(local), point_);
         double x = 0, y = 0, z = 0;
         ASSERT_EQ(get_point(point_, &x, &y, &z), 0);
         EXPECT_EQ(x, 7);
         EXPECT_EQ(z, 9);
         EXPECT_EQ(LayerOf(point_), 5);
         EXPECT_EQ(GraphOf(GT_POINT, point_), graph);  // the same display object
         // The layer is held twice, in the store and in the display record, and an in-place update
         // has to change both.
         EXPECT_EQ(KV_DisplayEnvObjectRecord(graph)->layer, 5);
       }},
      {"G with a counter at 0 gives G00, with G00 to G03 taken G04",
       [&] {
         long counter = 0, global = 0;
         ASSERT_EQ(KV_CreateGeoGroup("G", &counter, &global), 0);
         EXPECT_EQ(NameOf(static_cast<unsigned long>(global)), "G00");
         // The counter goes in as the first number to try and comes out as the number used. G00
         // was free at once, so it stays 0.
         EXPECT_EQ(counter, 0);
         EXPECT_EQ(TypeOf(static_cast<unsigned long>(global)), GT_GROUP);
         EXPECT_NE(GraphOf(GT_GROUP, static_cast<unsigned long>(global)), 0);
         for (const char* n : {"G01", "G02", "G03"}) MakeGroup(n);
         // Reset so that the search starts over: 0, 1, 2 and 3 are taken, and it stops at 4.
         counter = 0;
         ASSERT_EQ(KV_CreateGeoGroup("G", &counter, &global), 0);
         EXPECT_EQ(NameOf(static_cast<unsigned long>(global)), "G04");
         EXPECT_EQ(counter, 4);
         // The caller's next call with the same counter gets the next number.
         ASSERT_EQ(KV_CreateGeoGroup("G", &counter, &global), 0);
         // The counter came in as 4, which the previous call had just used, so the search moves on
         // by one. It holds the last number used, not the next free one.
         EXPECT_EQ(NameOf(static_cast<unsigned long>(global)), "G05");
         EXPECT_EQ(counter, 5);
       }},
      {"with every number up to 99 taken the store makes the name, counter 100",
       [&] {
         char name[8];
         for (int k = 0; k <= 99; ++k) {
           // The two-digit pattern has to match the module's own numbering, otherwise the names
           // would not block the search.
           std::snprintf(name, sizeof name, "H%02d", k);
           MakeGroup(name);
         }
         long counter = 0, global = 0;
         ASSERT_EQ(KV_CreateGeoGroup("H", &counter, &global), 0);
         // 100 is one past the last number tried and tells the caller that the numbering ran out,
         // although the call itself still returns 0.
         EXPECT_EQ(counter, 100);
         const std::string made = NameOf(static_cast<unsigned long>(global));
         // The form of the store's name is left open; it only has to be non-empty and different
         // from all hundred names taken above.
         EXPECT_FALSE(made.empty());
         for (int k = 0; k <= 99; ++k) {
           std::snprintf(name, sizeof name, "H%02d", k);
           EXPECT_NE(made, name);
         }
         // Without a counter a taken base name is made unique as well.
         ASSERT_EQ(KV_CreateGeoGroup("H00", nullptr, &global), 0);
         EXPECT_NE(NameOf(static_cast<unsigned long>(global)), "H00");
       }},
      {"deleting an empty group removes it and its display object",
       [&] {
         const unsigned long group = MakeGroup("EMPTY");
         // Checked before the deletion, since a 0 afterwards proves a removal only if there was a
         // display object to begin with.
         ASSERT_NE(GraphOf(GT_GROUP, group), 0);
         ASSERT_EQ(KV_UtilDeleteGeoObject("EMPTY"), 0);
         EXPECT_EQ(IdOf("EMPTY"), 0u);
         EXPECT_EQ(GraphOf(GT_GROUP, group), 0);
       }},
      {"deleting a group removes every member and sub-group with its display object",
       [&] {
         // OUTER holds OUTER_A and INNER, and INNER holds INNER_B and INNER_C. With two levels, a
         // deletion that stops at the direct members would leave the last two behind. The
         // identifiers are kept because the names no longer resolve afterwards.
         const unsigned long outer = MakeGroup("OUTER");
         const unsigned long inner = MakeGroup("INNER");
         const unsigned long a = MakePoint("OUTER_A", 1);
         const unsigned long b = MakePoint("INNER_B", 2);
         const unsigned long c = MakePoint("INNER_C", 3);
         ASSERT_EQ(KV_AddElementToGeoGroup("OUTER_A", static_cast<long>(outer)), 0);
         ASSERT_EQ(KV_AddElementToGeoGroup("INNER", static_cast<long>(outer)), 0);
         ASSERT_EQ(KV_AddElementToGeoGroup("INNER_B", static_cast<long>(inner)), 0);
         ASSERT_EQ(KV_AddElementToGeoGroup("INNER_C", static_cast<long>(inner)), 0);
         ASSERT_EQ(KV_UtilDeleteGeoObject("OUTER"), 0);
         for (const char* n : {"OUTER", "INNER", "OUTER_A", "INNER_B", "INNER_C"})
           EXPECT_EQ(IdOf(n), 0u) << n;
         for (unsigned long p : {a, b, c}) EXPECT_EQ(GraphOf(GT_POINT, p), 0);
         EXPECT_EQ(GraphOf(GT_GROUP, outer), 0);
         EXPECT_EQ(GraphOf(GT_GROUP, inner), 0);
         // The scene's other objects stay.
         EXPECT_NE(GraphOf(GT_POINT, groupPoint_), 0);
         EXPECT_EQ(IdOf("G_Scene"), group_);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.run();
  }
}

// A creation that fails leaves no object behind, and neither does one
// without an environment to show it in; both say so.
TEST_F(GeoObjTest, FailedCreationsLeaveNothing) {
  // The polyline count is taken before and after, because an object left behind under some other
  // name would escape the lookup of BAD.
  long before[2] = {0, 0};
  ASSERT_EQ(KGS_GetNumObjectsOfType(GT_POLYLINE, before), 0);
  ScopedGeoObject bad;
  bad.r.type = GT_POLYLINE;
  bad.r.data.polyline.numOfPoints = 3;  // but no points
  // Starting from 7 shows that the failed call itself sets the global identifier to 0.
  long global = 7, local = 7;
  EXPECT_EQ(KV_UtilCreateGeoObjectWithNameOnAnyLayer(&bad.r, 0, &global, &local, "BAD", 0), 54);
  EXPECT_EQ(global, 0);
  EXPECT_EQ(IdOf("BAD"), 0u);
  long after[2] = {0, 0};
  ASSERT_EQ(KGS_GetNumObjectsOfType(GT_POLYLINE, after), 0);
  EXPECT_EQ(after[1], before[1]);
  // Replacing with a record of another type is refused, the object kept.
  ScopedGeoObject p;
  Point(&p.r, 0, 0, 0);
  EXPECT_EQ(KV_UtilCreateGeoObjectWithNameOnAnyLayer(&p.r, 0, &global, &local, "E_Scene", 1), 54);
  EXPECT_EQ(TypeOf(plane_), GT_PLANE);

  // This has to come last, since everything above needs the environment. Without it a creation
  // returns 23 and must not stay in the store, and a deletion is refused with P_Scene still stored
  // under its old identifier.
  ASSERT_EQ(KV_GraphAdminDeleteEnvironment(env_), 0);
  EXPECT_EQ(KV_UtilCreateGeoObjectWithNameOnAnyLayer(&p.r, 0, &global, &local, "LOST", 0), 23);
  EXPECT_EQ(IdOf("LOST"), 0u);
  EXPECT_NE(KV_UtilDeleteGeoObject("P_Scene"), 0);
  EXPECT_EQ(IdOf("P_Scene"), point_);
}

TEST_F(GeoObjTest, DeletionRefusalsAndGroupMembership) {
  EXPECT_EQ(KV_UtilDeleteGeoObject("NO_SUCH"), 132);
  EXPECT_EQ(KV_UtilDeleteGeoObject(nullptr), 132);
  // An element changes group; unknown groups and elements are refused.
  const unsigned long other = MakeGroup("OTHER");
  EXPECT_EQ(KV_AddElementToGeoGroup("P_SceneGroup", static_cast<long>(other)), 0);
  unsigned long father = 0, root = 0;
  char* fatherName = nullptr;
  char* rootName = nullptr;
  long top = 1;
  // The call hands out two strings which the test has to free, even though only the father's
  // identifier is compared.
  ASSERT_EQ(KGS_GetFatherAndRoot(groupPoint_, &father, &fatherName, &root, &rootName, &top), 0);
  StrFreeF2(&fatherName, __FILE__, __LINE__);
  StrFreeF2(&rootName, __FILE__, __LINE__);
  EXPECT_EQ(father, other);
  EXPECT_EQ(KV_AddElementToGeoGroup("NO_SUCH", static_cast<long>(other)), 158);
  // The identifier exists but belongs to a point. It gives the same 158 as an unknown element or
  // an unknown group, so the code does not tell which argument was wrong.
  EXPECT_EQ(KV_AddElementToGeoGroup("P_Scene", static_cast<long>(point_)), 158);  // no group
  EXPECT_EQ(KV_AddElementToGeoGroup("P_Scene", 987654), 158);
  // Deleting a member alone leaves the rest of its group.
  const unsigned long a = MakePoint("KEEP_A", 1);
  MakePoint("GONE_B", 2);
  ASSERT_EQ(KV_AddElementToGeoGroup("KEEP_A", static_cast<long>(other)), 0);
  ASSERT_EQ(KV_AddElementToGeoGroup("GONE_B", static_cast<long>(other)), 0);
  ASSERT_EQ(KV_UtilDeleteGeoObject("GONE_B"), 0);
  EXPECT_EQ(IdOf("GONE_B"), 0u);
  EXPECT_EQ(IdOf("KEEP_A"), a);
  EXPECT_EQ(IdOf("OTHER"), other);
  EXPECT_NE(GraphOf(GT_POINT, a), 0);
}

// Colour and layer go to every member of a group (in the store and the
// display); a negative layer and a null colour keep what is there.
TEST_F(GeoObjTest, ColourAndLayerOfAGroup) {
  // A second member shows that the change reaches the whole group and not just the first element.
  const unsigned long second = MakePoint("SECOND", 4);
  ASSERT_EQ(KV_AddElementToGeoGroup("SECOND", static_cast<long>(group_)), 0);
  ColorMaterial* red = nullptr;
  ASSERT_EQ(CM_CreateFromRGB(1, 0, 0, &red), 0);
  ASSERT_EQ(KV_SetColorLayer(static_cast<long>(group_), 3, red), 0);
  for (unsigned long p : {groupPoint_, second}) {
    EXPECT_EQ(LayerOf(p), 3);
    KDS_EnvironObjRec* record = KV_DisplayEnvObjectRecord(GraphOf(GT_POINT, p));
    // Stops the test before the record is dereferenced if the member has no display object.
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->layer, 3);
    const ColorMaterial* shown = nullptr;
    ASSERT_EQ(KDS_EnvironObj_GetColorMaterial(record, &shown), 0);
    float r = 0, g = 0, b = 0;
    ASSERT_NE(shown, nullptr);
    CM_GetRGB(shown, &r, &g, &b);
    EXPECT_FLOAT_EQ(r, 1);
    EXPECT_FLOAT_EQ(g, 0);
  }
  EXPECT_EQ(LayerOf(point_), 0);  // outside the group
  ASSERT_EQ(KV_SetColorLayer(static_cast<long>(group_), -1, nullptr), 0);
  // Still 3 from the call before: -1 means keep, and is not stored as a layer.
  EXPECT_EQ(LayerOf(second), 3);
  EXPECT_EQ(KV_SetColorLayer(987654, 1, nullptr), 132);
  CM_Destroy(&red);
}

// Selection lists: group members that are no groups and not construction
// geometry; direct children; the expansion of a group entry.
TEST_F(GeoObjTest, SelectionLists) {
  // G_Scene now holds P_SceneGroup, CONSTR on the construction layer, and SUB, which holds SUB_P.
  // The member list gives P_SceneGroup and SUB_P, the direct children P_SceneGroup with or without
  // SUB, and the expansion all four plus G_Scene itself.
  const unsigned long inner = MakeGroup("SUB");
  const unsigned long deep = MakePoint("SUB_P", 5);
  const unsigned long hidden = MakePoint("CONSTR", 6, KV_LAYER_CONSTRUCTION);
  ASSERT_EQ(KV_AddElementToGeoGroup("SUB", static_cast<long>(group_)), 0);
  ASSERT_EQ(KV_AddElementToGeoGroup("SUB_P", static_cast<long>(inner)), 0);
  ASSERT_EQ(KV_AddElementToGeoGroup("CONSTR", static_cast<long>(group_)), 0);

  // The same list serves every query below. The calls add to what is there, so it is emptied after
  // each use; leftovers would turn up in the next comparison.
  KDS_InputList list{0, nullptr};
  ASSERT_EQ(KV_HandleGroupList(static_cast<long>(group_), &list), 0);
  std::vector<int32_t> want{static_cast<int32_t>(groupPoint_), static_cast<int32_t>(deep)};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(Ids(list), want);
  // In the order the members enter one by one, and once each when the
  // list holds them already.
  {
    KDS_InputList single{0, nullptr};
    for (const unsigned long member : {groupPoint_, deep})
      ASSERT_EQ(KV_EnterKDSObjectData(env_, GT_POINT, static_cast<long>(member), &single, 0), 0);
    // The lists are walked directly here because Ids sorts and would hide a difference in order.
    std::vector<int32_t> got, one;
    for (const KDS_InputElem* e = list.first; e; e = e->next)
      got.push_back(e->payload.environ.storeId);
    for (const KDS_InputElem* e = single.first; e; e = e->next)
      one.push_back(e->payload.environ.storeId);
    EXPECT_EQ(got, one);
    ASSERT_EQ(KV_HandleGroupList(static_cast<long>(group_), &single), 0);
    // Both members were already present, so filling the list again adds nothing and the count
    // stays at 2.
    EXPECT_EQ(single.count, 2);
    KDS_Input_DeleteList(&single);
  }
  KDS_Input_DeleteList(&list);

  ASSERT_EQ(KV_GetDirectChildrenOfGroup(static_cast<long>(group_), &list, 0), 0);
  EXPECT_EQ(Ids(list), std::vector<int32_t>{static_cast<int32_t>(groupPoint_)});
  KDS_Input_DeleteList(&list);
  // The last argument 1 admits sub-groups as entries of their own; SUB appears, but its content
  // SUB_P does not.
  ASSERT_EQ(KV_GetDirectChildrenOfGroup(static_cast<long>(group_), &list, 1), 0);
  want = {static_cast<int32_t>(groupPoint_), static_cast<int32_t>(inner)};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(Ids(list), want);
  KDS_Input_DeleteList(&list);

  // A group entry expands to everything in it, sub-groups and the
  // construction point included; the unique flag keeps one entry each.
  ASSERT_EQ(KV_EnterKDSObjectData(env_, GT_GROUP, static_cast<long>(group_), &list, 1), 0);
  ASSERT_EQ(KV_EnterKDSObjectData(env_, GT_GROUP, static_cast<long>(group_), &list, 1), 0);
  // Two identical entries with the last argument 1 leave one.
  EXPECT_EQ(list.count, 1);
  ASSERT_EQ(KV_HandleSpecialGeoTypes(&list), 0);
  // The group entry stays in the list beside its expansion, which makes five entries.
  want = {static_cast<int32_t>(group_), static_cast<int32_t>(groupPoint_),
          static_cast<int32_t>(inner), static_cast<int32_t>(deep), static_cast<int32_t>(hidden)};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(Ids(list), want);
  KDS_Input_DeleteList(&list);

  EXPECT_EQ(KV_EnterKDSObjectData(env_, GT_POINT, 987654, &list, 0), 1);
  EXPECT_EQ(KV_HandleGroupList(static_cast<long>(group_), nullptr), 1);
}

// A face on a bilinear patch: its entry expands to the patch and what lies
// on it; deleting the face takes the patch and the boundaries that only
// served it along, each with its display object.
TEST_F(GeoObjTest, FacesExpandToTheirSurfaceAndGoWithIt) {
  // Creates straight in the store under a name the store picks. Nothing is displayed yet, and the
  // deletions below fetch the name with NameOf.
  auto make = [&](long type, long layer) {
    ScopedGeoObject r;
    r.r.type = static_cast<int>(type);
    long changed = 0;
    unsigned long local = 0, global = 0;
    char* unique = nullptr;
    EXPECT_EQ(KGS_Create(type, layer, "", &changed, &local, &global, &unique), 0);
    StrFreeF2(&unique, __FILE__, __LINE__);
    return global;
  };
  const unsigned long patch = make(GT_BSPLINE_SURFACE, KV_LAYER_CONSTRUCTION);
  // Two control points of order 2 need 2 + 2 = 4 knots in each direction, giving a parameter range
  // of 0 to 1. The patch is flat, so parameters (0.2, 0.2) lie at (-30, -30, 0) and (0.8, 0.8) at
  // (30, 30, 0).
  const double knots[4] = {0, 0, 1, 1};
  t3DPoint rows[2][2] = {{{-50, -50, 0}, {-50, 50, 0}}, {{50, -50, 0}, {50, 50, 0}}};
  t3DPoint* ctrl[2] = {rows[0], rows[1]};
  ASSERT_EQ(set_BSplineSurface(patch, 2, 2, 0, 0, 4, 4, knots, knots, ctrl, nullptr), 0);
  // Four straight curves round [0.2, 0.8]² and one free curve.
  auto cons = [&](double u0, double v0, double u1, double v1) {
    // A straight line in the patch's parameter plane from (u0, v0) to (u1, v1). It refers to the
    // patch by identifier, so the patch has to be created first.
    const unsigned long c = make(GT_CONS, KV_LAYER_CONSTRUCTION);
    double k[4] = {0, 0, 1, 1};
    tParamPoint pts[2] = {{u0, v0}, {u1, v1}};
    tCurveOnSurface in{};
    in.numKnots = 4;
    in.knots = k;
    in.numCtrlPoints = 2;
    in.ctrlPoints = pts;
    in.order = 2;
    in.actualSurface.objGlobalID = static_cast<int>(patch);
    EXPECT_EQ(set_CurveOnSurface(c, &in), 0);
    return c;
  };
  // The first corner is repeated at the end so that the fourth curve, from (0.2, 0.8) back to
  // (0.2, 0.2), closes the loop without a special case.
  const double ring[5][2] = {{0.2, 0.2}, {0.8, 0.2}, {0.8, 0.8}, {0.2, 0.8}, {0.2, 0.2}};
  std::vector<unsigned long> boundary;
  std::vector<tCurveOnSurfacePart> parts;
  for (int i = 0; i < 4; ++i) {
    boundary.push_back(cons(ring[i][0], ring[i][1], ring[i + 1][0], ring[i + 1][1]));
    parts.push_back(
        {{GT_CONS, static_cast<int>(boundary.back()), static_cast<int>(boundary.back()), nullptr},
         0.0,
         1.0});
  }
  // Runs at v = 0.9, outside the ring, and is in no boundary, so the expansion can find it only
  // through the patch it lies on.
  const unsigned long free = cons(0.1, 0.9, 0.9, 0.9);
  const unsigned long face = make(GT_FACE, 0);
  // Points into the vector, so all four parts must have been added before; a later push_back could
  // move them.
  tFaceBoundary b{4, parts.data()};
  ASSERT_EQ(set_Face(face, patch, 1, &b), 0);
  std::vector<long> ids{static_cast<long>(patch), static_cast<long>(free), static_cast<long>(face)};
  for (unsigned long c : boundary) ids.push_back(static_cast<long>(c));
  const tGeoIDList none{0, nullptr, nullptr, nullptr};
  const tIDList all{static_cast<int>(ids.size()), ids.data()};
  // Gives the objects made in the store their display objects, which the deletions below must
  // remove.
  ASSERT_EQ(KV_AddObjectsToEnvironment(&none, &all), 0);

  KDS_InputList list{0, nullptr};
  ASSERT_EQ(KV_EnterKDSObjectData(env_, GT_FACE, static_cast<long>(face), &list, 0), 0);
  ASSERT_EQ(KV_HandleSpecialGeoTypes(&list), 0);
  const std::vector<int32_t> got = Ids(list);
  // Looks only for these three; further entries, such as the boundary curves, are allowed.
  for (unsigned long want : {face, patch, free})
    EXPECT_NE(std::find(got.begin(), got.end(), static_cast<int32_t>(want)), got.end()) << want;
  KDS_Input_DeleteList(&list);

  // Goes first, so that when the face is deleted only the face and its boundary curves still use
  // the patch.
  ASSERT_EQ(KV_UtilDeleteGeoObject(NameOf(free).c_str()), 0);
  EXPECT_EQ(GraphOf(GT_CONS, free), 0);
  ASSERT_EQ(KV_UtilDeleteGeoObject(NameOf(face).c_str()), 0);
  EXPECT_EQ(TypeOf(face), 0);
  EXPECT_EQ(TypeOf(patch), 0);
  EXPECT_EQ(GraphOf(GT_FACE, face), 0);
  EXPECT_EQ(GraphOf(GT_BSPLINE_SURFACE, patch), 0);
  for (unsigned long c : boundary) {
    EXPECT_EQ(TypeOf(c), 0);
    EXPECT_EQ(GraphOf(GT_CONS, c), 0);
  }
}

// Creations, in-place updates and deletions mark the geometry as modified;
// refusals leave a saved state alone.
TEST_F(GeoObjTest, ChangesMarkTheGeometryModified) {
  // The order matters: MARK_A is created, replaced and deleted, and is then unknown to the fourth
  // row because the third removed it. Each change returns 1 when the call ended as expected, so a
  // status is not credited to a call that went wrong.
  const struct {
    const char* what;
    std::function<int()> change;
    int status;
  } rows[] = {
      {"created", [&] { return static_cast<int>(MakePoint("MARK_A", 1) != 0); },
       KV_GEOSTAT_MODIFIED},
      {"replaced",
       [&] {
         ScopedGeoObject p;
         Point(&p.r, 2, 2, 2);
         long g = 0, l = 0;
         return static_cast<int>(
             KV_UtilCreateGeoObjectWithNameOnAnyLayer(&p.r, 0, &g, &l, "MARK_A", 1) == 0);
       },
       KV_GEOSTAT_MODIFIED},
      {"deleted", [&] { return static_cast<int>(KV_UtilDeleteGeoObject("MARK_A") == 0); },
       KV_GEOSTAT_MODIFIED},
      {"unknown name", [&] { return static_cast<int>(KV_UtilDeleteGeoObject("MARK_A") == 132); },
       KV_GEOSTAT_SAVED},
      {"refused data",
       [&] {
         ScopedGeoObject bad;
         bad.r.type = GT_POLYLINE;
         bad.r.data.polyline.numOfPoints = 2;
         long g = 0, l = 0;
         return static_cast<int>(
             KV_UtilCreateGeoObjectWithNameOnAnyLayer(&bad.r, 0, &g, &l, "MARK_B", 0) == 54);
       },
       KV_GEOSTAT_SAVED},
  };
  for (const auto& r : rows) {
    // Reset before each row, otherwise the modified state left by one row would carry over into
    // the next.
    ASSERT_EQ(KV_SetGeoStat(KV_GEOSTAT_SAVED, "scene"), 0);
    EXPECT_EQ(r.change(), 1) << r.what;
    int status = 0;
    ASSERT_EQ(KV_GetGeoStat(&status), 0);
    EXPECT_EQ(status, r.status) << r.what;
  }
}

// Uses no scene fixture because the layer count must first be read with no display running. Only
// kinds 3 and 4 have layers of their own; the other kinds tried, including 0, 7 and -1, fall back
// to layer 0.
TEST(GeoLayerTest, DefaultLayersByKindAndTheLayerCount) {
  const struct {
    int kind;
    long layer;
  } rows[] = {{1, 0}, {2, 0}, {3, -99}, {4, -97}, {0, 0}, {7, 0}, {-1, 0}};
  for (const auto& r : rows) EXPECT_EQ(KV_GetDefaultLayer(r.kind), r.layer) << r.kind;
  EXPECT_EQ(KV_GetNumOfLayers(), 0);  // no display
  ASSERT_EQ(KDS_Init(0), 0);
  EXPECT_GT(KV_GetNumOfLayers(), 0);
  EXPECT_EQ(KDS_End(), 0);
}

}  // namespace KORVEL_UNITY_ID
