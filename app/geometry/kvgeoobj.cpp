// Geometry objects of the environment: creation, deletion, groups, colour
// and layer, selection lists.
#include "app/geometry/kvgeoobj.h"

#include <climits>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/core/kvdisplay.h"
#include "app/core/kvgraphadmin.h"
#include "app/geometry/deletegeo.h"
#include "app/geometry/geoundo.h"
#include "app/geometry/kvlayer.h"
#include "app/toolkit/geostat.h"
#include "app/toolkit/kvgeoutil.h"
#include "base/str.h"
#include "geom/groupobjects.h"
#include "geom/kgs.h"
#include "graphic/kdsenviron.h"
#include "graphic/kdsinput.h"
#include "misc/tools/enum_texts.h"

// The store's objects lying on a B-spline surface (faces, then free
// curves); the store exports it beside its interface.
extern "C" long ObjectsOnSurface(long type, unsigned long identifier, tGeoIDList* list);

namespace {

// Result codes of this code. Codes of the store and of the display can reach callers as well,
// since KV_SetColorLayer hands on what a refused call returned.
constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kMissing = 3;
constexpr int kLookup = 23;
constexpr int kNoDisplayName = 47;
constexpr int kStoreRefused = 54;
constexpr int kUnknownName = 132;
constexpr int kGroupRefused = 147;
constexpr int kGroupInsert = 158;
// Room for a generated group name with its terminating zero; snprintf cuts anything beyond 127
// characters.
constexpr int kGroupNameRoom = 128;
// The title of a deletion step (a dialog text).
constexpr const char* kDeleteGeoTitle = "TX_KV_DeleteGeo";

// The store's typed list with its three arrays.
struct GeoIdList {
  // Starts with null arrays, so the destructor has defined pointers to release even when the store
  // call failed before filling the list. The early returns in the functions below rely on this.
  tGeoIDList list{0, nullptr, nullptr, nullptr};
  GeoIdList() = default;
  // Not copyable, because two copies would release the same three arrays.
  GeoIdList(const GeoIdList&) = delete;
  GeoIdList& operator=(const GeoIdList&) = delete;
  ~GeoIdList() {
    MemFreeF2(&list.types, __FILE__, __LINE__);
    MemFreeF2(&list.localIDs, __FILE__, __LINE__);
    MemFreeF2(&list.globalIDs, __FILE__, __LINE__);
  }
};

// A plain identifier array handed out by the store (MemFreeF2).
struct PlainIds {
  tIDList list{0, nullptr};
  PlainIds() = default;
  PlainIds(const PlainIds&) = delete;
  PlainIds& operator=(const PlainIds&) = delete;
  ~PlainIds() { MemFreeF2(&list.ids, __FILE__, __LINE__); }
};

// The graph administration takes identifiers as int. 2147483647 still passes; 2147483648 would
// turn into another number in the cast and could address a different object.
bool FitsInt(unsigned long id) { return id <= static_cast<unsigned long>(INT_MAX); }

int EnvironmentGraph(int* graph) { return KV_GraphAdminGetEnvironmentGraphID(1, graph); }

// The display object of the store object in the environment graph; 0 when
// it has none.
int DisplayGraphOf(int envGraph, long type, unsigned long id) {
  int graph = 0;
  // An identifier or type outside the int range is treated as having no display object, so callers
  // handle it like any object that is not shown.
  if (!FitsInt(id) || type < INT_MIN || type > INT_MAX) return 0;
  if (KV_GraphAdminGetEnvObjGraphID(envGraph, static_cast<int>(type), static_cast<int>(id),
                                    &graph) != 0)
    return 0;
  return graph;
}

// Takes the object's display object out of the environment and destroys it.
void DropDisplayObject(int envGraph, unsigned long id) {
  // The display object is found through the type and local index that the store holds, so this has
  // to run while the object is still in the store.
  long type = 0;
  unsigned long local = 0;
  if (KGS_GetLocalIndex(id, &type, &local) != 0 || type == 0) return;
  const int graph = DisplayGraphOf(envGraph, type, local);
  if (graph == 0) return;
  // The environment's entry goes first and the display object after it, so the environment does
  // not refer to a destroyed object in between.
  KV_GraphAdminDeleteEnvObject(envGraph, static_cast<int>(type), graph);
  KV_DisplayEnvObjectDelete(graph);
}

// The object of the name: 0 found, 1 not found, else the store's code.
long Find(const char* name, unsigned long* id, long* type) {
  unsigned long local = 0;
  // Preset to "not found", so a call that succeeds without setting the flag does not count as a
  // hit.
  long notFound = 1;
  *id = 0;
  *type = 0;
  if (const long rc = KGS_GetTypeAndIdsByName(name, &local, type, id, &notFound)) return rc;
  return notFound ? 1 : 0;
}

std::string NameOf(unsigned long id) {
  // Stays null when the store has no name to give, which yields an empty string. The store's
  // string is copied and then released here.
  char* name = nullptr;
  KGS_GetName(id, &name);
  std::string out = name ? name : "";
  StrFreeF2(&name, __FILE__, __LINE__);
  return out;
}

void SetRecordName(kvs_geometry_object* record, const char* name) {
  // The old name is released before the new one is copied, so `name` must not point to the
  // record's own name.
  StrFreeF2(&record->name, __FILE__, __LINE__);
  record->name = name ? StrNewF2(name, __FILE__, __LINE__) : nullptr;
}

// Tells whether the name is in use. False also comes back when the lookup itself failed, so the
// caller has to test `rc` before relying on the answer.
bool Taken(const char* name, int* rc) {
  unsigned long id = 0;
  long type = 0;
  const long found = Find(name, &id, &type);
  *rc = (found == 0 || found == 1) ? kOk : kLookup;
  return found == 0;
}

// Appends the entry of one environment object of the graph.  `checked`
// false: the caller knows the entry is not in the list yet, and it is put
// in front without the list's own search (as that search would have).
int Enter(int envGraph, long type, unsigned long local, KDS_InputList* list, int unique,
          bool checked = true) {
  // kFailed here means that the object has no display object. KV_HandleGroupList and
  // KV_GetDirectChildrenOfGroup stop on it, while KV_HandleSpecialGeoTypes ignores it and goes on.
  const int graph = DisplayGraphOf(envGraph, type, local);
  if (graph == 0) return kFailed;
  KDS_EnvironRec* environment = KV_DisplayEnvironmentRecord(envGraph);
  KDS_EnvironObjRec* object = KV_DisplayEnvObjectRecord(graph);
  if (!environment || !object) return kFailed;
  KDS_InputElem elem{};
  if (KDS_Input_GenEnvObjSelection(environment, object, &elem) != 0) return kFailed;
  int rc = kOk;
  if (!checked) {
    // `elem` is cleared below on this path too, so the list gets a separate copy to keep.
    KDS_InputElem* copy = nullptr;
    if (KDS_IntUtil_Input_CopyElem(&elem, &copy) == 0)
      KDS_IntUtil_Input_Prepend(list, copy);
    else
      rc = kFailed;
  } else if (!unique || !KDS_Input_IsInList(&elem, list)) {
    // With `unique` set, an entry that is already in the list is left alone and counts as success.
    rc = KDS_Input_AddToList(list, &elem) == 0 ? kOk : kFailed;
  }
  KDS_Input_ClearEnvObjSelection(&elem);
  return rc;
}

// The environment graph of a selection entry of a store object; 0 for any
// other entry.
int EntryGraph(const KDS_InputElem* e) {
  if (e->payload.environ.payloadKind != KDS_ENV_STORE_OBJECT || !e->payload.environ.object)
    return 0;
  int graph = 0;
  if (KV_GraphAdminGetEnvironmentGraphID(e->payload.environ.environNumber, &graph) != 0) return 0;
  // The environment number alone is not enough: the entry must also point to the record that the
  // display now has for that number. Otherwise the entry is treated as foreign and gives 0.
  return KV_DisplayEnvironmentRecord(graph) == e->payload.environ.environ ? graph : 0;
}

constexpr int32_t kEnvironmentEntry = KDS_INPUT_ENVIRON;

}  // namespace

