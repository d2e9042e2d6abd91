/*
 * Turns two named geometry points into a seat belt drawn as stored geometry. Picks or typing fill
 * the lock and target fields, KV_ComputeBelt resolves them to coordinates, and KV_DefineBelt has
 * the kernel route the belt and hands the route to Draw. The macro command enters at
 * KV_DefineBelt, so a replay needs coordinates but neither the fields nor the point names.
 * Everything Draw creates belongs to one undo step, which is also how a half-made belt is removed.
 */
#include "app/analysis/beltana.h"

#include <cctype>
#include <cstdlib>
#include <string>

#include "app/analysis/anageo.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/core/macroplay.h"
#include "app/geometry/geoundo.h"
#include "app/geometry/kvgeoobj.h"
#include "app/toolkit/kvgeoutil.h"
#include "app/toolkit/select.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "geom/kgs.h"
#include "graphic/bdm.h"
#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/flat_interface/kvs_func_belt.h"

namespace {

constexpr const char* kWindow = "W_KV_BeltAnalysis";
constexpr int kGetKorvelIDRow = 56;
constexpr int kComputeBeltRow = 79;
// Raised by Draw before the group is created and not taken back there when drawing fails, so a
// failed belt can leave a gap in the numbering.
long g_beltCounter = 0;

DM_ID Field(const char* name) { return anageo::Obj(kWindow, name); }

void RaiseWindow() {
  if (DM_ID w = anageo::Obj(kWindow, "")) BdmSetBoolean(w, DMA_active, 0, 1);
}

// The selection's work function. It uses the first selected element only; an empty selection
// returns 0 and leaves the fields and the focus as they are.
int Pick(KDS_InputList* selected) {
  if (!selected) return 3;
  if (!selected->first) return 0;
  const KDS_InputElem* e = selected->first;
  std::string name;
  if (e->kind == KDS_INPUT_ENVIRON) {
    char* n = nullptr;
    KGS_GetName(static_cast<unsigned long>(e->payload.environ.storeId), &n);
    name = n ? n : "";
    // KGS_GetName hands over a string that has to be released here; the name was copied into a
    // std::string before.
    if (n) StrFreeF2(&n, __FILE__, __LINE__);
  }
  RaiseWindow();
  DM_ID lock = Field("ET_BeltLock"), target = Field("ET_BeltTarget");
  // The focus decides where a pick goes: into the target field if that has the focus, otherwise
  // into the lock field, so a first pick with the focus elsewhere fills the lock. Moving the focus
  // to the other field afterwards is what makes the next pick alternate.
  const bool intoTarget = anageo::HasFocus(target);
  anageo::SetText(intoTarget ? target : lock, name);
  if (intoTarget)
    anageo::Focus(lock, target);
  else
    anageo::Focus(target, lock);
  return 0;
}

// Adapter to the selection's cancel signature; cancelling a selection and ending it from the
// window thus run the same clean-up.
int Cancel(int) { return KV_CancelCollectBeltEnds(); }

// The point named by the field (rewritten reduced and upper-cased).
bool FieldPoint(DM_ID field, t3DPoint* p) {
  std::string name = anageo::Reduced(anageo::Text(field));
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char above 127 can have.
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  anageo::SetText(field, name);
  unsigned long local = 0, global = 0;
  long type = 0, notFound = 1;
  // The name must be non-empty, the lookup must succeed, the object must exist and it must be a
  // point. A line or a group of that name therefore counts as no point, and *p stays untouched.
  if (name.empty() ||
      KGS_GetTypeAndIdsByName(name.c_str(), &local, &type, &global, &notFound) != 0 || notFound ||
      type != GT_POINT)
    return false;
  kvs_geometry_object r{};
  const bool ok = KGS_GetData(GT_POINT, global, &r) == 0;
  if (ok) *p = r.data.point;
  // The record's content is released whether or not the read succeeded; the point was copied out
  // by value first.
  DestroyGeoObjCont(&r);
  return ok;
}

// Creates an unnamed object of the record on the analysis layer, records
// it for undo and puts it into the group.  0 or 54.
int Create(kvs_geometry_object* record, long group, long* global) {
  long local = 0;
  const int rc = KV_UtilCreateGeoObjectWithName(record, 2, global, &local, nullptr, 0);
  // A taken name is not an error here: creation goes on with the global id that was returned.
  if (rc != 0 && rc != KV_GEO_NAME_TAKEN) return 54;
  // Recorded before grouping, so that an object whose grouping fails is already part of the undo
  // step and Draw can remove it.
  KV_GeoUndoAddObjectByGlobInd(static_cast<unsigned long>(*global));
  char* name = nullptr;
  KGS_GetName(static_cast<unsigned long>(*global), &name);
  // 158 only marks a missing name as a failure; the caller sees 54 for it as for a failed
  // grouping.
  const int grouped = name ? KV_AddElementToGeoGroup(name, group) : 158;
  if (name) StrFreeF2(&name, __FILE__, __LINE__);
  return grouped == 0 ? 0 : 54;
}

int Draw(const tSeatbelt& belt) {
  KV_GeoUndoInit(KV_GEOUNDO_CREATED);
  long group = 0;
  ++g_beltCounter;
  if (KV_CreateGeoGroup("BELT", &g_beltCounter, &group) != 0) {
    // Nothing has been recorded yet, so the undo step is just cancelled. Later failures have
    // objects to remove and use KV_GeoUndoUndoNow instead.
    KV_GeoUndoCancelUndo();
    return 54;
  }
  KV_GeoUndoAddObjectByGlobInd(static_cast<unsigned long>(group));
  kvs_geometry_object line{};
  line.type = GT_POLYLINE;
  line.data.polyline.numOfPoints = static_cast<int>(belt.count);
  // The record gets its own copy of the points, because DestroyGeoObjCont releases the record's
  // content while the belt's points stay with the caller.
  line.data.polyline.points = static_cast<t3DPoint*>(
      MemAllocF2(sizeof(t3DPoint) * static_cast<std::size_t>(belt.count), __FILE__, __LINE__));
  for (long k = 0; k < belt.count; ++k) line.data.polyline.points[k] = belt.points[k];
  long ids[3] = {0, 0, 0};
  int made = 0, rc = Create(&line, group, &ids[made]);
  DestroyGeoObjCont(&line);
  if (rc == 0) ++made;
  const t3DPoint markers[2] = {belt.firstContact, belt.lastContact};
  // With ST_DIFFERENT the polyline takes ids[0] and the two contacts ids[1] and ids[2], which
  // fills the array. Any state other than ST_DIFFERENT and ST_NONE gives one marker, at
  // firstContact.
  const int markerCount = belt.state == ST_DIFFERENT ? 2 : belt.state == ST_NONE ? 0 : 1;
  for (int m = 0; m < markerCount && rc == 0; ++m) {
    kvs_geometry_object point{};
    point.type = GT_POINT;
    point.data.point = markers[m];
    rc = Create(&point, group, &ids[made]);
    DestroyGeoObjCont(&point);
    if (rc == 0) ++made;
  }
  long groupId[1] = {group};
  // Only the group is passed to the environment; the object list stays empty since the polyline
  // and the points are members of the group.
  const tIDList groupList{1, groupId};
  const tGeoIDList none{};
  if (rc == 0 && KV_AddObjectsToEnvironment(&none, &groupList) != 0) rc = 23;
  if (rc) {
    KV_GeoUndoUndoNow();
    return rc;
  }
  return KV_GeoUndoSetUndo("TX_KV_Seatbelt");
}

// Macro hook: false means the command is not ours, true that it was handled, with its result in
// *rc.
bool BeltCommand(const std::string& name, Tcl_Interp*, int, const char* argv[], int* rc) {
  if (name != "ComputeBelt") return false;
  if (!rc) return true;
  double v[6];
  char* end = nullptr;
  const long man = std::strtol(argv[1], &end, 10);
  // Rejects a text without digits as well as trailing characters: "12" is accepted, "12x" gives 1.
  if (end == argv[1] || *end) {
    *rc = 1;
    return true;
  }
  // Arguments 2 to 4 are the lock's x, y and z, arguments 5 to 7 the target's. One that is not a
  // number ends the command with 1 before anything is routed.
  for (int k = 0; k < 6; ++k)
    if (StrToDouble(argv[2 + k], &v[k]) != 0) {
      *rc = 1;
      return true;
    }
  const t3DPoint lock{v[0], v[1], v[2]}, target{v[3], v[4], v[5]};
  *rc = KV_DefineBelt(man, &lock, &target);
  return true;
}

// The constructor of the static object adds the hook during static initialization, so no start-up
// code has to call it.
struct Install {
  Install() { KV_MacroAddCommandHook(BeltCommand); }
} g_install;

}  // namespace

