// Environments in workstations, display links, stale marking with the label
// refresh and the group chain, replacement of own data, and deletion.
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/env.h"
#include "base/memory.h"
#include "base/str.h"
#include "geom/geolabel.h"
#include "geom/kgs.h"
#include "graphic/kdsenviron.h"
#include "graphic/kdsenviron_detail.h"
#include "graphic/kdserror.h"
#include "graphic/kdsinit.h"

namespace kds_environ {

namespace {

Module& M() { return module(); }

// The object's store global index; false when the store fails.
bool globalIndex(const KDS_EnvironObjRec* object, unsigned long* global) {
  // The store call returns 0 on success; key[0] is the type and key[1] the local index, the same
  // pair findStoreObject takes.
  return KGS_GetGlobalIndex(object->key[0], static_cast<unsigned long>(object->key[1]), global) ==
         0;
}

// Marks the environment objects of the groups above a store object with
// build, reshade and redraw-all.
void markGroupChain(const KDS_EnvironObjRec* object) {
  if (object->kind != KDS_ENV_STORE_OBJECT) return;
  unsigned long id = 0;
  if (!globalIndex(object, &id)) return;
  // Store groups form a tree; the bound only guards against a broken store.
  for (int depth = 0; depth < 100000; ++depth) {
    // All outputs are reset on each turn, and top starts at 1, so a call that leaves them
    // unwritten ends the climb instead of reusing the previous father.
    unsigned long father = 0, root = 0;
    char *fatherName = nullptr, *rootName = nullptr;
    long top = 1;
    const long r = KGS_GetFatherAndRoot(id, &father, &fatherName, &root, &rootName, &top);
    // Both names are unused but must be given back here, ahead of the exit test, so that the last
    // turn frees them too.
    StrFreeF2(&fatherName, kSource, __LINE__);
    StrFreeF2(&rootName, kSource, __LINE__);
    if (r != 0 || top != 0 || father == 0 || father == id) return;
    long type = 0;
    unsigned long local = 0;
    if (KGS_GetLocalIndex(father, &type, &local) == 0) {
      KDS_EnvironObjRec* group =
          findStoreObject(static_cast<int32_t>(type), static_cast<int32_t>(local));
      // Marking a group also refreshes its label; a failure there is dropped and the climb goes
      // on.
      if (group != nullptr && !neverShown(group)) mark(group, true, true, true);
    }
    // The climb continues even when this group has no environment object, because a group further
    // up may have one.
    id = father;
  }
}

// Lines and tabs of a label text (every character but the last is looked
// at: a line feed or a backslash-n pair ends a line, a tab or a backslash-t
// pair is a tab).
struct TextCounts {
  // Breaks are counted from one, so a text without any break is one line.
  int32_t lines = 1;
  int32_t tabs = 0;
};
TextCounts countText(const char* text, std::size_t len) {
  TextCounts c;
  // Stopping before the last character keeps text[i + 1] inside the text. A line feed in last
  // place is therefore not a break, while a backslash-n pair at the very end is: "a" plus that
  // pair gives two lines, the second empty.
  for (std::size_t i = 0; i + 1 < len; ++i) {
    if (text[i] == '\n') {
      ++c.lines;
    } else if (text[i] == '\t') {
      ++c.tabs;
    } else if (text[i] == '\\' && (text[i + 1] == 'n' || text[i + 1] == 't')) {
      ++(text[i + 1] == 'n' ? c.lines : c.tabs);
      // Steps over the second character of the pair so that it is not examined on its own.
      ++i;
    }
  }
  return c;
}

// The text with every tab and backslash-t pair (but in the last character)
// replaced by 8 blanks; null when memory is short.
char* expandTabs(const char* text, std::size_t len, int32_t tabs) {
  std::vector<char> out;
  // Upper bound: each tab adds at most 8 characters, plus the terminator, so the vector does not
  // grow while filling.
  out.reserve(len + 8 * static_cast<std::size_t>(tabs) + 1);
  std::size_t i = 0;
  while (i + 1 < len) {
    if (text[i] == '\t') {
      out.insert(out.end(), 8, ' ');
      ++i;
    } else if (text[i] == '\\' && text[i + 1] == 't') {
      out.insert(out.end(), 8, ' ');
      i += 2;
    } else {
      out.push_back(text[i++]);
    }
  }
  // The last character is copied unchanged. When the text ends in a backslash-t pair, i has
  // already reached len and nothing is left to copy.
  if (i < len) out.push_back(text[i]);
  out.push_back('\0');
  return StrNewF2(out.data(), kSource, __LINE__);
}

// Splits the text into `count` lines at line feeds and backslash-n pairs
// (not in the last character, not copied).  false when memory is short
// (what was made is in `lines`).
bool splitLines(const char* text, std::size_t len, int32_t count, tNameList& lines) {
  lines.names = static_cast<char**>(
      MemAlloc0F2(sizeof(char*) * static_cast<std::size_t>(count), kSource, __LINE__));
  if (lines.names == nullptr) return false;
  // The count is set before any line is filled, so a caller that cleans up after a failure covers
  // the whole array.
  lines.count = count;
  int32_t line = 0;
  std::size_t start = 0;
  auto take = [&](std::size_t end) {
    // Each buffer is sized for the whole text, which is enough for any line cut from it.
    char* buf = static_cast<char*>(MemAllocF2(len + 1, kSource, __LINE__));
    if (buf == nullptr) return false;
    std::memcpy(buf, text + start, end - start);
    buf[end - start] = '\0';
    lines.names[line++] = buf;
    return true;
  };
  // Cuts count - 1 lines and leaves the rest to the final take. With A, line feed, B, backslash,
  // n, C (len 6, count 3), take(1) gives "A", start becomes 2, take(3) gives "B", start becomes 5,
  // and take(6) gives "C". The scan must follow the same break rules as countText, or the count
  // and the cuts would disagree.
  for (std::size_t i = 0; i + 1 < len && line < count - 1; ++i) {
    if (text[i] == '\n') {
      if (!take(i)) return false;
      start = i + 1;
    } else if (text[i] == '\\' && text[i + 1] == 't') {
      ++i;
    } else if (text[i] == '\\' && text[i + 1] == 'n') {
      if (!take(i)) return false;
      start = i + 2;
      ++i;
    }
  }
  return take(len);
}

// Frees one state's layer flags.
void freeStateFlags(KDS_EnvironWsState* state) {
  // Only the flag array is freed and the pointer is not cleared, so callers must replace it or
  // drop the state's list entry straight afterwards.
  if (state != nullptr && state->layerFlags != nullptr) poolFree(M().allocPool, state->layerFlags);
}

}  // namespace

// Rebuilds the object's label from the store: fetch, expand tabs, then split into lines. The
// fetched text belongs to this function, which must free it or hand it to the label on every path.
// A failed store lookup leaves the old label untouched, whereas running out of memory while
// preparing the new lines removes the label altogether.
int32_t refreshLabel(KDS_EnvironObjRec* object) {
  unsigned long id = 0;
  if (!globalIndex(object, &id)) return KDS_ERR_KGSCALL;
  tGeoLabel label = GetLabel(id);
  char* text = label.text;
  const std::size_t len = text == nullptr ? 0 : std::strlen(text);
  // A hidden or empty label is a normal state: the object ends up without a label and the call
  // succeeds.
  if (label.visibility == 0 || len == 0) {
    StrFreeF2(&text, kSource, __LINE__);
    freeLabel(object);
    return KDS_OK;
  }
  if (object->label == nullptr) {
    object->label = poolNew<KDS_EnvironLabel>(M().allocPool);
    if (object->label == nullptr) {
      StrFreeF2(&text, kSource, __LINE__);
      return KDS_ERR_MEMORY_ALLOC;
    }
    *object->label = KDS_EnvironLabel{};
  } else {
    // The label record is reused, so its old lines have to be released before new ones are stored.
    DestroyListObjectCont(reinterpret_cast<tListObject*>(&object->label->lines), LT_NAMES);
  }
  KDS_EnvironLabel& l = *object->label;
  // Emptied at once so that freeLabel on a later error path does not meet the lines just
  // destroyed.
  l.lines = tNameList{0, nullptr};
  for (int i = 0; i < 3; ++i) l.offset[i] = static_cast<float>(label.position[i]);
  // Only the sizes 14, 16, 18 and 20 have codes of their own, 1 to 4; any other size, 15 for
  // instance, gets code 0.
  switch (label.fontSize) {
    case 14:
      l.fontCode = 1;
      break;
    case 16:
      l.fontCode = 2;
      break;
    case 18:
      l.fontCode = 3;
      break;
    case 20:
      l.fontCode = 4;
      break;
    default:
      l.fontCode = 0;
      break;
  }
  const TextCounts counts = countText(text, len);
  if (counts.tabs > 0) {
    char* expanded = expandTabs(text, len, counts.tabs);
    StrFreeF2(&text, kSource, __LINE__);
    if (expanded == nullptr) {
      freeLabel(object);
      return KDS_ERR_MEMORY_ALLOC;
    }
    text = expanded;
  }
  // For a single line the text becomes the label's only entry without another copy, so it must not
  // be freed on the successful path.
  if (counts.lines == 1) {
    l.lines.names = static_cast<char**>(MemAllocF2(sizeof(char*), kSource, __LINE__));
    if (l.lines.names == nullptr) {
      StrFreeF2(&text, kSource, __LINE__);
      freeLabel(object);
      return KDS_ERR_MEMORY_ALLOC;
    }
    l.lines.count = 1;
    l.lines.names[0] = text;  // the label keeps the text itself
    return KDS_OK;
  }
  // The length is taken again because expanding tabs changes it. The line count still holds, since
  // the expansion leaves line breaks alone.
  const bool ok = splitLines(text, std::strlen(text), counts.lines, l.lines);
  StrFreeF2(&text, kSource, __LINE__);
  if (!ok) {
    freeLabel(object);
    return KDS_ERR_MEMORY_ALLOC;
  }
  return KDS_OK;
}

// Sets the stale flags and, for store objects, refreshes the label whatever the three switches
// say. The result is that of the label refresh; the flags stay set even when it fails.
int32_t mark(KDS_EnvironObjRec* object, bool build, bool reshade, bool redrawAll) {
  if (neverShown(object)) return KDS_OK;
  if (build) object->flags |= KDS_ENV_FLAG_WIRE_STALE;
  // Objects that cannot be shaded never get the shade flag here. For the others both shadow
  // entries are invalidated as well, so that old shadows are not reused with new geometry.
  if (reshade && (object->flags & KDS_ENV_FLAG_SHADEABLE) != 0) {
    object->flags |= KDS_ENV_FLAG_SHADE_STALE;
    if (object->shadow != nullptr) object->shadow->valid[0] = object->shadow->valid[1] = 0;
  }
  int32_t r = KDS_OK;
  if (object->kind == KDS_ENV_STORE_OBJECT) r = refreshLabel(object);
  // Done even after a failed label refresh, because the stale flags are already set and the states
  // still need a redraw.
  if (redrawAll) markAllStatesChanged();
  return r;
}

// Returns the first link of the object in the given environment, or null. The walk has no early
// exit, so its cost grows with the number of links visited.
KDS_EnvironLink* findLink(KDS_EnvironObjRec* object, KDS_EnvironRec* environ) {
  KDS_EnvironLink* found = nullptr;
  forEachLink(environ, [&](KDS_EnvironLink* l) {
    if (found == nullptr && l->object == object) found = l;
  });
  return found;
}

// Frees the link and repairs the object's lastEnviron and lastWorkst. link() skips its work when
// that pair matches, so a pair left over from a removed link would keep the object from being
// displayed again. The pair is refilled from the first link that remains, or stays null when there
// is none. The object itself is not released here.
void removeLink(KDS_EnvironLink* link) {
  KDS_EnvironObjRec* object = link->object;
  poolFree(M().displayPool, link);
  --object->linkCount;
  object->lastEnviron = nullptr;
  object->lastWorkst = nullptr;
  if (object->linkCount == 0) return;
  forEachLink(nullptr, [&](KDS_EnvironLink* l) {
    if (l->object == object && object->lastEnviron == nullptr) {
      object->lastEnviron = l->environ;
      object->lastWorkst = l->workst;
    }
  });
}

// Takes down the environment's display on its workstations and then frees its records. Links are
// not touched, so the caller has to deal with them first. The environment record goes last because
// every earlier step reads from it.
void freeEnviron(KDS_EnvironRec* environ, bool atEnd) {
  const KDS_Group group{KDS_GROUP_ENVIRON, environ, -1};
  KDS_IntUtil_Workst_InvisTotal(&group);
  int32_t cursor = -1;
  while (KDS_WorkstSlot* s = KDS_IntUtil_Workst_ListNext(&environ->workstations, &cursor)) {
    // At the module's end the shadows module has ended already: the
    // workstations' shadow records are gone.
    if (!atEnd && KDS_Workst_Exist(s->workst)) KDS_Workst_Set_Shadow_Mode(s->workst, -1);
    // The flag arrays are reached through the slots, so they must be freed before ListEnd gives up
    // the list.
    freeStateFlags(static_cast<KDS_EnvironWsState*>(s->extra));
  }
  KDS_IntUtil_Workst_ListEnd(&environ->workstations);
  if (environ->names != nullptr) {
    KDS_IntUtil_GetBack_NameIds(KDS_ENV_NAME_COUNT, environ->names->ids);
    poolFree(M().allocPool, environ->names);
  }
  poolFree(M().identPool, environ);
}

}  // namespace kds_environ