extern "C" {

// Creates an object or, with `replace` set and the name in use, overwrites the existing one.
// Without `replace`, a name in use still leads to a new object: the result is then
// KV_GEO_NAME_TAKEN, both indices are valid, and the record carries the name the store chose. That
// code is therefore not a failure, unlike the other nonzero ones.
int KV_UtilCreateGeoObjectWithNameOnAnyLayer(kvs_geometry_object* record, long layer,
                                             long* globalIndex, long* localIndex, const char* name,
                                             int replace) {
  if (!record || !globalIndex || !localIndex) return kMissing;
  *globalIndex = *localIndex = 0;
  // The requested name may be the record's own field, which is replaced.
  const std::string requested = name ? name : "";
  bool taken = false;
  if (!requested.empty()) {
    unsigned long id = 0;
    long type = 0;
    const long found = Find(requested.c_str(), &id, &type);
    // Only 0 and 1 answer the question; any other code means the name's state is unknown, and
    // nothing is created or overwritten on it.
    if (found != 0 && found != 1) return kLookup;
    taken = found == 0;
    if (taken && replace) {
      // The store gets the new data and layer before the display object is updated. No new display
      // object is made on this path.
      if (KGS_SetData(id, record) != 0 || KGS_SetLayer(id, layer) != 0) return kStoreRefused;
      int envGraph = 0;
      if (EnvironmentGraph(&envGraph) != 0) return kLookup;
      const int graph = DisplayGraphOf(envGraph, record->type, id);
      KDS_EnvironObjRec* object = graph ? KV_DisplayEnvObjectRecord(graph) : nullptr;
      if (!object) return kLookup;
      if (KDS_EnvironObj_Update(object) != 0 || KDS_EnvironObj_UpdateLayer(object) != 0)
        return kFailed;
      // The record's name comes from the store, as a fresh copy that the record owns.
      SetRecordName(record, NameOf(id).c_str());
      *globalIndex = *localIndex = static_cast<long>(id);
      KV_SetGeoStat(KV_GEOSTAT_MODIFIED, nullptr);
      return kOk;
    }
  }
  // The old name has to be released here, because the pointer is overwritten with the store's
  // string further down. `requested` was copied beforehand and stays usable.
  SetRecordName(record, nullptr);
  long changed = 0;
  unsigned long local = 0, global = 0;
  char* unique = nullptr;
  // A missing name counts as a refusal too: both the record and the removal after a later failure
  // depend on it.
  if (KGS_Create(record->type, layer, requested.c_str(), &changed, &local, &global, &unique) != 0 ||
      !unique) {
    StrFreeF2(&unique, __FILE__, __LINE__);
    return kStoreRefused;
  }
  // The string now belongs to the record and is not freed separately. On the failure paths below,
  // KGS_DeleteByName must run before SetRecordName, which releases that same string.
  record->name = unique;
  // A group consists of its store entry alone here, so only other types have data to write.
  if (record->type != GT_GROUP && KGS_SetData(global, record) != 0) {
    KGS_DeleteByName(unique);
    SetRecordName(record, nullptr);
    return kStoreRefused;
  }
  long types[1] = {record->type};
  long locals[1] = {static_cast<long>(local)};
  // The new object is announced by type and local index, and the second list stays empty.
  // KV_CreateGeoGroup does the reverse and passes the global index in the second list.
  const tGeoIDList typed{1, types, locals, nullptr};
  const tIDList none{0, nullptr};
  if (const int rc = KV_AddObjectsToEnvironment(&typed, &none)) {
    // A failure is no success, even under a variant name.
    KGS_DeleteByName(unique);
    SetRecordName(record, nullptr);
    return rc;
  }
  *globalIndex = static_cast<long>(global);
  *localIndex = static_cast<long>(local);
  // Set only once the object is in both the store and the environment, so a creation that was
  // rolled back does not mark the geometry as changed.
  KV_SetGeoStat(KV_GEOSTAT_MODIFIED, nullptr);
  return taken ? KV_GEO_NAME_TAKEN : kOk;
}

int KV_UtilCreateGeoObjectWithName(kvs_geometry_object* record, int layerKind, long* globalIndex,
                                   long* localIndex, const char* name, int replace) {
  // `layerKind` selects a default layer and is not a layer number itself; the variants ending in
  // OnAnyLayer take the number directly.
  return KV_UtilCreateGeoObjectWithNameOnAnyLayer(record, KV_GetDefaultLayer(layerKind),
                                                  globalIndex, localIndex, name, replace);
}

int KV_UtilCreateGeoObject(kvs_geometry_object* record, int layerKind, long* globalIndex,
                           long* localIndex) {
  // The empty name skips the lookup and leaves the naming to the store, so this call does not
  // return KV_GEO_NAME_TAKEN. The chosen name is in the record afterwards.
  return KV_UtilCreateGeoObjectWithNameOnAnyLayer(record, KV_GetDefaultLayer(layerKind),
                                                  globalIndex, localIndex, "", 0);
}

int KV_UtilCreateGeoObjectOnAnyLayer(kvs_geometry_object* record, long layer, long* globalIndex,
                                     long* localIndex) {
  return KV_UtilCreateGeoObjectWithNameOnAnyLayer(record, layer, globalIndex, localIndex, "", 0);
}

}  // extern "C"

