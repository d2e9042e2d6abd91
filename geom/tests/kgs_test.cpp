// Group maintenance: removal plans compared exactly, removal, regrouping,
// ungrouping, creation into groups, and the filtered group listings against
// a walk of the groups written here.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "base/memory.h"
#include "base/str.h"
#include "geom/kgs.h"
#include "geom/tests/surface_fixture.h"

namespace KORVEL_UNITY_ID {

// Builds small trees of groups and checks which objects a removal, an ungrouping or a filtered
// listing touches, and in what order. Planning calls fill a list without changing the store; the
// matching action is then run and the survivors are looked up by identifier. The fixture opens a
// fresh store for each test and requires it to close with 0. Lists returned by the interface are
// turned into vectors and released in one step, so the same list variable can serve the next call.
class Groups : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(KGS_Init(), 0);
    gm = GEOMETRY_MANAGER::MainStore();
  }
  void TearDown() override { EXPECT_EQ(KGS_End(), 0); }
  unsigned long Make(long type, const char* name, unsigned long group = 0, long layer = 0) {
    long changed;
    unsigned long local, global;
    char* unique = nullptr;
    EXPECT_EQ(
        KGS_CreateGeoObjectEntry(type, name, layer, group, 0, &changed, &local, &global, &unique),
        0);
    StrFreeF2(&unique, nullptr, 0);
    return global;
  }
  // Copies the identifiers, then frees the list, so the caller must not read `l.ids` afterwards.
  // Calling it is also what makes a plan list reusable, because a list that is not empty is
  // refused. An empty list with a null array gives an empty vector.
  static std::vector<unsigned long> Take(tIDList& l) {
    std::vector<unsigned long> v(l.ids, l.ids + l.count);
    DestroyListObjectCont(reinterpret_cast<tListObject*>(&l), LT_IDS);
    return v;
  }
  bool Exists(unsigned long id) const { return gm->Id(id) != nullptr; }
  GEOMETRY_MANAGER* gm = nullptr;
};

using Ids = std::vector<unsigned long>;

// The tree is R{A{B{p, q, r}}, x}. Removing B empties A, so A goes too, while R stays because x is
// still in it.
TEST_F(Groups, RemovingAGroupPlansItsMembersAndTheGroupsItEmpties) {
  const unsigned long root = Make(GT_GROUP, "R"), a = Make(GT_GROUP, "A", root),
                      x = Make(GT_POINT, "x", root), b = Make(GT_GROUP, "B", a),
                      p = Make(GT_POINT, "p", b), q = Make(GT_POINT, "q", b),
                      r = Make(GT_POINT, "r", b);
  tIDList plan{0, nullptr};
  unsigned long kept = 99;
  ASSERT_EQ(KGS_GetObjListToRemove(b, &plan, &kept), 0);
  // Members come in reverse order of creation and before their group, and an emptied father
  // follows its child. Removal can then work through the list from front to back and find each
  // group already empty.
  EXPECT_EQ(Take(plan), (Ids{r, q, p, b, a}));
  // The group reported here is the nearest one above that survives the removal.
  EXPECT_EQ(kept, root);
  // A plan that is not empty is refused untouched.
  long dummy = 5;
  tIDList full{1, &dummy};
  EXPECT_EQ(KGS_GetObjListToRemove(b, &full, &kept), KVSERR_INVALID_PARAMETER);
  EXPECT_EQ(full.count, 1);
  EXPECT_EQ(KGS_GetObjListToRemove(b, nullptr, &kept), KVSERR_NULL_POINTER);

  ASSERT_EQ(KGS_RemoveGeoObject(b), 0);
  for (unsigned long gone : {r, q, p, b, a}) EXPECT_FALSE(Exists(gone));
  tIDList kids{0, nullptr};
  KGS_GetChildren(root, &kids);
  EXPECT_EQ(Take(kids), (Ids{x}));
  // A top-level object plans only itself.
  ASSERT_EQ(KGS_GetObjListToRemove(root, &plan, &kept), 0);
  EXPECT_EQ(Take(plan), (Ids{x, root}));
  // Zero means that no group above is left holding anything, here because R has no father.
  EXPECT_EQ(kept, 0u);
}