extern "C" {

int KV_InitSelectBelt() {
  // Called with 0 while picking runs; KV_CancelCollectBeltEnds calls the same rule with 1, so each
  // start needs its matching end.
  anageo::CallRule("BeltChangeMaskState", 0);
  int env = 0;
  const bool haveEnv = KV_GraphAdminGetEnvironmentGraphID(1, &env) == 0;
  KV_InitSelection(7, 1, 0, haveEnv ? 256 : 0, Pick, Cancel, 20);
  // The length is emptied along with the points, so that an old result does not stand beside new
  // end points.
  for (const char* f : {"ET_BeltLock", "ET_BeltTarget", "ET_BeltLength"})
    anageo::SetText(Field(f), "");
  return 0;
}

int KV_CancelCollectBeltEnds() {
  KV_SelectSetWorkFunc(nullptr);
  KV_SelectSetCancelFunc(nullptr);
  KV_SelectInit();
  anageo::CallRule("BeltChangeMaskState", 1);
  KV_Statusline(1, MSG_PAR_END);
  return 0;
}

int KV_ComputeBelt() {
  const long man = anageo::ActiveManikin();
  if (!man) {
    KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, 10, nullptr, MSG_PAR_END);
    return 10;
  }
  t3DPoint p[2];
  const char* fields[2] = {"ET_BeltLock", "ET_BeltTarget"};
  // The lock is checked before the target and the first bad field ends the check. That field gets
  // the focus, and the result is 1 although message 31 is shown.
  for (int k = 0; k < 2; ++k) {
    if (!FieldPoint(Field(fields[k]), &p[k])) {
      RaiseWindow();
      anageo::Focus(Field(fields[k]), Field(fields[1 - k]));
      KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, 31, nullptr, MSG_PAR_END);
      return 1;
    }
  }
  const int rc = KV_DefineBelt(man, &p[0], &p[1]);
  // KV_DefineBelt reports nothing itself, which keeps macro replay free of its messages; the
  // window's path shows the error here.
  if (rc) KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, rc, nullptr, MSG_PAR_END);
  return rc;
}