namespace {

// The deletion of KV_UtilDeleteGeoObject, each removed object recorded for
// undo first when `undo` is set.
int DeleteGeoObject(const char* name, bool undo) {
  // Shared by the deletions with and without undo. It expands the name into its elements, removes
  // each with everything the store's plan lists for it, and then looks for a remaining group.
  int envGraph = 0;
  if (const int rc = EnvironmentGraph(&envGraph)) return rc;
  if (!name) return kUnknownName;
  unsigned long id = 0;
  long type = 0;
  // A failed lookup and an unknown name give the same code.
  if (Find(name, &id, &type) != 0) return kUnknownName;
  PlainIds elements;
  if (KGSU_GetObjectsOfGroup(id, KGSU_MASK_ALL_TYPES, &elements.list) != 0) return kLookup;
  // The elements are copied so that the named object itself can stand in when the expansion is
  // empty.
  std::vector<unsigned long> order;
  for (int k = 0; k < elements.list.count; ++k)
    order.push_back(static_cast<unsigned long>(elements.list.ids[k]));
  if (order.empty()) order.push_back(id);  // an empty group
  for (unsigned long element : order) {
    PlainIds plan;
    unsigned long kept = 0;
    // An element for which the store gives no plan is skipped, and the deletion goes on with the
    // next one.
    if (KGS_GetObjListToRemove(element, &plan.list, &kept) != 0) continue;
    // Every object that goes, groups included: a group shown in the
    // environment has a display object of its own, which must not outlive it.
    for (int k = 0; k < plan.list.count; ++k) {
      // The order matters: the undo record is taken first, then the display object is dropped, and
      // only then does the store remove the object. The first two steps work with the store's
      // identifier, which must still be valid.
      if (undo) KV_GeoUndoAddObjectByGlobInd(static_cast<unsigned long>(plan.list.ids[k]));
      DropDisplayObject(envGraph, static_cast<unsigned long>(plan.list.ids[k]));
    }
    KGS_RemoveGeoObject(element);
  }
  // Deleting a member may leave the named group itself in the store (its
  // members sit in sub-groups that the plans removed first); it goes too.
  if (Find(name, &id, &type) == 0 && type == GT_GROUP) {
    PlainIds plan;
    unsigned long kept = 0;
    if (KGS_GetObjListToRemove(id, &plan.list, &kept) == 0) {
      for (int k = 0; k < plan.list.count; ++k) {
        if (undo) KV_GeoUndoAddObjectByGlobInd(static_cast<unsigned long>(plan.list.ids[k]));
        DropDisplayObject(envGraph, static_cast<unsigned long>(plan.list.ids[k]));
      }
      KGS_RemoveGeoObject(id);
    }
  }
  // A deletion is an unsaved change of the geometry like a creation.
  KV_SetGeoStat(KV_GEOSTAT_MODIFIED, nullptr);
  return kOk;
}

}  // namespace