using namespace kds_environ;

namespace {

// Links the object into the environment (workstation null: all of them).
int32_t link(KDS_EnvironObjRec* object, KDS_EnvironRec* environ, KDS_Workst workst) {
  // An object that is never shown is accepted without a link, and the caller sees success.
  if (neverShown(object)) return KDS_OK;
  if (!(object->lastEnviron == environ && object->lastWorkst == workst)) {
    // An object without links has none to find (the walk is over every link).
    KDS_EnvironLink* l = object->linkCount > 0 ? findLink(object, environ) : nullptr;
    // An object has one link per environment. Displaying it first in workstation w1 and then in
    // all of them changes that link's workstation from w1 to null; no second link is made and
    // linkCount stays the same.
    if (l != nullptr) {
      l->workst = workst;
    } else {
      l = poolNew<KDS_EnvironLink>(M().displayPool);
      if (l == nullptr) return KDS_ERR_MEMORY_ALLOC;
      *l = KDS_EnvironLink{environ, object, workst};
      ++object->linkCount;
    }
    object->lastEnviron = environ;
    object->lastWorkst = workst;
  }
  // Checked on the shortcut path too: a stale object makes the environment changed even when its
  // link was already in place.
  if ((object->flags & KDS_ENV_FLAG_WIRE_STALE) != 0 ||
      ((object->flags & KDS_ENV_FLAG_SHADEABLE) != 0 &&
       (object->flags & KDS_ENV_FLAG_SHADE_STALE) != 0))
    markEnvironChanged(environ);
  return KDS_OK;
}

}  // namespace

