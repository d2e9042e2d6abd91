// The hull-surface window: elements, plane, smoothness, constraints and
// the stored surface.
#include "app/geometry/hullsurf.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/core/macroplay.h"
#include "app/core/undoredo.h"
#include "app/geometry/geoundo.h"
#include "app/geometry/kvgeoobj.h"
#include "app/geometry/kvlayer.h"
#include "app/toolkit/select.h"
#include "base/korvelpartnames.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "geom/groupobjects.h"
#include "geom/kgs.h"
#include "graphic/bdm.h"
#include "graphic/kdsenviron.h"
#include "graphic/kdsmansel.h"
#include "misc/tools/kv_utils.h"
#include "miscgeom/hullsurf.h"
#include "ngkernel/flat_interface/kvs_func_elements.h"
#include "ngkernel/flat_interface/kvs_func_manikin.h"
#include "ngkernel/flat_interface/kvs_func_mapping.h"
#include "ngkernel/flat_interface/kvs_func_names.h"
#include "ngkernel/flat_interface/kvs_func_skinpoints.h"
#include "ngkernel/flat_interface/kvs_func_triskin.h"

namespace {

// Size of the table of used elements; valid part numbers are 0 to 62. Numbers coming from names,
// lists or triangles are checked against it before they index the table.
constexpr int kParts = 63;
constexpr const char* kWin = "W_KV_HullSurface";
constexpr const char* kTitle = "TX_KV_HullSurfaceGeometry";

// The default calculator: the small geometry services' functions, which
// hold no constraints and give no surface.
void DefSmooth(double s) { setHullSurfaceSmoothness(s); }
void DefClear() { clearHullSurfaceConstraints(); }
void DefAdd(const tHullConstraints* c) { addHullSurfaceConstraints(c); }
int DefCount() { return getNumberOfPointsConstraints(); }
// Runs the computation and releases what it gave, then hands back an empty result. A caller that
// tests r.surface therefore takes the path without a surface.
void DefCompute(tHullResult* r) {
  tHullSurfaceResult inner{};
  computeHullSurface(&inner);
  DestroyHullSurfaceResult(&inner);
  *r = tHullResult{};
}
void DefDestroy(tHullResult* r) { *r = tHullResult{}; }
// The entries follow the order of the table's members: smoothness, clear, add, count, compute,
// destroy. It has to stand before State, whose initialiser copies it.
const tHullCalculator kDefault{DefSmooth, DefClear, DefAdd, DefCount, DefCompute, DefDestroy};

// What the window keeps between calls. used holds one flag per part number and is the truth behind
// both element lists, which are rebuilt from it. changed says that the constraints held no longer
// fit the elements or the plane: the next KV_HullSurfaceAddConstraints then clears the calculator
// first, and the next stored surface gets a new number from counter. Only KV_HullSurfaceCompute
// resets it. While it is false, points of further postures add up and the same surface is
// overwritten. last is the plane of the latest constraints, and pickMode the flag value a manikin
// pick writes.
struct State {
  tHullCalculator calc = kDefault;
  unsigned char used[kParts] = {};
  bool changed = true;
  int counter = 0;
  CPlanePV last{};
  bool registered = false;
  int lastCount = 0;
  int pickMode = 0;
} g;

DM_ID Obj(const char* path) { return KV_FindObject((std::string(kWin) + "." + path).c_str()); }
std::string Text(const char* path) {
  DM_ID o = Obj(path);
  const char* t = o ? BdmGetString(o, DMA_content, 0) : nullptr;
  return t ? t : "";
}
void SetText(const char* path, const std::string& t) {
  if (DM_ID o = Obj(path)) KV_SetStringNoRule(o, DMA_content, 0, t.c_str());
}
void Sensitive(const char* path, bool on) {
  if (DM_ID o = Obj(path)) BdmSetBoolean(o, DMA_sensitive, 0, on ? 1 : 0);
}
// 0 stands for no active manikin, whether the query failed or gave no positive number; callers
// test only for 0.
long Manikin() {
  long m = 0;
  return KVS_GetActiveManikin(&m) == 0 && m > 0 ? m : 0;
}
// Decides which parts appear in the lists; 0 and numbers outside the table are left out along with
// two fixed parts.
bool Listed(int id) { return id > 0 && id < kParts && id != 8 && id != 30; }

// Derives the buttons' state from the window and the calculator, so it has to run after the lists,
// the normal text or the constraints have changed. The normal text serves as the sign of a valid
// plane, since ShowNormal empties it when the plane is not found.
void UpdateButtons() {
  const bool man = Manikin() != 0;
  Sensitive("GB_Elements.PB_Add", man);
  Sensitive("GB_Elements.PB_Remove", man);
  DM_ID usedList = Obj("GB_Elements.LB_UsedElements");
  const bool apply = usedList && BdmGetInteger(usedList, DMA_itemcount, 0) > 0 &&
                     !Text("GB_Plane.ET_Normal").empty();
  Sensitive("PB_Apply", apply);
  Sensitive("GB_Options.CB_Update", apply);
  // When applying is not possible the automatic update is switched off as well, not just greyed;
  // otherwise KV_HullSurfaceUpdatePosture would still act on it.
  if (!apply)
    if (DM_ID cb = Obj("GB_Options.CB_Update")) BdmSetBoolean(cb, DMA_active, 0, 0);
  Sensitive("PB_Clear", g.calc.count() > 0);
}

// Rebuilds both lists from g.used and the active manikin's elements. With reset the flags are
// dropped first, so every element lands in the unused list; without it the earlier choice is kept.
// Without a manikin the flags are cleared in either case.
void FillLists(bool reset) {
  DM_ID usedList = Obj("GB_Elements.LB_UsedElements");
  DM_ID unusedList = Obj("GB_Elements.LB_UnusedElements");
  if (!usedList || !unusedList) return;
  BdmSetInteger(usedList, DMA_itemcount, 0, 0);
  BdmSetInteger(unusedList, DMA_itemcount, 0, 0);
  const long man = Manikin();
  if (!man) {
    std::memset(g.used, 0, sizeof g.used);
    UpdateButtons();
    return;
  }
  KV_SetGUIWaitCursor(1);
  tListObject names{};
  if (KVS_GetElementNames(man, &names.names) != 0) {
    KV_Message(kWin, KV_SEV_ERROR, KV_MB_OK, 23, nullptr, MSG_PAR_STRING, "KVS_GetElementNames",
               MSG_PAR_END);
  } else {
    if (reset) std::memset(g.used, 0, sizeof g.used);
    int nu = 0, nn = 0;
    for (int k = 0; k < names.names.count; ++k) {
      const int id = getIDByGenericPartName(names.names.names[k]);
      if (!Listed(id)) continue;
      long kind = 0;
      char* other = nullptr;
      GenOrIndName(man, names.names.names[k], MPM_ELEMENT, &kind, &other);
      const std::string shown = other && *other ? other : names.names.names[k];
      StrFreeF2(&other, __FILE__, __LINE__);
      DM_ID list = g.used[id] ? usedList : unusedList;
      // List positions start at 1 and each list is extended by one entry before that entry is
      // written. If the used parts are the first and third of three elements, they get places 1
      // and 2 and the second element place 1 of the other list.
      const int at = (g.used[id] ? ++nu : ++nn);
      BdmSetInteger(list, DMA_itemcount, 0, at);
      BdmSetStringIdx(list, DMA_content, static_cast<DM_UInt>(at), 0, shown.c_str());
      // The shown text may be an individual name, so the part number travels with the entry;
      // MoveSelected and ElementNames find the part by it and not by the text.
      BdmSetIntegerIdx(list, DMA_userdata, static_cast<DM_UInt>(at), 0, id);
      BdmSetBooleanIdx(list, DMA_active, static_cast<DM_UInt>(at), 0, 0);
    }
  }
  DestroyListObjectCont(&names, LT_NAMES);
  // Highlighting reads the part numbers out of the two lists and therefore has to wait until they
  // are filled.
  KV_HullSurfaceUpdateHighlight();
  UpdateButtons();
  KV_SetGUIWaitCursor(0);
}

// The display record of the active manikin; message 23 when its graph
// is missing.
int ManikinRecord(long man, KDS_Manikin* record) {
  int graph = 0;
  *record = nullptr;
  if (KV_GraphAdminGetManikinGraphID(static_cast<int>(man), &graph) == 0)
    *record = KV_DisplayManikinRecord(graph);
  if (*record) return 0;
  KV_Message("W_KV_PreferencesManikin", KV_SEV_ERROR, KV_MB_OK, 23, nullptr, MSG_PAR_STRING,
             "KV_GraphAdminGetManikinGraphID", MSG_PAR_END);
  return 23;
}

// The element names of a list's entries (by their part numbers).
std::vector<char*> ElementNames(const char* path) {
  std::vector<char*> out;
  DM_ID list = Obj(path);
  const int n = list ? static_cast<int>(BdmGetInteger(list, DMA_itemcount, 0)) : 0;
  for (int i = 1; i <= n; ++i) {
    const int id =
        static_cast<int>(BdmGetIntegerIdx(list, DMA_userdata, static_cast<DM_UInt>(i), 0));
    if (const char* name = getGenericPartNameByID(id)) out.push_back(const_cast<char*>(name));
  }
  return out;
}

// Changes only the flags of the selected entries and leaves moving them to FillLists, which
// rebuilds both lists from the flags. The value 1 makes a part used, 0 unused.
int MoveSelected(const char* from, unsigned char value) {
  DM_ID list = Obj(from);
  const int n = list ? static_cast<int>(BdmGetInteger(list, DMA_itemcount, 0)) : 0;
  for (int i = 1; i <= n; ++i)
    if (BdmGetBooleanIdx(list, DMA_active, static_cast<DM_UInt>(i), 0)) {
      const int id =
          static_cast<int>(BdmGetIntegerIdx(list, DMA_userdata, static_cast<DM_UInt>(i), 0));
      if (id >= 0 && id < kParts) g.used[id] = value;
    }
  g.changed = true;
  FillLists(false);
  return 0;
}

// Accepts only a name the store knows as a plane. notFound starts at 1, so a look-up that writes
// nothing counts as not found. With a null data pointer only the existence is checked.
bool Plane(const std::string& name, unsigned long* id, kvs_geometry_object* data) {
  unsigned long local = 0;
  long type = 0, notFound = 1;
  if (name.empty() || KGS_GetTypeAndIdsByName(name.c_str(), &local, &type, id, &notFound) != 0 ||
      notFound || type != GT_PLANE)
    return false;
  return !data || KGS_GetData(GT_PLANE, *id, data) == 0;
}

// Reads the plane by the name in the window, so a caller that changes the name or the plane has to
// store that first. On failure the normal text is emptied, which makes the next UpdateButtons
// disable applying.
int ShowNormal() {
  const std::string name = Text("GB_Plane.ET_Plane");
  unsigned long id = 0;
  ScopedGeoObject d;
  if (!Plane(name, &id, &d.r)) {
    KV_Message(kWin, KV_SEV_ERROR, KV_MB_OK, 155, nullptr, MSG_PAR_STRING, name.c_str(),
               MSG_PAR_END);
    SetText("GB_Plane.ET_Normal", "");
    Sensitive("GB_Plane.PB_FlipDirection", false);
    return 155;
  }
  char* t = nullptr;
  VectorToString(&d.r.data.planePV.normal, &t, 2);
  SetText("GB_Plane.ET_Normal", t ? t : "");
  StrFreeF2(&t, __FILE__, __LINE__);
  Sensitive("GB_Plane.PB_FlipDirection", true);
  return 0;
}

// A point set under the base name: the group "<B>G00" with points <B>i.
int StorePoints(const char* base, int n, const t3DPoint* points) {
  // For the base HS_CP this gives the group HS_CPG00 with the points HS_CP0, HS_CP1 and so on.
  const std::string groupName = std::string(base) + "G00";
  unsigned long local = 0, group = 0;
  long type = 0, notFound = 1;
  KGS_GetTypeAndIdsByName(groupName.c_str(), &local, &type, &group, &notFound);
  if (notFound) {
    // Nothing stored before and nothing to store now: no group is made and no undo step
    // registered.
    if (n <= 0) return 0;
    KV_GeoUndoInit(KV_GEOUNDO_CREATED);
    long g2 = 0, counter = 0;
    if (KV_CreateGeoGroup((std::string(base) + "G").c_str(), &counter, &g2) != 0) {
      KV_GeoUndoCancelUndo();
      return 54;
    }
    KV_GeoUndoAddObjectByGlobInd(static_cast<unsigned long>(g2));
    KV_GeoUndoSetUndo("TX_KV_CreateGeo");
    group = static_cast<unsigned long>(g2);
  } else {
    // The old points and their group go in one step (the store would drop
    // the group with its last point anyway); a group is made again below
    // for new points.
    tIDList members{0, nullptr};
    KV_GeoUndoInit(KV_GEOUNDO_DELETED);
    if (KGSU_GetObjectsOfGroup(group, 1L << (GT_POINT - 20301), &members) != 0) {
      KV_GeoUndoCancelUndo();
    } else {
      // The record of deleted objects needs their data, so the points and the group are added
      // while they still exist and the deletion follows.
      for (int k = 0; k < members.count; ++k)
        KV_GeoUndoAddObjectByGlobInd(static_cast<unsigned long>(members.ids[k]));
      KV_GeoUndoAddObjectByGlobInd(group);
      KV_UtilDeleteGeoObject(groupName.c_str());
      KV_GeoUndoSetUndo("TX_KV_DeleteGeo");
    }
    MemFreeF2(&members.ids, __FILE__, __LINE__);
  }
  if (n > 0) {
    KV_GeoUndoInit(KV_GEOUNDO_CREATED);
    // Deleting its last point may have taken the group with it.
    KGS_GetTypeAndIdsByName(groupName.c_str(), &local, &type, &group, &notFound);
    if (notFound) {
      long again = 0, counter = 0;
      if (KV_CreateGeoGroup((std::string(base) + "G").c_str(), &counter, &again) != 0) {
        KV_GeoUndoCancelUndo();
        return 54;
      }
      KV_GeoUndoAddObjectByGlobInd(static_cast<unsigned long>(again));
      group = static_cast<unsigned long>(again);
    }
    for (int i = 0; i < n; ++i) {
      // A new record for each point, released at the end of the pass. A point that cannot be
      // created is skipped and its number stays unused.
      ScopedGeoObject p;
      p.r.type = GT_POINT;
      p.r.data.point = points[i];
      long pg = 0, pl = 0;
      const std::string name = std::string(base) + std::to_string(i);
      const int rc =
          KV_UtilCreateGeoObjectWithName(&p.r, KV_LAYER_KIND_ANALYSIS, &pg, &pl, name.c_str(), 0);
      if (rc != 0 && rc != KV_GEO_NAME_TAKEN) continue;
      KGS_InsertGeoObjectIntoGroup(static_cast<unsigned long>(pg), group, 1);
      KV_GeoUndoAddObjectByGlobInd(static_cast<unsigned long>(pg));
    }
    KV_GeoUndoSetUndo("TX_KV_CreateGeo");
    // Joins the step closed above, for the new group or the deletion of the old one, with the step
    // of the new points, so that the replacement counts as one action.
    KV_GroupUndoActions(2, "TX_KV_CreateGeo");
  }
  return 0;
}

bool UpdateOption() {
  DM_ID cb = Obj("GB_Options.CB_Update");
  return cb && BdmGetBoolean(cb, DMA_active, 0);
}

void Swap(const char* shown, const char* hidden) {
  if (DM_ID a = Obj(shown)) BdmSetBoolean(a, DMA_visible, 0, 1);
  if (DM_ID b = Obj(hidden)) BdmSetBoolean(b, DMA_visible, 0, 0);
}
int ElementsPicked(KDS_InputList* s) { return KV_HullSurfaceElementsPicked(s); }
int PlanePicked(KDS_InputList* s) { return KV_HullSurfacePlanePicked(s); }
int ElementsCancelled(int) { return KV_HullSurfaceCancelESelection(); }
int PlaneCancelled(int) { return KV_HullSurfaceCancelPSelection(); }

// The macro command HullSurfaceAddConstraints.
bool Command(const std::string& name, Tcl_Interp*, int, const char*[], int* rc) {
  // Any other command name is declined without touching rc.
  if (name != "HullSurfaceAddConstraints") return false;
  if (rc) *rc = KV_HullSurfaceAddConstraints();
  return true;
}

// The constructor of the static object registers the command during static initialisation, so
// macros can use it without the window ever having been opened.
struct InstallCommands {
  InstallCommands() { KV_MacroAddCommandHook(Command); }
} g_installCommands;

}  // namespace