extern "C" {

int KV_UtilDeleteGeoObject(const char* name) { return DeleteGeoObject(name, false); }

int KV_UtilDeleteGeoObjectWithUndo(const char* name) {
  // Tested before the undo step is opened, so a missing environment leaves no step to cancel.
  int envGraph = 0;
  if (const int rc = EnvironmentGraph(&envGraph)) return rc;
  if (const int rc = KV_GeoUndoInit(KV_GEOUNDO_DELETED)) return rc;
  const int rc = DeleteGeoObject(name, true);
  // An unknown name or a failed expansion ends here, and the step that was opened is withdrawn.
  if (rc != kOk) {
    KV_GeoUndoCancelUndo();
    return rc;
  }
  // The objects are already gone at this point, so a step that cannot be completed is dropped and
  // the deletion still reports success.
  if (KV_GeoUndoSetUndo(kDeleteGeoTitle) != kOk) KV_GeoUndoCancelUndo();
  return kOk;
}

// Creates an empty group. Without a counter the base name is used as it is; with one, the number
// is appended and raised until a free name is found. The caller's counter keeps the number
// reached, so the next call starts from there.
int KV_CreateGeoGroup(const char* baseName, long* counter, long* globalIndex) {
  if (!baseName || !globalIndex) return kMissing;
  *globalIndex = 0;
  char name[kGroupNameRoom];
  // Writes the name for the current counter with at least two digits: "Part" and 7 give "Part07".
  auto form = [&]() {
    if (counter)
      std::snprintf(name, sizeof name, "%s%02ld", baseName, *counter);
    else
      std::snprintf(name, sizeof name, "%s", baseName);
  };
  form();
  int rc = kOk;
  bool taken = Taken(name, &rc);
  if (rc != kOk) return rc;
  // With "Part03" and "Part04" in use and the counter at 3, the loop ends with the counter at 5
  // and the name "Part05". Without a counter there is nothing to vary, and the name in use goes to
  // the store unchanged.
  while (taken && counter) {
    ++*counter;
    // The search ends beyond 99. The name is not formed again, so it still ends in 99 when the
    // counter is already 100.
    if (*counter > 99) break;
    form();
    taken = Taken(name, &rc);
    if (rc != kOk) return rc;
  }
  long changed = 0;
  unsigned long local = 0, global = 0;
  char* unique = nullptr;
  if (KGS_CreateGeoObjectEntry(GT_GROUP, name, 0, 0, 1, &changed, &local, &global, &unique) != 0) {
    StrFreeF2(&unique, __FILE__, __LINE__);
    return kGroupRefused;
  }
  // The name the store settled on is not handed to the caller, who gets the global index only.
  StrFreeF2(&unique, __FILE__, __LINE__);
  long ids[1] = {static_cast<long>(global)};
  const tIDList list{1, ids};
  const tGeoIDList none{0, nullptr, nullptr, nullptr};
  *globalIndex = static_cast<long>(global);
  // The index is set before this call, so the caller can reach the group even when entering it
  // into the environment fails.
  return KV_AddObjectsToEnvironment(&none, &list);
}

int KV_AddElementToGeoGroup(const char* elementName, long groupIndex) {
  if (!elementName || groupIndex <= 0) return kGroupInsert;
  const unsigned long group = static_cast<unsigned long>(groupIndex);
  long groupType = 0, groupLayer = 0;
  // The target must exist and be a group; an index of any other object is refused before anything
  // is changed.
  if (KGS_GetTypeAndLayer(group, &groupType, &groupLayer) != 0 || groupType != GT_GROUP)
    return kGroupInsert;
  unsigned long father = 0, root = 0;
  char* fatherName = nullptr;
  char* rootName = nullptr;
  long topLevel = 0;
  // Only the result code matters here. The two names are handed out as strings of their own and
  // are released before the code is tested, so no return path loses them.
  const long known = KGS_GetFatherAndRoot(group, &father, &fatherName, &root, &rootName, &topLevel);
  StrFreeF2(&fatherName, __FILE__, __LINE__);
  StrFreeF2(&rootName, __FILE__, __LINE__);
  if (known != 0) return kGroupInsert;
  unsigned long id = 0;
  long type = 0;
  if (Find(elementName, &id, &type) != 0) return kGroupInsert;
  if (KGS_InsertGeoObjectIntoGroup(id, group, 1) != 0) return kGroupInsert;
  char* text = nullptr;
  // Only whether the type has a display name is of interest, not the text. The element is already
  // in the group by now, so kNoDisplayName does not mean that the insertion failed.
  const int named = KV_MapGeoTypeToName(static_cast<int>(type), &text);
  StrFreeF2(&text, __FILE__, __LINE__);
  return named == 0 ? kOk : kNoDisplayName;
}

// Sets colour, layer or both on an object or on the members of a group. A null material leaves the
// colours as they are and a negative layer leaves the layers; layer 0 is a real value. The first
// refused step ends the call, and members handled before it keep their new settings.
int KV_SetColorLayer(long globalIndex, long layer, const ColorMaterial* material) {
  int envGraph = 0;
  if (const int rc = EnvironmentGraph(&envGraph)) return rc;
  if (globalIndex <= 0) return kUnknownName;
  const unsigned long id = static_cast<unsigned long>(globalIndex);
  long type = 0, ownLayer = 0;
  if (KGS_GetTypeAndLayer(id, &type, &ownLayer) != 0 || type == 0) return kUnknownName;
  PlainIds objects;
  if (KGSU_GetObjectsOfGroup(id, KGSU_MASK_ALL_TYPES, &objects.list) != 0) return kUnknownName;
  for (int k = 0; k < objects.list.count; ++k) {
    const unsigned long object = static_cast<unsigned long>(objects.list.ids[k]);
    long objectType = 0;
    unsigned long local = 0;
    if (KGS_GetLocalIndex(object, &objectType, &local) != 0) continue;
    const int graph = DisplayGraphOf(envGraph, objectType, local);
    KDS_EnvironObjRec* record = graph ? KV_DisplayEnvObjectRecord(graph) : nullptr;
    // An object that is not shown is passed over entirely, so its colour and layer in the store
    // stay unchanged too.
    if (!record) continue;
    if (material) {
      // The store is changed first and the display record second, so a refusal by the store leaves
      // this object's display untouched.
      if (const long rc = KGS_SetColorMaterial(objectType, local, material))
        return static_cast<int>(rc);
      if (const int32_t rc = KDS_EnvironObj_SetColorMaterial(record, material)) return rc;
      if (const int32_t rc = KDS_EnvironObj_Update(record)) return rc;
    }
    if (layer >= 0) {
      if (const long rc = KGS_SetLayer(local, layer)) return static_cast<int>(rc);
      if (const int32_t rc = KDS_EnvironObj_UpdateLayer(record)) return rc;
    }
  }
  return kOk;
}

int KV_HandleGroupList(long groupIndex, KDS_InputList* list) {
  if (!list || groupIndex <= 0) return kFailed;
  GeoIdList objects;
  PlainIds fathers, layers;
  // Asks for the members at every level whose type is not a group, so sub-groups are resolved into
  // their contents and do not appear themselves.
  if (KGS_InquireGeomObjects(static_cast<unsigned long>(groupIndex), KGS_SELECT_TYPE,
                             KGS_MATCH_NOT_EQUAL, GT_GROUP, KGS_MATCH_EQUAL, 0,
                             KGS_MEMBERS_ALL_LEVELS, &objects.list, &fathers.list,
                             &layers.list) != 0)
    return kFailed;
  int envGraph = 0;
  if (EnvironmentGraph(&envGraph) != 0) return kFailed;
  // Into an empty list each store object enters once, by its store key:
  // the same entries in the same order as the list's own search gives,
  // without searching the list for every member.
  const bool fresh = list->first == nullptr;
  std::set<std::pair<long, unsigned long>> entered;
  for (long k = 0; k < objects.list.count; ++k) {
    // The layers come in an array of their own. A member without an entry there is kept, since it
    // cannot be recognised as construction geometry.
    if (k < layers.list.count && layers.list.ids && layers.list.ids[k] == KV_LAYER_CONSTRUCTION)
      continue;
    const long type = objects.list.types[k];
    const unsigned long local = static_cast<unsigned long>(objects.list.localIDs[k]);
    // The key needs both parts, because a local index is only used together with its type: index 2
    // of two different types gives two entries, while a repeated pair is skipped.
    if (fresh && !entered.insert({type, local}).second) continue;
    // A member without a display object ends the call, and the entries made before it stay in the
    // list.
    if (Enter(envGraph, type, local, list, 0, !fresh) != 0) return kFailed;
  }
  return kOk;
}

int KV_GetDirectChildrenOfGroup(long groupIndex, KDS_InputList* list, int includeGroups) {
  if (!list || groupIndex <= 0) return kFailed;
  PlainIds children;
  // One level only, in contrast to KV_HandleGroupList: a sub-group is either entered as itself or
  // left out, and its contents are not visited.
  if (KGS_GetChildren(static_cast<unsigned long>(groupIndex), &children.list) != 0) return kFailed;
  int envGraph = 0;
  if (EnvironmentGraph(&envGraph) != 0) return kFailed;
  for (int k = 0; k < children.list.count; ++k) {
    const unsigned long child = static_cast<unsigned long>(children.list.ids[k]);
    long type = 0, layer = 0;
    if (KGS_GetTypeAndLayer(child, &type, &layer) != 0) return kFailed;
    if ((type == GT_GROUP && !includeGroups) || layer == KV_LAYER_CONSTRUCTION) continue;
    if (Enter(envGraph, type, child, list, 0) != 0) return kFailed;
  }
  return kOk;
}

// Widens a selection in two passes. New entries are collected in `added` and joined after each
// pass, so a loop does not run over entries it has just produced, while the second pass does see
// the members found by the first.
int KV_HandleSpecialGeoTypes(KDS_InputList* list) {
  if (!list) return kFailed;
  // Pass 1: group members (sub-groups included, no layer test).
  KDS_InputList added{0, nullptr};
  for (KDS_InputElem* e = list->first; e; e = e->next) {
    if (e->kind != kEnvironmentEntry || e->payload.environ.storeType != GT_GROUP) continue;
    const int graph = EntryGraph(e);
    if (graph == 0) continue;
    PlainIds members;
    if (KGSU_GetObjectsOfGroup(static_cast<unsigned long>(e->payload.environ.storeId),
                               KGSU_MASK_ALL_TYPES, &members.list) != 0) {
      // The entries collected so far belong to this function until they are joined, so each
      // failure path has to delete them.
      KDS_Input_DeleteList(&added);
      return kFailed;
    }
    for (int k = 0; k < members.list.count; ++k) {
      const unsigned long member = static_cast<unsigned long>(members.list.ids[k]);
      long type = 0;
      unsigned long local = 0;
      if (KGS_GetLocalIndex(member, &type, &local) != 0) continue;
      Enter(graph, type, local, &added, 1);  // no display object: skipped
    }
  }
  // The second pass goes on filling the same `added`, which relies on the join leaving it empty.
  if (KDS_Input_JoinList(list, &added) != 0) {
    KDS_Input_DeleteList(&added);
    return kFailed;
  }
  // Pass 2: the supporting surface of faces and curves on surface, and
  // everything lying on it.
  for (KDS_InputElem* e = list->first; e; e = e->next) {
    const int32_t type = e->payload.environ.storeType;
    if (e->kind != kEnvironmentEntry || (type != GT_CONS && type != GT_FACE)) continue;
    const int graph = EntryGraph(e);
    if (graph == 0) continue;
    long surfaceType = 0;
    unsigned long surface = 0;
    if (GetSurfInfo(type, static_cast<unsigned long>(e->payload.environ.storeId), &surfaceType,
                    &surface) != 0) {
      KDS_Input_DeleteList(&added);
      return kFailed;
    }
    // The uniqueness test covers `added`, so two faces on one surface bring in that surface and
    // its objects once. As in the first pass, objects without a display object are skipped.
    Enter(graph, surfaceType, surface, &added, 1);
    GeoIdList on;
    if (ObjectsOnSurface(surfaceType, surface, &on.list) != 0) {
      KDS_Input_DeleteList(&added);
      return kFailed;
    }
    for (long k = 0; k < on.list.count; ++k)
      Enter(graph, on.list.types[k], static_cast<unsigned long>(on.list.localIDs[k]), &added, 1);
  }
  if (KDS_Input_JoinList(list, &added) != 0) {
    KDS_Input_DeleteList(&added);
    return kFailed;
  }
  return kOk;
}

int KV_EnterKDSObjectData(int envGraphID, long type, long localIndex, KDS_InputList* list,
                          int unique) {
  // A negative index is refused because the cast to unsigned would turn it into a very large
  // identifier.
  if (!list || localIndex < 0) return kFailed;
  return Enter(envGraphID, type, static_cast<unsigned long>(localIndex), list, unique);
}

}  // extern "C"