// The tree is G{S{m}, y}. The plan for G names its direct members but not m, so S is still filled
// when its turn comes.
TEST_F(Groups, RemovalStopsAtAGroupThatStillHasMembers) {
  const unsigned long g = Make(GT_GROUP, "G"), sub = Make(GT_GROUP, "S", g),
                      y = Make(GT_POINT, "y", g), m = Make(GT_POINT, "m", sub);
  // The failure does not undo earlier steps. Members go last to first, so y is already deleted
  // when S stops the run, and a caller must expect a partly removed group after this answer.
  EXPECT_EQ(KGS_RemoveGeoObject(g), KGSERR_GROUP_NOT_EMPTY);
  EXPECT_FALSE(Exists(y));  // removed before the subgroup's turn
  EXPECT_TRUE(Exists(sub));
  EXPECT_TRUE(Exists(m));
  EXPECT_TRUE(Exists(g));
}

TEST_F(Groups, CurvesAndFacesTakeWhatOnlyServedThem) {
  ID* s = gm->CreateObject(KORVEL_BSPLINE_SURFACE, "S", 0);
  dynamic_cast<SPLINE*>(s->Entity())->set_def(bs3_surface_of(korvel_test::WavySurface(0)));
  ID* face;
  ID* bound[4];
  ID* free[2];
  ASSERT_TRUE(korvel_test::FaceWithCurves(gm, s, face, bound, free));
  // The identifiers are read now because the objects behind `s` and `face` are deleted further
  // down, while their numbers are still needed for the lookups.
  const unsigned long sid = s->Identifier(), fid = face->Identifier();
  tIDList plan{0, nullptr};
  unsigned long kept = 0;
  // A free curve with a face and another curve beside it: only itself.
  ASSERT_EQ(KGS_GetObjListToRemove(free[0]->Identifier(), &plan, &kept), 0);
  EXPECT_EQ(Take(plan), (Ids{free[0]->Identifier()}));
  // The face keeps its curves and surface while free curves lie on it.
  ASSERT_EQ(KGS_GetObjListToRemove(fid, &plan, &kept), 0);
  EXPECT_EQ(Take(plan), (Ids{fid}));
  const Ids bounds{bound[0]->Identifier(), bound[1]->Identifier(), bound[2]->Identifier(),
                   bound[3]->Identifier()};
  // Deleting straight through the store takes away one object without any planning, which leaves
  // the face and its surface in place for the next plan.
  gm->DeleteObject(free[0]->Identifier());
  gm->DeleteObject(free[1]->Identifier());
  ASSERT_EQ(KGS_GetObjListToRemove(fid, &plan, &kept), 0);
  // The expected order runs from user to used: the face, its four bounding curves, then the
  // surface they all lie on.
  Ids expect{fid};
  expect.insert(expect.end(), bounds.begin(), bounds.end());
  expect.push_back(sid);
  EXPECT_EQ(Take(plan), expect);
  ASSERT_EQ(KGS_RemoveGeoObject(fid), 0);
  EXPECT_FALSE(Exists(sid));
  EXPECT_FALSE(Exists(bounds[2]));

  // A curve that lies on no surface cannot be planned; the plan's array
  // stays with the caller.
  const unsigned long bare = Make(GT_CONS, "bare");
  // The entry was created without being attached to any surface, so the plan cannot find what it
  // rests on and fails.
  EXPECT_EQ(KGS_GetObjListToRemove(bare, &plan, &kept), KGSERR_STORE_OPERATION);
  // The list must be emptied here, since it is passed to another plan below and would be refused
  // otherwise.
  Take(plan);
  // The only curve on a surface takes the surface along.
  ID* s2 = gm->CreateObject(KORVEL_BSPLINE_SURFACE, "S2", 0);
  auto* spline = dynamic_cast<SPLINE*>(s2->Entity());
  spline->set_def(bs3_surface_of(korvel_test::WavySurface(1)));
  ID* c = gm->CreateObject(KORVEL_CONS, "lone", 0);
  auto* co = dynamic_cast<COEDGE*>(c->Entity());
  // The curve gets its own copy of the surface's spline, so the two entities do not share one
  // definition.
  co->set_geometry(new PCURVE(bs2_curve_of(korvel_test::Line2d(0.1, 0.1, 0.9, 0.9)),
                              bs3_surface_copy(spline->def())));
  ASSERT_EQ(insertEdge(co, 0.0, 1.0, nullptr, nullptr), 0);
  // The owner is what ties the curve to its surface; the entry "bare" above lacked this link.
  co->set_owner(spline);
  ASSERT_EQ(KGS_GetObjListToRemove(c->Identifier(), &plan, &kept), 0);
  EXPECT_EQ(Take(plan), (Ids{c->Identifier(), s2->Identifier()}));
}

