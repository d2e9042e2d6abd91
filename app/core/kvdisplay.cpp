// The display records behind the graph identifiers and the workspaces'
// display hooks over them.
#include "app/core/kvdisplay.h"

#include <cstdlib>
#include <iterator>
#include <map>

#include "app/core/kvgraphadmin.h"
#include "app/core/kvworkspace.h"
#include "app/core/options.h"
#include "app/core/prefman.h"
#include "app/core/zoomlights.h"
#include "graphic/kdserror.h"
#include "graphic/kdsinit.h"
#include "graphic/kdskorsys.h"

namespace {

// The display layer is not running. Codes from the display calls are passed on unchanged beside
// this one, and 3 stands for a missing output pointer.
constexpr int kNotStarted = 8;
// The identifier is not registered here, or the display no longer knows its record. The lookups
// answer null while the display is not started, so the functions built on them return this code
// then as well.
constexpr int kNoRecord = 25;

// A record with the shade mode set through the hooks (-1: the display's own
// first mode, which a workstation showing the record reports).
template <typename Handle>
struct Entry {
  Handle handle = nullptr;
  int shade = -1;
};

// Each kind has its own map and counter, so the same number can name a manikin and an environment
// at once. Counters start at 1, which leaves 0 free for "none", and they only grow until
// KV_DisplayEnd resets them, so a deleted record's identifier is not handed out again before that.
struct Registry {
  std::map<int, Entry<KDS_Manikin>> manikins;
  std::map<int, Entry<KDS_EnvironRec*>> environments;
  std::map<int, KDS_EnvironObjRec*> objects;
  int nextManikin = 1, nextEnvironment = 1, nextObject = 1;
  std::map<int, KDS_TargetLineHandle> targetLines;
  std::map<int, KDS_Vect3D> vectors;
  std::map<int, std::pair<KDS_Arc3DHandle, int>> arcs;  // the handle and its category
  int nextTargetLine = 1, nextVector = 1, nextArc = 1;
  // Coordinate systems besides the world's (whose identifier is the start
  // scene's, so theirs begin above it).
  std::map<int, KDS_KorSys> coorSys;
  int nextCoorSys = KV_WORLD_COORSYS_GRAPHID + 1;
};
Registry g_registry;

bool Started() { return KDS_IntUtil_IsStarted() != 0; }

// The display is asked on each lookup whether the handle still exists, because an entry stays in
// the map until it is deleted here. The returned pointer leads into the map's node: adding other
// records leaves it valid, erasing this one does not.
Entry<KDS_Manikin>* Manikin(int graphID) {
  if (!Started()) return nullptr;
  auto it = g_registry.manikins.find(graphID);
  if (it == g_registry.manikins.end() || !KDS_Manikin_Exist(it->second.handle)) return nullptr;
  return &it->second;
}
Entry<KDS_EnvironRec*>* Environment(int graphID) {
  if (!Started()) return nullptr;
  auto it = g_registry.environments.find(graphID);
  if (it == g_registry.environments.end() || !KDS_Environ_Exist(it->second.handle)) return nullptr;
  return &it->second;
}

// ---------------------------------------------------------------- the hooks
int DisplayManikin(KDS_Workst ws, int graphID, int show) {
  Entry<KDS_Manikin>* m = Manikin(graphID);
  if (!m) return kNoRecord;
  // Hiding leaves the entry's shade alone, so a chosen mode is applied again when the manikin is
  // next shown.
  if (!show) return KDS_Manikin_UnDisplay(m->handle, ws);
  if (int32_t rc = KDS_Manikin_Display(m->handle, ws)) return rc;
  // The display keeps the mode per workstation, so a mode chosen earlier has to be set on each one
  // that starts showing the manikin. With -1 the display's own mode stands.
  return m->shade >= 0 ? KDS_Manikin_SetShadeMode(m->handle, ws, m->shade) : 0;
}

// The output is cleared before the lookup, so a caller that ignores the result code reads "not
// displayed" for an unknown identifier.
int ManikinDisplayed(KDS_Workst ws, int graphID, int* displayed) {
  if (!displayed) return 3;
  *displayed = 0;
  Entry<KDS_Manikin>* m = Manikin(graphID);
  if (!m) return kNoRecord;
  *displayed = KDS_Manikin_IsDisplayed(m->handle, ws) ? 1 : 0;
  return 0;
}

// The mode the first workspace that shows the record draws it in.
template <typename Query>
int FirstShownMode(Query query, int fallback) {
  // The query answers 0 when its workspace can tell the mode; any other result moves on to the
  // next one. If the first workspace refuses and the second reports 1, the result is 1. The
  // fallback is used when none answers or there are no workspaces.
  tWspContext* head = KV_GetAllExistingWspCntxts();
  for (tWspContext* w = head; w; w = w->next == head ? nullptr : w->next) {
    int32_t mode = 0;
    if (w->workstation && query(w->workstation, &mode) == 0) return mode;
  }
  return fallback;
}

// Applies `apply` to the workstation of every workspace.
template <typename Apply>
void ForEveryWorkstation(Apply apply) {
  // The workspaces form a ring, so the walk stops on returning to the head, and an empty ring is
  // skipped altogether.
  tWspContext* head = KV_GetAllExistingWspCntxts();
  for (tWspContext* w = head; w; w = w->next == head ? nullptr : w->next)
    if (w->workstation) apply(w->workstation);
}

// A mode set through the hooks comes first, then what the first workspace showing the manikin
// reports, then 1.
int GetManikinShade(int graphID, int* mode) {
  if (!mode) return 3;
  Entry<KDS_Manikin>* m = Manikin(graphID);
  if (!m) return kNoRecord;
  *mode = m->shade >= 0 ? m->shade
                        : FirstShownMode(
                              [m](KDS_Workst ws, int32_t* out) {
                                return KDS_Manikin_GetShadeMode(m->handle, ws, out);
                              },
                              1);
  return 0;
}

// The identifier is checked before the mode, so an unknown manikin gives 25 even with an invalid
// mode.
int SetManikinShade(int graphID, int mode) {
  Entry<KDS_Manikin>* m = Manikin(graphID);
  if (!m) return kNoRecord;
  if (mode != 0 && mode != 1) return KDS_ERR_INVALID_ENUM;
  // The mode is stored even if no workstation shows the manikin at the moment; DisplayManikin
  // applies it later. Result codes of the single workstations below are not passed on.
  m->shade = mode;
  ForEveryWorkstation([m, mode](KDS_Workst ws) {
    if (KDS_Manikin_IsDisplayed(m->handle, ws)) KDS_Manikin_SetShadeMode(m->handle, ws, mode);
  });
  return 0;
}

// A workstation that draws geometry shaded whatever the study chose: the
// sight analysis's eye views show what the eye sees, so an opaque face
// hides what lies behind it there.
bool AlwaysShaded(KDS_Workst ws) {
  // A workstation that belongs to no workspace counts as an ordinary one.
  tWspContext* head = KV_GetAllExistingWspCntxts();
  for (tWspContext* w = head; w; w = w->next == head ? nullptr : w->next)
    if (w->workstation == ws)
      return w->input.type == KV_WSP_SIGHT_LEFT || w->input.type == KV_WSP_SIGHT_RIGHT;
  return false;
}

// Showing an environment that is displayed already skips the display call but still sets the shade
// mode, so a repeated call brings the workstation back to the stored choice.
int DisplayEnvironment(KDS_Workst ws, int graphID, int show) {
  Entry<KDS_EnvironRec*>* e = Environment(graphID);
  if (!e) return kNoRecord;
  if (!show) return KDS_Environ_UnDisplay(e->handle, ws);
  if (!KDS_Environ_IsDisplayed(e->handle, ws))
    if (int32_t rc = KDS_Environ_Display(e->handle, ws)) return rc;
  // This comes before the stored mode is looked at, so even a stored 0 leaves the eye views
  // shaded.
  if (AlwaysShaded(ws)) return KDS_Environ_SetShadeMode(e->handle, ws, 1);
  return e->shade >= 0 ? KDS_Environ_SetShadeMode(e->handle, ws, e->shade) : 0;
}

// The stored choice comes first, then the first ordinary workspace showing the environment. If
// there is none, the answer is 1 when the variable KORVEL_GEOM_SHADED exists, whatever its value,
// and 0 otherwise.
int GetEnvironmentShade(int graphID, int* on) {
  if (!on) return 3;
  Entry<KDS_EnvironRec*>* e = Environment(graphID);
  if (!e) return kNoRecord;
  *on = e->shade >= 0 ? e->shade
                      : FirstShownMode(
                            [e](KDS_Workst ws, int32_t* out) {
                              // A non-zero result makes FirstShownMode pass this workspace over.
                              // An eye view would report its forced shading and not the mode of
                              // the study.
                              if (!KDS_Environ_IsDisplayed(e->handle, ws) || AlwaysShaded(ws))
                                return 1;
                              return static_cast<int>(KDS_Environ_GetShadeMode(e->handle, ws, out));
                            },
                            std::getenv("KORVEL_GEOM_SHADED") ? 1 : 0);
  return 0;
}

int SetEnvironmentShade(int graphID, int on) {
  Entry<KDS_EnvironRec*>* e = Environment(graphID);
  if (!e) return kNoRecord;
  const int mode = on ? 1 : 0;
  // Kept for workstations that show the environment later. Eye views are left out of the loop
  // below, so switching shading off does not reach them.
  e->shade = mode;
  ForEveryWorkstation([e, mode](KDS_Workst ws) {
    if (KDS_Environ_IsDisplayed(e->handle, ws) && !AlwaysShaded(ws))
      KDS_Environ_SetShadeMode(e->handle, ws, mode);
  });
  return 0;
}

int CreateEnvironment(int envID, int* graphID) {
  return KV_DisplayEnvironmentCreate(envID, graphID);
}

// Target lines, vectors and arcs are shown by kind (every target line,
// the vector classes of the mask, the arc's category).
int DisplayOwnObject(KDS_Workst ws, int kind, int graphID, int show, int mask) {
  // The identifier only proves that a record exists; the display call then acts on every target
  // line of the workstation. Hiding one therefore hides them all.
  if (kind == KV_GA_TARGETLINE) {
    if (!KV_DisplayTargetLineRecord(graphID)) return kNoRecord;
    return show ? KDS_TargetLine_Display(ws) : KDS_TargetLine_UnDisplay(ws);
  }
  if (kind == KV_GA_VECTOR) {
    if (!KV_DisplayVectorRecord(graphID)) return kNoRecord;
    // The call sets which classes are visible. Showing with mask 0 means all classes, showing with
    // mask 4 passes 4, and hiding passes 0 whatever the mask is.
    return KDS_Vect3D_Display(ws, show ? (mask ? mask : KDS_VECT3D_ALL_CLASSES) : 0);
  }
  // The display shows arcs by category, so the category stored at creation is used here, and
  // hiding one arc hides the others of its category on that workstation.
  auto it = g_registry.arcs.find(graphID);
  if (it == g_registry.arcs.end() || !KDS_Arc3D_Exist(it->second.first)) return kNoRecord;
  return show ? KDS_Arc3D_Display(ws, it->second.second)
              : KDS_Arc3D_UnDisplay(ws, it->second.second);
}

// The world coordinate system of the start scene and the coordinate systems
// made here; the other kinds without display objects here are left alone.
int DisplayObject(KDS_Workst ws, int kind, int graphID, int show, int mask) {
  if (!Started()) return kNotStarted;
  if (kind == KV_GA_TARGETLINE || kind == KV_GA_VECTOR || kind == KV_GA_ARC3D)
    return DisplayOwnObject(ws, kind, graphID, show, mask);
  // Every animated arc is drawn by the one group list of the kind.
  if (kind == KV_GA_ANIMARC) return show ? KDS_AnimArc_Display(ws) : KDS_AnimArc_UnDisplay(ws);
  // A kind that is not handled here counts as success, so callers can pass any kind without
  // treating it as an error.
  if (kind != KV_GA_COORSYS) return 0;
  // The world system is not in the registry and is fetched from the start scene. Identifiers made
  // here start above its number, so the comparison cannot mistake one for the other.
  KDS_KorSys world =
      graphID == KV_WORLD_COORSYS_GRAPHID ? KV_GetWorldCoorSys() : KV_DisplayCoorSysRecord(graphID);
  if (!KDS_KorSys_Exist(world)) return kNoRecord;
  if (!show) return KDS_KorSys_UnDisplay(world, ws);
  // Asking to show a system that is already displayed succeeds without a second display call.
  return KDS_KorSys_IsDisplayed(world, ws) ? 0 : KDS_KorSys_Display(world, ws);
}

// Returns 0 when the box is filled, 1 when the manikin has no extent on this workstation, and
// otherwise an error code. Callers may use the box only after 0.
int ManikinBox(KDS_Workst ws, int graphID, KDS_MinMaxBox* box) {
  Entry<KDS_Manikin>* m = Manikin(graphID);
  if (!m || !box) return kNoRecord;
  // Starts as empty, so the box counts as filled only if the display says so.
  int32_t empty = 1;
  if (int32_t rc = KDS_Manikin_GetMinMaxBox(m->handle, ws, &empty, box)) return rc;
  return empty ? 1 : 0;
}

// Follows the same result convention as ManikinBox.
int EnvironmentBox(KDS_Workst ws, int graphID, KDS_MinMaxBox* box) {
  Entry<KDS_EnvironRec*>* e = Environment(graphID);
  if (!e || !box) return kNoRecord;
  int32_t empty = 1;
  if (int32_t rc = KDS_Environ_GetMinMaxBox(e->handle, ws, &empty, box)) return rc;
  return empty ? 1 : 0;
}

int UpdateManikin(int graphID) {
  Entry<KDS_Manikin>* m = Manikin(graphID);
  return m ? KDS_Manikin_Update(m->handle) : kNoRecord;
}

KDS_Manikin LookUp(int graphID) { return KV_DisplayManikinRecord(graphID); }

// A quality change re-facets the surfaces and faces of the environment.
int UpdateEnvObject(int graphID) {
  KDS_EnvironObjRec* object = KV_DisplayEnvObjectRecord(graphID);
  return object ? KDS_EnvironObj_Update(object) : kNoRecord;
}

}  // namespace

