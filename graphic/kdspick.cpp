// Picking.
#include "graphic/kdspick.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphic/kdsenviron.h"
#include "graphic/kdserror.h"
#include "graphic/kdsinit.h"
#include "graphic/kdskorsys.h"
#include "graphic/kdsmanikin.h"
#include "graphic/kdsmansel.h"
#include "graphic/kdsmemlist.h"
#include "graphic/kdsvect3d.h"
#include "graphic/kdsworkstmap.h"

namespace {

// Kind numbers index both the operation table and the groups of the candidate table, so they must
// stay below this count.
constexpr int32_t kKinds = 6;
// This name sits at the bottom of the name stack during a pass; a record that carries only this
// name identifies no object.
constexpr GLuint kRootName = 0xFFFFFFFFu;
constexpr int32_t kStaticSlots = 32;
constexpr int32_t kStaticMax = 10;
// GL reports hit depths as unsigned 32-bit integers; dividing by 2^32 - 1 maps them to 0 .. 1.
constexpr double kDepthScale = 4294967295.0;

// A static area of slots with the length of the block that starts at each
// slot (0: free).
template <typename T>
struct StaticArea {
  T slots[kStaticSlots];
  // A positive value marks the start of a block and gives its length, -1 marks a slot inside a
  // block, 0 a free one.
  int32_t length[kStaticSlots];

  void clear() { std::memset(length, 0, sizeof length); }
  // First fit: blocks are skipped by their lengths.
  T* take(int32_t n) {
    int32_t i = 0;
    // With a block of 3 at slot 0 and one of 2 at slot 5, a request for 4 skips to 3, finds only
    // two free slots there, goes on to 5, skips to 7 and takes 7 .. 10.
    while (i + n <= kStaticSlots) {
      if (length[i] > 0) {
        i += length[i];
        continue;
      }
      int32_t run = 0;
      while (run < n && i + run < kStaticSlots && length[i + run] == 0) ++run;
      if (run == n) {
        length[i] = n;
        // The slots inside the block count as taken for later runs.
        for (int32_t k = 1; k < n; ++k) length[i + k] = -1;
        return slots + i;
      }
      i += run;
      while (i < kStaticSlots && length[i] < 0) ++i;
    }
    return nullptr;
  }
  bool give(T* p) {
    // The result tells the caller whether the pointer belongs to this area; false means that it
    // came from the pool.
    if (p < slots || p >= slots + kStaticSlots) return false;
    const auto i = static_cast<int32_t>(p - slots);
    for (int32_t k = 0; k < length[i]; ++k) length[i + k] = 0;
    return true;
  }
  int32_t blocks() const {
    int32_t n = 0;
    // Only block starts are counted, since the slots inside a block hold -1.
    for (int32_t l : length) n += l > 0;
    return n;
  }
};

struct State {
  int32_t flag = 0;
  double pickWidth = 5;
  double pickHeight = 5;
  // Set when the rectangle cannot be used. The selection pass then reports no hits instead of an
  // error.
  int32_t invalid = 0;
  int32_t bufferWords = 0;
  // Allocated from g_alloc and replaced by allocBuffer; its contents are valid only until the next
  // pass or resize.
  GLuint* buffer = nullptr;
  KDS_PickKindOps ops[kKinds] = {};
};
State g_state;
StaticArea<void*> g_handleArea;
StaticArea<int32_t> g_flagArea;
// Runs in mode 2, so its blocks are not registered and each one has to be freed explicitly; ending
// the pool does not release them.
KDS_MemList g_alloc;  // "KDS_INPUT_ALLOC"

bool ready() { return KDS_IntUtil_PruefeInit(1, g_state.flag) == 0; }

template <typename T>
T* takeArray(StaticArea<T>& area, int32_t n) {
  if (n <= 0) return nullptr;
  // Requests of up to 10 entries try the static area first. Larger ones, and those that find no
  // free run among the 32 slots, come from the pool. The entries are not cleared in either case.
  if (n <= kStaticMax) {
    if (T* p = area.take(n)) return p;
  }
  void* block = nullptr;
  if (KDS_IntUtil_MemList_Alloc(&g_alloc, n, static_cast<int32_t>(sizeof(T)), &block) != 0) {
    return nullptr;
  }
  return static_cast<T*>(block);
}
template <typename T>
void giveArray(StaticArea<T>& area, T* p) {
  // A pointer outside the static area must have come from the pool, so takeArray's choice need not
  // be remembered.
  if (p == nullptr || area.give(p)) return;
  void* block = p;
  KDS_IntUtil_MemList_Free(&g_alloc, &block);
}

// One group of the candidate table.
struct Group {
  int32_t capacity = 0;
  int32_t count = 0;
  void** handles = nullptr;
  int32_t* flags = nullptr;
};

// Owns the arrays of its groups and gives them back in the destructor, which covers the early
// returns of the pick functions. It must not be copied, or the arrays would be given back twice.
struct Table {
  Group groups[kKinds];
  int32_t kindMask = 0;

