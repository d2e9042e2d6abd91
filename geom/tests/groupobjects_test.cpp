// The objects a store object stands for by type mask, and the name-and-type
// test.
#include "geom/groupobjects.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/memory.h"
#include "base/str.h"
#include "geom/kgs.h"

namespace KORVEL_UNITY_ID {

using Ids = std::vector<unsigned long>;

class GroupObjects : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, but TearDown still runs.
  void SetUp() override { ASSERT_EQ(KGS_Init(), 0); }
  void TearDown() override { EXPECT_EQ(KGS_End(), 0); }
  // Checks with EXPECT because gtest's ASSERT macros need a void function. After a failed call the
  // test goes on with whatever global holds, 0 if nothing was written to it.
  static unsigned long Make(long type, const char* name, unsigned long group = 0) {
    long changed;
    unsigned long local = 0, global = 0;
    char* unique = nullptr;
    EXPECT_EQ(KGS_CreateGeoObjectEntry(type, name, 0, group, 0, &changed, &local, &global, &unique),
              0);
    StrFreeF2(&unique, nullptr, 0);
    return global;
  }
  // The list's entries, released.
  static Ids Take(tIDList& list) {
    // The copy has to come before the release below. For the empty list {0, nullptr} the range is
    // empty and so is the result.
    Ids v(list.ids, list.ids + list.count);
    DestroyListObjectCont(reinterpret_cast<tListObject*>(&list), LT_IDS);
    return v;
  }
  static Ids Of(unsigned long id, long mask) {
    tIDList list{0, nullptr};
    EXPECT_EQ(KGSU_GetObjectsOfGroup(id, mask, &list), 0);
    return Take(list);
  }
};

TEST_F(GroupObjects, NestedGroupsListEachWantedObjectOnceInAscendingOrder) {
  // Created so that the groups' own order is not the identifiers' order: the
  // first point joins the innermost group last.
  const unsigned long early = Make(GT_POINT, "early");
  // Declarators are initialised from left to right, so root exists when A is made and A when B is
  // made: R holds A, A holds B.
  const unsigned long root = Make(GT_GROUP, "R"), a = Make(GT_GROUP, "A", root),
                      b = Make(GT_GROUP, "B", a);
  const unsigned long p1 = Make(GT_POINT, "p1", root), line = Make(GT_LINE, "l", b),
                      p2 = Make(GT_POINT, "p2", b), p3 = Make(GT_POINT, "p3", a);
  const unsigned long outside = Make(GT_POINT, "outside");
  ASSERT_EQ(set_point(early, 1, 1, 1), 0);
  ASSERT_EQ(KGS_InsertGeoObjectIntoGroup(early, b, 1), 0);

  struct Case {
    const char* what;
    unsigned long id;
    long mask;
    // Written in creation order, so the comparison relies on later objects getting higher
    // identifiers. For the sub-group A, p1 is absent because it sits directly in R.
    Ids expected;
  } cases[] = {
      {"points at every depth", root, 0x1, {early, p1, p2, p3}},
      {"lines", root, 0x2, {line}},
      {"points and lines", root, 0x3, {early, p1, line, p2, p3}},
      {"a sub-group", a, 0x3, {early, line, p2, p3}},
      {"bits above the sphere are ignored", root, 0x8000 | 0x2, {line}},
      {"only ignored bits", root, ~0x7fffL, {}},
      {"no wanted type", root, 0x400, {}},
      {"a point stands for itself", outside, 0x1, {outside}},
      {"a point not wanted", outside, 0x2, {}},
      {"an unknown identifier", 987654, KGSU_MASK_ALL_TYPES, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Of(c.id, c.mask), c.expected) << c.what;
  // The groups below the root are among its members of the group type.
  const Ids groups = Of(root, 0x800);
  // The root itself is not listed, though its type matches the mask.
  EXPECT_EQ(groups, (Ids{a, b}));
}

TEST_F(GroupObjects, EntriesAlreadyThereStayInFront) {
  const unsigned long g = Make(GT_GROUP, "G"), p = Make(GT_POINT, "p", g),
                      q = Make(GT_POINT, "q", g);
  // The array comes from MemAllocF2 because Take later hands it to DestroyListObjectCont; a local
  // array would not do.
  tIDList list{2, static_cast<long*>(MemAllocF2(2 * sizeof(long), "test", __LINE__))};
  // 77 before 5 is descending on purpose, to show that earlier entries are not sorted in with the
  // new ones.
  list.ids[0] = 77;
  list.ids[1] = 5;
  ASSERT_EQ(KGSU_GetObjectsOfGroup(g, 0x1, &list), 0);
  ASSERT_EQ(KGSU_GetObjectsOfGroup(q, 0x1, &list), 0);  // appended again, no set across calls
  // Two old entries, two from g and one from q make five; ascending order holds within one call's
  // additions.
  EXPECT_EQ(Take(list), (Ids{77, 5, p, q, q}));
  EXPECT_EQ(KGSU_GetObjectsOfGroup(g, 0x1, nullptr), KVSERR_NULL_POINTER);
  // Must not reach Take, which would read three entries through the null pointer.
  tIDList broken{3, nullptr};
  EXPECT_EQ(KGSU_GetObjectsOfGroup(g, 0x1, &broken), KVSERR_INVALID_PARAMETER);
  EXPECT_EQ(broken.count, 3);
}

TEST_F(GroupObjects, GeoOfTypeExists) {
  const unsigned long p = Make(GT_POINT, "pt"), g = Make(GT_GROUP, "grp");
  unsigned long id = 0;
  EXPECT_EQ(GeoOfTypeExists("pt", GT_POINT, &id), 1);
  EXPECT_EQ(id, p);
  id = 0;
  EXPECT_EQ(GeoOfTypeExists("grp", GT_POINT, &id), 0);  // another type: still the identifier
  EXPECT_EQ(id, g);
  // A marker value: the three failed lookups below must leave it unchanged, unlike the type
  // mismatch above.
  id = 4242;
  EXPECT_EQ(GeoOfTypeExists("missing", GT_POINT, &id), 0);
  EXPECT_EQ(GeoOfTypeExists("", GT_POINT, &id), 0);
  EXPECT_EQ(GeoOfTypeExists(nullptr, GT_POINT, &id), 0);
  EXPECT_EQ(id, 4242u);
  // The result is 0 although the same name and type gave 1 with an output pointer.
  EXPECT_EQ(GeoOfTypeExists("pt", GT_POINT, nullptr), 0);
}

}  // namespace KORVEL_UNITY_ID
