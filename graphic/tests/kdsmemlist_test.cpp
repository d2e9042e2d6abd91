// Pools: registration, lookup, iteration order, slot reuse and refusals.
#include "graphic/kdsmemlist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace KORVEL_UNITY_ID {

// Exercises the block pools through a small owner that initialises a pool, allocates from it,
// walks it and ends it on destruction. Mode 0 keeps its slots sorted by address yet iterates
// newest first, mode 1 fills slots with a wrapping cursor and iterates in slot order, and mode 2
// records nothing. The tests also read the pool head directly, so they depend on its counters and
// slot layout as well as on the calls. Blocks left over at the end of a test are released by the
// owner, except in mode 2, where the test must free them itself.
struct Pool {
  KDS_MemList head{};
  Pool(int32_t mode, int32_t initial, int32_t growth) {
    EXPECT_EQ(KDS_IntUtil_MemList_Init(&head, mode, 1, initial, growth), 0);
  }
  ~Pool() { KDS_IntUtil_MemList_End(&head, 1, "TEST"); }
  void* alloc(int32_t size = 16) {
    void* p = nullptr;
    EXPECT_EQ(KDS_IntUtil_MemList_Alloc(&head, 1, size, &p), 0);
    return p;
  }
  std::vector<void*> iterate() {
    std::vector<void*> out;
    // Every walk in these tests starts with the cursor at -20; NextElem moves it on and returns
    // null at the end.
    int32_t cursor = -20;
    while (void** p = KDS_IntUtil_MemList_NextElem(&head, &cursor)) out.push_back(*p);
    return out;
  }
};

TEST(KdsMemList, ModeZeroFindsEveryBlockAndIteratesNewestFirst) {
  for (int n : {3, 8, 9, 10, 100}) {  // linear scan up to 8, binary search above
    SCOPED_TRACE(n);
    Pool pool(0, 4, 2);
    std::vector<void*> blocks;
    for (int i = 0; i < n; ++i) blocks.push_back(pool.alloc(8 + 8 * (i % 5)));
    EXPECT_EQ(pool.head.registered, n);
    EXPECT_EQ(pool.head.sortedCount, n);
    for (void* b : blocks) EXPECT_EQ(KDS_IntUtil_MemList_ElemExist(&pool.head, b), 1);
    // Addresses inside a block or beside the registered ones are not handles.
    for (void* b : blocks) {
      EXPECT_EQ(KDS_IntUtil_MemList_ElemExist(&pool.head, static_cast<char*>(b) + 1), 0);
    }
    int stackValue = 0;
    EXPECT_EQ(KDS_IntUtil_MemList_ElemExist(&pool.head, &stackValue), 0);
    EXPECT_EQ(KDS_IntUtil_MemList_ElemExist(&pool.head, nullptr), 0);
    // The slots stay sorted by address.
    for (int i = 1; i < n; ++i) {
      // The addresses are compared as integers because < on pointers to unrelated blocks has no
      // specified result.
      EXPECT_LT(reinterpret_cast<std::uintptr_t>(pool.head.slots[i - 1].block),
                reinterpret_cast<std::uintptr_t>(pool.head.slots[i].block));
    }
    // Iteration: newest first, whatever the addresses.
    std::vector<void*> expected(blocks.rbegin(), blocks.rend());
    EXPECT_EQ(pool.iterate(), expected);

    // Free the block with the lowest address: the rest are still found.
    void* lowest = *std::min_element(blocks.begin(), blocks.end(), std::less<void*>());
    // Free sets the handle it is given to null, so a copy goes in and lowest keeps the address for
    // the lookups below.
    void* handle = lowest;
    EXPECT_EQ(KDS_IntUtil_MemList_Free(&pool.head, &handle), 0);
    EXPECT_EQ(handle, nullptr);
    blocks.erase(std::find(blocks.begin(), blocks.end(), lowest));
    EXPECT_EQ(KDS_IntUtil_MemList_ElemExist(&pool.head, lowest), 0);
    for (void* b : blocks) EXPECT_EQ(KDS_IntUtil_MemList_ElemExist(&pool.head, b), 1);
    expected.assign(blocks.rbegin(), blocks.rend());
    EXPECT_EQ(pool.iterate(), expected);
  }
}

TEST(KdsMemList, FreeingDuringIterationVisitsEveryBlock) {
  for (int mode : {0, 1}) {
    Pool pool(mode, 2, 2);
    std::vector<void*> blocks;
    for (int i = 0; i < 12; ++i) blocks.push_back(pool.alloc());
    int32_t cursor = -20;
    int visited = 0;
    while (void** p = KDS_IntUtil_MemList_NextElem(&pool.head, &cursor)) {
      // The local copy takes the null that Free writes, so nothing is written through the pointer
      // NextElem returned. The cursor must survive the removal of the element just visited.
      void* b = *p;
      KDS_IntUtil_MemList_Free(&pool.head, &b);
      ++visited;
    }
    EXPECT_EQ(visited, 12) << mode;
    EXPECT_EQ(pool.head.registered, 0);
  }
}

