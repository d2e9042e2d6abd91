/*
 * Implements property sets as an array in which a place, once used, stays used. Adding and
 * deleting both rely on the item's state as well as its key, and copying is what squeezes the
 * deleted places out. Errors come back as codes, and output pointers are written only after the
 * work behind them has succeeded.
 */
#include "miscgeom/properties.h"

#include "base/memory.h"

namespace {
const char* const kModule = "properties.cpp";
}

int PM_PropertyInit(PM_Property* set) {
  if (set == nullptr) return PM_ERR_ARGUMENT;
  set->count = 0;
  set->items = nullptr;
  return PM_OK;
}

int PM_PropertyNew(PM_Property** set) {
  if (set == nullptr) return PM_ERR_ARGUMENT;
  auto* fresh = static_cast<PM_Property*>(MemAlloc0F2(sizeof(PM_Property), kModule, __LINE__));
  if (fresh == nullptr) return PM_ERR_ARGUMENT;
  PM_PropertyInit(fresh);
  *set = fresh;
  return PM_OK;
}

int PM_PropertyFree(PM_Property** set) {
  if (set == nullptr || *set == nullptr) return PM_OK;
  // The items go first, since they can only be reached through the set.
  MemFreeF2(&(*set)->items, kModule, __LINE__);
  MemFreeF2(set, kModule, __LINE__);
  return PM_OK;
}

int PM_PropertyIsSet(const PM_Property* set, int key, int* isSet) {
  if (set == nullptr || isSet == nullptr) return PM_ERR_ARGUMENT;
  *isSet = 0;
  // The state has to be tested with the key: a deleted place carries key 0 and would otherwise
  // answer for a real key 0.
  for (int i = 0; i < set->count; ++i)
    if (set->items[i].state == PM_STATE_SET && set->items[i].key == key) {
      *isSet = 1;
      break;
    }
  return PM_OK;
}

int PM_PropertyAdd(PM_Property* set, int key) {
  if (set == nullptr) return PM_ERR_ARGUMENT;
  int present = 0;
  PM_PropertyIsSet(set, key, &present);
  if (present) return PM_OK;
  // No capacity is stored; a count that is a multiple of five means the array is full or absent.
  // Count 0 makes room for 5 items, count 5 for 10.
  if (set->count % kPmPropertyChunk == 0) {
    const std::size_t bytes =
        static_cast<std::size_t>(set->count + kPmPropertyChunk) * sizeof(PM_PropertyItem);
    PM_PropertyItem* grown = MemReAllocF2(&set->items, bytes, kModule, __LINE__);
    if (grown == nullptr) return PM_ERR_MEMORY;
    set->items = grown;
  }
  set->items[set->count++] = PM_PropertyItem{key, PM_STATE_SET};
  return PM_OK;
}

int PM_PropertyDelete(PM_Property* set, int key) {
  if (set == nullptr) return PM_ERR_ARGUMENT;
  // Stopping at the first hit is enough, because PM_PropertyAdd never sets a key twice.
  for (int i = 0; i < set->count; ++i)
    if (set->items[i].state == PM_STATE_SET && set->items[i].key == key) {
      set->items[i] = PM_PropertyItem{0, PM_STATE_DELETED};
      break;
    }
  return PM_OK;
}

int PM_PropertyCopyContent(PM_Property** copy, const PM_Property* source) {
  if (copy == nullptr || source == nullptr) return PM_ERR_ARGUMENT;
  PM_Property* fresh = nullptr;
  if (PM_PropertyNew(&fresh) != PM_OK) return PM_ERR_ARGUMENT;
  int result = PM_OK;
  // Items (1, set), (0, deleted), (3, set) become 1 and 3 with count 2.
  for (int i = 0; i < source->count; ++i)
    if (source->items[i].state == PM_STATE_SET)
      result = PM_PropertyAdd(fresh, source->items[i].key);
  *copy = fresh;
  return result;
}

int PM_PropertyShowAll(int flag) { return flag == 0 ? PM_ERR_ARGUMENT : PM_OK; }