extern "C" {

// Needs a started display, because the last step creates a record. The hooks are set first, then
// the first environment is provided for.
int KV_DisplayInstall() {
  if (!Started()) return kNotStarted;
  tWspDisplayHooks hooks{};
  hooks.displayManikin = DisplayManikin;
  hooks.manikinDisplayed = ManikinDisplayed;
  hooks.getManikinShade = GetManikinShade;
  hooks.setManikinShade = SetManikinShade;
  hooks.displayEnvironment = DisplayEnvironment;
  hooks.getEnvironmentShade = GetEnvironmentShade;
  hooks.setEnvironmentShade = SetEnvironmentShade;
  hooks.createEnvironment = CreateEnvironment;
  hooks.displayObject = DisplayObject;
  hooks.manikinBox = ManikinBox;
  hooks.environmentBox = EnvironmentBox;
  hooks.updateManikin = UpdateManikin;
  KV_WspSetDisplayHooks(&hooks);
  KV_PrefmanSetRecordLookup(LookUp);
  KV_OptionsSetEnvObjUpdateHook(UpdateEnvObject);
  int graph = 0;
  // When environment 1 is registered already, nothing is created, so a second call does not leave
  // two records for it.
  if (KV_GraphAdminGetEnvironmentGraphID(1, &graph) == 0) return 0;
  if (int rc = KV_DisplayEnvironmentCreate(1, &graph)) return rc;
  tGAEnvElement element;
  KV_GraphAdminInitEnvElement(&element);
  element.envID = 1;
  // The administration is told the identifier from this registry, which is what the hooks later
  // receive. The record therefore has to be created before the element is inserted.
  element.graphID = graph;
  return KV_GraphAdminInsertEnvironment(&element);
}

// The hooks and lookups are withdrawn first, so that no other module reaches a record while the
// records are being deleted.
void KV_DisplayEnd() {
  KV_WspSetDisplayHooks(nullptr);
  KV_PrefmanSetRecordLookup(nullptr);
  KV_OptionsSetEnvObjUpdateHook(nullptr);
  // Once the display has stopped, its handles can no longer be used, so the entries are only
  // forgotten.
  if (Started()) {
    // Objects first: deleting an environment takes the objects linked only
    // into it along.
    for (auto& o : g_registry.objects) KDS_EnvironObj_Delete(&o.second);
    // From here on each handle is tested first, because the display may have dropped the record
    // while its entry remained.
    for (auto& t : g_registry.targetLines)
      if (KDS_TargetLine_Exist(t.second)) KDS_TargetLine_Delete(&t.second);
    for (auto& v : g_registry.vectors)
      if (KDS_Vect3D_Exist(v.second)) KDS_Vect3D_Delete(&v.second);
    for (auto& a : g_registry.arcs)
      if (KDS_Arc3D_Exist(a.second.first)) KDS_Arc3D_Delete(&a.second.first);
    for (auto& c : g_registry.coorSys)
      if (KDS_KorSys_Exist(c.second)) KDS_KorSys_Delete(&c.second);
    for (auto& e : g_registry.environments)
      if (KDS_Environ_Exist(e.second.handle)) KDS_Environ_Delete(&e.second.handle);
    for (auto& m : g_registry.manikins)
      if (KDS_Manikin_Exist(m.second.handle)) KDS_Manikin_Delete(&m.second.handle);
  }
  // This also resets the counters. Identifiers start at 1 again afterwards, so one kept from
  // before the end could name a different record.
  g_registry = Registry{};
}

// The identifier is cleared at once and set only at the end, so it stays 0 after any failure. The
// counter moves only when the display has made the record, so a failed creation uses up no number.
// The other create functions work the same way.
int KV_DisplayManikinCreate(long manikinID, int* graphID) {
  if (!graphID) return 3;
  *graphID = 0;
  if (!Started()) return kNotStarted;
  KDS_Manikin record = nullptr;
  if (int32_t rc = KDS_Manikin_Create(manikinID, &record)) return rc;
  const int id = g_registry.nextManikin++;
  // Indexing with a new identifier inserts an entry whose shade is -1, so the manikin starts in
  // the display's own mode.
  g_registry.manikins[id].handle = record;
  *graphID = id;
  return 0;
}

// Searches the map directly and not through Manikin(), so an entry can be removed even if its
// record is gone or the display has stopped; the result is then 0. Otherwise the display's code is
// returned, and the entry is erased even if that code is an error.
int KV_DisplayManikinDelete(int graphID) {
  auto it = g_registry.manikins.find(graphID);
  if (it == g_registry.manikins.end()) return kNoRecord;
  int32_t rc = 0;
  if (Started() && KDS_Manikin_Exist(it->second.handle))
    rc = KDS_Manikin_Delete(&it->second.handle);
  g_registry.manikins.erase(it);
  return rc;
}

// Null covers three cases: the display is not started, the identifier is unknown, or the record no
// longer exists.
KDS_Manikin KV_DisplayManikinRecord(int graphID) {
  Entry<KDS_Manikin>* m = Manikin(graphID);
  return m ? m->handle : nullptr;
}

int KV_DisplayEnvironmentCreate(int envID, int* graphID) {
  if (!graphID) return 3;
  *graphID = 0;
  if (!Started()) return kNotStarted;
  KDS_EnvironRec* record = nullptr;
  if (int32_t rc = KDS_Environ_Create(envID, &record)) return rc;
  const int id = g_registry.nextEnvironment++;
  g_registry.environments[id].handle = record;
  *graphID = id;
  return 0;
}

KDS_EnvironRec* KV_DisplayEnvironmentRecord(int graphID) {
  Entry<KDS_EnvironRec*>* e = Environment(graphID);
  return e ? e->handle : nullptr;
}

// For a picture, only an explicit choice of 0 stays unshaded: a stored 0 gives 0, while 1 and the
// unset -1 both give 1. The stored choice is not changed, and an environment that this workstation
// does not show is left alone with result 0.
int KV_DisplayEnvironmentForPicture(KDS_Workst ws, int graphID) {
  Entry<KDS_EnvironRec*>* e = Environment(graphID);
  if (!e) return kNoRecord;
  if (!KDS_Environ_IsDisplayed(e->handle, ws)) return 0;
  return KDS_Environ_SetShadeMode(e->handle, ws, e->shade == 0 ? 0 : 1);
}

int KV_DisplayEnvironmentDelete(int graphID) {
  auto it = g_registry.environments.find(graphID);
  if (it == g_registry.environments.end()) return kNoRecord;
  int32_t rc = 0;
  if (Started() && KDS_Environ_Exist(it->second.handle)) {
    // The display deletes the objects linked only into this environment:
    // their records must not be touched again.
    KDS_EnvironRec* environment = it->second.handle;
    // This has to run before the environment is deleted, since it reads fields of the object
    // records. An object linked into two environments has linkCount 2 and stays registered.
    for (auto o = g_registry.objects.begin(); o != g_registry.objects.end();) {
      KDS_EnvironObjRec* object = o->second;
      const bool onlyHere = object && object->linkCount == 1 && object->lastEnviron == environment;
      // erase returns the following iterator; stepping on from an erased one would be undefined.
      o = onlyHere ? g_registry.objects.erase(o) : std::next(o);
    }
    rc = KDS_Environ_Delete(&it->second.handle);
  }
  g_registry.environments.erase(it);
  return rc;
}

int KV_DisplayEnvObjectCreate(int type, unsigned long id, int* graphID) {
  if (!graphID) return 3;
  *graphID = 0;
  if (!Started()) return kNotStarted;
  // The display's key holds 32-bit signed numbers, so an identifier such as 0x80000000 would turn
  // negative in the conversion below and is refused.
  if (id > 0x7fffffffUL) return KDS_ERR_INVALID_ID;
  const int32_t key[2] = {type, static_cast<int32_t>(id)};
  KDS_EnvironObjRec* record = nullptr;
  if (int32_t rc = KDS_EnvironObj_Create(key, &record)) return rc;
  const int graph = g_registry.nextObject++;
  g_registry.objects[graph] = record;
  *graphID = graph;
  return 0;
}

int KV_DisplayEnvObjectDelete(int graphID) {
  auto it = g_registry.objects.find(graphID);
  if (it == g_registry.objects.end()) return kNoRecord;
  // There is no existence test for objects, so this relies on KV_DisplayEnvironmentDelete having
  // removed the entries of objects that went with their environment.
  const int32_t rc = Started() ? KDS_EnvironObj_Delete(&it->second) : 0;
  g_registry.objects.erase(it);
  return rc;
}

// Being registered is the only proof that an object exists, unlike the other kinds, where the
// display is asked as well.
KDS_EnvironObjRec* KV_DisplayEnvObjectRecord(int graphID) {
  if (!Started()) return nullptr;
  auto it = g_registry.objects.find(graphID);
  return it == g_registry.objects.end() ? nullptr : it->second;
}

int KV_DisplayTargetLineCreate(int category, int subtype, const float* start, const float* end,
                               int* graphID) {
  if (!graphID) return 3;
  *graphID = 0;
  if (!Started()) return kNotStarted;
  KDS_TargetLineHandle line = nullptr;
  if (int32_t rc = KDS_TargetLine_Create(category, subtype, start, end, &line)) return rc;
  const int id = g_registry.nextTargetLine++;
  g_registry.targetLines[id] = line;
  *graphID = id;
  return 0;
}

// Used by the hooks and the update as the one test of whether the line can still be drawn.
KDS_TargetLineHandle KV_DisplayTargetLineRecord(int graphID) {
  if (!Started()) return nullptr;
  auto it = g_registry.targetLines.find(graphID);
  return it != g_registry.targetLines.end() && KDS_TargetLine_Exist(it->second) ? it->second
                                                                                : nullptr;
}

// Moves the existing line, so its identifier stays the same. An unknown or vanished line gives 25.
int KV_DisplayTargetLineUpdate(int graphID, const float* start, const float* end) {
  KDS_TargetLineHandle line = KV_DisplayTargetLineRecord(graphID);
  return line ? KDS_TargetLine_Update(line, start, end) : kNoRecord;
}

int KV_DisplayTargetLineDelete(int graphID) {
  auto it = g_registry.targetLines.find(graphID);
  if (it == g_registry.targetLines.end()) return kNoRecord;
  int32_t rc = 0;
  // The handle is passed by address from inside the map, so the entry must not be erased until
  // this call is done.
  if (Started() && KDS_TargetLine_Exist(it->second)) rc = KDS_TargetLine_Delete(&it->second);
  g_registry.targetLines.erase(it);
  return rc;
}

int KV_DisplayVectorCreate(int type, const float* start, const float* direction, double length,
                           const char* label, int* graphID) {
  if (!graphID) return 3;
  *graphID = 0;
  if (!Started()) return kNotStarted;
  KDS_Vect3D vector = nullptr;
  if (int32_t rc = KDS_Vect3D_Create(type, start, direction, length, 1, label, 0, &vector))
    return rc;
  const int id = g_registry.nextVector++;
  // Only the handle is kept. Which vectors are visible is decided by the mask given to
  // DisplayObject, not by anything stored here.
  g_registry.vectors[id] = vector;
  *graphID = id;
  return 0;
}

KDS_Vect3D KV_DisplayVectorRecord(int graphID) {
  if (!Started()) return nullptr;
  auto it = g_registry.vectors.find(graphID);
  return it != g_registry.vectors.end() && KDS_Vect3D_Exist(it->second) ? it->second : nullptr;
}

// The type and label given at creation are not passed again; only the start, direction and length
// are.
int KV_DisplayVectorUpdate(int graphID, const float* start, const float* direction, double length) {
  KDS_Vect3D vector = KV_DisplayVectorRecord(graphID);
  return vector ? KDS_Vect3D_Update(vector, start, direction, length) : kNoRecord;
}

int KV_DisplayVectorColour(int graphID, const ColorMaterial* colour) {
  KDS_Vect3D vector = KV_DisplayVectorRecord(graphID);
  return vector ? KDS_Vect3D_Colour(vector, colour) : kNoRecord;
}

int KV_DisplayVectorDelete(int graphID) {
  auto it = g_registry.vectors.find(graphID);
  if (it == g_registry.vectors.end()) return kNoRecord;
  int32_t rc = 0;
  if (Started() && KDS_Vect3D_Exist(it->second)) rc = KDS_Vect3D_Delete(&it->second);
  g_registry.vectors.erase(it);
  return rc;
}

// Makes an arc with direction and label position 0, the same as KV_DisplayArc3DCreateStyled with
// zeros for both.
int KV_DisplayArc3DCreate(const ColorMaterial* colour, const KDS_CircleDef* circle, int category,
                          int* graphID) {
  if (!graphID) return 3;
  *graphID = 0;
  if (!Started()) return kNotStarted;
  KDS_Arc3DHandle arc = nullptr;
  if (int32_t rc = KDS_Arc3D_Create(colour, circle, category, 0, 0, nullptr, 0.0, &arc)) return rc;
  const int id = g_registry.nextArc++;
  // The category is stored beside the handle because the show and hide calls take the category and
  // not the arc.
  g_registry.arcs[id] = {arc, category};
  *graphID = id;
  return 0;
}

KDS_Arc3DHandle KV_DisplayArc3DRecord(int graphID) {
  if (!Started()) return nullptr;
  auto it = g_registry.arcs.find(graphID);
  return it != g_registry.arcs.end() && KDS_Arc3D_Exist(it->second.first) ? it->second.first
                                                                          : nullptr;
}

// The new circle does not touch the stored category, so the arc is still shown and hidden with the
// same group.
int KV_DisplayArc3DUpdate(int graphID, const KDS_CircleDef* circle) {
  KDS_Arc3DHandle arc = KV_DisplayArc3DRecord(graphID);
  return arc ? KDS_Arc3D_Update(arc, circle) : kNoRecord;
}

int KV_DisplayArc3DDelete(int graphID) {
  auto it = g_registry.arcs.find(graphID);
  if (it == g_registry.arcs.end()) return kNoRecord;
  int32_t rc = 0;
  if (Started() && KDS_Arc3D_Exist(it->second.first)) rc = KDS_Arc3D_Delete(&it->second.first);
  g_registry.arcs.erase(it);
  return rc;
}

int KV_DisplayCoorSysCreate(const float* origin, const float* x, const float* y, const float* z,
                            int* graphID) {
  if (!graphID) return 3;
  *graphID = 0;
  if (!Started()) return kNotStarted;
  KDS_KorSys record = nullptr;
  if (int32_t rc = KDS_KorSys_Create_OrthoKS(origin, x, y, z, &record)) return rc;
  // The first identifier is one above the world's, so DisplayObject can tell the two apart by
  // number alone.
  const int id = g_registry.nextCoorSys++;
  g_registry.coorSys[id] = record;
  *graphID = id;
  return 0;
}

KDS_KorSys KV_DisplayCoorSysRecord(int graphID) {
  if (!Started()) return nullptr;
  auto it = g_registry.coorSys.find(graphID);
  return it != g_registry.coorSys.end() && KDS_KorSys_Exist(it->second) ? it->second : nullptr;
}

// The world system's identifier is never in this map, so trying to delete it gives 25 and leaves
// the start scene's system alone.
int KV_DisplayCoorSysDelete(int graphID) {
  auto it = g_registry.coorSys.find(graphID);
  if (it == g_registry.coorSys.end()) return kNoRecord;
  int32_t rc = 0;
  if (Started() && KDS_KorSys_Exist(it->second)) rc = KDS_KorSys_Delete(&it->second);
  g_registry.coorSys.erase(it);
  return rc;
}

}  // extern "C"

extern "C" int KV_DisplayArc3DCreateStyled(const ColorMaterial* colour, const KDS_CircleDef* circle,
                                           int category, int direction, int labelPosition,
                                           int* graphID) {
  if (!graphID) return 3;
  *graphID = 0;
  if (!Started()) return kNotStarted;
  KDS_Arc3DHandle arc = nullptr;
  if (int32_t rc =
          KDS_Arc3D_Create(colour, circle, category, direction, labelPosition, nullptr, 0.0, &arc))
    return rc;
  // Uses the same counter and map as the plain arcs, so the lookup, update, delete and display
  // functions treat both alike.
  const int id = g_registry.nextArc++;
  g_registry.arcs[id] = {arc, category};
  *graphID = id;
  return 0;
}