int KV_DrawBelt(const tSeatbelt* belt) {
  if (!belt) return 3;
  if (belt->count < 1 || !belt->points) return 2;
  return Draw(*belt);
}

int KV_DefineBelt(long manikin, const t3DPoint* lock, const t3DPoint* target) {
  if (!lock || !target) return 3;
  // Zeroed so that the points pointer can be tested after a failed routing, when the kernel may or
  // may not have allocated points.
  tSeatbelt belt{};
  if (KVS_CalcBeltRoutingForMan(manikin, lock, target, &belt) != KVSERR_OK) {
    if (belt.points) MemFreeF2(reinterpret_cast<void**>(&belt.points), __FILE__, __LINE__);
    return 64;
  }
  int rc = KV_DrawBelt(&belt);
  // Freed before the result is looked at, so success and failure both release the route. The
  // length used below is a plain value and survives this.
  if (belt.points) MemFreeF2(reinterpret_cast<void**>(&belt.points), __FILE__, __LINE__);
  if (rc) return rc;
  anageo::SetText(Field("ET_BeltLength"), anageo::Num(belt.length, 1));
  UpdateExistingWorkspaces(442);
  KV_UpdateAnalysis(16);
  // Reached only after a belt was drawn, so failed attempts are not recorded. The GetKorvelID row
  // has to come before the ComputeBelt row, which carries the manikin and the coordinates instead
  // of point names.
  if (KV_MacroRecordMode()) {
    KV_MacroRecordCommand(kGetKorvelIDRow);
    KV_MacroRecordCommand(kComputeBeltRow, manikin, lock->x, lock->y, lock->z, target->x, target->y,
                          target->z);
  }
  return 0;
}

}  // extern "C"
