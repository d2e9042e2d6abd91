// Intersection of two surface objects: the name entries' check, the
// computation and the named result objects with their undo step.
#include "app/geometry/interobj.h"

#include <cstdio>
#include <string>

#include "app/core/kvdlgutil.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/geometry/geoundo.h"
#include "app/geometry/kvgeoobj.h"
#include "app/toolkit/kvgeonameselect.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "geom/kgs.h"
#include "geom/offsets.h"
#include "graphic/bdm.h"

namespace {

// Intersects the objects named in the two entries of the window and stores the results as named
// geometry. KV_InterObjInit hooks Picked into both entries, so a picked name goes through
// KV_InterObjCheckName and is cleared again if refused. KV_InterObjCompute later reads the entries
// afresh, resolves the names, runs the intersection and hands the records to
// KV_InterObjCreateResultObjects, which makes the objects and their undo step. The calls share
// only the counter gCounter, which goes into the result names.
constexpr const char* kWin = "W_KV_IntersectObjects";
// Every environment object may be picked (the all-kinds bit with the
// surface kinds); the check decides.
constexpr int kFilter = 4898816;

// Grows by one for each stored result set, so that the names of successive runs differ.
long gCounter = 1;

DM_ID Entry(int k) {
  return KV_FindObject(k == 1 ? "W_KV_IntersectObjects.GB_Object1"
                              : "W_KV_IntersectObjects.GB_Object2");
}

bool Resolve(const char* name, unsigned long* id, long* type) {
  unsigned long local = 0;
  // Starts as 1, so a lookup that leaves it untouched counts as not found.
  long notFound = 1;
  KGS_GetTypeAndIdsByName(name, &local, type, id, &notFound);
  return !notFound;
}

void Picked(const char* name, void*) {
  if (name && *name && KV_InterObjCheckName(name) != 0)
    for (int k = 1; k <= 2; ++k) {
      // The callback is told the name but not the entry, so both entries are compared with it. If
      // both hold the refused name, both are cleared.
      const char* entered = nullptr;
      if (KV_GeometryNameSelectGetGeoName(Entry(k), &entered) == 0 && entered &&
          std::string(entered) == name)
        KV_GeometryNameSelectClearGeoName(Entry(k));
    }
}
void EntryMessage(int number, void*) {
  KV_Message(kWin, KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_END);
}

}  // namespace