// The tree is T{k, M{L{p}}}. When p leaves, L is empty, then M, and the climb ends at T because k
// is still there.
TEST_F(Groups, LeavingAGroupDeletesTheGroupsItEmpties) {
  const unsigned long top = Make(GT_GROUP, "T"), keep = Make(GT_POINT, "k", top),
                      mid = Make(GT_GROUP, "M", top), low = Make(GT_GROUP, "L", mid),
                      p = Make(GT_POINT, "p", low);
  tIDList plan{0, nullptr};
  unsigned long kept = 0;
  ASSERT_EQ(KGS_GetObjListToRemoveFromGroup(p, &plan, &kept), 0);
  // The object itself is not in this plan, unlike a removal plan: it lives on outside the groups,
  // and the list names just the groups to delete, innermost first.
  EXPECT_EQ(Take(plan), (Ids{low, mid}));
  EXPECT_EQ(kept, top);
  ASSERT_EQ(KGS_RemoveGeoObjectFromGroup(p), 0);
  EXPECT_TRUE(Exists(p));
  EXPECT_FALSE(Exists(low));
  EXPECT_FALSE(Exists(mid));
  tIDList kids{0, nullptr};
  KGS_GetChildren(top, &kids);
  EXPECT_EQ(Take(kids), (Ids{keep}));
  EXPECT_EQ(KGS_MoveGeoObjectFromGroup(p), 0);  // in no group: nothing
}

TEST_F(Groups, RegroupAndUngroup) {
  const unsigned long top = Make(GT_GROUP, "T"), g = Make(GT_GROUP, "G", top),
                      a = Make(GT_POINT, "a", g), b = Make(GT_POINT, "b", g);
  unsigned long father = 0;
  tIDList members{0, nullptr};
  ASSERT_EQ(KGS_GetObjListToReGroup(g, &father, &members), 0);
  EXPECT_EQ(father, top);
  // Members are listed in order of creation here, not reversed as in a removal plan, so they keep
  // their order when they move up.
  EXPECT_EQ(Take(members), (Ids{a, b}));
  // The members pass to the father T before G disappears; nothing but the group itself is lost.
  ASSERT_EQ(KGS_UngroupEntity(g), 0);
  EXPECT_FALSE(Exists(g));
  tIDList kids{0, nullptr};
  KGS_GetChildren(top, &kids);
  EXPECT_EQ(Take(kids), (Ids{a, b}));
  // Without a father the members become top-level objects.
  ASSERT_EQ(KGS_UngroupEntity(top), 0);
  unsigned long fl, fg;
  char* fn = nullptr;
  KGS_GetFather(a, &fl, &fg, &fn);
  StrFreeF2(&fn, nullptr, 0);
  // Identifier 0 is the answer for an object without a father.
  EXPECT_EQ(fg, 0u);
  EXPECT_TRUE(Exists(b));
}

