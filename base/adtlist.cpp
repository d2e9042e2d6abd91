/*
 * Keeps a doubly linked list whose handle holds both ends, the element count and a cursor stored
 * twice, as a node pointer and as a position number. Moving, reading, inserting and deleting work
 * relative to that cursor, so each function that changes one of the two must change the other to
 * match. Insertion goes to the cursor, or to the sorted place when an order function was given.
 * Removal runs through one unlinking helper, after which the node is freed before the delete
 * function sees the element. Results travel partly as return values and partly through the BSX
 * result code.
 */
#include "base/adtlist.h"

#include <cstdlib>

#include "base/memory.h"

// Nodes and handles are tracked allocations (base/memory.h).
namespace {
struct Node {
  AdtElement element;
  Node* next;
  Node* prev;
};
}  // namespace

struct AdtList {
  int count;
  int pos;       // 0 before the first, count + 1 behind the last
  Node* cursor;  // null at 0 and count + 1
  Node* first;
  Node* last;
  AdtDeleteFunc deleteFunc;
  AdtOrderFunc orderFunc;
};

namespace {

// Unlinks the cursor node and moves the cursor to the following node,
// keeping its position number.  Returns the unlinked node.
Node* UnlinkCursor(AdtList* l) {
  // The cursor must be on a node here; callers check or set it first.
  Node* n = l->cursor;
  (n->prev ? n->prev->next : l->first) = n->next;
  (n->next ? n->next->prev : l->last) = n->prev;
  // Deleting the last of 3 elements leaves position 3, a null cursor and count 2, which is the
  // valid state behind the last.
  l->cursor = n->next;
  --l->count;
  return n;
}

void BehindLast(AdtList* l) {
  l->cursor = nullptr;
  l->pos = l->count + 1;
}

}  // namespace