namespace {
// The toolkit's windows make and clear geometry through these.
struct InstallGeoOps {
  // Runs during static initialisation through the object defined below, so the table is handed
  // over without an explicit call.
  InstallGeoOps() {
    // Zeroed first, so an operation that is not assigned below is a null pointer rather than an
    // undefined one.
    KV_GeoOps ops{};
    ops.createGeoObject = KV_UtilCreateGeoObject;
    ops.createGeoObjectWithNameOnAnyLayer = KV_UtilCreateGeoObjectWithNameOnAnyLayer;
    ops.deleteGeoObject = KV_UtilDeleteGeoObject;
    ops.createGeoGroup = KV_CreateGeoGroup;
    ops.addElementToGeoGroup = KV_AddElementToGeoGroup;
    ops.getNumOfLayers = KV_GetNumOfLayers;
    ops.getDefaultLayer = KV_GetDefaultLayer;
    ops.geoUndoInit = KV_GeoUndoInit;
    ops.geoUndoAddObjectByGlobInd = KV_GeoUndoAddObjectByGlobInd;
    ops.geoUndoSetUndo = KV_GeoUndoSetUndo;
    ops.geoUndoCancelUndo = KV_GeoUndoCancelUndo;
    ops.clearEnvironment = KV_ClearEnvironment;
    KV_SetGeoOps(&ops);
  }
} g_installGeoOps;
}  // namespace