TEST(KdsMemList, ModeOneReusesAFreedSlotOnlyWhenTheCursorReachesIt) {
  Pool pool(1, 4, 2);
  void* a = pool.alloc();
  void* b = pool.alloc();
  void* c = pool.alloc();
  void* handle = b;
  KDS_IntUtil_MemList_Free(&pool.head, &handle);
  // a, b and c took slots 0 to 2. Although slot 1 is free again, d goes to slot 3, and the cursor
  // wraps to 0.
  void* d = pool.alloc();  // slot 3: the cursor is behind c
  EXPECT_EQ(pool.head.nextFree, 0);
  void* e = pool.alloc();  // the cursor wrapped: b's old slot 1
  EXPECT_EQ(pool.head.nextFree, 2);
  // The order is by slot, not by age: e sits in slot 1 and so comes before the older c.
  EXPECT_EQ(pool.iterate(), (std::vector<void*>{a, e, c, d}));
  void* f = pool.alloc();  // full: the array grows by 2
  EXPECT_EQ(pool.head.slotCount, 6);
  EXPECT_EQ(pool.head.growthCount, 1);
  EXPECT_EQ(pool.head.slots[4].block, f);
  // Lookups near the last hit and far from it.
  std::vector<void*> more;
  for (int i = 0; i < 20; ++i) more.push_back(pool.alloc());
  for (void* m : more) EXPECT_EQ(KDS_IntUtil_MemList_ElemExist(&pool.head, m), 1);
  for (void* m : {a, c, d, e, f}) EXPECT_EQ(KDS_IntUtil_MemList_ElemExist(&pool.head, m), 1);
}

TEST(KdsMemList, RefusalsAndForeignBlocks) {
  Pool tracked(0, 2, 2);
  Pool slots(1, 2, 2);
  Pool untracked(2, 2, 2);
  for (KDS_MemList* head : {&tracked.head, &slots.head, &untracked.head}) {
    struct Case {
      int32_t count, size;
    };
    // Zero or negative counts and sizes are refused, as is a single request of 2000000000 bytes.
    // The last case multiplies to 10,000,000,000, which does not fit in 32 bits, though each
    // factor does.
    for (const Case& c :
         {Case{0, 8}, Case{1, 0}, Case{-1, 8}, Case{1, 2000000000}, Case{100000, 100000}}) {
      // The non-null start value shows that a refusal itself clears the output.
      void* block = reinterpret_cast<void*>(0x1);
      EXPECT_EQ(KDS_IntUtil_MemList_Alloc(head, c.count, c.size, &block), 7);
      EXPECT_EQ(block, nullptr);
    }
    EXPECT_EQ(head->registered, 0);
  }
  // A block of another pool is neither found nor freed.
  void* mine = tracked.alloc();
  void* foreign = mine;
  // Freeing a foreign block still returns 0; only the handle, which stays non-null, shows that
  // nothing was freed.
  EXPECT_EQ(KDS_IntUtil_MemList_Free(&slots.head, &foreign), 0);
  EXPECT_EQ(foreign, mine);
  EXPECT_EQ(KDS_IntUtil_MemList_ElemExist(&tracked.head, mine), 1);
  EXPECT_EQ(KDS_IntUtil_MemList_ElemExist(&slots.head, mine), 0);
  // Untracked pools register nothing and iterate nothing.
  void* loose = untracked.alloc();
  EXPECT_EQ(KDS_IntUtil_MemList_ElemExist(&untracked.head, loose), 0);
  EXPECT_TRUE(untracked.iterate().empty());
  // Free releases a block here although ElemExist does not know it, unlike in the recording modes.
  EXPECT_EQ(KDS_IntUtil_MemList_Free(&untracked.head, &loose), 0);
  EXPECT_EQ(loose, nullptr);
  // A pool that was never initialised allocates nothing.
  KDS_MemList never{};
  void* untouched = &never;
  // Success without a block: the return code is 0 and the output is left as it was, so a caller
  // cannot rely on the code alone.
  EXPECT_EQ(KDS_IntUtil_MemList_Alloc(&never, 1, 8, &untouched), 0);
  EXPECT_EQ(untouched, &never);
  EXPECT_EQ(KDS_IntUtil_MemList_ElemExist(&never, &never), 0);
}

TEST(KdsMemList, EndFreesTheBlocksAndThePoolServesAgain) {
  Pool pool(0, 4, 0);  // growth 0 means 10
  EXPECT_EQ(pool.head.growth, 10);
  for (int i = 0; i < 6; ++i) pool.alloc();
  // The first 4 slots are full at the fifth block, and one growth by 10 gives 14.
  EXPECT_EQ(pool.head.slotCount, 14);
  EXPECT_EQ(KDS_IntUtil_MemList_End(&pool.head, 1, "TEST"), 0);
  // End drops the slot array but leaves the pool initialised, so the next Alloc works without
  // another Init. The owner's destructor later ends the pool a second time.
  EXPECT_EQ(pool.head.initialised, 1);
  EXPECT_EQ(pool.head.slotCount, 0);
  EXPECT_EQ(pool.head.registered, 0);
  EXPECT_EQ(pool.head.slots, nullptr);
  EXPECT_TRUE(pool.iterate().empty());
  void* again = pool.alloc();
  EXPECT_EQ(KDS_IntUtil_MemList_ElemExist(&pool.head, again), 1);
  EXPECT_EQ(pool.iterate(), std::vector<void*>{again});
}

}  // namespace KORVEL_UNITY_ID
