// Selection lists: element memory, equality and order, list algebra.
#include "graphic/kdsinput.h"

#include <cstring>

#include "base/baseutils.h"
#include "base/memory.h"
#include "base/str.h"
#include "graphic/kdsenviron.h"
#include "graphic/kdserror.h"
#include "graphic/kdsmemlist.h"

namespace {

// Keeps picked objects as elements of doubly linked lists and offers set operations, comparison
// and sorting on them. Elements come from a fixed array of this many slots and, once that is full,
// from the tracked pool; KDS_IntUtil_Input_FreeElem finds out which one to return them to. Lists
// own their elements, and each element owns its name, so adding goes through CopyElem and Prepend,
// and removing through Unlink and FreeElem. ElemEqual decides what counts as the same object for
// all the set operations. KDS_IntUtil_Input_Init prepares the pool, and KDS_IntUtil_Input_End
// frees chains that still hold pool elements.
constexpr int32_t kStaticCount = 256;

// Checked only by the two functions for environment object selections; the list functions run
// without asking.
int32_t g_initialised = 0;
KDS_InputElem g_static[kStaticCount];
// Parallel to g_static: entry i tells whether slot i may be handed out.
bool g_staticFree[kStaticCount];
// Slot at which the next search starts, one past the slot handed out last, so that a search does
// not begin with the slots just filled.
int32_t g_rover = 0;
KDS_MemList g_tracked;  // "KDS_INPUT_TREFFER"
int32_t g_trackedCount = 0;

// g_staticFree starts as all false, which would mean every slot is taken. This flag lets the first
// allocation correct that even when KDS_IntUtil_Input_Init has not run.
bool staticStateReady = false;

// Makes every slot available whether or not an element in it is still linked somewhere, so lists
// from before this call must not be used afterwards.
void markAllStaticFree() {
  for (bool& f : g_staticFree) f = true;
  g_rover = 0;
  staticStateReady = true;
}

// -1 marks an element from outside the array, either from the tracked pool or the caller's own.
int32_t staticIndex(const KDS_InputElem* e) {
  if (e < g_static || e >= g_static + kStaticCount) return -1;
  return static_cast<int32_t>(e - g_static);
}

// Only manikin and environment elements own a name. The address is returned, not the string, so
// that copying can replace the pointer and freeing can work on it in place. A new kind with a name
// of its own has to be added here, or its copies would share one string.
char** nameSlot(KDS_InputElem* e) {
  if (e->kind == KDS_INPUT_MANIKIN) return &e->payload.manikin.name;
  if (e->kind == KDS_INPUT_ENVIRON) return &e->payload.environ.name;
  return nullptr;
}

// A null name equals only another null, not an empty string. The lengths are compared first, since
// comparing n characters alone would let "arm" match "arms".
bool namesEqual(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return a == b;
  const size_t n = std::strlen(a);
  return n == std::strlen(b) && StrCompare(a, b, n) == 0;
}

// These ranks share one scale with dataRank, so that both sorts of environment selection can be
// sorted together. That is why 9 is left out here: dataRank uses it, between planes at 8 and
// triangle lists at 10. Groups come after all other listed types, and unlisted types last.
int32_t storeRank(int32_t type) {
  switch (type) {
    case GT_POINT:
      return 0;
    case GT_LINE_SEGMENT:
      return 1;
    case GT_LINE:
      return 2;
    case GT_POLYLINE:
      return 3;
    case GT_CIRCLE:
      return 4;
    case GT_POLYNOMIAL_CURVE:
      return 5;
    case GT_BSPLINE_CURVE:
      return 6;
    case GT_CONS:
      return 7;
    case GT_PLANE:
      return 8;
    case GT_TRIANGLE_LIST:
      return 10;
    case GT_POLYNOMIAL_SURFACE:
      return 11;
    case GT_BSPLINE_SURFACE:
      return 12;
    case GT_FACE:
      return 13;
    case GT_GROUP:
      return 98;
    default:
      return 99;
  }
}

// Places data kinds on storeRank's scale: kind 1 ties with points at 0, kind 3 with polylines at
// 3, and kind 5 with triangle lists at 10.
int32_t dataRank(int32_t kind) {
  switch (kind) {
    case 1:
      return 0;
    case 2:
      return 2;
    case 3:
      return 3;
    case 4:
      return 9;
    case 5:
      return 10;
    default:
      return 99;
  }
}

// A payload kind other than 0 and 1 ranks with the points.
int32_t environRank(const KDS_EnvironSelection& s) {
  if (s.payloadKind == 0) return storeRank(s.storeType);
  if (s.payloadKind == 1) return dataRank(s.dataKind);
  return 0;
}

// The value that orders elements within their kind.
int32_t withinKindRank(const KDS_InputElem* e) {
  // Kinds not listed, animated arcs among them, all rank 0 and so tie with each other.
  switch (e->kind) {
    case KDS_INPUT_MANIKIN:
      return e->payload.manikin.selType;
    case KDS_INPUT_ENVIRON:
      return environRank(e->payload.environ);
    case KDS_INPUT_DIAGR2D:
      return e->payload.diagr2d.elemClass;
    case KDS_INPUT_KORSYS:
      return e->payload.korSys.second;
    case KDS_INPUT_VECT3D:
      return e->payload.vect3d.second;
    default:
      return 0;
  }
}

// The kind number decides first; ranks count only between elements of one kind, so the ranks of
// different kinds need not be comparable.
int32_t kindOrder(const KDS_InputElem* x, const KDS_InputElem* p) {
  if (x->kind != p->kind) return x->kind < p->kind ? -1 : 1;
  const int32_t rx = withinKindRank(x), rp = withinKindRank(p);
  if (rx == rp) return 0;
  return rx < rp ? -1 : 1;
}

// Copies every element of `source` into `dest` (prepended, so reversed).
int32_t copyInto(const KDS_InputList* source, KDS_InputList* dest) {
  // When a copy fails, the elements copied so far stay in dest and the caller has to deal with
  // them.
  for (const KDS_InputElem* e = source->first; e != nullptr; e = e->next) {
    KDS_InputElem* c = nullptr;
    const int32_t r = KDS_IntUtil_Input_CopyElem(e, &c);
    if (r != 0) return r;
    KDS_IntUtil_Input_Prepend(dest, c);
  }
  return 0;
}

// Frees the whole chain that `e` belongs to.
void freeChain(KDS_InputElem* e) {
  while (e->prev != nullptr) e = e->prev;
  while (e != nullptr) {
    // Read before the free, which clears e and gives up the memory holding the link.
    KDS_InputElem* next = e->next;
    KDS_IntUtil_Input_FreeElem(&e);
    e = next;
  }
}

}  // namespace