extern "C" {

// The table is copied, so the caller's may go afterwards; null brings the default back.
void KV_HullSurfaceSetCalculator(const tHullCalculator* c) { g.calc = c ? *c : kDefault; }
int KV_HullSurfaceLastConstraintCount(void) { return g.lastCount; }

int KV_HullSurfaceInit(void) {
  // The window can be opened repeatedly, but the update functions must be registered only once, or
  // each change would be handled several times.
  if (!g.registered) {
    g.registered = true;
    KV_AddUpdateFunction(kWin, 32, KV_HullSurfaceUpdateElementList);
    KV_AddUpdateFunction(kWin, 1, KV_HullSurfaceUpdatePosture);
  }
  FillLists(false);
  if (DM_ID w = KV_FindObject(kWin)) BdmSetBoolean(w, DMA_visible, 0, 1);
  return 0;
}

int KV_HullSurfaceAddElements(void) { return MoveSelected("GB_Elements.LB_UnusedElements", 1); }
int KV_HullSurfaceRemoveElements(void) { return MoveSelected("GB_Elements.LB_UsedElements", 0); }
int KV_HullSurfaceAddAllElements(void) {
  std::memset(g.used, 1, sizeof g.used);
  g.changed = true;
  FillLists(false);
  return 0;
}
int KV_HullSurfaceRemoveAllElements(void) {
  std::memset(g.used, 0, sizeof g.used);
  g.changed = true;
  FillLists(false);
  return 0;
}
int KV_HullSurfaceToggleAllElements(void) {
  // Inverts the flags of the whole table, not just those of the listed parts; the lists then
  // follow from it.
  for (unsigned char& u : g.used) u = u ? 0 : 1;
  g.changed = true;
  FillLists(false);
  return 0;
}

int KV_HullSurfacePlaneModified(void) {
  std::string name = Text("GB_Plane.ET_Plane");
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char may hold for letters outside ASCII.
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  SetText("GB_Plane.ET_Plane", name);
  const int rc = ShowNormal();
  // The held constraints belong to the former plane. They are cleared before UpdateButtons, which
  // enables the Clear button by their count.
  g.calc.clear();
  UpdateButtons();
  g.changed = true;
  return rc;
}

int KV_HullSurfaceFlipOrientation(void) {
  const std::string name = Text("GB_Plane.ET_Plane");
  unsigned long id = 0;
  ScopedGeoObject d;
  if (!Plane(name, &id, &d.r)) {
    KV_Message(kWin, KV_SEV_ERROR, KV_MB_OK, 155, nullptr, MSG_PAR_STRING, name.c_str(),
               MSG_PAR_END);
    return 155;
  }
  CPlanePV& p = d.r.data.planePV;
  p.normal = t3DVector{-p.normal.x, -p.normal.y, -p.normal.z};
  // Exchanging the two axes along with negating the normal keeps the system's handedness: if u × v
  // was the normal, v × u is its opposite.
  std::swap(p.u, p.v);
  auto fail = [](const char* call) {
    KV_Message(kWin, KV_SEV_ERROR, KV_MB_OK, 23, nullptr, MSG_PAR_STRING, call, MSG_PAR_END);
    return 23;
  };
  // The store is changed first; the display record, the workspaces and the normal text are then
  // refreshed from it in this order. g.changed need not be set, as KV_HullSurfaceAddConstraints
  // notices the new normal by comparing it with g.last.
  if (KGS_SetData(id, &d.r) != 0) return fail("KGS_SetData");
  int env = 0, graph = 0;
  if (KV_GraphAdminGetEnvironmentGraphID(1, &env) != 0)
    return fail("KV_GraphAdminGetEnvironmentGraphID");
  if (KV_GraphAdminGetEnvObjGraphID(env, GT_PLANE, static_cast<int>(id), &graph) != 0)
    return fail("KV_GraphAdminGetEnvObjGraphID");
  KDS_EnvironObjRec* r = KV_DisplayEnvObjectRecord(graph);
  if (!r || KDS_EnvironObj_Update(r) != 0) return fail("KDS_EnvironObj_Update");
  UpdateExistingWorkspaces(8);
  ShowNormal();
  g.calc.clear();
  UpdateButtons();
  return 0;
}

int KV_HullSurfaceSmoothScroll(int position) {
  // Positions are held within 0 to 100 and mapped to 0 to 1: 37 gives "0.37", and 150 is taken as
  // 100 and gives "1.00". g.changed is not touched, so a new smoothness alone does not lead to a
  // new surface name.
  if (position < 0) position = 0;
  if (position > 100) position = 100;
  const double s = position / 100.0;
  char t[16];
  std::snprintf(t, sizeof t, "%.2f", s);
  SetText("GB_Options.ET_Smoothness", t);
  SetText("GB_Options.SB_Smoothness", std::to_string(position));
  g.calc.setSmoothness(s);
  return 0;
}

int KV_HullSurfaceSmoothModified(void) {
  const std::string t = Text("GB_Options.ET_Smoothness");
  char* end = nullptr;
  const double s = std::strtod(t.c_str(), &end);
  // The condition is written as a negated range test so that a NaN, for which every comparison is
  // false, is refused as well. Trailing characters refuse the text too: "0.3x" does not count as
  // 0.3.
  if (t.empty() || !end || *end || !(s >= 0 && s <= 1)) {
    SetText("GB_Options.ET_Smoothness", "0.5");
    SetText("GB_Options.SB_Smoothness", "50");
    return 0;
  }
  SetText("GB_Options.SB_Smoothness", std::to_string(static_cast<int>(s * 100)));
  g.calc.setSmoothness(s);
  return 0;
}

int KV_HullSurfaceParametersAreValid(void) {
  unsigned long id = 0;
  if (!Plane(Text("GB_Plane.ET_Plane"), &id, nullptr)) return 0;
  for (unsigned char u : g.used)
    if (u) return 1;
  return 0;
}

// Collects points of the used elements in the present posture and passes them to the calculator
// together. There are two sources: the manikin's skin points and the centres of its skin
// triangles. Without a manikin it returns 0 and adds nothing, so callers that compute on 0 then
// work with what the calculator already holds.
int KV_HullSurfaceAddConstraints(void) {
  const long man = Manikin();
  if (!man) return 0;
  const std::string name = Text("GB_Plane.ET_Plane");
  unsigned long id = 0;
  {
    ScopedGeoObject probe;
    unsigned long l = 0;
    long type = 0, nf = 1;
    if (name.empty() || KGS_GetTypeAndIdsByName(name.c_str(), &l, &type, &id, &nf) != 0 || nf ||
        type != GT_PLANE) {
      KV_Message(kWin, KV_SEV_ERROR, KV_MB_OK, 155, nullptr, MSG_PAR_STRING, name.c_str(),
                 MSG_PAR_END);
      return 155;
    }
  }
  ScopedGeoObject d;
  if (KGS_GetData(GT_PLANE, id, &d.r) != 0) return 1;
  KV_SetGUIWaitCursor(1);
  std::vector<t3DPoint> points;
  tListObject skin{};
  if (KVS_GetSkinPoints(man, &skin.idPoints) == 0) {
    for (int k = 0; k < skin.idPoints.count; ++k) {
      char* generic = nullptr;
      // A skin point is traced to its part in three steps: id to generic name, name to element,
      // element to part number. A point that fails at one of them is left out without a message.
      if (KVS_MapId2Name(man, MPM_SKINPOINT, skin.idPoints.ids[k], OF_GENERIC, &generic) != 0 ||
          !generic) {
        kvsFreeString(&generic);
        continue;
      }
      char* element = nullptr;
      long kind = 0;
      if (KVS_MapElement2Type(man, generic, &element, &kind) == 0 && element) {
        const int part = getIDByGenericPartName(element);
        if (part >= 0 && part < kParts && g.used[part]) points.push_back(skin.idPoints.points[k]);
      }
      kvsFreeString(&element);
      kvsFreeString(&generic);
    }
  }
  DestroyListObjectCont(&skin, LT_POINTS_AND_IDS);
  tTriangleList* list = nullptr;
  if (KVS_InitTriangleList(man, &list) == 0 && list) {
    for (long k = 0; k < list->numOfTriangles; ++k) {
      const tSkinTriangle& t = list->triangles[k];
      if (t.partId < 0 || t.partId >= kParts || !g.used[t.partId]) continue;
      // The centroid stands for the triangle: corners (0,0,0), (3,0,0) and (0,3,0) give the point
      // (1,1,0).
      points.push_back(t3DPoint{(t.vertices[0]->x + t.vertices[1]->x + t.vertices[2]->x) / 3,
                                (t.vertices[0]->y + t.vertices[1]->y + t.vertices[2]->y) / 3,
                                (t.vertices[0]->z + t.vertices[1]->z + t.vertices[2]->z) / 3});
    }
  }
  if (list) KVS_DeleteTriangleList(&list);
  const CPlanePV& p = d.r.data.planePV;
  // Compares only the point and the normal, bit by bit; other axes in the same plane do not count
  // as a change. g.last starts as all zeros, so a first real plane differs from it.
  if (std::memcmp(&p.point, &g.last.point, sizeof p.point) != 0 ||
      std::memcmp(&p.normal, &g.last.normal, sizeof p.normal) != 0)
    g.changed = true;
  g.last = p;
  // Old points are dropped only after a change. With the same elements and plane the new ones are
  // added to them, which is how several postures come to share one hull.
  if (g.changed) {
    g.calc.clear();
    UpdateButtons();
  }
  // The points belong to the local vector and end with this function, so a calculator that keeps
  // them has to copy them during add. lastCount is the number from this call, not the calculator's
  // total.
  const tHullConstraints c{static_cast<int>(points.size()), points.data(), nullptr};
  g.lastCount = c.count;
  g.calc.add(&c);
  KV_SetGUIWaitCursor(0);
  return 0;
}

int KV_HullSurfaceCompute(void) {
  KV_Statusline(46, MSG_PAR_END);
  KV_SetGUIWaitCursor(1);
  tHullResult r{};
  g.calc.compute(&r);
  KV_Statusline(1, MSG_PAR_END);
  int rc = 0;
  // Every return from here on has to go through this, since it gives the result back to the
  // calculator that made it and takes away the wait cursor.
  auto finish = [&](int code) {
    g.calc.destroy(&r);
    KV_SetGUIWaitCursor(0);
    return code;
  };
  if (g.calc.count() <= 0) {
    // With the automatic update on, this runs after each posture change, so the missing
    // constraints are then passed over without a message.
    if (!UpdateOption()) KV_Message(kWin, KV_SEV_WARNING, KV_MB_OK, 34, nullptr, MSG_PAR_END);
    return finish(0);
  }
  if (!r.surface) {
    KV_Message(kWin, KV_SEV_ERROR, KV_MB_OK, 23, nullptr, MSG_PAR_END);
    return finish(23);
  }
  // Both point sets are replaced before the surface and register undo steps of their own. An empty
  // set removes the points stored earlier.
  StorePoints("HS_CP", r.cpCount, r.cp);
  StorePoints("HS_PCP", r.pcpCount, r.pcp);
  int env = 0;
  if (KV_GraphAdminGetEnvironmentGraphID(1, &env) != 0) {
    KV_Message(kWin, KV_SEV_ERROR, KV_MB_OK, 23, nullptr, MSG_PAR_STRING,
               "KV_GraphAdminGetEnvironmentGraphID", MSG_PAR_END);
    return finish(23);
  }
  // The number rises only when elements, plane or constraints have changed since the last stored
  // surface, so the first one is HUSUR1. Computing again without a change finds that name in the
  // store and modifies the surface instead of adding another.
  if (g.changed) {
    ++g.counter;
    g.changed = false;
  }
  char name[24];
  // From the hundredth surface on, all share the name HUSUR**, so each further one overwrites the
  // one before.
  if (g.counter > 99)
    std::snprintf(name, sizeof name, "HUSUR**");
  else
    std::snprintf(name, sizeof name, "HUSUR%d", g.counter);
  unsigned long l = 0, id = 0;
  long type = 0, nf = 1;
  KGS_GetTypeAndIdsByName(name, &l, &type, &id, &nf);
  if (!nf) {
    // The record of modified objects takes the present state, so the surface must be added before
    // KGS_SetData replaces its data.
    KV_GeoUndoInit(KV_GEOUNDO_MODIFIED);
    KV_GeoUndoAddObjectByGlobInd(id);
    if (KGS_SetData(id, r.surface) != 0) {
      KV_GeoUndoCancelUndo();
      return finish(0);
    }
    int graph = 0;
    KDS_EnvironObjRec* o = nullptr;
    // The display keeps a record of its own for the object, which has to be updated after the
    // store; the step is closed only when that has worked.
    if (KV_GraphAdminGetEnvObjGraphID(env, GT_BSPLINE_SURFACE, static_cast<int>(id), &graph) != 0 ||
        !(o = KV_DisplayEnvObjectRecord(graph)) || KDS_EnvironObj_Update(o) != 0) {
      KV_GeoUndoCancelUndo();
      KV_Message(kWin, KV_SEV_ERROR, KV_MB_OK, 23, nullptr, MSG_PAR_STRING, "KDS_EnvironObj_Update",
                 MSG_PAR_END);
      return finish(23);
    }
    KV_GeoUndoSetUndo(kTitle);
  } else {
    KV_GeoUndoInit(KV_GEOUNDO_CREATED);
    long g2 = 0, l2 = 0;
    const int made =
        KV_UtilCreateGeoObjectWithName(r.surface, KV_LAYER_KIND_ENVIRONMENT, &g2, &l2, name, 0);
    if (made != 0 && made != KV_GEO_NAME_TAKEN) {
      KV_GeoUndoCancelUndo();
      KV_Message(kWin, KV_SEV_ERROR, KV_MB_OK, 54, nullptr, MSG_PAR_END);
      return finish(54);
    }
    // A created object can be recorded only once it exists, so here the order is the reverse of
    // the modified case. The index is used and not the name, as the store may have given another
    // name.
    KV_GeoUndoAddObjectByGlobInd(static_cast<unsigned long>(g2));
    KV_GeoUndoSetUndo(kTitle);
  }
  return finish(rc);
}

// The manikin's elements may be different ones now, so the constraints go and the choice of
// elements starts afresh.
void KV_HullSurfaceUpdateElementList(int) {
  g.calc.clear();
  FillLists(true);
}

void KV_HullSurfaceUpdatePosture(int) {
  if (UpdateOption() && KV_HullSurfaceAddConstraints() == 0) KV_HullSurfaceCompute();
}

int KV_HullSurfaceApply(void) {
  const int rc = KV_HullSurfaceAddConstraints();
  return rc == 0 ? KV_HullSurfaceCompute() : rc;
}

int KV_HullSurfaceClearConstraints(void) {
  int answer = 0;
  KV_Message(kWin, KV_SEV_QUERY, KV_MB_YESNO, 42, &answer, MSG_PAR_END);
  if (answer == KV_ANS_YES) {
    g.calc.clear();
    // Besides emptying the calculator this makes the next surface count as a new one, with the
    // next number in its name.
    g.changed = true;
    UpdateButtons();
  }
  return 0;
}

int KV_HullSurfaceUpdateHighlight(void) {
  const long man = Manikin();
  if (!man) return 0;
  KDS_Manikin record = nullptr;
  if (const int rc = ManikinRecord(man, &record)) return rc;
  std::vector<char*> used = ElementNames("GB_Elements.LB_UsedElements");
  std::vector<char*> unused = ElementNames("GB_Elements.LB_UnusedElements");
  const tNameList normal{static_cast<int>(unused.size()), unused.data()};
  const tNameList lit{static_cast<int>(used.size()), used.data()};
  // The flag 1 goes to the elements not used and 0 to the used ones; KV_HullSurfaceClose passes 1
  // for the whole manikin to take the marking back. Both calls are needed, since an element that
  // has just left the used list has to lose its marking.
  int rc = KDS_Manikin_HighLightElements(record, &normal, 1);
  if (rc == 0) rc = KDS_Manikin_HighLightElements(record, &lit, 0);
  UpdateExistingWorkspaces(4);
  return rc ? 23 : 0;
}

int KV_HullSurfaceClose(void) {
  const long man = Manikin();
  if (!man) return 0;
  KDS_Manikin record = nullptr;
  if (ManikinRecord(man, &record) == 0) KDS_Manikin_HighLightTotal(record, 1);
  UpdateExistingWorkspaces(4);
  KV_HullSurfaceCancelESelection();
  KV_HullSurfaceCancelPSelection();
  return 0;
}

// Type 0 picks elements to remove, 1 elements to add, 2 a plane. The button is exchanged for its
// stop button only after the selection has started, so a failure leaves the window as it was.
int KV_HullSurfaceInitSelection(int type) {
  if (type < 0 || type > 2) {
    KV_Message(kWin, KV_SEV_ERROR, KV_MB_OK, 2, nullptr, MSG_PAR_END);
    return 2;
  }
  KV_SelectSetCancelFunc(nullptr);
  KV_SelectInit();
  if (type == 2) {
    const int rc =
        KV_InitSelection(KV_SELECT_ENVIRONMENT, 0, 0, 0x2000, PlanePicked, PlaneCancelled, 43);
    if (rc) return rc;
    Swap("GB_Plane.PB_Stop", "GB_Plane.PB_Select");
    return 0;
  }
  // Types 0 and 1 are at the same time the flag values that KV_HullSurfaceElementsPicked writes
  // into g.used; renumbering the types would break this.
  g.pickMode = type;
  const int rc =
      KV_InitSelection(KV_SELECT_MANIKIN, 0, 0x1, 0, ElementsPicked, ElementsCancelled, 25);
  if (rc) return rc;
  if (type == 0)
    Swap("GB_Elements.PB_StopRemove", "GB_Elements.PB_Remove");
  else
    Swap("GB_Elements.PB_StopAdd", "GB_Elements.PB_Add");
  return 0;
}

int KV_HullSurfaceElementsPicked(KDS_InputList* selection) {
  const long man = Manikin();
  if (!man) return 0;
  for (const KDS_InputElem* e = selection ? selection->first : nullptr; e; e = e->next) {
    if (e->kind != KDS_INPUT_MANIKIN || !e->payload.manikin.name) continue;
    char* element = nullptr;
    long kind = 0;
    const char* name = e->payload.manikin.name;
    int part = getIDByGenericPartName(name);
    // The picked name may already be an element's. Only when it gives no part number is it mapped
    // to its element, and the number then taken from that.
    if (part < 0 && KVS_MapElement2Type(man, name, &element, &kind) == 0 && element)
      part = getIDByGenericPartName(element);
    kvsFreeString(&element);
    if (part >= 0 && part < kParts) g.used[part] = static_cast<unsigned char>(g.pickMode);
  }
  g.changed = true;
  // The pick stays active, so further elements can follow until it is stopped; picking a plane, in
  // contrast, ends its selection.
  FillLists(false);
  return 0;
}

int KV_HullSurfacePlanePicked(KDS_InputList* selection) {
  const KDS_InputElem* e = selection && selection->count > 0 ? selection->first : nullptr;
  if (!e || e->kind != KDS_INPUT_ENVIRON) return 1;
  ScopedGeoObject d;
  const auto id = static_cast<unsigned long>(e->payload.environ.storeId);
  // Reading the object as a plane is the type check as well: anything else returns 1, with the
  // window and the running selection unchanged.
  if (KGS_GetData(GT_PLANE, id, &d.r) != 0) return 1;
  char* name = nullptr;
  KGS_GetName(id, &name);
  // The name must be in the window before ShowNormal, which reads the plane by that text.
  SetText("GB_Plane.ET_Plane", name ? name : "");
  StrFreeF2(&name, __FILE__, __LINE__);
  g.calc.clear();
  ShowNormal();
  UpdateButtons();
  g.changed = true;
  return KV_HullSurfaceCancelPSelection();
}

int KV_HullSurfaceCancelESelection(void) {
  KV_SelectSetWorkFunc(nullptr);
  KV_SelectSetCancelFunc(nullptr);
  KV_SelectInit();
  // Resets both pairs of buttons, so it need not know whether adding or removing was running and
  // can be called with no selection active, as KV_HullSurfaceClose does.
  Swap("GB_Elements.PB_Add", "GB_Elements.PB_StopAdd");
  Swap("GB_Elements.PB_Remove", "GB_Elements.PB_StopRemove");
  KV_Statusline(1, MSG_PAR_END);
  return 0;
}

int KV_HullSurfaceCancelPSelection(void) {
  KV_SelectSetWorkFunc(nullptr);
  KV_SelectSetCancelFunc(nullptr);
  KV_SelectInit();
  Swap("GB_Plane.PB_Select", "GB_Plane.PB_Stop");
  return 0;
}

}  // extern "C"
