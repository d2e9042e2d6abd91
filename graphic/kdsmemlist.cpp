// Pools of the display: allocation, registration, lookup and iteration.
#include "graphic/kdsmemlist.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "base/memory.h"

namespace {

constexpr const char* kSource = "kdsmemlist";
constexpr std::int64_t kMaxBytes = 1000000000;
constexpr int32_t kBinarySearchAbove = 8;
// The hint must be at least kWindow + 1, so hint - 5 is 1 or more and the window loop needs only
// an upper bound check.
constexpr int32_t kWindow = 5;

// Addresses are compared as integers, because ordering pointers to unrelated blocks with < is
// unspecified in C++.
std::uintptr_t address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

template <class T>
T* allocArray(int32_t n) {
  return static_cast<T*>(MemAllocF2(static_cast<std::size_t>(n) * sizeof(T), kSource, __LINE__));
}

// Mode 0: position of `creation` in the ascending creation order, or -1.
int32_t orderIndex(const KDS_MemList* pool, int32_t creation) {
  // The binary search relies on creationOrder being ascending: Alloc appends growing numbers and
  // Free closes the gap without reordering.
  const int32_t* begin = pool->creationOrder;
  const int32_t* end = begin + pool->registered;
  const int32_t* it = std::lower_bound(begin, end, creation);
  return it != end && *it == creation ? static_cast<int32_t>(it - begin) : -1;
}

// Mode 0: numbers the registered blocks 1..n again, keeping their order, when
// the creation numbers are about to run out.
void renumber(KDS_MemList* pool) {
  for (int32_t i = 0; i < pool->registered; ++i) {
    for (int32_t s = 0; s < pool->sortedCount; ++s) {
      // Slots are matched by block, since they lie in address order while i runs in creation
      // order.
      if (pool->slots[s].block == pool->creationBlocks[i]) pool->slots[s].creation = i + 1;
    }
    pool->creationOrder[i] = i + 1;
  }
  pool->nextCreation = pool->registered + 1;
}

// Mode 0: the creation arrays get room for `capacity` blocks.
bool growCreationArrays(KDS_MemList* pool, int32_t capacity) {
  int32_t* order = allocArray<int32_t>(capacity);
  void** blocks = allocArray<void*>(capacity);
  // Both arrays must exist before the old ones are released, so a failure leaves the pool with its
  // former order.
  if (order == nullptr || blocks == nullptr) {
    MemFreeF2(&order, kSource, __LINE__);
    MemFreeF2(&blocks, kSource, __LINE__);
    return false;
  }
  if (pool->registered > 0) {
    std::copy(pool->creationOrder, pool->creationOrder + pool->registered, order);
    std::copy(pool->creationBlocks, pool->creationBlocks + pool->registered, blocks);
  }
  MemFreeF2(&pool->creationOrder, kSource, __LINE__);
  MemFreeF2(&pool->creationBlocks, kSource, __LINE__);
  pool->creationOrder = order;
  pool->creationBlocks = blocks;
  return true;
}

// Adds `add` free slots to a tracked pool; the index of the first, or -1 with
// the pool unchanged.
int32_t growSlots(KDS_MemList* pool, int32_t add) {
  // The limit is tested by subtraction, as slotCount + add could itself overflow.
  if (add <= 0 || pool->slotCount > std::numeric_limits<int32_t>::max() - add) return -1;
  // The creation arrays grow before the slots. If the slots then fail, the arrays are merely
  // larger than needed; the other order could leave more slots than order entries.
  if (pool->mode == 0 && !growCreationArrays(pool, pool->slotCount + add)) return -1;
  int32_t first = -1;
  if (KDS_IntUtil_MemList_ListAppend(&pool->slotCount, 1, add, &pool->growthCount, &pool->slots,
                                     &first) != 0) {
    return -1;
  }
  return first;
}

}  // namespace