extern "C" {

AdtList* AdtListCreate(AdtDeleteFunc deleteFunc, AdtOrderFunc orderFunc) {
  auto* l = static_cast<AdtList*>(MemAlloc0F2(sizeof(AdtList), __FILE__, __LINE__));
  if (!l) {
    SetBSXresult(ADT_E_NOMEM);
    return nullptr;
  }
  // The zeroed handle is already a valid empty list at position 0, so just the callbacks need
  // storing.
  l->deleteFunc = deleteFunc;
  l->orderFunc = orderFunc;
  SetBSXresult(BSX_NORMAL);
  return l;
}

int AdtListDestroy(AdtList** list) {
  if (!list || !*list) return BsxReturn(ADT_E_BADHANDLE);
  AdtList* l = *list;
  while (l->first) {
    // The helper removes the cursor node, so the cursor is put on the first element in each round.
    l->cursor = l->first;
    l->pos = 1;
    Node* n = UnlinkCursor(l);
    const AdtElement e = n->element;
    MemFreeF2(&n, __FILE__, __LINE__);
    if (l->deleteFunc && l->deleteFunc(e) != 0) {
      // Leaves the remaining list in a valid state before the first element, so it can be used
      // further or destroyed with another call.
      l->pos = 0;
      l->cursor = nullptr;
      return BsxReturn(ADT_E_DELETE);
    }
  }
  MemFreeF2(list, __FILE__, __LINE__);
  return BsxReturn(BSX_NORMAL);
}

int AdtListGetCount(const AdtList* list) {
  if (!list) return BsxReturn(ADT_E_BADHANDLE);
  SetBSXresult(BSX_NORMAL);
  return list->count;
}

int AdtListGetPos(const AdtList* list) {
  if (!list) return BsxReturn(ADT_E_BADHANDLE);
  SetBSXresult(BSX_NORMAL);
  return list->pos;
}

int AdtListSetPos(AdtList* l, int p) {
  if (!l) return BsxReturn(ADT_E_BADHANDLE);
  if (p < 0) return BsxReturn(ADT_E_BADPOS);
  if (p == l->pos) return 0;
  // Any position past the end is clamped: 7 in a list of 3 becomes 4.
  if (p > l->count) {
    BehindLast(l);
    SetBSXresult(ADT_I_END);
    return 0;
  }
  if (p == 0) {
    l->cursor = nullptr;
    l->pos = 0;
    SetBSXresult(ADT_E_POSITION);
    return 0;
  }
  // From here p lies between 1 and count, so the list is not empty and both ends exist. A null
  // cursor first steps onto the end it is next to.
  if (!l->cursor) {
    if (l->pos > l->count) {
      l->cursor = l->last;
      l->pos = l->count;
    } else {
      l->cursor = l->first;
      l->pos = 1;
    }
  }
  // Walks from the current node, not from the start: from 8 to 6 takes two steps back.
  while (l->pos < p) {
    l->cursor = l->cursor->next;
    ++l->pos;
  }
  while (l->pos > p) {
    l->cursor = l->cursor->prev;
    --l->pos;
  }
  SetBSXresult(BSX_NORMAL);
  return 0;
}

AdtElement AdtListRead(AdtList* l) {
  if (!l) {
    SetBSXresult(ADT_E_BADHANDLE);
    return 0;
  }
  // A stored element may itself be 0, so the result code is what tells it from a failed read.
  if (!l->cursor) {
    SetBSXresult(ADT_E_POSITION);
    return 0;
  }
  SetBSXresult(BSX_NORMAL);
  return l->cursor->element;
}

AdtElement AdtListReadPos(AdtList* l, int p) {
  // Position 0 or one past the end passes this test with a null cursor; the read then returns 0
  // with ADT_E_POSITION.
  if (AdtListSetPos(l, p) != 0) return 0;
  return AdtListRead(l);
}

int AdtListNext(AdtList* l) {
  if (!l) return BsxReturn(ADT_E_BADHANDLE);
  if (l->pos > l->count) return BsxReturn(ADT_E_POSITION);
  // In an empty list this step leads from 0 to 1 with a null cursor, which already is behind the
  // last.
  if (l->pos == 0) {
    l->cursor = l->first;
  } else {
    l->cursor = l->cursor->next;
  }
  ++l->pos;
  return BsxReturn(l->cursor ? BSX_NORMAL : ADT_I_END);
}

int AdtListPrevious(AdtList* l) {
  if (!l) return BsxReturn(ADT_E_BADHANDLE);
  if (l->pos == 0) return BsxReturn(ADT_E_BADPOS);
  // The cursor test matters for an empty list, where position 1 means behind the last.
  if (l->pos == 1 && l->cursor) return BsxReturn(ADT_E_POSITION);
  if (!l->cursor) {  // behind the last
    l->cursor = l->last;
    l->pos = l->count;
    // In an empty list the cursor ends at position 0 and the step reports ADT_E_POSITION.
    return BsxReturn(l->cursor ? BSX_NORMAL : ADT_E_POSITION);
  }
  l->cursor = l->cursor->prev;
  --l->pos;
  return BsxReturn(BSX_NORMAL);
}

AdtElement AdtListReadNext(AdtList* l) {
  // Stepping behind the last counts as success, so the cursor is tested too; ADT_I_END then stays
  // as the result code.
  if (AdtListNext(l) != 0 || !l->cursor) return 0;
  return AdtListRead(l);
}

AdtElement AdtListReadPrevious(AdtList* l) {
  if (AdtListPrevious(l) != 0) return 0;
  return AdtListRead(l);
}

int AdtListInsert(AdtList* l, AdtElement element) {
  if (!l) return BsxReturn(ADT_E_BADHANDLE);
  Node* n = static_cast<Node*>(MemAlloc0F2(sizeof(Node), __FILE__, __LINE__));
  if (!n) return BsxReturn(ADT_E_NOMEM);
  n->element = element;
  // Find the node to insert before (null: append) and the new position.
  Node* before;
  int pos;
  if (l->orderFunc) {
    before = l->first;
    pos = 1;
    // Stops at the first element that is not smaller, so a new element goes before its equals: 3
    // put into 1, 3, 5 lands at position 2.
    while (before && l->orderFunc(before->element, element) < 0) {
      before = before->next;
      ++pos;
    }
  } else if (l->pos == 0) {
    before = l->first;
    pos = 1;
  } else if (!l->cursor) {
    before = nullptr;
    pos = l->count + 1;
  } else {
    before = l->cursor;
    pos = l->pos;
  }
  n->next = before;
  // Must be read before the neighbour's back link is redirected to the new node.
  n->prev = before ? before->prev : l->last;
  (n->prev ? n->prev->next : l->first) = n;
  (before ? before->prev : l->last) = n;
  ++l->count;
  l->cursor = n;
  l->pos = pos;
  return BsxReturn(BSX_NORMAL);
}

int AdtListDelete(AdtList* l) {
  if (!l) return BsxReturn(ADT_E_BADHANDLE);
  if (!l->cursor) return BsxReturn(ADT_E_NOTFOUND);
  Node* n = UnlinkCursor(l);
  // Saved first, because the node is freed before the delete function runs.
  const AdtElement e = n->element;
  // The element is out of the list whatever the delete function says.
  MemFreeF2(&n, __FILE__, __LINE__);
  if (l->deleteFunc && l->deleteFunc(e) != 0) return BsxReturn(ADT_E_DELETE);
  return BsxReturn(BSX_NORMAL);
}

AdtElement AdtListSearch(AdtList* l, AdtSearchFunc match, AdtElement user) {
  if (!l) {
    SetBSXresult(ADT_E_BADHANDLE);
    return 0;
  }
  if (!match) {
    SetBSXresult(ADT_E_NOTFOUND);
    return 0;
  }
  int pos = 1;
  for (Node* n = l->first; n; n = n->next, ++pos) {
    if (match(n->element, user) == 1) {
      l->cursor = n;
      l->pos = pos;
      SetBSXresult(BSX_NORMAL);
      return n->element;
    }
  }
  // After a failed search the cursor is on the last element, so an insert into an unsorted list
  // would go before that element, not behind it. An empty list ends at position 0 with a null
  // cursor.
  l->cursor = l->last;
  l->pos = l->count;
  SetBSXresult(ADT_E_NOTFOUND);
  return 0;
}

}  // extern "C"