extern "C" {

// Adds the workstation to the environment's list and makes the environment visible there. A
// repeated call does not reset the state or show the group again; it only extends the layer flags
// if layers have been added since.
int32_t KDS_Environ_Display(KDS_EnvironRec* environ, KDS_Workst workst) {
  int32_t r = checkEnviron(environ);
  if (r != KDS_OK) return r;
  if (KDS_Workst_Exist(workst) == 0) return KDS_ERR_INVALID_ID;
  Module& m = M();
  // The environment variable is read once and kept in the module, so later changes to it have no
  // effect while geomShadedRead stays set.
  if (m.geomShadedRead == 0) {
    m.geomShaded = BsxUtil_EnvIsSet("KORVEL_GEOM_SHADED");
    m.geomShadedRead = 1;
  }
  int32_t already = 0;
  r = KDS_IntUtil_Workst_ListAdd(&environ->workstations, workst, sizeof(KDS_EnvironWsState),
                                 &already);
  if (r != KDS_OK) return r;
  KDS_EnvironWsState* state = wsState(environ, workst);
  if (state == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  const int32_t layers = static_cast<int32_t>(m.layers->size());
  if (already) {
    if (state->layerCount < layers) {
      // The new array is made before the old one is freed, so a failed allocation leaves the state
      // usable. Growing from 2 to 5 layers keeps flags 0 and 1 and sets flags 2 to 4 to zero.
      int32_t* flags = poolNew<int32_t>(m.allocPool, layers);
      if (flags == nullptr) return KDS_ERR_MEMORY_ALLOC;
      for (int32_t i = 0; i < layers; ++i)
        flags[i] = i < state->layerCount ? state->layerFlags[i] : 0;
      freeStateFlags(state);
      state->layerFlags = flags;
      state->layerCount = layers;
    }
    return KDS_OK;
  }
  *state = KDS_EnvironWsState{m.geomShaded ? 1 : 0, 1, 0, nullptr, 0};
  state->layerFlags = poolNew<int32_t>(m.allocPool, layers);
  if (state->layerFlags == nullptr) {
    int32_t absent = 0;
    // The entry was added above, so each later failure has to take it out again; otherwise the
    // workstation would count as displayed.
    KDS_IntUtil_Workst_ListDel(&environ->workstations, workst, &absent);
    return KDS_ERR_MEMORY_ALLOC;
  }
  std::memset(state->layerFlags, 0, sizeof(int32_t) * static_cast<std::size_t>(layers));
  state->layerCount = layers;
  state->mirrored = KDS_IntUtil_Workst_IsMirrored(workst);
  const KDS_Group group{KDS_GROUP_ENVIRON, environ, -1};
  r = KDS_IntUtil_Workst_VisGroup(workst, &group);
  if (r != KDS_OK) {
    // The flags go first, because removing the list entry gives up the state that points to them.
    freeStateFlags(state);
    int32_t absent = 0;
    KDS_IntUtil_Workst_ListDel(&environ->workstations, workst, &absent);
  }
  return r;
}

int32_t KDS_Environ_UnDisplay(KDS_EnvironRec* environ, KDS_Workst workst) {
  const int32_t r = checkEnviron(environ);
  if (r != KDS_OK) return r;
  KDS_WorkstSlot* slot = KDS_IntUtil_Workst_ListSearch(&environ->workstations, workst);
  // A workstation that does not show the environment is not an error.
  if (slot == nullptr) return KDS_OK;
  if (slot->extra == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  freeStateFlags(static_cast<KDS_EnvironWsState*>(slot->extra));
  int32_t absent = 0;
  KDS_IntUtil_Workst_ListDel(&environ->workstations, workst, &absent);
  // The workstation may already be gone; the list entry is removed either way, and only an
  // existing one is asked to hide the group.
  if (KDS_Workst_Exist(workst)) {
    const KDS_Group group{KDS_GROUP_ENVIRON, environ, -1};
    KDS_IntUtil_Workst_InvisGroup(workst, &group);
  }
  return KDS_OK;
}

// An invalid environment gives 0 rather than an error code. The cast is there for the list search;
// nothing is changed here.
int32_t KDS_Environ_IsDisplayed(const KDS_EnvironRec* environ, KDS_Workst workst) {
  if (checkEnviron(environ) != KDS_OK) return 0;
  auto* e = const_cast<KDS_EnvironRec*>(environ);
  return KDS_IntUtil_Workst_ListSearch(&e->workstations, workst) != nullptr;
}

// Removes all links of the environment, releases objects left without any link, and then frees the
// environment. If releasing an object fails, the remaining links and the environment stay, and the
// caller's pointer is kept.
int32_t KDS_Environ_Delete(KDS_EnvironRec** environ) {
  if (environ == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  int32_t r = checkEnviron(*environ);
  if (r != KDS_OK) return r;
  KDS_EnvironRec* e = *environ;
  forEachLink(e, [&](KDS_EnvironLink* l) {
    if (r != KDS_OK) return;
    KDS_EnvironObjRec* object = l->object;
    // This frees the link being visited and may start a second walk inside this one, so
    // forEachLink has to allow both. The object is read beforehand because the link is gone
    // afterwards.
    removeLink(l);
    // An object still linked to another environment must survive this deletion.
    if (object->linkCount > 0) return;
    releaseLists(object);
    r = releaseObject(object);
  });
  if (r != KDS_OK) return r;
  freeEnviron(e, false);
  *environ = nullptr;
  return KDS_OK;
}

int32_t KDS_EnvironObj_Display(KDS_EnvironObjRec* object, KDS_EnvironRec* environ) {
  int32_t r = checkObject(object);
  if (r == KDS_OK) r = checkEnviron(environ);
  if (r != KDS_OK) return r;
  return link(object, environ, nullptr);
}

int32_t KDS_EnvironObj_DisplayWorkst(KDS_EnvironObjRec* object, KDS_EnvironRec* environ,
                                     KDS_Workst workst) {
  int32_t r = checkObject(object);
  if (r == KDS_OK) r = checkEnviron(environ);
  if (r != KDS_OK) return r;
  if (KDS_Workst_Exist(workst) == 0) return KDS_ERR_INVALID_ID;
  return link(object, environ, workst);
}

// Removes only the link: unlike KDS_Environ_Delete, it keeps an object whose last link goes. An
// object that was not linked gives success.
int32_t KDS_EnvironObj_UnDisplay(KDS_EnvironObjRec* object, KDS_EnvironRec* environ) {
  int32_t r = checkObject(object);
  if (r == KDS_OK) r = checkEnviron(environ);
  if (r != KDS_OK) return r;
  if (KDS_EnvironLink* l = findLink(object, environ)) removeLink(l);
  return KDS_OK;
}

int32_t KDS_EnvironObj_IsDisplayed(KDS_EnvironObjRec* object, int32_t* displayed) {
  // Cleared before the checks, so the caller reads 0 even when the object is invalid.
  if (displayed != nullptr) *displayed = 0;
  const int32_t r = checkObject(object);
  if (r != KDS_OK) return r;
  if (displayed == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  *displayed = object->linkCount > 0;
  return KDS_OK;
}

int32_t KDS_EnvironObj_Update(KDS_EnvironObjRec* object) {
  const int32_t r = checkObject(object);
  if (r != KDS_OK) return r;
  if (neverShown(object)) return KDS_OK;
  // The groups above are marked as well, since they contain this object; only the object's own
  // result is returned.
  markGroupChain(object);
  return mark(object, true, true, true);
}

// Overwrites the object's own copy in place, so the new data must have the kind and array sizes of
// the old. All checks come before the copying, so rejected data leaves the geometry and flags as
// they were.
int32_t KDS_EnvironObj_UpdateWithData(KDS_EnvironObjRec* object, int32_t dataKind,
                                      const void* data) {
  const int32_t r = checkObject(object);
  if (r != KDS_OK) return r;
  if (object->kind != KDS_ENV_OWN_DATA || object->data == nullptr) return KDS_ERR_INVALID_ID;
  // For own data, key[1] holds the data kind rather than a store index.
  if (dataKind != object->key[1]) return KDS_ERR_INVALID_TYPE;
  if (data == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  kvs_geometry_object& copy = *object->data;
  switch (dataKind) {
    case KDS_ENV_DATA_POINT:
      copy.data.point = *static_cast<const KDS_EnvironPointData*>(data);
      break;
    case KDS_ENV_DATA_LINE:
      copy.data.line = *static_cast<const KDS_EnvironLineData*>(data);
      break;
    case KDS_ENV_DATA_POLYLINE:
    case KDS_ENV_DATA_POLYGON: {
      const auto* in = static_cast<const KDS_EnvironPolylineData*>(data);
      // The copy's point array is not reallocated; a larger count would write past its end.
      if (in->numOfPoints != copy.data.polyline.numOfPoints) return KDS_ERR_INVALID_CASE;
      if (in->points == nullptr) return KDS_ERR_INVALID_DATA;
      std::memcpy(copy.data.polyline.points, in->points,
                  sizeof(t3DPoint) * static_cast<std::size_t>(in->numOfPoints));
      break;
    }
    default: {
      const auto* in = static_cast<const KDS_EnvironTriangleData*>(data);
      tTriangleListData& t = copy.data.triangleList;
      // Normals and texture coordinates count as present only with both an array and a positive
      // count; a pointer with count 0 is treated as absent.
      const bool normals = in->listOfNormals != nullptr && in->numOfNormals > 0;
      const bool tex = in->listOfTexCoords != nullptr && in->numOfTexCoords > 0;
      // The new arrays are read by the copy's counts: they must be the same.
      if (in->numOfTriangles != t.numOfTriangles || in->numOfPoints != t.numOfPoints ||
          normals != (t.listOfNormals != nullptr) || tex != (t.listOfTexCoords != nullptr) ||
          (normals && in->numOfNormals != t.numOfNormals) ||
          (tex && in->numOfTexCoords != t.numOfTexCoords))
        return KDS_ERR_INVALID_CASE;
      const int32_t valid = checkTriangleData(*in);
      if (valid != KDS_OK) return valid == KDS_ERR_MEMORY_ALLOC ? KDS_ERR_INVALID_CASE : valid;
      copyTriangleData(*in, t, false);
      break;
    }
  }
  // Own data has no store groups above it, so marking the object alone is enough.
  return mark(object, true, true, true);
}

int32_t KDS_EnvironObj_Delete(KDS_EnvironObjRec** object) {
  if (object == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  const int32_t r = checkObject(*object);
  if (r != KDS_OK) return r;
  KDS_EnvironObjRec* o = *object;
  // Must come before the release, because the climb starts from the object's key.
  markGroupChain(o);
  if (!neverShown(o)) {
    removeAllLinks(o);
    releaseLists(o);
  }
  const int32_t released = releaseObject(o);
  // The caller's pointer is cleared only after a successful release.
  if (released != KDS_OK) return released;
  *object = nullptr;
  return KDS_OK;
}

}  // extern "C"
