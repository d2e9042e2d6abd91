// Selection lists: the list algebra, equality and order of elements, the
// stable sort, and the element memory beyond the static elements.
#include "graphic/kdsinput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/baseutils.h"
#include "graphic/kdserror.h"
#include "graphic/kdsinit.h"

namespace KORVEL_UNITY_ID {

// Builds small selection elements and lists, runs the list calls on them and compares the results
// with expected orders and codes. The address of an int in this array stands for a selected
// object; the ints themselves are not read. Arc, Man, Env and Handle make elements by value, the
// lists take copies of them, and Arcs turns a list back into indices of this array. The fixture
// puts KDS_Init and KDS_End around its tests, while the memory test calls them itself to follow
// the element count across an end and a new start.
int g_handles[8];

// The braces zero everything else, links and depths included, so two arcs differ in nothing but
// the handle.
KDS_InputElem Arc(int i) {
  KDS_InputElem e{};
  e.kind = KDS_INPUT_ANIMARC;
  e.payload.animArc.handle = &g_handles[i];
  return e;
}

// Manikin handle and manId are fixed, so two of these differ only by the arguments. The name
// pointer is borrowed: the caller's buffer has to outlive the element.
KDS_InputElem Man(int32_t selType, int32_t pick, char* name = nullptr) {
  KDS_InputElem e{};
  e.kind = KDS_INPUT_MANIKIN;
  e.payload.manikin.manikin = &g_handles[0];
  e.payload.manikin.manId = 3;
  e.payload.manikin.selType = selType;
  e.payload.manikin.pickIndex = pick;
  e.payload.manikin.name = name;
  return e;
}

// Fills both storeType and dataKind whatever payloadKind is, so a case can vary the field that
// must not count: under payloadKind 0, data kinds 1 and 4 still compare equal.
KDS_InputElem Env(int32_t payloadKind, int32_t storeType, int32_t dataKind, char* name = nullptr) {
  KDS_InputElem e{};
  e.kind = KDS_INPUT_ENVIRON;
  e.payload.environ.payloadKind = payloadKind;
  e.payload.environ.environ = &g_handles[1];
  e.payload.environ.environNumber = 2;
  e.payload.environ.object = &g_handles[2];
  e.payload.environ.storeType = storeType;
  e.payload.environ.storeId = 17;
  e.payload.environ.dataKind = dataKind;
  e.payload.environ.name = name;
  return e;
}

// Serves kinds 2, 4 and 5 alike through the korSys payload: a handle plus a second number, which
// tells apart two axes of the same handle.
KDS_InputElem Handle(int32_t kind, int i, int32_t second) {
  KDS_InputElem e{};
  e.kind = kind;
  e.payload.korSys.handle = &g_handles[i];
  e.payload.korSys.second = second;
  return e;
}

// The arcs of a list, first to last, as handle indices; checks the links.
std::vector<int> Arcs(const KDS_InputList& l) {
  std::vector<int> out;
  const KDS_InputElem* prev = nullptr;
  for (const KDS_InputElem* e = l.first; e != nullptr; e = e->next) {
    EXPECT_EQ(e->prev, prev);
    prev = e;
    // The distance from the array start is the index, so &g_handles[2] gives 2. This holds only
    // for arcs made from g_handles; lists with other kinds or handles cannot go through here.
    out.push_back(static_cast<int>(static_cast<int*>(e->payload.animArc.handle) - g_handles));
  }
  // The count is stored separately from the links, so a call that relinks elements without
  // adjusting it fails here.
  EXPECT_EQ(static_cast<int>(out.size()), l.count);
  return out;
}

class KdsInput : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(KDS_Init(0), KDS_OK); }
  void TearDown() override { EXPECT_EQ(KDS_End(), KDS_OK); }

  // A list holding the arcs in this order (first to last).
  KDS_InputList Of(std::vector<int> arcs) {
    // The caller takes over the elements and gives them back with KDS_Input_DeleteList.
    KDS_InputList l;
    KDS_Input_InitList(&l);
    // New elements go to the front of a list, so the arcs are added from the back: for {0, 1, 2}
    // the calls add 2, 1, 0. An equal element is not added twice, so the arcs passed in must
    // differ.
    for (auto it = arcs.rbegin(); it != arcs.rend(); ++it) {
      const KDS_InputElem e = Arc(*it);
      EXPECT_EQ(KDS_Input_AddToList(&l, &e), KDS_OK);
    }
    return l;
  }
};

