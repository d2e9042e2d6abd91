// The graphic administration: front insertion and look-ups, deletes by graph
// identifier, the identifier lists, and the sorted environment object arrays
// with their block growth.
#include "app/core/kvgraphadmin.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/memory.h"

namespace KORVEL_UNITY_ID {

// The records live in module state that outlasts a test, so SetUp frees them before it
// initialises, and TearDown frees them again; otherwise the counts of one test would include
// records of another. All and EnvObjects copy a returned identifier array into a vector and
// release the array, so that a test can compare a whole list, order included, in one expectation.
class GraphAdminTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KV_GraphAdminFree();
    KV_GraphAdminInit();
  }
  void TearDown() override { KV_GraphAdminFree(); }

  static std::vector<int> All(int kind) {
    int count = -1;
    int* ids = nullptr;
    EXPECT_EQ(KV_GraphAdminGetAllGraphIDs(kind, &count, &ids), 0);
    // An empty list may come with a null array: null plus a count of 0 is a valid range and gives
    // an empty vector, and the free is skipped.
    std::vector<int> v(ids, ids + count);
    if (ids) MemFreeF2(&ids, __FILE__, __LINE__);
    return v;
  }
  static std::vector<int> EnvObjects(int env, int type) {
    int count = -1;
    int* ids = nullptr;
    EXPECT_EQ(KV_GraphAdminGetAllEnvObjGraphIDs(env, type, &count, &ids), 0);
    std::vector<int> v(ids, ids + count);
    if (ids) MemFreeF2(&ids, __FILE__, __LINE__);
    return v;
  }
};

// Records go in at the front and look-ups stop at the first match, so of the two records for
// manikin 7 the newer graph identifier 200 hides 100. Once 200 is deleted the older record answers
// again, and a second delete of 200 finds nothing and returns 1.
TEST_F(GraphAdminTest, NewestRecordFirst) {
  const tGAManikin a{7, 100}, b{7, 200}, c{8, 300};
  ASSERT_EQ(KV_GraphAdminInsertManikin(&a), 0);
  ASSERT_EQ(KV_GraphAdminInsertManikin(&b), 0);  // the same manikin again: two records
  ASSERT_EQ(KV_GraphAdminInsertManikin(&c), 0);
  int g = 0;
  EXPECT_EQ(KV_GraphAdminGetManikinGraphID(7, &g), 0);
  EXPECT_EQ(g, 200);
  EXPECT_EQ(All(KV_GA_MANIKIN), (std::vector<int>{300, 200, 100}));
  int count = 0;
  int* ids = nullptr;
  ASSERT_EQ(KV_GraphAdminGetManikinIDs(&count, &ids), 0);
  EXPECT_EQ(std::vector<int>(ids, ids + count), (std::vector<int>{8, 7, 7}));
  MemFreeF2(&ids, __FILE__, __LINE__);
  // A delete removes the first record of that graph identifier only.
  EXPECT_EQ(KV_GraphAdminDeleteManikin(200), 0);
  EXPECT_EQ(KV_GraphAdminGetManikinGraphID(7, &g), 0);
  EXPECT_EQ(g, 100);
  EXPECT_EQ(KV_GraphAdminDeleteManikin(200), 1);
  EXPECT_EQ(KV_GraphAdminGetManikinGraphID(9, &g), 1);
  EXPECT_EQ(KV_GraphAdminGetManikinGraphID(7, nullptr), 3);
  EXPECT_EQ(KV_GraphAdminInsertManikin(nullptr), 3);
}