extern "C" {

// The depths zmin and zmax and the links play no part, so the same object picked at two depths is
// one element to the lists. Null elements and unknown kinds equal nothing, not even themselves.
int32_t KDS_IntUtil_Input_ElemEqual(const KDS_InputElem* a, const KDS_InputElem* b) {
  if (a == nullptr || b == nullptr || a->kind != b->kind) return 0;
  switch (a->kind) {
    case KDS_INPUT_MANIKIN: {
      const KDS_ManikinSelection &x = a->payload.manikin, &y = b->payload.manikin;
      return x.manikin == y.manikin && x.manId == y.manId && x.selType == y.selType &&
             x.pickIndex == y.pickIndex && namesEqual(x.name, y.name);
    }
    case KDS_INPUT_ENVIRON: {
      const KDS_EnvironSelection &x = a->payload.environ, &y = b->payload.environ;
      if (x.payloadKind != y.payloadKind || x.environ != y.environ ||
          x.environNumber != y.environNumber || x.object != y.object)
        return 0;
      // Only the fields that belong to the payload kind are compared; the others need not match.
      if (x.payloadKind == 0 && (x.storeType != y.storeType || x.storeId != y.storeId)) return 0;
      if (x.payloadKind == 1 && x.dataKind != y.dataKind) return 0;
      return namesEqual(x.name, y.name);
    }
    case KDS_INPUT_DIAGR2D: {
      const KDS_Diagr2DSelection &x = a->payload.diagr2d, &y = b->payload.diagr2d;
      if (x.diagram != y.diagram || x.elemClass != y.elemClass) return 0;
      // The key counts only for classes 0 to 4. In any other class, two elements with the same
      // diagram and class are equal whatever their keys.
      return x.elemClass < 0 || x.elemClass > 4 || x.elemKey == y.elemKey;
    }
    case KDS_INPUT_ANIMARC:
      return a->payload.animArc.handle == b->payload.animArc.handle;
    case KDS_INPUT_KORSYS:
    case KDS_INPUT_VECT3D:
      // Vector elements are read through korSys as well, which relies on vect3d having handle and
      // second at the same places.
      return a->payload.korSys.handle == b->payload.korSys.handle &&
             a->payload.korSys.second == b->payload.korSys.second;
    default:
      return 0;
  }
}

// Returns the list's own element, not a copy, so that callers can unlink it.
KDS_InputElem* KDS_IntUtil_Input_FindInList(const KDS_InputList* list, const KDS_InputElem* elem) {
  if (list == nullptr || elem == nullptr) return nullptr;
  for (KDS_InputElem* e = list->first; e != nullptr; e = e->next)
    if (KDS_IntUtil_Input_ElemEqual(e, elem)) return e;
  return nullptr;
}

// Negative means x goes before p. By smallest zmin, 0.2 goes before 0.5; by largest zmax, 0.9 goes
// before 0.4. Equal depths fall back to the kind order, and an unknown key makes everything equal,
// so sorting by it changes nothing.
int32_t KDS_IntUtil_Input_CompareOrder(const KDS_InputElem* x, const KDS_InputElem* p,
                                       int32_t key) {
  if (key == KDS_INPUT_KEY_ZMIN_SMALL) {
    if (x->zmin < p->zmin) return -1;
    if (x->zmin > p->zmin) return 1;
    return kindOrder(x, p);
  }
  if (key == KDS_INPUT_KEY_ZMAX_LARGE) {
    if (x->zmax > p->zmax) return -1;
    if (x->zmax < p->zmax) return 1;
    return kindOrder(x, p);
  }
  if (key == KDS_INPUT_KEY_KIND) return kindOrder(x, p);
  return 0;
}

// Insertion sort that relinks elements without copying them, so pointers to elements stay valid.
// With zmin values 0.5, 0.2, 0.3, the 0.2 moves to the front, then the 0.3 passes the 0.5 and
// stops behind the 0.2. Only a strictly smaller element moves, so equal ones keep their order.
int32_t KDS_IntUtil_Input_SortList(KDS_InputList* list, int32_t key) {
  if (list == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  if (list->count < 2 || list->first == nullptr) return KDS_OK;
  KDS_InputElem* e = list->first->next;
  while (e != nullptr) {
    // Saved first, because moving e makes its old predecessor its next element.
    KDS_InputElem* following = e->next;
    // Move e towards the front while it comes before its predecessor.
    while (e->prev != nullptr && KDS_IntUtil_Input_CompareOrder(e, e->prev, key) < 0) {
      // Turns pp, p, e, n into pp, e, p, n; pp is null when p was the head, and n is null when e
      // was the tail.
      KDS_InputElem* p = e->prev;
      KDS_InputElem* pp = p->prev;
      KDS_InputElem* n = e->next;
      if (pp != nullptr)
        pp->next = e;
      else
        list->first = e;
      e->prev = pp;
      e->next = p;
      p->prev = e;
      p->next = n;
      if (n != nullptr) n->prev = p;
    }
    e = following;
  }
  return KDS_OK;
}

int32_t KDS_IntUtil_Input_AllocElem(KDS_InputElem** elem) {
  if (elem == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  *elem = nullptr;
  if (!staticStateReady) markAllStaticFree();
  // Looks at each slot at most once, wrapping round: with the rover at 255, slot 0 comes next.
  for (int32_t k = 0; k < kStaticCount; ++k) {
    const int32_t i = (g_rover + k) % kStaticCount;
    if (g_staticFree[i]) {
      g_staticFree[i] = false;
      g_rover = (i + 1) % kStaticCount;
      *elem = &g_static[i];
      break;
    }
  }
  if (*elem == nullptr) {
    void* block = nullptr;
    if (KDS_IntUtil_MemList_Alloc(&g_tracked, 1, sizeof(KDS_InputElem), &block) != 0 ||
        block == nullptr)
      return KDS_ERR_MEMORY_ALLOC;
    *elem = static_cast<KDS_InputElem*>(block);
    ++g_trackedCount;
  }
  // A reused slot still holds its last element's data. After this the name and both links are
  // null.
  std::memset(*elem, 0, sizeof(KDS_InputElem));
  return KDS_OK;
}

// The result also carries the source's next and prev, so it must be linked with Prepend, which
// overwrites both, before anything follows them.
int32_t KDS_IntUtil_Input_CopyElem(const KDS_InputElem* src, KDS_InputElem** elem) {
  if (src == nullptr || elem == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  const int32_t r = KDS_IntUtil_Input_AllocElem(elem);
  if (r != 0) return r;
  std::memcpy(*elem, src, sizeof(KDS_InputElem));
  if (char** slot = nameSlot(*elem); slot != nullptr && *slot != nullptr) {
    *slot = StrNewF2(*slot, "kdsinput", __LINE__);
    // The slot is null here, so FreeElem returns the element without touching the source's name.
    if (*slot == nullptr) {
      KDS_IntUtil_Input_FreeElem(elem);
      return KDS_ERR_MEMORY_ALLOC;
    }
  }
  return KDS_OK;
}

// Does not unlink: an element in a list has to go through Unlink first, or its neighbours keep
// pointing at it.
int32_t KDS_IntUtil_Input_FreeElem(KDS_InputElem** elem) {
  if (elem == nullptr || *elem == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  KDS_InputElem* e = *elem;
  if (char** slot = nameSlot(e); slot != nullptr && *slot != nullptr)
    StrFreeF2(slot, "kdsinput", __LINE__);
  const int32_t i = staticIndex(e);
  // An element found in neither the array nor the pool loses only its name; its memory stays with
  // its owner.
  if (i >= 0) {
    g_staticFree[i] = true;
  } else if (KDS_IntUtil_MemList_ElemExist(&g_tracked, e)) {
    void* block = e;
    KDS_IntUtil_MemList_Free(&g_tracked, &block);
    --g_trackedCount;
  }
  *elem = nullptr;
  return KDS_OK;
}

// The list takes over e, which must not be in another list, since its links are overwritten.
void KDS_IntUtil_Input_Prepend(KDS_InputList* list, KDS_InputElem* e) {
  e->prev = nullptr;
  e->next = list->first;
  if (list->first != nullptr) list->first->prev = e;
  list->first = e;
  ++list->count;
}

// The element must belong to this list, because the head and the count are adjusted without a
// check. Ownership passes to the caller.
void KDS_IntUtil_Input_Unlink(KDS_InputList* list, KDS_InputElem* e) {
  if (e->prev != nullptr)
    e->prev->next = e->next;
  else
    list->first = e->next;
  if (e->next != nullptr) e->next->prev = e->prev;
  e->next = e->prev = nullptr;
  --list->count;
}

int32_t KDS_IntUtil_Input_TrackedCount(void) { return g_trackedCount; }

// For a new list only: elements already linked are forgotten, not freed, which is the task of
// KDS_Input_DeleteList.
int32_t KDS_Input_InitList(KDS_InputList* list) {
  if (list == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  list->count = 0;
  list->first = nullptr;
  return KDS_OK;
}

int32_t KDS_Input_IsInList(const KDS_InputElem* elem, const KDS_InputList* list) {
  return KDS_IntUtil_Input_FindInList(list, elem) != nullptr ? 1 : 0;
}

// Stores a copy at the front, so the caller keeps elem and its name. An equal element already
// present is a success and leaves the list unchanged.
int32_t KDS_Input_AddToList(KDS_InputList* list, const KDS_InputElem* elem) {
  if (list == nullptr || elem == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  if (KDS_IntUtil_Input_FindInList(list, elem) != nullptr) return KDS_OK;
  KDS_InputElem* c = nullptr;
  const int32_t r = KDS_IntUtil_Input_CopyElem(elem, &c);
  if (r != 0) return r;
  KDS_IntUtil_Input_Prepend(list, c);
  return KDS_OK;
}

// elem serves as a pattern and need not be the list's own element; finding no match is a success.
int32_t KDS_Input_DeleteFromList(KDS_InputList* list, const KDS_InputElem* elem) {
  if (list == nullptr || elem == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  KDS_InputElem* e = KDS_IntUtil_Input_FindInList(list, elem);
  if (e == nullptr) return KDS_OK;
  KDS_IntUtil_Input_Unlink(list, e);
  return KDS_IntUtil_Input_FreeElem(&e);
}

int32_t KDS_Input_DeleteList(KDS_InputList* list) {
  if (list == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  KDS_InputElem* e = list->first;
  while (e != nullptr) {
    KDS_InputElem* next = e->next;
    KDS_IntUtil_Input_FreeElem(&e);
    e = next;
  }
  list->first = nullptr;
  list->count = 0;
  return KDS_OK;
}

// Empties source into dest and drops what dest already has: dest A, B with source B, C gives C, A,
// B.
int32_t KDS_Input_JoinList(KDS_InputList* dest, KDS_InputList* source) {
  if (dest == nullptr || source == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  if (dest == source) return KDS_OK;
  while (source->first != nullptr) {
    KDS_InputElem* e = source->first;
    if (KDS_IntUtil_Input_FindInList(dest, e) == nullptr) {
      KDS_InputElem* c = nullptr;
      const int32_t r = KDS_IntUtil_Input_CopyElem(e, &c);
      // The element is still in source at this point, so a failed copy loses nothing and the call
      // can be repeated.
      if (r != 0) return r;
      KDS_IntUtil_Input_Prepend(dest, c);
    }
    KDS_IntUtil_Input_Unlink(source, e);
    KDS_IntUtil_Input_FreeElem(&e);
  }
  return KDS_OK;
}

// Leaves in a what was in only one list and in b what was in both. With a as 1, 2, 3 and b as 2,
// 3, 4, a ends as 4, 1 and b as 3, 2. All copying happens before either list is touched, so a
// memory failure leaves both as they were.
int32_t KDS_Input_SplittList(KDS_InputList* a, KDS_InputList* b) {
  if (a == nullptr || b == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  if (a == b) return KDS_OK;
  KDS_InputList ca{0, nullptr}, cb{0, nullptr};
  int32_t r = copyInto(a, &ca);
  if (r == 0) r = copyInto(b, &cb);
  if (r != 0) {
    KDS_Input_DeleteList(&ca);
    KDS_Input_DeleteList(&cb);
    return r;
  }
  // The copy of the longer list (of b on a tie) becomes the intersection.
  KDS_InputList& inter = ca.count > cb.count ? ca : cb;
  KDS_InputList& other = ca.count > cb.count ? cb : ca;
  for (KDS_InputElem* e = inter.first; e != nullptr;) {
    KDS_InputElem* next = e->next;
    if (KDS_IntUtil_Input_FindInList(&other, e) == nullptr) {
      KDS_IntUtil_Input_Unlink(&inter, e);
      KDS_IntUtil_Input_FreeElem(&e);
    }
    e = next;
  }
  KDS_Input_DeleteList(&other);
  // The elements walked here belong to inter, so deleting their equals from a and b does not
  // disturb the walk.
  for (const KDS_InputElem* e = inter.first; e != nullptr; e = e->next) {
    KDS_Input_DeleteFromList(a, e);
    KDS_Input_DeleteFromList(b, e);
  }
  // What remains in b has no equal in a, so it is moved over without a search. b must end up
  // empty, as its head is then replaced by the intersection, which takes over those elements.
  while (b->first != nullptr) {
    KDS_InputElem* e = b->first;
    KDS_IntUtil_Input_Unlink(b, e);
    KDS_IntUtil_Input_Prepend(a, e);
  }
  *b = inter;
  return KDS_OK;
}

// Ignores order but counts duplicates, because each match is removed from both copies: A, A, B
// against A, B, B leaves an A without a partner and gives 0. Two empty lists are equal; a null
// list or a failed copy gives 0.
int32_t KDS_Input_CompareList(const KDS_InputList* a, const KDS_InputList* b) {
  if (a == nullptr || b == nullptr || a->count != b->count) return 0;
  KDS_InputList ca{0, nullptr}, cb{0, nullptr};
  int32_t equal = copyInto(a, &ca) == 0 && copyInto(b, &cb) == 0 ? 1 : 0;
  while (equal && ca.first != nullptr) {
    KDS_InputElem* x = ca.first;
    KDS_InputElem* y = KDS_IntUtil_Input_FindInList(&cb, x);
    if (y == nullptr) {
      equal = 0;
      break;
    }
    KDS_IntUtil_Input_Unlink(&ca, x);
    KDS_IntUtil_Input_Unlink(&cb, y);
    KDS_IntUtil_Input_FreeElem(&x);
    KDS_IntUtil_Input_FreeElem(&y);
  }
  if (cb.first != nullptr) equal = 0;
  KDS_Input_DeleteList(&ca);
  KDS_Input_DeleteList(&cb);
  return equal;
}

int32_t KDS_Input_CopyList(const KDS_InputList* source, KDS_InputList* dest) {
  if (source == nullptr || dest == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  // Deleting the destination first would empty the source too.
  if (source == dest) return KDS_OK;
  // dest must be an initialised list, as its old elements are freed here. The new ones arrive in
  // reverse order.
  KDS_Input_DeleteList(dest);
  return copyInto(source, dest);
}

// Fills an element supplied by the caller and links it to nothing; on an error elem stays as it
// was. Its old payload is overwritten without freeing a name, so it must not own one.
int32_t KDS_Input_GenEnvObjSelection(KDS_EnvironRec* environ, KDS_EnvironObjRec* object,
                                     KDS_InputElem* elem) {
  if (!g_initialised) return KDS_ERR_NOT_INITIALIZED;
  if (elem == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  KDS_EnvironSelection s{};
  const int32_t r = KDS_IntUtil_Environ_GenSelection(environ, object, &s);
  if (r != KDS_OK) return r;
  KDS_IntUtil_Environ_SelectName(&s);
  std::memset(&elem->payload, 0, sizeof elem->payload);
  elem->kind = KDS_INPUT_ENVIRON;
  elem->zmin = 0.0;
  elem->zmax = 1.0;
  elem->payload.environ = s;
  elem->next = elem->prev = nullptr;
  return KDS_OK;
}

// Releases the name only when the element looks just as KDS_Input_GenEnvObjSelection left it:
// environment kind, depths exactly 0 and 1, no neighbours. Anything else, such as an element with
// zmin 0.25, is left alone with 0.
int32_t KDS_Input_ClearEnvObjSelection(KDS_InputElem* elem) {
  if (!g_initialised) return KDS_ERR_NOT_INITIALIZED;
  if (elem == nullptr || elem->kind != KDS_INPUT_ENVIRON || elem->zmin != 0.0 ||
      elem->zmax != 1.0 || elem->next != nullptr || elem->prev != nullptr) {
    return KDS_OK;
  }
  if (elem->payload.environ.name != nullptr) {
    StrFreeF2(&elem->payload.environ.name, "kdsinput", __LINE__);
  }
  return KDS_OK;
}

int32_t KDS_IntUtil_Input_Init(void) {
  g_initialised = 1;
  markAllStaticFree();
  g_trackedCount = 0;
  if (KDS_IntUtil_MemList_Init(&g_tracked, 1, 1, 512, 512) != 0) return KDS_ERR_MEMORY_ALLOC;
  return KDS_OK;
}

int32_t KDS_IntUtil_Input_End(void) {
  // Every chain that still holds a tracked element is freed as a whole; the
  // walk starts again after each chain, since a chain frees other tracked
  // elements too.
  for (;;) {
    // Set afresh in each round, because freeing a chain may remove the entry at which an older
    // cursor stood.
    int32_t cursor = -20;
    void** slot = KDS_IntUtil_MemList_NextElem(&g_tracked, &cursor);
    if (slot == nullptr || *slot == nullptr) break;
    freeChain(static_cast<KDS_InputElem*>(*slot));
  }
  markAllStaticFree();
  KDS_IntUtil_MemList_End(&g_tracked, 1, "KDS_INPUT_TREFFER");
  g_tracked.initialised = 0;
  g_trackedCount = 0;
  g_initialised = 0;
  return KDS_OK;
}

}  // extern "C"