extern "C" {

int32_t KDS_IntUtil_MemList_ListAppend(int32_t* slotCount, int32_t /*reserved*/, int32_t add,
                                       int32_t* growthCount, KDS_MemSlot** slots, int32_t* first) {
  if (slotCount == nullptr || slots == nullptr || add <= 0 ||
      *slotCount > std::numeric_limits<int32_t>::max() - add) {
    return 7;
  }
  const int32_t total = *slotCount + add;
  KDS_MemSlot* grown = allocArray<KDS_MemSlot>(total);
  if (grown == nullptr) return 7;
  for (int32_t i = 0; i < total; ++i) {
    // The new slots are cleared explicitly because the allocator does not clear its blocks, and a
    // stray nonzero `used` would look like a registered block.
    grown[i] = i < *slotCount ? (*slots)[i] : KDS_MemSlot{0, nullptr, 0};
  }
  // From here on, pointers into the old slot array are dead, including locations handed out by
  // KDS_IntUtil_MemList_NextElem.
  MemFreeF2(slots, kSource, __LINE__);
  *slots = grown;
  if (first != nullptr) *first = *slotCount;
  *slotCount = total;
  if (growthCount != nullptr) ++*growthCount;
  return 0;
}

int32_t KDS_IntUtil_MemList_ListSearch(int32_t mode, int32_t slotCount, int32_t registered,
                                       int32_t sortedCount, int32_t* nextFree, int32_t* lastFound,
                                       const KDS_MemSlot* slots, const void* block) {
  if (slots == nullptr || slotCount <= 0) return -1;
  if (block == nullptr) {  // a free slot
    // Mode 0 keeps its used slots at the front without gaps, so the first free one is at index
    // sortedCount.
    if (mode == 0) return sortedCount < slotCount ? sortedCount : -1;
    if (mode != 1) return -1;
    const int32_t start = (*nextFree >= 0 && *nextFree < slotCount) ? *nextFree : 0;
    for (int32_t n = 0; n < slotCount; ++n) {
      // The scan wraps once around the array: with 10 slots and a cursor of 8 it looks at 8, 9, 0,
      // 1 and so on up to 7.
      const int32_t i = (start + n) % slotCount;
      if (!slots[i].used) {
        *nextFree = i + 1 == slotCount ? 0 : i + 1;
        return i;
      }
    }
    return -1;
  }
  if (mode == 0) {
    const int32_t n = std::min(sortedCount, slotCount);
    if (n > kBinarySearchAbove) {
      int32_t lo = 0, hi = n - 1;
      while (lo <= hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        const KDS_MemSlot& s = slots[mid];
        // Used slots come before free ones, then ascending address.
        if (s.used && s.block == block) return mid;
        // A free slot at mid sends the search to the left, because free slots sort behind the used
        // ones.
        if (s.used && address(s.block) < address(block)) {
          lo = mid + 1;
        } else {
          hi = mid - 1;
        }
      }
      return -1;
    }
    for (int32_t i = 0; i < n; ++i) {
      if (slots[i].used && slots[i].block == block) return i;
    }
    return -1;
  }
  if (mode != 1 || registered <= 0) return -1;
  const int32_t hint = *lastFound;
  if (slotCount >= kWindow + 1 && hint >= kWindow + 1 && hint < slotCount) {
    for (int32_t d = 1; d <= kWindow; ++d) {
      // The neighbours come in growing distance and the hint itself last: a hint of 10 tries 11,
      // 9, 12, 8 up to 15, 5 and then 10. A hit here leaves lastFound where it was.
      for (const int32_t i : {hint + d, hint - d}) {
        if (i < slotCount && slots[i].used && slots[i].block == block) return i;
      }
    }
    if (slots[hint].used && slots[hint].block == block) return hint;
  }
  for (int32_t i = 0; i < slotCount; ++i) {
    if (slots[i].used && slots[i].block == block) {
      *lastFound = i;
      return i;
    }
  }
  return -1;
}

int32_t KDS_IntUtil_MemList_ListFree(int32_t /*reserved*/, int32_t slotCount, int32_t* registered,
                                     KDS_MemSlot* slots, int32_t /*flag*/, const char* /*name*/) {
  if (slots == nullptr) return 0;
  for (int32_t i = 0; i < slotCount; ++i) {
    if (!slots[i].used) continue;
    MemFreeF2(&slots[i].block, kSource, __LINE__);
    slots[i].used = 0;
    // The count drops with each freed block and stops at 0, so it stays usable if the caller
    // passes a smaller or null counter.
    if (registered != nullptr && *registered > 0) --*registered;
  }
  return 0;
}

int32_t KDS_IntUtil_MemList_ListEnd(int32_t reserved, int32_t* slotCount, int32_t* registered,
                                    int32_t* nextFree, int32_t* lastFound, KDS_MemSlot** slots,
                                    int32_t flag, const char* name) {
  if (slots != nullptr && slotCount != nullptr) {
    KDS_IntUtil_MemList_ListFree(reserved, *slotCount, registered, *slots, flag, name);
    MemFreeF2(slots, kSource, __LINE__);
  }
  // The counters are zeroed even when there is no slot array. The sorted count is not among them,
  // so the owner of a mode 0 pool must reset it.
  for (int32_t* counter : {slotCount, registered, nextFree, lastFound}) {
    if (counter != nullptr) *counter = 0;
  }
  return 0;
}

int32_t KDS_IntUtil_MemList_Init(KDS_MemList* pool, int32_t mode, int32_t reserved, int32_t initial,
                                 int32_t growth) {
  // The head is overwritten without freeing anything, so a pool that still holds blocks must be
  // ended before it is set up again.
  if (pool == nullptr) return 7;
  *pool = KDS_MemList{};
  pool->reserved = reserved;
  pool->mode = mode;
  pool->growth = growth <= 0 ? 10 : growth;
  pool->nextCreation = 1;
  pool->initialised = 1;
  if ((mode == 0 || mode == 1) && initial > 0) {
    // The pool already counts as initialised here. After a failure it has no slots, and a later
    // Alloc tries to grow it again.
    if (growSlots(pool, initial) < 0) return 7;
    pool->growthCount = 0;  // the first slots are no growth
  }
  return 0;
}

int32_t KDS_IntUtil_MemList_Alloc(KDS_MemList* pool, int32_t count, int32_t size, void** block) {
  if (pool == nullptr || block == nullptr || !pool->initialised) return 0;
  const bool tracked = pool->mode == 0 || pool->mode == 1;
  int32_t slot = -1;
  if (tracked) {
    // The slot is chosen before the memory is requested but marked used only afterwards, so a
    // failed request leaves no registration behind.
    slot = KDS_IntUtil_MemList_ListSearch(pool->mode, pool->slotCount, pool->registered,
                                          pool->sortedCount, &pool->nextFree, &pool->lastFound,
                                          pool->slots, nullptr);
    if (slot < 0) {
      slot = growSlots(pool, pool->growth);
      if (slot < 0) {
        *block = nullptr;
        return 7;
      }
      // The cursor moves behind the slot just taken. With 10 full slots and growth 10, slot is 10
      // and the cursor 11; with growth 1, slot 10 is the last one and the cursor wraps to 0.
      if (pool->mode == 1) pool->nextFree = slot + 1 == pool->slotCount ? 0 : slot + 1;
    }
  }
  // The product is formed in 64 bits: 100000 × 50000 gives 5000000000, which is rejected, where 32
  // bits would overflow.
  const std::int64_t bytes = static_cast<std::int64_t>(count) * size;
  if (count <= 0 || size <= 0 || bytes > kMaxBytes) {
    *block = nullptr;
    return 7;
  }
  void* p = MemAllocF2(static_cast<std::size_t>(bytes), kSource, __LINE__);
  if (p == nullptr) {
    *block = nullptr;
    return 7;
  }
  *block = p;
  if (!tracked) return 0;
  // The array pointer is read only now, because growSlots may have replaced the array.
  KDS_MemSlot* slots = pool->slots;
  slots[slot] = KDS_MemSlot{1, p, 0};
  ++pool->registered;
  if (pool->mode == 0) {
    if (pool->nextCreation == std::numeric_limits<int32_t>::max()) renumber(pool);
    const int32_t creation = pool->nextCreation++;
    slots[slot].creation = creation;
    // The new number is the largest so far, so appending keeps creationOrder ascending.
    pool->creationOrder[pool->registered - 1] = creation;
    pool->creationBlocks[pool->registered - 1] = p;
    // Insertion keeps the registered slots sorted by address.
    int32_t i = slot;
    // The new block starts at the end of the used slots and larger addresses move up. With 100,
    // 300, 400 registered, 200 goes from index 3 down to index 1.
    while (i > 0 && address(slots[i - 1].block) > address(p)) {
      slots[i] = slots[i - 1];
      --i;
    }
    slots[i] = KDS_MemSlot{1, p, creation};
    ++pool->sortedCount;
  }
  return 0;
}

int32_t KDS_IntUtil_MemList_Free(KDS_MemList* pool, void** block) {
  if (pool == nullptr || block == nullptr || *block == nullptr || !pool->initialised) return 0;
  if (pool->mode != 0 && pool->mode != 1) {
    MemFreeF2(block, kSource, __LINE__);
    return 0;
  }
  const int32_t i = KDS_IntUtil_MemList_ListSearch(pool->mode, pool->slotCount, pool->registered,
                                                   pool->sortedCount, &pool->nextFree,
                                                   &pool->lastFound, pool->slots, *block);
  // An address the pool does not register is not freed, and the caller's pointer stays as it is.
  if (i < 0) return 0;
  KDS_MemSlot* slots = pool->slots;
  // The creation number has to be looked up before the slot is cleared below.
  const int32_t k = pool->mode == 0 ? orderIndex(pool, slots[i].creation) : -1;
  MemFreeF2(block, kSource, __LINE__);
  slots[i] = KDS_MemSlot{0, nullptr, 0};
  --pool->registered;
  if (pool->mode == 0) {
    if (k >= 0) {
      // `registered` is already reduced, so registered + 1 is the old end. With 4 blocks and k =
      // 1, entries 2 and 3 move to 1 and 2.
      std::copy(pool->creationOrder + k + 1, pool->creationOrder + pool->registered + 1,
                pool->creationOrder + k);
      std::copy(pool->creationBlocks + k + 1, pool->creationBlocks + pool->registered + 1,
                pool->creationBlocks + k);
    }
    // Closing the gap keeps the used slots contiguous, which both the binary search and the choice
    // of a free slot depend on.
    std::copy(slots + i + 1, slots + pool->sortedCount, slots + i);
    slots[pool->sortedCount - 1] = KDS_MemSlot{0, nullptr, 0};
    --pool->sortedCount;
  }
  if (pool->registered == 0) {
    pool->nextFree = 0;
    pool->lastFound = 0;
  }
  return 0;
}

int32_t KDS_IntUtil_MemList_ElemExist(KDS_MemList* pool, const void* block) {
  if (pool == nullptr || !pool->initialised || block == nullptr) return 0;
  if (pool->mode != 0 && pool->mode != 1) return 0;
  // The handle is only compared with registered addresses and not dereferenced here.
  return KDS_IntUtil_MemList_ListSearch(pool->mode, pool->slotCount, pool->registered,
                                        pool->sortedCount, &pool->nextFree, &pool->lastFound,
                                        pool->slots, block) >= 0
             ? 1
             : 0;
}

void** KDS_IntUtil_MemList_NextElem(KDS_MemList* pool, int32_t* cursor) {
  if (pool == nullptr || cursor == nullptr || !pool->initialised || pool->slots == nullptr) {
    return nullptr;
  }
  if (pool->mode == 1) {
    // The cursor is the last slot returned in this mode; a negative start value such as -20 begins
    // at slot 0.
    for (int32_t i = *cursor < 0 ? 0 : *cursor + 1; i < pool->slotCount; ++i) {
      if (pool->slots[i].used) {
        *cursor = i;
        return &pool->slots[i].block;
      }
    }
    return nullptr;
  }
  if (pool->mode != 0 || pool->registered == 0) return nullptr;
  // Newest first: the largest creation number below the cursor.
  int32_t k = pool->registered - 1;
  if (*cursor >= 0) {
    const int32_t* begin = pool->creationOrder;
    // The cursor is a creation number, not an index. With numbers 1, 3, 4 and cursor 3 the next is
    // 1, and it is still 1 after block 3 has been freed and the list is 1, 4.
    k = static_cast<int32_t>(std::lower_bound(begin, begin + pool->registered, *cursor) - begin) -
        1;
  }
  if (k < 0) return nullptr;
  // The slot is searched anew for each step, since allocations and frees shift the sorted slots.
  // For the same reason the returned location may hold another block after a Free.
  const int32_t i = KDS_IntUtil_MemList_ListSearch(
      0, pool->slotCount, pool->registered, pool->sortedCount, &pool->nextFree, &pool->lastFound,
      pool->slots, pool->creationBlocks[k]);
  if (i < 0) return nullptr;
  *cursor = pool->creationOrder[k];
  return &pool->slots[i].block;
}

int32_t KDS_IntUtil_MemList_End(KDS_MemList* pool, int32_t reserved, const char* name) {
  if (pool == nullptr || !pool->initialised) return 0;
  KDS_IntUtil_MemList_ListEnd(reserved, &pool->slotCount, &pool->registered, &pool->nextFree,
                              &pool->lastFound, &pool->slots, 1, name);
  MemFreeF2(&pool->creationOrder, kSource, __LINE__);
  MemFreeF2(&pool->creationBlocks, kSource, __LINE__);
  // ListEnd does not know this counter. Left above 0, it would make the next allocation look for a
  // free slot behind an empty array.
  pool->sortedCount = 0;
  return 0;
}

}  // extern "C"