TEST_F(Groups, CreateEntriesAndInsertIntoGroups) {
  const unsigned long g = Make(GT_GROUP, "G"), h = Make(GT_GROUP, "H"), p = Make(GT_POINT, "P");
  long changed = -1;
  unsigned long local = 7, global = 7;
  char* unique = nullptr;
  long all = 0;
  KGS_GetNumObjectsOfTypeAndLayer(GT_ALL, -1, &all);
  // With the fifth argument 0 a taken name is an error. `changed` is still set to 1 to tell that
  // the name would have had to change, and the unchanged count shows that no entry was left
  // behind.
  EXPECT_EQ(KGS_CreateGeoObjectEntry(GT_POINT, "P", 0, g, 0, &changed, &local, &global, &unique),
            KGSERR_NAME_EXISTS);
  EXPECT_EQ(changed, 1);
  long now = 0;
  KGS_GetNumObjectsOfTypeAndLayer(GT_ALL, -1, &now);
  EXPECT_EQ(now, all);
  // The argument 1 allows a new name but does not excuse a wrong group: p is a point, so the call
  // fails.
  EXPECT_EQ(KGS_CreateGeoObjectEntry(GT_POINT, "Q", 0, p, 1, &changed, &local, &global, &unique),
            KGSERR_NOT_A_GROUP);
  ASSERT_EQ(KGS_CreateGeoObjectEntry(GT_POINT, "P", 0, g, 1, &changed, &local, &global, &unique),
            0);
  EXPECT_EQ(changed, 1);
  // The taken name "P" gets a number appended, and the caller learns the final name through this
  // string.
  EXPECT_EQ(std::string(unique), "P_1");
  EXPECT_EQ(KGS_CreateGeoObjectEntry(GT_POINT, "Z", 0, 0, 0, &changed, &local, &global, &unique),
            KVSERR_INVALID_PARAMETER);  // the output string was not empty
  StrFreeF2(&unique, nullptr, 0);
  EXPECT_EQ(KGS_CreateGeoObjectEntry(GT_POINT, "Z", 0, 0, 0, nullptr, &local, &global, &unique),
            KVSERR_NULL_POINTER);

  // `global` still names P_1, because the two refused calls before did not replace it.
  EXPECT_EQ(KGS_InsertGeoObjectIntoGroup(global, g, 0), 0);  // already there
  // The last argument decides about an object that sits in another group: 0 refuses it, 1 moves
  // it. A target that is no group fails with either value tried here.
  EXPECT_EQ(KGS_InsertGeoObjectIntoGroup(global, h, 0), KGSERR_IN_OTHER_GROUP);
  EXPECT_EQ(KGS_InsertGeoObjectIntoGroup(global, p, 1), KGSERR_NOT_A_GROUP);
  ASSERT_EQ(KGS_InsertGeoObjectIntoGroup(global, h, 1), 0);
  tIDList kids{0, nullptr};
  KGS_GetChildren(h, &kids);
  EXPECT_EQ(Take(kids), (Ids{global}));
  KGS_GetChildren(g, &kids);
  // The move took the object out of G, so it is never a member of both groups.
  EXPECT_TRUE(Take(kids).empty());
}