  ~Table() {
    for (Group& g : groups) {
      giveArray(g_handleArea, g.handles);
      giveArray(g_flagArea, g.flags);
    }
  }
};

// Kinds outside the table become -1, and buildTable skips them before they can index anything.
int32_t kindOf(const KDS_InputObject& o) { return o.kind >= 0 && o.kind < kKinds ? o.kind : -1; }

// Steps 2 and 3: the displayed candidates per kind; 3D vectors share one
// entry with the union of their flags.
int32_t buildTable(KDS_Workst ws, const KDS_InputObjectList* list, Table* t) {
  // The first pass only counts, so the arrays are large enough even if every candidate turns out
  // to be displayed.
  for (int32_t i = 0; i < list->count; ++i) {
    const int32_t k = kindOf(list->objects[i]);
    if (k >= 0) ++t->groups[k].capacity;
  }
  if (t->groups[KDS_INPUT_VECT3D].capacity > 0) t->groups[KDS_INPUT_VECT3D].capacity = 1;
  for (int32_t k = 0; k < kKinds; ++k) {
    Group& g = t->groups[k];
    if (g.capacity == 0) continue;
    g.handles = takeArray(g_handleArea, g.capacity);
    g.flags = takeArray(g_flagArea, g.capacity);
    // Arrays already taken are released by the table's destructor in the caller.
    if (g.handles == nullptr || g.flags == nullptr) return KDS_ERR_MEMORY_ALLOC;
  }
  for (int32_t i = 0; i < list->count; ++i) {
    const KDS_InputObject& o = list->objects[i];
    const int32_t k = kindOf(o);
    if (k < 0) continue;
    const KDS_PickKindOps& ops = g_state.ops[k];
    // The handle is checked for existence before isDisplayed may use it. A kind without these
    // operations contributes no candidates.
    if (ops.exist == nullptr || ops.exist(o.object) != 1) continue;
    if (ops.isDisplayed == nullptr || ops.isDisplayed(o.object, ws) != 1) continue;
    Group& g = t->groups[k];
    // An expanding candidate is picked with the wide flag set, so that a hit on any part is seen;
    // widen later brings the hits back to what the candidate's own flags allow.
    const int32_t flags =
        ops.expandBit != 0 && (o.flags & ops.expandBit) ? ops.expandFlags : o.flags;
    if (k == KDS_INPUT_VECT3D) {
      if (g.count == 0) {
        g.handles[0] = o.object;
        g.flags[0] = 0;
        g.count = 1;
      }
      // Vectors with the flags 1 and 4 end up as one entry with the flags 5, drawn once.
      g.flags[0] |= flags;
    } else {
      g.handles[g.count] = o.object;
      g.flags[g.count] = flags;
      ++g.count;
    }
    // Later steps consult only kinds whose bit is set here, that is, kinds with at least one
    // displayed candidate.
    t->kindMask |= 1 << k;
  }
  return KDS_OK;
}

// Step 4: the pick size of the area.
void setPickSize(const KDS_PickArea* area) {
  // Without an area, or with a mode other than point or rectangle, the size of the previous pick
  // stays in force.
  if (area == nullptr) return;
  if (area->mode == KDS_PICK_POINT) {
    g_state.pickWidth = g_state.pickHeight = 5;
    g_state.invalid = 0;
  } else if (area->mode == KDS_PICK_RECT) {
    // The difference is taken in double, so the two corners may come in either order.
    const double dx = std::fabs(static_cast<double>(area->x0) - area->x1);
    const double dy = std::fabs(static_cast<double>(area->y0) - area->y1);
    const double hx = std::ceil(dx * 0.5);
    const double hy = std::ceil(dy * 0.5);
    // The size becomes odd around a centre pixel: an extent of 101 gives a half of 51 and a width
    // of 103. An extent of 0 or above 4000 falls outside the range and makes the area invalid.
    if (hx >= 1 && hx <= 2000 && hy >= 1 && hy <= 2000) {
      g_state.pickWidth = 2 * hx + 1;
      g_state.pickHeight = 2 * hy + 1;
      g_state.invalid = 0;
    } else {
      g_state.pickWidth = g_state.pickHeight = 5;
      g_state.invalid = 1;
    }
  }
}

int32_t allocBuffer(int32_t words) {
  void* block = nullptr;
  if (words <= 0 || KDS_IntUtil_MemList_Alloc(&g_alloc, words, 4, &block) != 0 ||
      block == nullptr) {
    return KDS_ERR_MEMORY_ALLOC;
  }
  // The old buffer goes only after the new one exists, so a failure keeps a usable buffer and its
  // size. Old hit records are not carried over.
  if (g_state.buffer != nullptr) {
    void* old = g_state.buffer;
    KDS_IntUtil_MemList_Free(&g_alloc, &old);
  }
  g_state.buffer = static_cast<GLuint*>(block);
  g_state.bufferWords = words;
  return KDS_OK;
}

// Step 5: the selection pass; *hits the number of hit records (negative on
// overflow).
int32_t selectionPass(KDS_Workst ws, const KDS_PickPoint& point, const Table& t, GLint* hits) {
  *hits = 0;
  // With nothing to draw or an invalid area, GL is not touched and the hit count stays 0.
  if (g_state.invalid || t.kindMask == 0) return KDS_OK;
  const int32_t a = KDS_IntUtil_Workst_Activeate(ws);
  if (a != KDS_OK) return a;
  // Each kind brings its lists up to date for this workstation first.
  for (int32_t k = 0; k < kKinds; ++k) {
    const Group& g = t.groups[k];
    if (g_state.ops[k].prepare == nullptr) continue;
    for (int32_t i = 0; i < g.count; ++i) g_state.ops[k].prepare(g.handles[i], ws);
  }
  // GL requires the selection buffer to be set before selection mode is entered. The size counts
  // words, not bytes.
  glSelectBuffer(g_state.bufferWords, g_state.buffer);
  glRenderMode(GL_SELECT);
  if (KDS_IntUtil_Workst_CallView(ws) != KDS_OK) {
    // Every way out after GL_SELECT must return to GL_RENDER, or later drawing would produce no
    // pixels.
    glRenderMode(GL_RENDER);
    return KDS_OK;
  }
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  const double x = point.x;
  // Window coordinates count y from the top and GL counts from the bottom: with a viewport height
  // of 600, y = 100 becomes 500.
  const double y = static_cast<double>(viewport[3]) - point.y;
  glInitNames();
  // glLoadName is an error on an empty name stack, so one name has to be present before the kinds
  // draw.
  glPushName(kRootName);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  // The pick matrix comes before the view projection in the product, so it enlarges the already
  // projected surroundings of the point to fill the whole view.
  gluPickMatrix(x, y, g_state.pickWidth, g_state.pickHeight, viewport);
  // A failed projection skips the drawing but not the clean-up: the matrix is still popped and
  // selection mode still left.
  const bool projected = KDS_IntUtil_Workst_SetViewProj(ws) == KDS_OK;
  glMatrixMode(GL_MODELVIEW);
  if (projected) {
    for (int32_t k = 0; k < kKinds; ++k) {
      const Group& g = t.groups[k];
      if (g_state.ops[k].drawInput == nullptr) continue;
      for (int32_t i = 0; i < g.count; ++i) g_state.ops[k].drawInput(g.handles[i], ws, g.flags[i]);
    }
  }
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glFlush();
  // Leaving selection mode returns the number of hit records, or a negative number when the buffer
  // was too small.
  const GLint n = glRenderMode(GL_RENDER);
  *hits = projected ? n : 0;
  return KDS_OK;
}

// Steps 5 and 6: the pass, repeated with a doubled buffer while it
// overflows.
int32_t runPass(KDS_Workst ws, const KDS_PickPoint& point, const Table& t, GLint* hits) {
  for (;;) {
    const int32_t r = selectionPass(ws, point, t, hits);
    if (r != KDS_OK) return r;
    if (*hits >= 0) return KDS_OK;
    // The doubling is done in 64 bits. A buffer of 2^30 words would become 2^31, which exceeds
    // INT32_MAX and ends the loop with a memory error.
    const int64_t twice = g_state.bufferWords > 0 ? 2 * static_cast<int64_t>(g_state.bufferWords)
                                                  : KDS_PICK_INITIAL_BUFFER;
    if (twice > INT32_MAX) return KDS_ERR_MEMORY_ALLOC;
    const int32_t b = allocBuffer(static_cast<int32_t>(twice));
    if (b != KDS_OK) return b;
  }
}

int32_t removeElem(KDS_InputList* list, KDS_InputElem* e) {
  // The element leaves the list before it is freed. Callers walking the list must have read
  // e->next beforehand.
  KDS_IntUtil_Input_Unlink(list, e);
  return KDS_IntUtil_Input_FreeElem(&e);
}

// Steps 7 and 8: every hit record interpreted and merged into the result.
int32_t interpret(GLint hits, const Table& t, KDS_InputList* result) {
  // One element is reused for records that are rejected or merged; a new one is allocated only
  // after the previous one has gone into the result.
  KDS_InputElem* scratch = nullptr;
  const GLuint* p = g_state.buffer;
  const GLuint* end = g_state.buffer + g_state.bufferWords;
  // A record consists of the number of names, the smallest and the largest depth, and then the
  // names, so its length varies and at least three words must remain.
  for (GLint h = 0; h < hits && p + 3 <= end; ++h) {
    const GLuint m = p[0];
    const double zmin = p[1] / kDepthScale;
    const double zmax = p[2] / kDepthScale;
    const GLuint* names = p + 3;
    // p moves to the next record before any `continue`, so skipped records cannot stall the walk.
    p = names + m;
    // A name count that reaches past the buffer ends the walk before any of its names are read.
    if (p > end) break;
    if (m == 0 || (m == 1 && names[0] == kRootName)) continue;
    if (scratch == nullptr) {
      const int32_t r = KDS_IntUtil_Input_AllocElem(&scratch);
      if (r != KDS_OK) return r;
      scratch->kind = -1;
    }
    // Cleared for each record, so nothing from an earlier record is left in the payload that is
    // compared and kept.
    std::memset(&scratch->payload, 0, sizeof scratch->payload);
    int32_t accepted = -1;
    // The kinds are asked in ascending number and the first that accepts gets the record.
    for (int32_t k = 0; k < kKinds && accepted < 0; ++k) {
      const Group& g = t.groups[k];
      if ((t.kindMask & (1 << k)) == 0 || g_state.ops[k].interpPick == nullptr) continue;
      if (g_state.ops[k].interpPick(g.count, g.handles, g.flags, static_cast<int32_t>(m), names,
                                    &scratch->payload) == 1) {
        accepted = k;
      }
    }
    if (accepted < 0) continue;
    scratch->kind = accepted;
    scratch->zmin = zmin;
    scratch->zmax = zmax;
    scratch->next = scratch->prev = nullptr;
    if (KDS_InputElem* same = KDS_IntUtil_Input_FindInList(result, scratch)) {
      // Repeated hits of the same thing widen its depth range: 0.3 .. 0.5 and 0.2 .. 0.4 become
      // 0.2 .. 0.5. For KDS_INPUT_KORSYS the range of the first record stays.
      if (accepted != KDS_INPUT_KORSYS) {
        same->zmin = std::fmin(same->zmin, zmin);
        same->zmax = std::fmax(same->zmax, zmax);
      }
      continue;  // the scratch element serves the next record
    }
    // The list owns the element from here on. Clearing scratch keeps the final free from touching
    // it.
    KDS_IntUtil_Input_Prepend(result, scratch);
    scratch = nullptr;
  }
  if (scratch != nullptr) KDS_IntUtil_Input_FreeElem(&scratch);
  return KDS_OK;
}

int32_t depthKey() {
  GLdouble range[2] = {0, 1};
  glGetDoublev(GL_DEPTH_RANGE, range);
  // With the usual depth range, near means a small depth. When the range is reversed, near means a
  // large one, so the key has to switch to the other end of the interval.
  return range[1] > range[0] ? KDS_INPUT_KEY_ZMIN_SMALL : KDS_INPUT_KEY_ZMAX_LARGE;
}

bool shaded(const KDS_InputElem* e, KDS_Workst ws) {
  const KDS_PickKindOps& ops = g_state.ops[e->kind];
  return ops.occludes != nullptr && ops.occludes(e, ws) == 1;
}

bool isSkin(const KDS_InputElem* e) {
  return e->kind == KDS_INPUT_MANIKIN && e->payload.manikin.selType == KDS_MANSEL_SKIN;
}

// Step 9: what shaded manikins and environments hide.
int32_t shadingFilter(KDS_Workst ws, bool pointMode, KDS_InputList* result, int32_t key) {
  bool any = false;
  for (const KDS_InputElem* e = result->first; e != nullptr && !any; e = e->next) {
    any = (e->kind == KDS_INPUT_MANIKIN || e->kind == KDS_INPUT_ENVIRON) && shaded(e, ws);
  }
  // Without a shaded manikin or environment nothing is hidden, and skin hits remain beside the
  // others.
  if (!any) return KDS_OK;
  if (pointMode) {
    // Occlusion needs the elements from near to far, so that the first shaded one found is the
    // nearest and only its successors need testing.
    const int32_t s = KDS_IntUtil_Input_SortList(result, key);
    if (s != KDS_OK) return s;
    KDS_InputElem* occluder = result->first;
    while (occluder != nullptr && !shaded(occluder, ws)) occluder = occluder->next;
    if (occluder != nullptr) {
      // The far end of the occluder is the limit. If it spans 0.2 .. 0.4, an element starting at
      // 0.5 is removed and one starting at 0.3 stays. In a reversed range the same test uses the
      // occluder's zmin and the element's zmax.
      const double depth = key == KDS_INPUT_KEY_ZMAX_LARGE ? occluder->zmin : occluder->zmax;
      const bool manikin = occluder->kind == KDS_INPUT_MANIKIN;
      for (KDS_InputElem* e = occluder->next; e != nullptr;) {
        KDS_InputElem* next = e->next;
        const bool beyond = key == KDS_INPUT_KEY_ZMIN_SMALL ? e->zmin > depth : e->zmax < depth;
        // A shaded manikin does not hide hits on manikins; these are left to the later steps.
        if (beyond && !(manikin && e->kind == KDS_INPUT_MANIKIN)) {
          const int32_t r = removeElem(result, e);
          if (r != KDS_OK) return r;
        }
        e = next;
      }
    }
  }
  bool other = false;
  for (const KDS_InputElem* e = result->first; e != nullptr && !other; e = e->next) {
    other = !isSkin(e);
  }
  // Skin hits give way to anything more specific, in rectangle mode too. If only skin was hit, it
  // stays, so the pick does not come out empty.
  if (other) {
    for (KDS_InputElem* e = result->first; e != nullptr;) {
      KDS_InputElem* next = e->next;
      if (isSkin(e)) {
        const int32_t r = removeElem(result, e);
        if (r != KDS_OK) return r;
      }
      e = next;
    }
  }
  return KDS_OK;
}

// Step 10: the rectangle filter of the kinds that have one.
int32_t rectangleFilter(KDS_Workst ws, const KDS_PickArea* area, KDS_InputList* result) {
  for (KDS_InputElem* e = result->first; e != nullptr;) {
    KDS_InputElem* next = e->next;
    const KDS_PickKindOps& ops = g_state.ops[e->kind];
    // Kinds without this operation pass the filter unchanged.
    if (ops.keepInRect != nullptr && ops.keepInRect(e, ws, area) == 0) {
      const int32_t r = removeElem(result, e);
      if (r != KDS_OK) return r;
    }
    e = next;
  }
  return KDS_OK;
}

// Steps 12 and 13: the elements of an expanding candidate that its own
// flags do not allow are widened (or dropped).
int32_t widen(const KDS_InputObjectList* candidates, int32_t kind, KDS_InputList* result) {
  const KDS_PickKindOps& ops = g_state.ops[kind];
  // Expansion needs all of these operations; a kind that lacks one keeps its hits as picked.
  if (ops.expandBit == 0 || ops.valid == nullptr || ops.widen == nullptr ||
      ops.objectOf == nullptr) {
    return KDS_OK;
  }
  bool changed = false;
  for (int32_t i = 0; i < candidates->count; ++i) {
    const KDS_InputObject& c = candidates->objects[i];
    // The candidate's original flags are read here, not the table's, which were already replaced
    // by the wide set.
    if (c.kind != kind || (c.flags & ops.expandBit) == 0) continue;
    for (KDS_InputElem* e = result->first; e != nullptr;) {
      KDS_InputElem* next = e->next;
      // Only hits on this very object that its own flags do not permit go on to be converted.
      if (e->kind != kind || ops.objectOf(&e->payload) != c.object ||
          ops.valid(c.flags, &e->payload) == 1) {
        e = next;
        continue;
      }
      KDS_InputElem* copy = nullptr;
      // The conversion works on a copy, so a failure leaves the element in the list as it was.
      if (KDS_IntUtil_Input_CopyElem(e, &copy) != KDS_OK) {
        e = next;
        continue;
      }
      const int32_t w = ops.widen(&copy->payload);
      // The operation returns 0 for converted, 1 for drop, and anything else for failed. A
      // converted element equal to one already in the list is dropped too, so several hits in one
      // group yield a single entry.
      if (w == 1 || (w == 0 && KDS_IntUtil_Input_FindInList(result, copy) != nullptr)) {
        KDS_IntUtil_Input_FreeElem(&copy);
        const int32_t r = removeElem(result, e);
        if (r != KDS_OK) return r;
        changed = true;
      } else if (w == 0) {
        // The hit element takes the converted contents (and its name).
        KDS_InputElem* links[2] = {e->next, e->prev};
        // The contents are exchanged rather than the elements relinked, so e keeps its place and
        // its links must be restored after the assignment.
        KDS_InputElem old = *e;
        *e = *copy;
        e->next = links[0];
        e->prev = links[1];
        copy->payload = old.payload;  // the old name goes with the copy
        KDS_IntUtil_Input_FreeElem(&copy);
        changed = true;
      } else {
        KDS_IntUtil_Input_FreeElem(&copy);
      }
      e = next;
    }
  }
  // Conversion can change the order by kind and rank, which keepNearest and the returned list rely
  // on.
  return changed ? KDS_IntUtil_Input_SortList(result, KDS_INPUT_KEY_KIND) : KDS_OK;
}

// Step 14: one element of the smallest kind and rank, the nearest.
int32_t keepNearest(KDS_InputList* result, int32_t key) {
  if (result->first == nullptr) return KDS_OK;
  for (KDS_InputElem* e = result->first->next; e != nullptr;) {
    KDS_InputElem* next = e->next;
    // The list arrives sorted by kind, so its first element has the smallest kind and rank;
    // whatever does not compare equal to it is removed.
    if (KDS_IntUtil_Input_CompareOrder(e, result->first, KDS_INPUT_KEY_KIND) != 0) {
      const int32_t r = removeElem(result, e);
      if (r != KDS_OK) return r;
    }
    e = next;
  }
  const int32_t s = KDS_IntUtil_Input_SortList(result, key);
  if (s != KDS_OK) return s;
  // Among equally near elements the last one wins: with depths 0.2, 0.2, 0.5 the first is removed,
  // the second stays at the head, and the loop below removes 0.5.
  while (result->first != nullptr && result->first->next != nullptr &&
         KDS_IntUtil_Input_CompareOrder(result->first->next, result->first, key) == 0) {
    const int32_t r = removeElem(result, result->first);
    if (r != KDS_OK) return r;
  }
  while (result->first != nullptr && result->first->next != nullptr) {
    const int32_t r = removeElem(result, result->first->next);
    if (r != KDS_OK) return r;
  }
  return KDS_OK;
}

// ---- The kinds of this library ----

int32_t manikinExist(void* o) { return KDS_Manikin_Exist(static_cast<KDS_Manikin>(o)); }
int32_t manikinShown(void* o, KDS_Workst ws) {
  return KDS_Manikin_IsDisplayed(static_cast<KDS_Manikin>(o), ws);
}
int32_t manikinDraw(void* o, KDS_Workst ws, int32_t) {
  return KDS_IntUtil_Manikin_DrawInput(static_cast<KDS_Manikin>(o), ws);
}
int32_t manikinInterp(int32_t n, void* const* o, const int32_t* flags, int32_t m,
                      const uint32_t* names, KDS_InputPayload* p) {
  return KDS_IntUtil_Manikin_InterpPick(n, reinterpret_cast<const KDS_Manikin*>(o), flags, m, names,
                                        &p->manikin);
}
int32_t manikinOccludes(const KDS_InputElem* e, KDS_Workst ws) {
  int32_t mode = 0;
  // A failed query of the mode counts as not shaded, so it cannot hide other hits.
  return KDS_Manikin_GetShadeMode(static_cast<KDS_Manikin>(e->payload.manikin.manikin), ws,
                                  &mode) == KDS_OK &&
                 mode == 1
             ? 1
             : 0;
}
int32_t manikinValid(int32_t flags, const KDS_InputPayload* p) {
  return KDS_IntUtil_Manikin_SelectValid(flags, &p->manikin);
}
int32_t manikinWiden(KDS_InputPayload* p) {
  // A failure becomes -1, which makes widen keep the hit unchanged.
  return KDS_IntUtil_Manikin_ElemSelect(&p->manikin) == KDS_OK ? 0 : -1;
}
int32_t manikinName(KDS_InputPayload* p) { return KDS_IntUtil_Manikin_SelectName(&p->manikin); }
void* manikinOf(const KDS_InputPayload* p) { return p->manikin.manikin; }

int32_t environExist(void* o) { return KDS_Environ_Exist(static_cast<KDS_EnvironRec*>(o)); }
int32_t environShown(void* o, KDS_Workst ws) {
  return KDS_Environ_IsDisplayed(static_cast<KDS_EnvironRec*>(o), ws);
}
int32_t environDraw(void* o, KDS_Workst ws, int32_t flags) {
  return KDS_IntUtil_Environ_DrawInput(static_cast<KDS_EnvironRec*>(o), ws, flags);
}
int32_t environInterp(int32_t n, void* const* o, const int32_t* flags, int32_t m,
                      const uint32_t* names, KDS_InputPayload* p) {
  // A dead candidate (25) accepts nothing.
  return KDS_IntUtil_Environ_InterpPick(n, reinterpret_cast<KDS_EnvironRec* const*>(o), flags, m,
                                        names, &p->environ) == 1
             ? 1
             : 0;
}
// A shaded environment's shadeable object hides what lies behind it.
int32_t environOccludes(const KDS_InputElem* e, KDS_Workst ws) {
  const KDS_EnvironSelection& s = e->payload.environ;
  int32_t mode = 0, shadeable = 0;
  // Both conditions are needed: the environment must be in shade mode 1 on this workstation, and
  // the hit object itself must be shadeable.
  return KDS_Environ_GetShadeMode(static_cast<KDS_EnvironRec*>(s.environ), ws, &mode) == KDS_OK &&
                 mode == 1 &&
                 KDS_EnvironObj_IsShadeable(static_cast<KDS_EnvironObjRec*>(s.object),
                                            &shadeable) == KDS_OK &&
                 shadeable == 1
             ? 1
             : 0;
}
int32_t environValid(int32_t flags, const KDS_InputPayload* p) {
  return KDS_IntUtil_Environ_SelectValid(flags, &p->environ);
}
// The object's group: dropped when it is in none.
int32_t environWiden(KDS_InputPayload* p) {
  // 1 tells widen to drop the hit, since an object outside every group has nothing to expand to.
  if (KDS_IntUtil_Environ_IsGroupSelect(&p->environ) != 1) return 1;
  return KDS_IntUtil_Environ_GroupSelect(&p->environ) == KDS_OK ? 0 : -1;
}
// Rectangle picks keep a curve, surface or mesh only when the eight corners
// of its box lie inside the rectangle (borders included); an element whose
// box or mapping is not available stays.
int32_t environKeepInRect(const KDS_InputElem* e, KDS_Workst ws, const KDS_PickArea* area) {
  const KDS_EnvironSelection& s = e->payload.environ;
  bool extended = false;
  if (s.payloadKind == 0) {
    extended = s.storeType != GT_POINT && s.storeType != GT_LINE && s.storeType != GT_GROUP;
  } else if (s.payloadKind == 1) {
    extended = s.dataKind == 3 || s.dataKind == 4 || s.dataKind == 5;
  }
  // Whatever is not one of these extended objects stays as hit, without a test of its box.
  if (!extended) return 1;
  KDS_MinMaxBox b{};
  if (KDS_IntUtil_EnvironObj_GetMinMaxBox(static_cast<KDS_EnvironObjRec*>(s.object), &b) !=
      KDS_OK) {
    return 1;
  }
  float corners[24];
  for (int i = 0; i < 8; ++i) {
    // The bits of i choose the maximum or minimum per axis: i = 5 is binary 101 and gives xmax,
    // ymin, zmax.
    corners[3 * i] = i & 1 ? b.xmax : b.xmin;
    corners[3 * i + 1] = i & 2 ? b.ymax : b.ymin;
    corners[3 * i + 2] = i & 4 ? b.zmax : b.zmin;
  }
  uint32_t xs[8], ys[8], zs[8];
  if (KDS_Workst_MapList_World_to_X(ws, 8, corners, xs, ys, zs) != KDS_OK) return 1;
  // The corners of the area may come in any order, so the bounds are sorted first.
  const uint32_t x0 = std::min(area->x0, area->x1), x1 = std::max(area->x0, area->x1);
  const uint32_t y0 = std::min(area->y0, area->y1), y1 = std::max(area->y0, area->y1);
  for (int i = 0; i < 8; ++i) {
    // One corner outside is enough to drop the element. Only x and y count; the mapped depth plays
    // no part.
    if (xs[i] < x0 || xs[i] > x1 || ys[i] < y0 || ys[i] > y1) return 0;
  }
  return 1;
}
int32_t environName(KDS_InputPayload* p) { return KDS_IntUtil_Environ_SelectName(&p->environ); }
void* environOf(const KDS_InputPayload* p) { return p->environ.environ; }

int32_t korsysExist(void* o) { return KDS_KorSys_Exist(static_cast<KDS_KorSys>(o)); }
int32_t korsysShown(void* o, KDS_Workst ws) {
  return KDS_KorSys_IsDisplayed(static_cast<KDS_KorSys>(o), ws);
}
int32_t korsysPrepare(void* o, KDS_Workst ws) {
  return KDS_IntUtil_KorSys_Compute(static_cast<KDS_KorSys>(o), ws);
}
int32_t korsysDraw(void* o, KDS_Workst, int32_t flags) {
  return KDS_IntUtil_KorSys_DrawInput(static_cast<KDS_KorSys>(o), flags);
}
int32_t korsysInterp(int32_t n, void* const* o, const int32_t* flags, int32_t m,
                     const uint32_t* names, KDS_InputPayload* p) {
  return KDS_IntUtil_KorSys_InterpPick(n, reinterpret_cast<const KDS_KorSys*>(o), flags, m, names,
                                       &p->korSys);
}

int32_t vectorExist(void* o) { return KDS_Vect3D_Exist(static_cast<KDS_Vect3D>(o)); }
int32_t vectorShown(void*, KDS_Workst ws) {
  // The object is ignored: all vectors share one table entry, so display is asked for all classes
  // at once.
  return KDS_Vect3D_IsDisplayed(ws, KDS_VECT3D_ALL_CLASSES);
}
int32_t vectorPrepare(void*, KDS_Workst ws) {
  return KDS_IntUtil_Vect3D_ComputeTypes(ws, KDS_VECT3D_ALL_CLASSES);
}
int32_t vectorDraw(void*, KDS_Workst, int32_t flags) { return KDS_IntUtil_Vect3D_DrawInput(flags); }
int32_t vectorInterp(int32_t n, void* const*, const int32_t* flags, int32_t m,
                     const uint32_t* names, KDS_InputPayload* p) {
  // The group holds at most one entry, and its flags are the union collected in buildTable.
  return n > 0 ? KDS_IntUtil_Vect3D_InterpPick(flags[0], m, names, &p->vect3d) : 0;
}

void setBuiltInKinds() {
  KDS_PickKindOps& man = g_state.ops[KDS_INPUT_MANIKIN];
  // Each table is reset before it is filled, so operations not set here are null and the steps
  // that would call them are skipped. This also replaces operations installed earlier for the
  // kind.
  man = KDS_PickKindOps{};
  man.exist = manikinExist;
  man.isDisplayed = manikinShown;
  man.drawInput = manikinDraw;
  man.interpPick = manikinInterp;
  man.occludes = manikinOccludes;
  man.expandBit = KDS_PICK_MANIKIN_EXPAND;
  man.expandFlags = KDS_PICK_MANIKIN_ALL;
  man.valid = manikinValid;
  man.widen = manikinWiden;
  man.name = manikinName;
  man.objectOf = manikinOf;

  KDS_PickKindOps& env = g_state.ops[KDS_INPUT_ENVIRON];
  env = KDS_PickKindOps{};
  env.exist = environExist;
  env.isDisplayed = environShown;
  env.drawInput = environDraw;
  env.interpPick = environInterp;
  env.occludes = environOccludes;
  env.expandBit = KDS_PICK_ENVIRON_GROUP;
  env.expandFlags = KDS_PICK_ENVIRON_ALL;
  env.valid = environValid;
  env.widen = environWiden;
  env.keepInRect = environKeepInRect;
  env.name = environName;
  env.objectOf = environOf;

  KDS_IntUtil_Pick_DiagramKinds(&g_state.ops[KDS_INPUT_DIAGR2D], &g_state.ops[KDS_INPUT_ANIMARC]);

  KDS_PickKindOps& ks = g_state.ops[KDS_INPUT_KORSYS];
  ks = KDS_PickKindOps{};
  ks.exist = korsysExist;
  ks.isDisplayed = korsysShown;
  ks.prepare = korsysPrepare;
  ks.drawInput = korsysDraw;
  ks.interpPick = korsysInterp;

  KDS_PickKindOps& vec = g_state.ops[KDS_INPUT_VECT3D];
  vec = KDS_PickKindOps{};
  vec.exist = vectorExist;
  vec.isDisplayed = vectorShown;
  vec.prepare = vectorPrepare;
  vec.drawInput = vectorDraw;
  vec.interpPick = vectorInterp;
}

}  // namespace