TEST_F(GraphAdminTest, LookupsByTheirKeys) {
  // The two target lines differ in their third key only, 3 against 5, so the look-up with 1, 2, 3
  // must give graph identifier 10, and one with 6 in third place must fail although the fourth key
  // matches.
  const tGATargetLine t1{1, 2, 3, 4, 10}, t2{1, 2, 5, 4, 11};
  const tGAVector v{4, 5, 20};
  const tGADistanceLine d{1, 9, 30};
  KV_GraphAdminInsertTargetLine(&t1);
  KV_GraphAdminInsertTargetLine(&t2);
  KV_GraphAdminInsertVector(&v);
  KV_GraphAdminInsertDistanceLine(&d);
  int g = 0;
  EXPECT_EQ(KV_GraphAdminGetTargetLineGraphID(1, 2, 3, 99, &g), 0);  // the fourth key is ignored
  EXPECT_EQ(g, 10);
  EXPECT_EQ(KV_GraphAdminGetTargetLineGraphID(1, 2, 6, 4, &g), 1);
  EXPECT_EQ(KV_GraphAdminGetVectorGraphID(4, 5, &g), 0);
  EXPECT_EQ(g, 20);
  // The order of the keys counts: the vector was stored as 4, 5 and is not found as 5, 4.
  EXPECT_EQ(KV_GraphAdminGetVectorGraphID(5, 4, &g), 1);
  EXPECT_EQ(KV_GraphAdminGetDistanceLineGraphID(1, 9, &g), 0);
  EXPECT_EQ(g, 30);
  // Empty lists: look-ups fail with 1, identifier lists are empty.
  EXPECT_EQ(KV_GraphAdminGetEnvironmentGraphID(1, &g), 1);
  EXPECT_TRUE(All(KV_GA_COORSYS).empty());
}

TEST_F(GraphAdminTest, IdentifierListsCountTheirOwnKind) {
  for (int k = 0; k < 5; ++k) {
    const tGAAnimArc a{k, 100 + k};
    KV_GraphAdminInsertAnimArc(&a);
  }
  for (int k = 0; k < 2; ++k) {
    const tGAArc3D a{k, 200 + k};
    KV_GraphAdminInsertArc3D(&a);
  }
  EXPECT_EQ(All(KV_GA_ARC3D), (std::vector<int>{201, 200}));
  EXPECT_EQ(All(KV_GA_ANIMARC).size(), 5u);
  int count = 0;
  int* ids = nullptr;
  // A number that stands for no single list is refused with 2, while a valid kind with a null
  // count gives 3.
  for (int kind : {0, 3, 8, 512})
    EXPECT_EQ(KV_GraphAdminGetAllGraphIDs(kind, &count, &ids), 2) << kind;
  EXPECT_EQ(KV_GraphAdminGetAllGraphIDs(KV_GA_ARC3D, nullptr, &ids), 3);
  EXPECT_EQ(KV_GraphAdminDeleteArc3D(200), 0);
  // Graph identifier 200 belongs to a 3D arc; the animation arcs hold 100 to 104. A delete
  // searches the list of its own kind only, so it returns 1 here.
  EXPECT_EQ(KV_GraphAdminDeleteAnimArc(200), 1);
  EXPECT_EQ(All(KV_GA_ARC3D), (std::vector<int>{201}));
}

