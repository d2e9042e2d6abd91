/*
 * Keeps singly linked lists in ascending order of name, with one set of templates serving both
 * item types. The public functions pick the comparison, with case for StringList and without for
 * LangList; a list must be used with the same one throughout, as its order and its notion of a
 * duplicate depend on it. Each item owns its copy of the name, and the caller owns the head
 * pointer, which starts as null for an empty list. Pointers to items stay valid until the item is
 * deleted or the list freed.
 */
#include "base/msglist.h"

#include "base/bsxresult.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "base/str.h"

namespace {

// The same operations for both families, with their comparison.
template <class Item>
int Add(Item** list, const char* name, int (*compare)(const char*, const char*, std::size_t),
        Item** added) {
  if (!list || !name) return BsxReturn(MSG_E_BADARG);
  // Points at the link to change, the head or some item's next, so inserting in front needs no
  // special case.
  Item** at = list;
  while (*at) {
    const int c = compare((*at)->name, name, 0);
    if (c == 0) return BsxReturn(MSG_W_INLIST);
    // The first greater name marks the place: adding "b" to "a", "c" stops at "c" and links "b"
    // before it.
    if (c > 0) break;
    at = &(*at)->next;
  }
  auto* item = static_cast<Item*>(MemAlloc0F2(sizeof(Item), __FILE__, __LINE__));
  if (item) item->name = StrNewF2(name, __FILE__, __LINE__);
  if (!item || !item->name) {
    // Without its name the item is of no use; it is released before it was ever linked, so the
    // list is unchanged.
    if (item) MemFreeF2(&item, __FILE__, __LINE__);
    return BsxReturn(MSG_E_NOMEM);
  }
  item->next = *at;
  *at = item;
  if (added) *added = item;
  return BsxReturn(BSX_NORMAL);
}

template <class Item>
int Del(Item** list, const char* name, int (*compare)(const char*, const char*, std::size_t)) {
  if (!list || !name) return BsxReturn(MSG_E_BADARG);
  for (Item** at = list; *at; at = &(*at)->next) {
    if (compare((*at)->name, name, 0) == 0) {
      // The item is unlinked before its memory goes, so the list never holds a freed item.
      Item* gone = *at;
      *at = gone->next;
      StrFreeF2(&gone->name, __FILE__, __LINE__);
      MemFreeF2(&gone, __FILE__, __LINE__);
      return BsxReturn(BSX_NORMAL);
    }
  }
  return BsxReturn(MSG_E_NOTINLIST);
}

template <class Item>
Item* Get(Item* list, const char* name, int (*compare)(const char*, const char*, std::size_t)) {
  // Searches to the end without using the order; a null name finds nothing.
  for (Item* i = list; i && name; i = i->next)
    if (compare(i->name, name, 0) == 0) return i;
  return nullptr;
}

template <class Item>
int Free(Item** list) {
  if (!list) return 0;
  while (*list) {
    // Read first, because the item that holds the link is about to be freed.
    Item* next = (*list)->next;
    StrFreeF2(&(*list)->name, __FILE__, __LINE__);
    MemFreeF2(list, __FILE__, __LINE__);
    *list = next;
  }
  return 0;
}

}  // namespace

int StringListAddItem(StringList** list, const char* name) {
  return Add<StringList>(list, name, StrCompare, nullptr);
}
int StringListDelItem(StringList** list, const char* name) { return Del(list, name, StrCompare); }
StringList* StringListGetItem(StringList* list, const char* name) {
  return Get(list, name, StrCompare);
}
StringList* StringListGetNext(const StringList* item) { return item ? item->next : nullptr; }
int StringListIsLast(const StringList* item) { return !item || !item->next ? 1 : 0; }
int StringListIsEmpty(const StringList* list) { return list ? 0 : 1; }
const char* StringListGetString(const StringList* item) { return item ? item->name : nullptr; }
int StringListFree(StringList** list) { return Free(list); }

int LangListAddItem(LangList** list, const char* name, long value) {
  LangList* added = nullptr;
  const int r = Add<LangList>(list, name, StrCompareI, &added);
  // Null when the name was already listed or the insertion failed, so an existing item keeps its
  // old value.
  if (added) added->value = value;
  return r;
}
int LangListDelItem(LangList** list, const char* name) { return Del(list, name, StrCompareI); }
LangList* LangListGetItem(LangList* list, const char* name) { return Get(list, name, StrCompareI); }
LangList* LangListGetNextItem(const LangList* item) { return item ? item->next : nullptr; }
int LangListIsLast(const LangList* item) { return !item || !item->next ? 1 : 0; }
int LangListFree(LangList** list) { return Free(list); }