// The tree, with layers in brackets, is G(1){a(1), S(2){b(1), c(3), T(1){e(1)}}, d(2)}. The walk
// gives a, S, b, c, T, e, d; G itself is not listed, hence seven items.
TEST_F(Groups, ListingsFilterLikeAWalkOfTheGroups) {
  const unsigned long g = Make(GT_GROUP, "G", 0, 1);
  Make(GT_POINT, "a", g, 1);
  const unsigned long s = Make(GT_GROUP, "S", g, 2);
  Make(GT_SPHERE, "b", s, 1);
  Make(GT_POINT, "c", s, 3);
  Make(GT_POINT, "d", g, 2);
  const unsigned long t = Make(GT_GROUP, "T", s, 1);
  Make(GT_POINT, "e", t, 1);

  // The oracle: members depth first, a subgroup's members right after it.
  struct Item {
    unsigned long id, father;
    long type, layer;
  };
  std::vector<Item> walk;
  // The function calls itself, so it needs a declared type and capture by reference. Each level
  // has its own list, released before the descent.
  std::function<void(unsigned long)> visit = [&](unsigned long group) {
    tIDList kids{0, nullptr};
    KGS_GetChildren(group, &kids);
    for (unsigned long m : Take(kids)) {
      long type = 0, layer = 0;
      KGS_GetTypeAndLayer(m, &type, &layer);
      walk.push_back(Item{m, group, type, layer});
      if (type == GT_GROUP) visit(m);
    }
  };
  visit(g);
  ASSERT_EQ(walk.size(), 7u);

  const long E = KGS_MATCH_EQUAL, N = KGS_MATCH_NOT_EQUAL;
  const struct {
    // Arguments that the selection does not use are filled with values that would spoil the result
    // if they were read. No object is on layer 9, for example, so a type selection that looked at
    // the layer would come back empty.
    long selection, typeMatch, type, layerMatch, layer;
  } cases[] = {{KGS_SELECT_ALL, E, GT_POINT, E, 1},
               {KGS_SELECT_TYPE, E, GT_POINT, E, 9},
               {KGS_SELECT_TYPE, N, GT_POINT, E, 9},
               {KGS_SELECT_LAYER, E, 0, E, 1},
               {KGS_SELECT_LAYER, E, 0, N, 1},
               {KGS_SELECT_TYPE_AND_LAYER, E, GT_POINT, N, 1},
               {KGS_SELECT_TYPE_AND_LAYER, N, GT_GROUP, E, 1}};
  for (const auto& c : cases) {
    std::vector<Item> expect;
    for (const Item& i : walk) {
      const bool typed = c.selection == KGS_SELECT_TYPE || c.selection == KGS_SELECT_TYPE_AND_LAYER;
      const bool layered =
          c.selection == KGS_SELECT_LAYER || c.selection == KGS_SELECT_TYPE_AND_LAYER;
      // An item is dropped when its match disagrees with the wanted one. For "not a point", the
      // sphere b gives false against false and stays, while a gives true against false and goes,
      // leaving S, b and T.
      if (typed && (i.type == c.type) != (c.typeMatch == E)) continue;
      if (layered && (i.layer == c.layer) != (c.layerMatch == E)) continue;
      expect.push_back(i);
    }
    tGeoIDList objs{};
    tIDList fathers{}, layers{};
    // The three outputs run in parallel: index i of the objects, fathers and layers describes the
    // same member, in the order of the walk.
    ASSERT_EQ(KGS_InquireGeomObjects(g, c.selection, c.typeMatch, c.type, c.layerMatch, c.layer, 0,
                                     &objs, &fathers, &layers),
              0);
    ASSERT_EQ(objs.count, static_cast<long>(expect.size())) << c.selection;
    for (size_t i = 0; i < expect.size(); ++i) {
      EXPECT_EQ(objs.globalIDs[i], static_cast<long>(expect[i].id));
      EXPECT_EQ(objs.types[i], expect[i].type);
      EXPECT_EQ(fathers.ids[i], static_cast<long>(expect[i].father));
      EXPECT_EQ(layers.ids[i], expect[i].layer);
    }
    MemFreeF2(&objs.types, nullptr, 0);
    MemFreeF2(&objs.localIDs, nullptr, 0);
    MemFreeF2(&objs.globalIDs, nullptr, 0);
    // The returned vector is dropped; the call is made to free the list before the next case
    // declares new ones.
    Take(fathers);
    Take(layers);
    tIDList result{0, nullptr};
    ASSERT_EQ(KGS_GetObjListOfGroup(g, c.selection, c.typeMatch, c.type, c.layerMatch, c.layer,
                                    KGS_MEMBERS_ALL_LEVELS, &result),
              0);
    // This function shares the filter rules but gives identifiers alone, so the number of hits is
    // compared here.
    EXPECT_EQ(result.count, static_cast<int>(expect.size()));
    Take(result);
  }
  // Direct members.
  tIDList result{0, nullptr};
  ASSERT_EQ(KGS_GetObjListOfGroup(g, KGS_SELECT_LAYER, 0, 0, N, 1, KGS_MEMBERS_DIRECT, &result), 0);
  // G's direct members are a, S and d, and the last two are not on layer 1. d was created after S
  // but ends the walk, so it is found at index 6.
  EXPECT_EQ(Take(result), (Ids{s, walk[6].id}));
  // For direct members a selection by type is answered with an error of its own, while the layer
  // selection just above works.
  EXPECT_EQ(
      KGS_GetObjListOfGroup(g, KGS_SELECT_TYPE, E, GT_POINT, E, 0, KGS_MEMBERS_DIRECT, &result),
      KVSERR_NOT_YET_IMPLEMENTED);
  EXPECT_EQ(KGS_GetObjListOfGroup(g, KGS_SELECT_ALL, E, 0, E, 0, 6402, &result),
            KVSERR_INVALID_PARAMETER);
  tGeoIDList objs{};
  tIDList fathers{}, layers{};
  ASSERT_EQ(
      KGS_InquireGeomObjects(walk[0].id, KGS_SELECT_ALL, E, 0, E, 0, 0, &objs, &fathers, &layers),
      0);
  EXPECT_EQ(objs.count, 0);
  EXPECT_EQ(objs.globalIDs, nullptr);
  EXPECT_EQ(fathers.ids, nullptr);
}

}  // namespace KORVEL_UNITY_ID
