// The geometry-name selection model.
#include "app/toolkit/kvgeonameselect.h"

#include <string>

#include "app/core/kvmessage.h"
#include "app/core/kvworkspace.h"
#include "app/toolkit/geostat.h"
#include "app/toolkit/select.h"
#include "app/toolkit/selectutil.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "geom/kgs.h"
#include "graphic/bdm.h"

namespace {

// Keeps the name in an entry, the highlighted object and the running pick in step. Typed text goes
// through KV_GeometryNameSelectETModified, which looks the name up and checks its type. A pick
// goes through Work, which writes the name itself or, with the group bit in the mask, leaves that
// to GroupCallback once a level is chosen. Both ways end in the name callback, or in the error
// callback when the lookup fails. g_active and g_object hold the running pick, and r->highlighted
// remembers what MoveHighlight has to undo.
tGeoNameSelectRecord* g_active = nullptr;
DM_ID g_object = 0;

tGeoNameSelectRecord* Rec(DM_ID object) {
  return static_cast<tGeoNameSelectRecord*>(KV_SelectUtilGetRecord(object));
}
void Error(tGeoNameSelectRecord* r, int number) {
  if (r && r->error && number) r->error(number, r->user);
}
DM_ID NameField(DM_ID object) { return object ? DM_PathToID(object, "ET_Name") : 0; }

// The global index of the object of the name, or -1.
long Lookup(const char* name) {
  // A failed call and an unknown name both give -1 here. KV_GeometryNameSelectETModified does its
  // own lookup because it reports them apart, as 23 and 132.
  unsigned long local = 0, global = 0;
  long type = 0, notFound = 1;
  if (!name || !*name || KGS_GetTypeAndIdsByName(name, &local, &type, &global, &notFound) != 0 ||
      notFound)
    return -1;
  return static_cast<long>(global);
}

// Moves the highlight to `id` (-1: none) and updates the workspaces.
void MoveHighlight(tGeoNameSelectRecord* r, long id) {
  if (r->highlighted == id) return;
  // The flag 1 takes the highlight off and 0 puts it on: going from 12 to 30 passes 1 for 12, then
  // 0 for 30, followed by one workspace update.
  if (r->highlighted >= 0) KV_SetHighlight_Element(static_cast<unsigned long>(r->highlighted), 1);
  if (id >= 0) KV_SetHighlight_Element(static_cast<unsigned long>(id), 0);
  r->highlighted = id;
  UpdateExistingWorkspaces(KV_UPD_ENVIRONMENTS);
}

void Finish() {
  tGeoNameSelectRecord* r = g_active;
  if (!r || !r->running) return;
  KV_SelectUtilSetVisible(g_object, "PB_Stop", 0);
  KV_SelectUtilSetVisible(g_object, "PB_Select", 1);
  KV_Statusline(1, MSG_PAR_END);
  g_active = nullptr;
  g_object = 0;
  MoveHighlight(r, -1);
  r->running = 0;
}

int Cancel(int) {
  Finish();
  return 0;
}

// The group level the user chose for a picked object.
int GroupCallback(const char* name) {
  tGeoNameSelectRecord* r = g_active;
  if (!r) return 1;
  const long id = Lookup(name);
  if (id < 0) {
    Error(r, 23);
    return 23;
  }
  // With the pick running, this call already moves the highlight to the named object, so the
  // MoveHighlight after it normally finds nothing to change.
  KV_GeometryNameSelectSetGeoName(g_object, name);
  MoveHighlight(r, id);
  if (r->name) r->name(name, r->user);
  return 0;
}

int Work(KDS_InputList* selected) {
  tGeoNameSelectRecord* r = g_active;
  if (!r) return 1;
  const KDS_InputElem* first = selected && selected->count > 0 ? selected->first : nullptr;
  if (!first || first->kind != KDS_INPUT_ENVIRON) return 1;
  unsigned long global = 0;
  char* name = nullptr;
  if (KGS_GetGlobalIndex(first->payload.environ.storeType,
                         static_cast<unsigned long>(first->payload.environ.storeId),
                         &global) != 0 ||
      KGS_GetName(global, &name) != 0 || !name || !*name) {
    // A name can come back allocated but empty, so the failure path frees it too.
    if (name) StrFreeF2(&name, __FILE__, __LINE__);
    Error(r, 23);
    return 23;
  }
  const std::string picked = name;
  StrFreeF2(&name, __FILE__, __LINE__);
  if (r->mask & KV_GEOMASK_GROUP) return KV_SelectGeoParent(picked.c_str(), GroupCallback);
  // Written directly, not through KV_GeometryNameSelectSetGeoName, because the global index is
  // known already and needs no second lookup.
  if (DM_ID et = NameField(g_object)) BdmSetString(et, DMA_content, 0, picked.c_str());
  MoveHighlight(r, static_cast<long>(global));
  if (r->name) r->name(picked.c_str(), r->user);
  return 0;
}

}  // namespace