extern "C" {

// For a group the flag itself is the answer: the name check passes 0 for group members, while
// KV_InterObjCompute passes 1 to let groups through.
int KV_InterObjTypeAllowed(int type, int groupFlag) {
  switch (type) {
    case GT_PLANE:
    case GT_BSPLINE_SURFACE:
    case GT_FACE:
      return 1;
    case GT_GROUP:
      return groupFlag;
    default:
      return 0;
  }
}

int KV_InterObjCheckName(const char* name) {
  unsigned long id = 0;
  long type = 0;
  if (!name || !Resolve(name, &id, &type)) return 132;
  // A single object is decided by its type alone; only a group needs its members looked at below.
  if (type != GT_GROUP) return KV_InterObjTypeAllowed(static_cast<int>(type), 0) ? 0 : 907;
  tGeoIDList objects{0, nullptr, nullptr, nullptr};
  tIDList fathers{0, nullptr}, layers{0, nullptr};
  // Lists the members on all levels with the subgroups themselves left out, so a surface nested
  // several groups deep still counts.
  const long rc =
      KGS_InquireGeomObjects(id, KGS_SELECT_TYPE, KGS_MATCH_NOT_EQUAL, GT_GROUP, KGS_MATCH_EQUAL, 0,
                             KGS_MEMBERS_ALL_LEVELS, &objects, &fathers, &layers);
  // One usable member is enough: a group of ten points and one plane is accepted, an empty group
  // gives 909.
  bool surface = false;
  for (long k = 0; rc == 0 && k < objects.count; ++k)
    surface = surface || KV_InterObjTypeAllowed(static_cast<int>(objects.types[k]), 0);
  // The lists are freed before the result is examined, so that neither the error returns nor the
  // accepted case leaks them.
  MemFreeF2(&objects.types, __FILE__, __LINE__);
  MemFreeF2(&objects.localIDs, __FILE__, __LINE__);
  MemFreeF2(&objects.globalIDs, __FILE__, __LINE__);
  MemFreeF2(&fathers.ids, __FILE__, __LINE__);
  MemFreeF2(&layers.ids, __FILE__, __LINE__);
  if (rc != 0) return 132;
  if (!surface) {
    KV_Message(kWin, KV_SEV_ERROR, KV_MB_OK, 909, nullptr, MSG_PAR_STRING, name, MSG_PAR_END);
    return 909;
  }
  return 0;
}

int KV_InterObjInit() {
  // Stops at the first entry that cannot be set up and returns its code; the second entry is then
  // left without callbacks.
  for (int k = 1; k <= 2; ++k)
    if (const int rc = KV_GeometryNameSelectInit(Entry(k), Picked, EntryMessage, nullptr, kFilter))
      return rc;
  return 0;
}

void KV_InterObjCreateResultObjects(kvs_geometry_object* records, int count) {
  if (!records || count <= 0) return;
  // Must come before the first object is added, as the group and the objects below are all
  // collected for one step.
  KV_GeoUndoInit(0);
  long group = 0;
  if (count >= 2) {
    // A group that cannot be made leaves the objects ungrouped.
    if (KV_CreateGeoGroup("INTER_OBJS_", &gCounter, &group) == 0)
      KV_GeoUndoAddObjectByGlobInd(static_cast<unsigned long>(group));
    else
      group = 0;
  }
  // With counter 7 a single result becomes INTER_OBJS_07, and two become INTER_OBJS_07_01 and
  // INTER_OBJS_07_02. The group call above gets the counter by address, so the names are built
  // only after it.
  for (int k = 0; k < count; ++k) {
    char name[64];
    if (count == 1)
      std::snprintf(name, sizeof name, "INTER_OBJS_%02ld", gCounter);
    else
      std::snprintf(name, sizeof name, "INTER_OBJS_%02ld_%02d", gCounter, k + 1);
    long global = 0, local = 0;
    // An object that cannot be created is skipped and the rest go on. Its number is not reused, so
    // the member names may have a gap.
    if (KV_UtilCreateGeoObjectWithName(&records[k], 2, &global, &local, name, 0) != 0) continue;
    if (group) KV_AddElementToGeoGroup(name, group);
    KV_GeoUndoAddObjectByGlobInd(static_cast<unsigned long>(global));
  }
  UpdateExistingWorkspaces(442);
  KV_UpdateAnalysis(16);
  KV_GeoUndoSetUndo("TX_KV_CalcIntersectionObjects");
  // Advances once per call, not once per object, and also when some objects could not be created.
  ++gCounter;
}

int KV_InterObjCompute() {
  unsigned long ids[2] = {0, 0};
  for (int k = 1; k <= 2; ++k) {
    const char* name = nullptr;
    if (KV_GeometryNameSelectGetGeoName(Entry(k), &name) != 0 || !name || !*name) return 2;
    // A copy of its own, so that the name does not depend on the entry's pointer during the calls
    // that follow.
    const std::string entered = name;
    long type = 0;
    if (!Resolve(entered.c_str(), &ids[k - 1], &type)) {
      KV_Message(kWin, KV_SEV_ERROR, KV_MB_OK, 132, nullptr, MSG_PAR_STRING, entered.c_str(),
                 MSG_PAR_END);
      return 132;
    }
    // Groups pass here without a look at their members; that test is in KV_InterObjCheckName,
    // which runs at picking.
    if (!KV_InterObjTypeAllowed(static_cast<int>(type), 1)) {
      KV_Message(kWin, KV_SEV_ERROR, KV_MB_OK, 907, nullptr, MSG_PAR_STRING, entered.c_str(),
                 MSG_PAR_END);
      return 907;
    }
  }
  // Each exit from here on must take back the wait cursor and the status line, and does so before
  // its message opens.
  KV_SetGUIWaitCursor(1);
  KV_Statusline(300);
  int count = 0;
  kvs_geometry_object* records = nullptr;
  if (KGSU_IntersectObjects(ids[0], ids[1], &count, &records) != 0) {
    KV_SetGUIWaitCursor(0);
    KV_Statusline(1);
    KV_Message(kWin, KV_SEV_ERROR, KV_MB_OK, 23, nullptr, MSG_PAR_STRING, "KGS_IntersectObjects",
               MSG_PAR_END);
    return 23;
  }
  // Finding no intersection is a success: the user gets a notice, the result is 0, and neither an
  // undo step nor a new counter value arises.
  if (count == 0) {
    KV_SetGUIWaitCursor(0);
    KV_Statusline(1);
    KV_Message(kWin, KV_SEV_INFO, KV_MB_OK, 105, nullptr, MSG_PAR_END);
    return 0;
  }
  KV_InterObjCreateResultObjects(records, count);
  // The contents of each record go first, then the array that holds them; the other order would
  // lose the pointers to the contents.
  for (int k = 0; k < count; ++k) DestroyGeoObjCont(&records[k]);
  MemFreeF2(&records, __FILE__, __LINE__);
  KV_SetGUIWaitCursor(0);
  KV_Statusline(1);
  if (count == 1)
    KV_Message(kWin, KV_SEV_INFO, KV_MB_OK, 106, nullptr, MSG_PAR_END);
  else
    KV_Message(kWin, KV_SEV_INFO, KV_MB_OK, 107, nullptr, MSG_PAR_INT, count, MSG_PAR_END);
  return 0;
}

long KV_InterObjCounter() { return gCounter; }
void KV_InterObjSetCounter(long counter) { gCounter = counter; }

}  // extern "C"
