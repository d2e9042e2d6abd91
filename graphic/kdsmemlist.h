/* Pools: the named allocators of the display.
 *
 * Every record of the display lives in a pool.  In the tracking modes a pool
 * also registers each block it hands out, so that a handle (the address of a
 * record) can be checked before use: KDS_IntUtil_MemList_ElemExist answers
 * whether the pool registers the address.
 *
 * Modes:
 *   0  tracked and sorted: the registered blocks occupy the leading slots in
 *      ascending address order and are found by binary search once more than
 *      8 are registered.  Iteration runs from the newest block to the oldest
 *      (by a creation number, so that the order never depends on where the
 *      allocator placed the blocks).
 *   1  tracked in slots: a block takes the first free slot at or after the
 *      next-free cursor (wrapping); a search tries the neighbourhood of the
 *      last hit first.  Iteration runs in ascending slot order.
 *   2  untracked: blocks are allocated and freed but not registered.
 *
 * Blocks come from the base library's tracked allocator with the source name
 * "kdsmemlist" and are not cleared.  Single thread; no locks. */
#ifndef KORVEL_GRAPHIC_KDSMEMLIST_H
#define KORVEL_GRAPHIC_KDSMEMLIST_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One registration slot.  `creation` numbers the blocks of a pool in the
 * order of their allocation. */
typedef struct KDS_MemSlot {
  int32_t used;
  void* block;
  int32_t creation;
} KDS_MemSlot;

/* Pool head (a module-wide variable of its owner; zero-initialised it is an
 * uninitialised pool). */
typedef struct KDS_MemList {
  int32_t initialised;
  int32_t reserved;
  int32_t mode;
  int32_t slotCount;
  int32_t registered;
  int32_t growth;
  int32_t growthCount;
  int32_t sortedCount;
  int32_t nextFree;
  int32_t lastFound;
  KDS_MemSlot* slots;
  /* Mode 0: the creation numbers of the registered blocks with their blocks,
   * ascending (slotCount entries allocated); the iteration order. */
  int32_t* creationOrder;
  void** creationBlocks;
  int32_t nextCreation;
} KDS_MemList;

/* Sets up the head: counters 0, growth 10 when `growth` <= 0, initialised 1;
 * modes 0 and 1 with `initial` > 0 get that many free slots.  7 when memory
 * is short, else 0.  `reserved` is 1 and not used. */
int32_t KDS_IntUtil_MemList_Init(KDS_MemList* pool, int32_t mode, int32_t reserved, int32_t initial,
                                 int32_t growth);

/* Allocates count × size bytes into *block and, in modes 0 and 1, registers
 * the block.  7 with *block null when the product is not in 1..1e9 or memory
 * is short.  A pool that was never initialised allocates nothing, leaves
 * *block as it was and returns 0. */
int32_t KDS_IntUtil_MemList_Alloc(KDS_MemList* pool, int32_t count, int32_t size, void** block);

/* Frees a registered block (mode 2: any block) and sets *block to null.  An
 * unregistered block is left alone (and *block unchanged); a null block or an
 * uninitialised pool does nothing.  Always 0. */
int32_t KDS_IntUtil_MemList_Free(KDS_MemList* pool, void** block);

/* 1 when the pool is initialised, `block` is not null and it is registered;
 * else 0 (always 0 in mode 2).  A hit may move the pool's search hint. */
int32_t KDS_IntUtil_MemList_ElemExist(KDS_MemList* pool, const void* block);

/* Iteration: start with *cursor = -20; each call returns the location of the
 * next registered block pointer (read the block through it) or null when
 * there is none.  Mode 0 runs from the newest block to the oldest, mode 1 in
 * ascending slot order, mode 2 yields nothing.  Freeing the block just
 * returned does not disturb the iteration. */
void** KDS_IntUtil_MemList_NextElem(KDS_MemList* pool, int32_t* cursor);

/* Frees every registered block and the slot array and zeroes the slot count,
 * the registered count, the next-free cursor and the last-found index; the
 * pool stays initialised.  Untracked blocks (mode 2) are not freed.  `name`
 * has no further effect.  0. */
int32_t KDS_IntUtil_MemList_End(KDS_MemList* pool, int32_t reserved, const char* name);

/* Enlarges a slot array by `add` cleared slots (old slots copied, old array
 * freed); *first is the index of the first new slot.  7 when memory is
 * short (nothing changed), else 0. */
int32_t KDS_IntUtil_MemList_ListAppend(int32_t* slotCount, int32_t reserved, int32_t add,
                                       int32_t* growthCount, KDS_MemSlot** slots, int32_t* first);

/* The index of the slot of `block`, or with a null block of a free slot
 * (mode 1 then moves the next-free cursor behind it); -1 when there is none.
 * A hit of mode 1's linear scan becomes the last-found index. */
int32_t KDS_IntUtil_MemList_ListSearch(int32_t mode, int32_t slotCount, int32_t registered,
                                       int32_t sortedCount, int32_t* nextFree, int32_t* lastFound,
                                       const KDS_MemSlot* slots, const void* block);

/* Frees the block of every used slot and marks the slots free.  0. */
int32_t KDS_IntUtil_MemList_ListFree(int32_t reserved, int32_t slotCount, int32_t* registered,
                                     KDS_MemSlot* slots, int32_t flag, const char* name);

/* KDS_IntUtil_MemList_ListFree, then frees the slot array and zeroes the four
 * counters.  0. */
int32_t KDS_IntUtil_MemList_ListEnd(int32_t reserved, int32_t* slotCount, int32_t* registered,
                                    int32_t* nextFree, int32_t* lastFound, KDS_MemSlot** slots,
                                    int32_t flag, const char* name);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_GRAPHIC_KDSMEMLIST_H */