extern "C" {

int32_t KDS_Input_Pick(KDS_Workst ws, const KDS_PickArea* area,
                       const KDS_InputObjectList* candidates, const KDS_PickPoint* point,
                       KDS_InputList* result) {
  if (!ready()) return KDS_ERR_NOT_INITIALIZED;
  if (result == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  // The list head is reset without freeing elements, so the caller must have released an earlier
  // result first.
  result->count = 0;
  result->first = nullptr;
  if (candidates == nullptr || candidates->count <= 0 || candidates->objects == nullptr) {
    return KDS_OK;
  }
  if (area == nullptr || point == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  Table table;
  int32_t r = buildTable(ws, candidates, &table);
  if (r != KDS_OK) return r;
  setPickSize(area);
  const bool pointMode = area->mode == KDS_PICK_POINT;
  GLint hits = 0;
  r = runPass(ws, *point, table, &hits);
  if (r != KDS_OK) return r;
  r = interpret(hits, table, result);
  // An error from here on leaves the elements collected so far in the result, which remain the
  // caller's to free.
  if (r != KDS_OK) return r;
  if (result->first == nullptr) return KDS_OK;
  const int32_t key = depthKey();
  // The shading filter runs before the sort by kind, because in point mode it reorders the list by
  // depth.
  if ((r = shadingFilter(ws, pointMode, result, key)) != KDS_OK) return r;
  if (area->mode == KDS_PICK_RECT && (r = rectangleFilter(ws, area, result)) != KDS_OK) return r;
  // widen and keepNearest expect this order, and it is also the order returned when nothing
  // changes afterwards.
  if ((r = KDS_IntUtil_Input_SortList(result, KDS_INPUT_KEY_KIND)) != KDS_OK) return r;
  if ((r = widen(candidates, KDS_INPUT_MANIKIN, result)) != KDS_OK) return r;
  if ((r = widen(candidates, KDS_INPUT_ENVIRON, result)) != KDS_OK) return r;
  if (pointMode && (r = keepNearest(result, key)) != KDS_OK) return r;
  // Names come last, so they describe the converted contents and are built only for elements that
  // are returned.
  for (KDS_InputElem* e = result->first; e != nullptr; e = e->next) {
    const KDS_PickKindOps& ops = g_state.ops[e->kind];
    if (ops.name != nullptr) ops.name(&e->payload);  // a failure leaves the name missing
  }
  return KDS_OK;
}

int32_t KDS_Input_Immed_Pick(KDS_Workst ws, uint32_t x, uint32_t y,
                             const KDS_InputObjectList* candidates, float* world) {
  if (!ready()) return KDS_ERR_NOT_INITIALIZED;
  if (world == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  if (candidates == nullptr || candidates->count <= 0 || candidates->objects == nullptr) {
    return KDS_ERR_NOTHING_PICKED;
  }
  // An immediate pick has no area, so the size is set to the 5 × 5 neighbourhood of the point,
  // replacing that of an earlier pick.
  g_state.pickWidth = g_state.pickHeight = 5;
  g_state.invalid = 0;
  Table table;
  int32_t r = buildTable(ws, candidates, &table);
  if (r != KDS_OK) return r;
  GLint hits = 0;
  r = selectionPass(ws, KDS_PickPoint{x, y}, table, &hits);
  if (r != KDS_OK) return r;
  // This function makes a single pass without enlarging the buffer; a negative count from an
  // overflow ends here as well.
  if (hits <= 0) return KDS_ERR_NOTHING_PICKED;
  uint32_t nearest = 0xFFFFFFFFu;
  bool any = false;
  const GLuint* p = g_state.buffer;
  const GLuint* end = g_state.buffer + g_state.bufferWords;
  for (GLint h = 0; h < hits && p + 3 <= end; ++h) {
    const GLuint m = p[0];
    // The comparison includes equality so that a hit at the largest depth, 0xFFFFFFFF, still sets
    // `any`.
    if (m > 0 && p[1] <= nearest) {
      nearest = p[1];
      any = true;
    }
    p += 3 + m;
  }
  if (!any) return KDS_ERR_NOTHING_PICKED;
  return KDS_Workst_Map_X_to_World(ws, x, y, nearest, world);
}

int32_t KDS_IntUtil_Input_SetPickKind(int32_t kind, const KDS_PickKindOps* ops) {
  if (kind < 0 || kind >= kKinds) return KDS_ERR_INVALID_CASE;
  // A null table clears the kind. Without an exist operation, buildTable then rejects all of its
  // candidates.
  g_state.ops[kind] = ops != nullptr ? *ops : KDS_PickKindOps{};
  return KDS_OK;
}

int32_t KDS_IntUtil_Input_SelectBufferSize(void) { return g_state.bufferWords; }

int32_t KDS_IntUtil_Input_SetSelectBufferSize(int32_t words) {
  if (!ready()) return KDS_ERR_NOT_INITIALIZED;
  return allocBuffer(words);
}

int32_t KDS_IntUtil_Input_PickSize(double* width, double* height, int32_t* invalid) {
  if (width != nullptr) *width = g_state.pickWidth;
  if (height != nullptr) *height = g_state.pickHeight;
  if (invalid != nullptr) *invalid = g_state.invalid;
  return KDS_OK;
}

// Counts the blocks held by candidate tables, so it is 0 while no pick is running.
int32_t KDS_IntUtil_Input_StaticBlocks(void) { return g_handleArea.blocks() + g_flagArea.blocks(); }

int32_t KDS_IntUtil_Pick_Init(void) {
  g_handleArea.clear();
  g_flagArea.clear();
  if (KDS_IntUtil_MemList_Init(&g_alloc, 2, 1, 0, 0) != 0) return KDS_ERR_MEMORY_ALLOC;
  setBuiltInKinds();
  g_state.pickWidth = g_state.pickHeight = 5;
  g_state.invalid = 0;
  const int32_t r = allocBuffer(KDS_PICK_INITIAL_BUFFER);
  if (r != KDS_OK) return r;
  // The flag is set last, so picking is refused until the pool, the operations and the buffer are
  // all in place.
  g_state.flag = 1;
  return KDS_OK;
}

int32_t KDS_IntUtil_Pick_End(void) {
  if (g_state.buffer != nullptr) {
    void* block = g_state.buffer;
    // The buffer must be freed by hand before the pool ends, as mode 2 keeps no record of it.
    KDS_IntUtil_MemList_Free(&g_alloc, &block);
  }
  g_state.buffer = nullptr;
  g_state.bufferWords = 0;
  KDS_IntUtil_MemList_End(&g_alloc, 1, "KDS_INPUT_ALLOC");
  g_state.flag = 0;
  return KDS_OK;
}

}  // extern "C"