TEST_F(GraphAdminTest, EnvironmentObjectsSortedInBlocks) {
  tGAEnvElement e;
  KV_GraphAdminInitEnvElement(&e);
  e.envID = 1;
  e.graphID = 50;
  ASSERT_EQ(KV_GraphAdminInsertEnvironment(&e), 0);
  int g = 0;
  ASSERT_EQ(KV_GraphAdminGetEnvironmentGraphID(1, &g), 0);
  EXPECT_EQ(g, 50);
  const int type = 20305;
  EXPECT_EQ(KV_GraphAdminEnvObjCapacity(50, type), 0);
  // Inserted in a scrambled order, kept sorted by graph identifier.
  for (int k = 0; k < 100; ++k) {
    // 37 and 100 have no common factor, so k from 0 to 99 yields each graph identifier from 1 to
    // 100 once, starting 1, 38, 75, 12.
    const tGAEnvObject o{1000 + k, type, (k * 37) % 100 + 1};
    ASSERT_EQ(KV_GraphAdminInsertEnvObject(50, &o), 0) << k;
    // The first insertion already allocates a whole block, so the capacity is 100 from k = 0 on
    // and stays there until the block is full.
    EXPECT_EQ(KV_GraphAdminEnvObjCapacity(50, type), 100) << k;
  }
  std::vector<int> ids = EnvObjects(50, type);
  ASSERT_EQ(ids.size(), 100u);
  for (int k = 0; k < 100; ++k) EXPECT_EQ(ids[k], k + 1);
  // The 101st record enlarges the array by a block.
  const tGAEnvObject extra{5000, type, 1000};
  ASSERT_EQ(KV_GraphAdminInsertEnvObject(50, &extra), 0);
  EXPECT_EQ(KV_GraphAdminEnvObjCapacity(50, type), 200);
  // Duplicates are judged by graph identifier, not by object identifier: 6000 is new, but 1000 is
  // already in the array, which gives 48.
  const tGAEnvObject twice{6000, type, 1000};
  EXPECT_EQ(KV_GraphAdminInsertEnvObject(50, &twice), 48);
  // The slot of a type is its number minus 20301, so 20300 would fall just before the first slot;
  // it is refused with 47. An unknown environment gives 1 instead.
  const tGAEnvObject badType{1, 20300, 7};
  EXPECT_EQ(KV_GraphAdminInsertEnvObject(50, &badType), 47);
  EXPECT_EQ(KV_GraphAdminInsertEnvObject(51, &extra), 1);
  EXPECT_EQ(KV_GraphAdminGetEnvObjGraphID(50, type, 5000, &g), 0);
  EXPECT_EQ(g, 1000);
  EXPECT_EQ(KV_GraphAdminGetEnvObjGraphID(50, 20316, 5000, &g), 1);
  // Back to 100 records: the array shrinks to exactly 100.
  ASSERT_EQ(KV_GraphAdminDeleteEnvObject(50, type, 1000), 0);
  // With 101 records the capacity was 200; the delete leaves 100, which fit one block again.
  EXPECT_EQ(KV_GraphAdminEnvObjCapacity(50, type), 100);
  EXPECT_EQ(KV_GraphAdminDeleteEnvObject(50, type, 1000), 1);
  for (int k = 1; k <= 99; ++k) ASSERT_EQ(KV_GraphAdminDeleteEnvObject(50, type, k), 0);
  EXPECT_EQ(KV_GraphAdminEnvObjCapacity(50, type), 100);
  int empty = -1;
  ASSERT_EQ(KV_GraphAdminEnvIsEmpty(50, &empty), 0);
  EXPECT_EQ(empty, 0);
  // The last record goes: the array is freed.
  ASSERT_EQ(KV_GraphAdminDeleteEnvObject(50, type, 100), 0);
  EXPECT_EQ(KV_GraphAdminEnvObjCapacity(50, type), 0);
  // Type 20305 uses slot 4, and its pointer must be null after the free, since a later insertion
  // has to start from an empty slot.
  EXPECT_EQ(KV_GraphAdminGetEnvElement(50)->objects[type - 20301], nullptr);
  ASSERT_EQ(KV_GraphAdminEnvIsEmpty(50, &empty), 0);
  EXPECT_EQ(empty, 1);
  EXPECT_TRUE(EnvObjects(50, type).empty());
}

TEST_F(GraphAdminTest, ClearingAndDeletingEnvironments) {
  tGAEnvElement e;
  KV_GraphAdminInitEnvElement(&e);
  e.envID = 2;
  e.graphID = 60;
  KV_GraphAdminInsertEnvironment(&e);
  // The three objects get three different types and so three separate arrays, which makes both the
  // emptiness test and the clearing go beyond the first slot.
  for (int k = 0; k < 3; ++k) {
    const tGAEnvObject o{k, 20301 + k, 10 + k};
    KV_GraphAdminInsertEnvObject(60, &o);
  }
  int empty = 1;
  KV_GraphAdminEnvIsEmpty(60, &empty);
  EXPECT_EQ(empty, 0);
  EXPECT_EQ(KV_GraphAdminClearEnvironment(60), 0);
  // Clearing removes the objects but keeps the environment, so this query still succeeds and
  // reports it empty; after a delete the same query returns 1.
  KV_GraphAdminEnvIsEmpty(60, &empty);
  EXPECT_EQ(empty, 1);
  const tGAEnvObject o{1, 20301, 10};
  KV_GraphAdminInsertEnvObject(60, &o);
  EXPECT_EQ(KV_GraphAdminDeleteEnvironment(60), 0);  // its objects go with it
  EXPECT_EQ(KV_GraphAdminEnvIsEmpty(60, &empty), 1);
  EXPECT_EQ(KV_GraphAdminClearEnvironment(60), 1);
}

}  // namespace KORVEL_UNITY_ID