// The wanted orders follow from insertion at the front. Splitting {0, 1} with {1, 2}: 1 is in
// both, so it leaves a and stays in b; 2 is only in b, so it moves to the front of a, giving {2,
// 0} and {1}. Joining {1, 2, 3} into {0, 1} drops the 1 and puts 2, then 3, in front: {3, 2, 0,
// 1}.
TEST_F(KdsInput, ListAlgebra) {
  enum Op { kSplitt, kCopy, kJoin, kAdd, kDelete };
  struct Case {
    const char* what;
    Op op;
    std::vector<int> a, b;
    std::vector<int> wantA, wantB;
  } cases[] = {
      {"splitt toggles", kSplitt, {0, 1}, {1, 2}, {2, 0}, {1}},
      {"splitt disjoint", kSplitt, {0}, {1, 2}, {2, 1, 0}, {}},
      {"splitt of equal lists", kSplitt, {0, 1}, {1, 0}, {}, {0, 1}},
      {"copy reverses", kCopy, {0, 1, 2}, {3}, {0, 1, 2}, {2, 1, 0}},
      {"join empties its source", kJoin, {0, 1}, {1, 2, 3}, {3, 2, 0, 1}, {}},
      {"add of an equal element", kAdd, {0, 1}, {1}, {0, 1}, {1}},
      {"add of a new element", kAdd, {0, 1}, {2}, {2, 0, 1}, {2}},
      {"delete", kDelete, {0, 1, 2}, {1}, {0, 2}, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KDS_InputList a = Of(c.a), b = Of(c.b);
    switch (c.op) {
      case kSplitt:
        // The shared elements that stay in b come out reversed: {1, 0} against an equal a ends as
        // {0, 1}.
        EXPECT_EQ(KDS_Input_SplittList(&a, &b), KDS_OK);
        break;
      case kCopy:
        // The first list is the source, the second the target. The target's old arc 3 is gone
        // afterwards: a copy replaces, it does not merge.
        EXPECT_EQ(KDS_Input_CopyList(&a, &b), KDS_OK);
        break;
      case kJoin:
        EXPECT_EQ(KDS_Input_JoinList(&a, &b), KDS_OK);
        break;
      case kAdd:
        // Only the first element of b is the argument here and in the delete; b itself must come
        // out unchanged.
        EXPECT_EQ(KDS_Input_AddToList(&a, b.first), KDS_OK);
        break;
      case kDelete:
        EXPECT_EQ(KDS_Input_DeleteFromList(&a, b.first), KDS_OK);
        break;
    }
    EXPECT_EQ(Arcs(a), c.wantA);
    EXPECT_EQ(Arcs(b), c.wantB);
    // This also runs on lists that are already empty, such as b after a join.
    KDS_Input_DeleteList(&a);
    KDS_Input_DeleteList(&b);
    EXPECT_EQ(a.count, 0);
    EXPECT_EQ(a.first, nullptr);
  }
}

TEST_F(KdsInput, CompareIgnoresOrderAndCountsAndCopyOntoItself) {
  KDS_InputList a = Of({0, 1, 2}), b = Of({2, 0, 1}), c = Of({0, 1}), d = Of({0, 1, 3});
  // Same members in another order are equal. c fails for its missing 2; d has as many elements as
  // a but 3 instead of 2, so equal counts are not enough.
  EXPECT_EQ(KDS_Input_CompareList(&a, &b), 1);
  EXPECT_EQ(KDS_Input_CompareList(&a, &c), 0);
  EXPECT_EQ(KDS_Input_CompareList(&a, &d), 0);
  EXPECT_EQ(KDS_Input_CompareList(&a, nullptr), 0);
  // The lists compared are left as they were.
  EXPECT_EQ(Arcs(a), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(Arcs(b), (std::vector<int>{2, 0, 1}));
  // A list copied onto itself keeps its elements.
  EXPECT_EQ(KDS_Input_CopyList(&a, &a), KDS_OK);
  // Unlike a copy into another list this one keeps the order, and the target must not be emptied
  // before the source is read.
  EXPECT_EQ(Arcs(a), (std::vector<int>{0, 1, 2}));
  // Deleting the list's own member through itself.
  EXPECT_EQ(KDS_Input_DeleteFromList(&a, a.first->next), KDS_OK);
  // The argument was the very element being removed, so the call must not depend on it once the
  // element is released.
  EXPECT_EQ(Arcs(a), (std::vector<int>{0, 2}));
  for (KDS_InputList* l : {&a, &b, &c, &d}) KDS_Input_DeleteList(l);
}

// Calls that return a status report the null pointer, while the yes/no questions answer 0, even
// when both lists compared are null.
TEST_F(KdsInput, NullArguments) {
  KDS_InputList l;
  const KDS_InputElem e = Arc(0);
  EXPECT_EQ(KDS_Input_InitList(nullptr), KDS_NULL_POINTER_ASSIGNED);
  ASSERT_EQ(KDS_Input_InitList(&l), KDS_OK);
  EXPECT_EQ(KDS_Input_AddToList(nullptr, &e), KDS_NULL_POINTER_ASSIGNED);
  EXPECT_EQ(KDS_Input_AddToList(&l, nullptr), KDS_NULL_POINTER_ASSIGNED);
  EXPECT_EQ(KDS_Input_DeleteFromList(&l, nullptr), KDS_NULL_POINTER_ASSIGNED);
  EXPECT_EQ(KDS_Input_DeleteList(nullptr), KDS_NULL_POINTER_ASSIGNED);
  EXPECT_EQ(KDS_Input_JoinList(&l, nullptr), KDS_NULL_POINTER_ASSIGNED);
  EXPECT_EQ(KDS_Input_SplittList(nullptr, &l), KDS_NULL_POINTER_ASSIGNED);
  EXPECT_EQ(KDS_Input_CopyList(nullptr, &l), KDS_NULL_POINTER_ASSIGNED);
  EXPECT_EQ(KDS_Input_IsInList(nullptr, &l), 0);
  EXPECT_EQ(KDS_Input_IsInList(&e, nullptr), 0);
  EXPECT_EQ(KDS_Input_CompareList(nullptr, nullptr), 0);
}

TEST_F(KdsInput, EqualityPerKind) {
  // kopf and kopf2 hold the same text at different addresses, so they are equal only if the names
  // are compared as strings.
  char kopf[] = "KOPF", kopf2[] = "KOPF", kop[] = "KOP", hals[] = "HALS";
  struct Case {
    const char* what;
    KDS_InputElem a, b;
    bool equal;
  } cases[] = {
      {"manikin same", Man(2, 5), Man(2, 5), true},
      {"manikin pick index", Man(2, 5), Man(2, 6), false},
      {"manikin selection type", Man(2, 5), Man(3, 5), false},
      {"manikin null against present name", Man(2, 5), Man(2, 5, kopf), false},
      {"manikin same name text", Man(2, 5, kopf), Man(2, 5, kopf2), true},
      {"manikin prefix name", Man(2, 5, kopf), Man(2, 5, kop), false},
      {"manikin other name", Man(2, 5, kopf), Man(2, 5, hals), false},
      {"store object same", Env(0, GT_FACE, 1), Env(0, GT_FACE, 4), true},
      {"store object type", Env(0, GT_FACE, 1), Env(0, GT_PLANE, 1), false},
      {"own data same", Env(1, GT_FACE, 3), Env(1, GT_PLANE, 3), true},
      {"own data kind", Env(1, GT_FACE, 3), Env(1, GT_FACE, 4), false},
      {"environment names", Env(0, GT_FACE, 1, kopf), Env(0, GT_FACE, 1), false},
      {"diagram class with key", Handle(2, 3, 1), Handle(2, 3, 1), true},
      {"axis", Handle(4, 3, 1), Handle(4, 3, 2), false},
      {"vector", Handle(5, 3, 1), Handle(5, 3, 1), true},
      {"vector against axis", Handle(5, 3, 1), Handle(4, 3, 1), false},
      {"arcs", Arc(1), Arc(1), true},
      {"other arcs", Arc(1), Arc(2), false},
  };
  // Both directions are checked because a name missing on one side, or a prefix such as KOP
  // against KOPF, could pass in one direction alone.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(KDS_IntUtil_Input_ElemEqual(&c.a, &c.b), c.equal ? 1 : 0);
    EXPECT_EQ(KDS_IntUtil_Input_ElemEqual(&c.b, &c.a), c.equal ? 1 : 0);
  }
  // The diagram key counts only for the classes 0..4.
  KDS_InputElem d1 = Handle(2, 3, 0), d2 = Handle(2, 3, 0);
  d1.payload.diagr2d.elemKey = 1;
  d2.payload.diagr2d.elemKey = 2;
  EXPECT_EQ(KDS_IntUtil_Input_ElemEqual(&d1, &d2), 0);
  // Class 5 lies outside that range, so the keys 1 and 2, still different, no longer separate the
  // elements.
  d1.payload.diagr2d.elemClass = d2.payload.diagr2d.elemClass = 5;
  EXPECT_EQ(KDS_IntUtil_Input_ElemEqual(&d1, &d2), 1);
}

// A result of -1 means x sorts before p, 1 after it, and 0 that the key does not separate them.
// Zero is not equality: arcs 3 and 1 order as 0 although they are different elements. Key 1 puts
// the larger zmax first, key 2 the smaller zmin, and ties fall back to the kind: with zmax 0.4 on
// both sides the arc (kind 3) comes after the manikin (kind 0), whatever their zmin.
TEST_F(KdsInput, OrderUnderTheThreeKeys) {
  // Takes the element by value, so the depths are set on a copy and the table can build its
  // entries inline.
  auto depth = [](KDS_InputElem e, double zmin, double zmax) {
    e.zmin = zmin;
    e.zmax = zmax;
    return e;
  };
  struct Case {
    const char* what;
    KDS_InputElem x, p;
    int32_t key, want;
  } cases[] = {
      {"kind number", Man(9, 0), Arc(0), 0, -1},
      {"kind number reversed", Arc(0), Man(9, 0), 0, 1},
      {"selection type", Man(2, 0), Man(3, 0), 0, -1},
      {"equal selection types", Man(3, 1), Man(3, 0), 0, 0},
      {"point before line segment", Env(0, GT_POINT, 0), Env(0, GT_LINE_SEGMENT, 0), 0, -1},
      {"circle before polynomial curve", Env(0, GT_CIRCLE, 0), Env(0, GT_POLYNOMIAL_CURVE, 0), 0,
       -1},
      {"triangle list before polynomial surface", Env(0, GT_TRIANGLE_LIST, 0),
       Env(0, GT_POLYNOMIAL_SURFACE, 0), 0, -1},
      {"face before group", Env(0, GT_FACE, 0), Env(0, GT_GROUP, 0), 0, -1},
      {"group before unknown", Env(0, GT_GROUP, 0), Env(0, GT_SPHERE, 0), 0, -1},
      {"polyline data (3) after a line segment (1)", Env(1, 0, 3), Env(0, GT_LINE_SEGMENT, 0), 0,
       1},
      {"filled polygon (9) before a triangle list (10)", Env(1, 0, 4), Env(1, 0, 5), 0, -1},
      {"plane (8) before filled polygon (9)", Env(0, GT_PLANE, 0), Env(1, 0, 4), 0, -1},
      {"unknown data kind (99) equals unknown type", Env(1, 0, 7), Env(0, 1, 0), 0, 0},
      {"other payload kind rank 0 equals a point", Env(2, GT_FACE, 5), Env(0, GT_POINT, 0), 0, 0},
      {"axes by part", Handle(4, 0, 1), Handle(4, 1, 3), 0, -1},
      {"arcs all equal", Arc(3), Arc(1), 0, 0},
      {"key 2 near zmin first", depth(Arc(0), 0.2, 0.9), depth(Man(0, 0), 0.3, 0.4), 2, -1},
      {"key 2 zmin larger", depth(Man(0, 0), 0.4, 0.4), depth(Arc(0), 0.3, 0.9), 2, 1},
      {"key 2 tie goes to kind", depth(Man(0, 0), 0.3, 0.4), depth(Arc(0), 0.3, 0.9), 2, -1},
      {"key 1 larger zmax first", depth(Arc(0), 0.1, 0.9), depth(Man(0, 0), 0.1, 0.4), 1, -1},
      {"key 1 smaller zmax", depth(Man(0, 0), 0.1, 0.4), depth(Arc(0), 0.1, 0.9), 1, 1},
      {"key 1 tie goes to kind", depth(Arc(0), 0.1, 0.4), depth(Man(0, 0), 0.2, 0.4), 1, 1},
      {"other key", Man(0, 0), Arc(0), 7, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(KDS_IntUtil_Input_CompareOrder(&c.x, &c.p, c.key), c.want);
  }
}

TEST_F(KdsInput, SortIsStable) {
  // Manikin elements of selection types 3, 1, 3, 1, 2 with pick indices that
  // tell them apart: under key 0 equal types keep their order.
  KDS_InputList l;
  KDS_Input_InitList(&l);
  const int32_t types[] = {3, 1, 3, 1, 2};
  // Counting down with front insertion leaves the list in the order of types[]. The index as pick
  // index also keeps the two elements of type 3, and those of type 1, unequal; otherwise the
  // second would not be added.
  for (int i = 4; i >= 0; --i) {
    const KDS_InputElem e = Man(types[i], i);
    ASSERT_EQ(KDS_Input_AddToList(&l, &e), KDS_OK);
  }
  const KDS_InputElem arc = Arc(0);
  ASSERT_EQ(KDS_Input_AddToList(&l, &arc), KDS_OK);  // a later kind in front
  ASSERT_EQ(KDS_IntUtil_Input_SortList(&l, KDS_INPUT_KEY_KIND), KDS_OK);
  std::vector<std::pair<int32_t, int32_t>> got;
  const KDS_InputElem* prev = nullptr;
  for (const KDS_InputElem* e = l.first; e != nullptr; e = e->next) {
    EXPECT_EQ(e->prev, prev);
    prev = e;
    // The pick index is read only for manikins; the arc carries another payload and gets -1.
    got.emplace_back(e->kind, e->kind == 0 ? e->payload.manikin.pickIndex : -1);
  }
  // Type 1 keeps picks 1 before 3, type 2 has pick 4, type 3 keeps 0 before 2, and the arc moves
  // from the front to the end.
  const std::vector<std::pair<int32_t, int32_t>> want = {{0, 1}, {0, 3}, {0, 4},
                                                         {0, 0}, {0, 2}, {3, -1}};
  EXPECT_EQ(got, want);
  EXPECT_EQ(KDS_IntUtil_Input_SortList(nullptr, 0), KDS_NULL_POINTER_ASSIGNED);
  KDS_Input_DeleteList(&l);
}

TEST_F(KdsInput, NamesAreCopiedAndFreedWithTheirElements) {
  char name[] = "KOPF";
  const KDS_InputElem e = Man(9, 1, name);
  KDS_InputList a, b;
  KDS_Input_InitList(&a);
  KDS_Input_InitList(&b);
  ASSERT_EQ(KDS_Input_AddToList(&a, &e), KDS_OK);
  // The list must own its text: a shared pointer would tie the element to the caller's buffer.
  ASSERT_NE(a.first->payload.manikin.name, name);
  EXPECT_STREQ(a.first->payload.manikin.name, "KOPF");
  ASSERT_EQ(KDS_Input_CopyList(&a, &b), KDS_OK);
  ASSERT_NE(b.first->payload.manikin.name, a.first->payload.manikin.name);
  KDS_Input_DeleteList(&a);
  // Still readable after the source list has gone, so the copied list has a string of its own.
  EXPECT_STREQ(b.first->payload.manikin.name, "KOPF");
  KDS_Input_DeleteList(&b);  // LeakSanitizer checks that every name went
}

TEST(KdsInputMemory, ElementsBeyondTheStaticOnesAndTheEnd) {
  ASSERT_EQ(KDS_Init(0), KDS_OK);
  static int handles[600];
  char name[] = "HAR";
  KDS_InputList a, b;
  KDS_Input_InitList(&a);
  KDS_Input_InitList(&b);
  // Even i go to b and odd i to a, 200 each. Handle and pick index change with i, so no add is
  // dropped as a duplicate.
  for (int i = 0; i < 400; ++i) {
    KDS_InputElem e = Man(11, i, name);
    e.payload.manikin.manikin = &handles[i];
    ASSERT_EQ(KDS_Input_AddToList(i % 2 ? &a : &b, &e), KDS_OK);
  }
  // The first 256 elements over both lists are static and are not counted; the other 144 come from
  // the tracked pool.
  EXPECT_EQ(KDS_IntUtil_Input_TrackedCount(), 400 - 256);
  EXPECT_EQ(a.count + b.count, 400);
  // Freed static slots are used again before the tracked pool.
  const int32_t before = KDS_IntUtil_Input_TrackedCount();
  KDS_InputElem* last = b.first;
  while (last->next != nullptr) last = last->next;  // the first one added: a static element
  // A plain struct copy: its name still points at the string owned by the list element.
  const KDS_InputElem copy = *last;
  KDS_InputElem key = copy;
  ASSERT_EQ(KDS_Input_DeleteFromList(&b, &key), KDS_OK);
  // That string goes with the deleted element, so the new add has to read the local buffer
  // instead.
  key.payload.manikin.name = name;
  ASSERT_EQ(KDS_Input_AddToList(&b, &key), KDS_OK);
  // An unchanged count shows that the add took the static slot just given back.
  EXPECT_EQ(KDS_IntUtil_Input_TrackedCount(), before);
  // The end frees both chains with their names (LeakSanitizer checks).
  EXPECT_EQ(KDS_End(), KDS_OK);
  EXPECT_EQ(KDS_IntUtil_Input_TrackedCount(), 0);
  // A new start hands out the static elements again.
  ASSERT_EQ(KDS_Init(0), KDS_OK);
  // After the end a still points at elements that were released, so it is initialised again and
  // must not be deleted or walked first.
  KDS_Input_InitList(&a);
  const KDS_InputElem e = Arc(0);
  ASSERT_EQ(KDS_Input_AddToList(&a, &e), KDS_OK);
  EXPECT_EQ(KDS_IntUtil_Input_TrackedCount(), 0);
  KDS_Input_DeleteList(&a);
  EXPECT_EQ(KDS_End(), KDS_OK);
}

}  // namespace KORVEL_UNITY_ID