extern "C" {

int KV_GeometryNameSelectInit(DM_ID object, tGeoNameSelectNameFunc name,
                              tGeoNameSelectErrorFunc error, void* user, int mask) {
  if (!object) return 3;
  tGeoNameSelectRecord* r = Rec(object);
  if (!r) {
    r = static_cast<tGeoNameSelectRecord*>(MemAlloc0F2(sizeof *r, __FILE__, __LINE__));
    if (!r) return 8;
    KV_SelectUtilKeep(r);
  }
  r->name = name;
  r->error = error;
  // MoveHighlight takes 0 as a real object, so a zeroed record would claim that object 0 is
  // highlighted.
  r->highlighted = -1;
  r->mask = mask;
  r->running = 0;
  r->user = user;
  return KV_SelectUtilSetRecord(object, r);
}

int KV_GeometryNameSelectInitSel(DM_ID object) {
  tGeoNameSelectRecord* r = Rec(object);
  if (!r) return 1;
  const int rc = KV_InitSelection(2, 0, 0, r->mask, Work, Cancel, KV_SelectUtilNameStatus(r->mask));
  if (rc != 0) {
    KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, rc, nullptr, MSG_PAR_END);
    return rc;
  }
  // Reached only when the selection was accepted; a refused one leaves the globals and the buttons
  // as they were.
  g_active = r;
  g_object = object;
  r->running = 1;
  KV_SelectUtilSetVisible(object, "PB_Select", 0);
  KV_SelectUtilSetVisible(object, "PB_Stop", 1);
  const char* typed = nullptr;
  KV_GeometryNameSelectGetGeoName(object, &typed);
  const long id = Lookup(typed);
  if (id >= 0) MoveHighlight(r, id);
  return 0;
}

int KV_GeometryNameSelectCancel() {
  if (!g_active || !g_active->running) return 0;
  KV_SelectSetWorkFunc(nullptr);
  KV_SelectSetCancelFunc(nullptr);
  // Called by hand, since the cancel callback that would have led here has just been taken off.
  Finish();
  KV_SelectInit();
  return 0;
}

int KV_GeometryNameSelectGetGeoName(DM_ID object, const char** name) {
  if (!name) return 3;
  DM_ID et = NameField(object);
  const char* text = et ? BdmGetString(et, DMA_content, 0) : nullptr;
  *name = text ? text : "";
  return 0;
}

int KV_AutonomTopologySelectGetName(DM_ID object, const char** name) {
  return KV_GeometryNameSelectGetGeoName(object, name);
}

// Takes the name as given: no upper-casing, no check against the mask and no name callback. The
// highlight follows only while a pick runs; an unknown name then removes it.
int KV_GeometryNameSelectSetGeoName(DM_ID object, const char* name) {
  DM_ID et = NameField(object);
  if (!et) return 1;
  BdmSetString(et, DMA_content, 0, name ? name : "");
  tGeoNameSelectRecord* r = Rec(object);
  if (r && r->running) MoveHighlight(r, Lookup(name));
  return 0;
}

int KV_GeometryNameSelectClearGeoName(DM_ID object) {
  DM_ID et = NameField(object);
  if (!et) return 1;
  BdmSetString(et, DMA_content, 0, "");
  tGeoNameSelectRecord* r = Rec(object);
  if (r && r->running) MoveHighlight(r, -1);
  return 0;
}

int KV_GeometryNameSelectIsInit(DM_ID object) {
  const tGeoNameSelectRecord* r = Rec(object);
  return r ? r->running : 0;
}

int KV_GeometryNameSelectETModified(DM_ID object) {
  tGeoNameSelectRecord* r = Rec(object);
  if (!r) return 1;
  DM_ID et = NameField(object);
  const char* text = et ? BdmGetString(et, DMA_content, 0) : nullptr;
  std::string name = text ? text : "";
  StrUpper(name.data());
  BdmSetString(et, DMA_content, 0, name.c_str());
  unsigned long local = 0, global = 0;
  long type = 0, notFound = 1;
  int rc = 0;
  long found = -1;
  // Empty text gives 132 without a lookup, a failed lookup 23, an unknown name 132, and a known
  // object whose type bit is not in the mask 47.
  if (name.empty() ||
      KGS_GetTypeAndIdsByName(name.c_str(), &local, &type, &global, &notFound) != 0) {
    rc = name.empty() ? 132 : 23;
  } else if (notFound) {
    rc = 132;
  } else {
    found = static_cast<long>(global);
    if (!(KV_SelectUtilTypeBit(type) & r->mask)) rc = 47;
  }
  // An object refused with 47 still has its index in found, so it is highlighted although the name
  // callback is not called.
  if (r->running) MoveHighlight(r, found);
  if (rc == 0) {
    if (r->name) r->name(name.c_str(), r->user);
    return 0;
  }
  Error(r, rc);
  return rc;
}

}  // extern "C"
