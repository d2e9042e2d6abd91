// Package parts, point markers and the adjustment window.
#include "app/vehicle/packagegeo.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "app/core/kvdlgutil.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/geometry/kvgeoobj.h"
#include "app/geometry/kvlayer.h"
#include "app/geometry/ppdsta.h"
#include "app/geometry/rotategeo.h"
#include "app/geometry/translategeo.h"
#include "app/toolkit/kvgeoutil.h"
#include "app/vehicle/packagedef.h"
#include "base/fname.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "geom/kgs.h"
#include "graphic/bdm.h"
#include "miscgeom/proptools.h"

namespace {

// Loads five package parts from SAT files, places each on a package point and lets seven
// adjustments shift or turn some of them; four point markers can be shown as well. A slider or
// edit field stores a value in g.adj, ShowSlider clamps and displays it, Apply converts it to a
// part's offset or target angle, and MovePart moves the group. All of this shares the one State g.
// InitAdjust has to run before LoadGeometry, because loading places the parts by the offsets and
// targets it prepares.
constexpr double kPi = 3.141592653589793;

// t is the offset from the package point at which the reference point should stand. target is the
// wanted angle and applied the angle the loaded group has already been turned by, so only their
// difference is still to be rotated.
struct Part {
  const char* file;
  const char* group;
  const char* ref;
  const char* point;
  double t[3];
  int target, applied;
};

// showGeometry holds what is wanted and geometryLoaded what is there; they start as 1 and 0, so
// action 3 can load the parts without action 1. adjustValuesRead makes later reads keep the
// current values.
struct State {
  KV_PackageAdjustment adj[7] = {};
  KV_PackageAdjustment backup[7] = {};
  // Apply addresses the parts by index: 0 and 1 shift together with the seat, 4 follows the wheel.
  // A changed order must be changed there too.
  Part parts[5] = {{"PPDCUSUR", "PPDCUGRP", "PPDCURP", "SGRP", {0, 0, 0}, 0, 0},
                   {"PPDBRSUR", "PPDBRGRP", "PPDBRRP", "SGRP", {0, 0, 0}, 0, 0},
                   {"PPDFLSUR", "PPDFLGRP", "PPDFLRP", "AHP", {0, 0, 0}, 0, 0},
                   {"PPDRFSUR", "PPDRFGRP", "PPDRFRP", "SGRP", {0, 0, 0}, 0, 0},
                   {"PPDSWSUR", "PPDSWGRP", "PPDSWRP", "SW", {0, 0, 0}, 0, 0}};
  int showPoints = 1, showGeometry = 1, geometryLoaded = 0, adjustInitialised = 0,
      adjustValuesRead = 0;
};
State g;

// The order is that of g.adj, and the text after "GB_" also names the controls inside each group
// box.
const char* const kGroups[7] = {"GB_SeatTrack",     "GB_SeatHeight",  "GB_SeatPan",   "GB_SeatBack",
                                "GB_WheelPosition", "GB_WheelHeight", "GB_WheelPlane"};
// Runs parallel to kMarkerPoints: the marker at an index stands on the point at the same index.
const char* const kMarkers[4] = {"PPDSGRP", "PPDAHP", "PPDBOF", "PPDSW"};
const char* const kMarkerPoints[4] = {"SGRP", "AHP", "BOF", "SW"};

// Index 0 with "SB_" gives W_KV_PackageGeoAdjust.GB_Box.GB_SeatTrack.SB_SeatTrack.
DM_ID Obj(int index, const char* prefix) {
  const std::string base = std::string(kGroups[index]).substr(3);
  return KV_FindObject(
      (std::string("W_KV_PackageGeoAdjust.GB_Box.") + kGroups[index] + "." + prefix + base)
          .c_str());
}

// Returns the global id, or 0 when the look-up fails or finds nothing, so callers also use it as
// an existence test. type is written only on success.
unsigned long IdOf(const char* name, long* type = nullptr) {
  unsigned long local = 0, global = 0;
  long t = 0, notFound = 1;
  if (KGS_GetTypeAndIdsByName(name, &local, &t, &global, &notFound) != 0 || notFound) return 0;
  if (type) *type = t;
  return global;
}

void Protect(unsigned long id) {
  if (PM_Property* set = KV_PackageGeoCreateProtectionProperties()) {
    PM_ManagerRegisterPropByIndex(id, set);
    PM_PropertyFree(&set);
  }
}

// Also deletes the object, after its protection is taken off. A name that does not exist is
// skipped.
void Unprotect(const char* name) {
  if (unsigned long id = IdOf(name)) {
    PM_ManagerDeregisterPropByIndex(id);
    KV_UtilDeleteGeoObject(name);
  }
}

// The fraction is cut toward zero: 12.9 becomes 12.
int Length(const char* code) {
  double v = 0;
  KV_PackageGetLength(code, &v);  // a missing code counts as 0
  return static_cast<int>(v);
}
int Angle(const char* code) {
  double v = 0;
  KV_PackageGetAngle(code, &v);
  return static_cast<int>(v);
}
double AngleRad(const char* code) {
  double v = 0;
  KV_PackageGetAngle(code, &v);
  return v * kPi / 180.0;
}

void Updated() {
  UpdateExistingWorkspaces(8);
  KV_UpdateAnalysis(16);
}

// An adjustment whose min equals its max gets a disabled bar at 0 and keeps its current value
// unclamped; this branch also keeps the division below from dividing by zero. Otherwise current is
// clamped in g.adj itself, so it must run before Apply uses the value.
void ShowSlider(int i) {
  KV_PackageAdjustment& a = g.adj[i];
  DM_ID bar = Obj(i, "SB_");
  if (a.max == a.min) {
    if (bar) {
      BdmSetBoolean(bar, DMA_sensitive, 0, 0);
      BdmSetInteger(bar, DMA_userdata, 0, 0);
    }
  } else {
    if (a.current < a.min) a.current = a.min;
    if (a.current > a.max) a.current = a.max;
    if (bar) {
      BdmSetBoolean(bar, DMA_sensitive, 0, 1);
      // Maps the range to 0 to 1000 in whole numbers: with 10 to 30 and current 25, 15 * 1000 / 20
      // gives 750.
      BdmSetInteger(bar, DMA_userdata, 0, (a.current - a.min) * 1000 / (a.max - a.min));
    }
  }
  auto text = [](DM_ID id, int v) {
    if (id) BdmSetString(id, DMA_content, 0, std::to_string(v).c_str());
  };
  if (DM_ID id = KV_FindObject((std::string("W_KV_PackageGeoAdjust.GB_Box.") + kGroups[i] + ".ST_" +
                                std::string(kGroups[i]).substr(3) + "Min")
                                   .c_str()))
    BdmSetString(id, DMA_content, 0, std::to_string(a.min).c_str());
  if (DM_ID id = KV_FindObject((std::string("W_KV_PackageGeoAdjust.GB_Box.") + kGroups[i] + ".ST_" +
                                std::string(kGroups[i]).substr(3) + "Max")
                                   .c_str()))
    BdmSetString(id, DMA_content, 0, std::to_string(a.max).c_str());
  text(Obj(i, "ET_"), a.current);
}

// Mode 0 shifts the part, any other mode turns it. Without loaded geometry it reports success, so
// adjustments can be set before the parts exist.
int MovePart(int mode, int index) {
  if (!g.geometryLoaded) return 0;
  Part& p = g.parts[index];
  long type = 0;
  const unsigned long ref = IdOf(p.ref, &type);
  const unsigned long group = IdOf(p.group);
  double point[3];
  // The type is checked because data.point is read below. The package point must be found for a
  // rotation too.
  if (!ref || type != GT_POINT || !group || KV_PackageGetPoint(p.point, point) != 0) return 1;
  ScopedGeoObject r;
  if (KGS_GetData(GT_POINT, ref, &r.r) != 0) return 1;
  const t3DPoint R = r.r.data.point;
  // Both bypass flags stay on just for these moves; a return added before they are switched off
  // would leave them on.
  KV_TranslateSwitchBypassFlag(1);
  KV_RotateSwitchBypassFlag(1);
  int rc = 0;
  if (mode == 0) {
    // The shift is the wanted place minus where the reference point is now: point x 500, offset 20
    // and reference at 480 give 40.
    rc = KV_TranslateObject(group, point[0] - R.x + p.t[0], point[1] - R.y + p.t[1],
                            point[2] - R.z + p.t[2]);
  } else if (p.target != p.applied) {
    // Brings the reference point to the origin, turns by the missing angle and goes back, so the
    // part turns about its own reference point. With target 25 and applied 20 it turns by 5.
    rc = KV_TranslateObject(group, -R.x, -R.y, -R.z);
    if (rc == 0) rc = KV_RotateObject("Y", group, p.target - p.applied);
    if (rc == 0) rc = KV_TranslateObject(group, R.x, R.y, R.z);
    if (rc == 0) p.applied = p.target;
  }
  KV_TranslateSwitchBypassFlag(0);
  KV_RotateSwitchBypassFlag(0);
  return rc ? 1 : 0;
}

// Each case recomputes the complete offset or target from g.adj instead of adding a step, so
// repeating a call does not accumulate.
int Apply(int i) {
  const KV_PackageAdjustment* a = g.adj;
  switch (i) {
    case 0:
    case 1: {
      // Track and height both enter the offset, whichever of them changed, and a maximum of 0 or
      // less contributes nothing. With both angles 0, track 30 above its default and height 10
      // above give t = {-30, 0, 10}.
      const double dt = a[0].max > 0 ? a[0].current - a[0].def : 0;
      const double dh = a[1].max > 0 ? a[1].current - a[1].def : 0;
      const double s = AngleRad("STR"), h = AngleRad("SHSA");
      for (int k = 0; k < 2; ++k) {
        g.parts[k].t[0] = -std::cos(s) * dt - std::sin(h) * dh;
        g.parts[k].t[1] = 0;
        g.parts[k].t[2] = std::sin(s) * dt + std::cos(h) * dh;
      }
      if (int rc = MovePart(0, 0)) return rc;
      return MovePart(0, 1);
    }
    case 2:
      g.parts[0].target = a[2].current;
      return MovePart(1, 0);
    case 3:
      g.parts[1].target = a[3].current;
      return MovePart(1, 1);
    case 4:
    case 5:
      g.parts[4].t[0] = a[4].max > 0 ? -(a[4].current - a[4].def) : 0;
      g.parts[4].t[1] = 0;
      g.parts[4].t[2] = a[5].max > 0 ? a[5].current - a[5].def : 0;
      return MovePart(0, 4);
    case 6:
      // The wheel turns with the opposite sign to the seat angles: a value of 25 gives target -25.
      g.parts[4].target = -a[6].current;
      return MovePart(1, 4);
    default:
      return 1;
  }
}

// Stops at the first failure, leaving the later adjustments unapplied.
int ApplyAll() {
  for (int i = 0; i < 7; ++i)
    if (int rc = Apply(i)) return rc;
  return 0;
}

void DeleteGeometry() {
  if (!g.geometryLoaded) return;
  for (int i = 0; i < 5; ++i) {
    Unprotect(g.parts[i].group);
    if (i >= 1 && i <= 3) Unprotect(g.parts[i].ref);
  }
  Updated();
  g.geometryLoaded = 0;
}

// Lists the names already in use, one per line; an empty result means that all are free.
std::string Conflicts(const char* const* names, int count, const char* indent) {
  std::string list;
  for (int i = 0; i < count; ++i)
    if (IdOf(names[i])) list += std::string(indent) + names[i] + "\n";
  return list;
}

int Conflict(const char* window, const std::string& list) {
  KV_MessageModule(window, "PKG", KV_SEV_ERROR, KV_MB_OK, 1300, nullptr, MSG_PAR_STRING,
                   list.c_str(), MSG_PAR_END);
  return 1300;
}

// Returns 0, 1300 for names already in use, 13 for a path or file that fails, or 1 when a part
// cannot be placed. The names are checked before anything is loaded.
int LoadGeometry() {
  if (g.geometryLoaded) return 0;
  const char* names[10];
  for (int i = 0; i < 5; ++i) names[2 * i] = g.parts[i].group, names[2 * i + 1] = g.parts[i].ref;
  const std::string list = Conflicts(names, 10, "  ");
  if (!list.empty()) return Conflict("W_KV_PackageDefine", list);
  for (Part& p : g.parts) {
    char path[256];
    std::snprintf(path, sizeof path, "%%KORVEL_RT%%/packages/default/%s.SAT", p.file);
    if (FlnEvaluatePath(path, sizeof path) != 0) return 13;
    tGeoIDList objects{};
    tIDList groups{};
    const long rc = KGS_LoadFromFile(path, &objects, &groups, nullptr);
    if (rc == 0) {
      KV_AddObjectsToEnvironment(&objects, &groups);
      for (long k = 0; k < objects.count; ++k)
        Protect(static_cast<unsigned long>(objects.globalIDs[k]));
      for (int k = 0; k < groups.count; ++k) Protect(static_cast<unsigned long>(groups.ids[k]));
    }
    // Freed before rc is tested, so a failed load releases the lists as well.
    MemFreeF2(&objects.types, nullptr, 0);
    MemFreeF2(&objects.localIDs, nullptr, 0);
    MemFreeF2(&objects.globalIDs, nullptr, 0);
    MemFreeF2(&groups.ids, nullptr, 0);
    if (rc != 0) return 13;
    // A freshly loaded part has not been turned yet, whatever angle an earlier copy had.
    p.applied = 0;
  }
  // Must be set before the parts are placed: while it is 0, MovePart does nothing and
  // DeleteGeometry returns at once, so the clean-up below would not work.
  g.geometryLoaded = 1;
  for (int i = 0; i < 5; ++i) {
    if (MovePart(0, i) != 0 || MovePart(1, i) != 0) {
      DeleteGeometry();
      if (DM_ID m = KV_FindObject("W_KV_Main.M_Package.MI_PackageShowGeo"))
        BdmSetBoolean(m, DMA_sensitive, 0, 0);
      return 1;
    }
  }
  Updated();
  return 0;
}

// The marker names must be free, which is why action 22 hides the markers before showing them
// again.
int ShowMarkers() {
  const std::string list = Conflicts(kMarkers, 4, " ");
  if (!list.empty()) return Conflict("W_KV_Main", list);
  for (int i = 0; i < 4; ++i) {
    double p[3];
    // The result is not tested: a point that is not found is set to 0, 0, 0, and its marker stands
    // at the origin.
    KV_PackageGetPoint(kMarkerPoints[i], p);
    kvs_geometry_object r{};
    r.type = GT_POINT;
    r.data.point = {p[0], p[1], p[2]};
    long global = 0, local = 0;
    const int rc = KV_UtilCreateGeoObjectWithName(&r, KV_LAYER_KIND_ENVIRONMENT, &global, &local,
                                                  kMarkers[i], 0);
    DestroyGeoObjCont(&r);
    if (rc != 0 || global <= 0) return 54;
    Protect(static_cast<unsigned long>(global));
  }
  g.showPoints = 1;
  Updated();
  return 0;
}

// Leaves the refresh to the caller, so action 22 refreshes once, at the end of ShowMarkers.
void HideMarkers() {
  for (const char* name : kMarkers) Unprotect(name);
  g.showPoints = 0;
}

// Runs before every action to bring the flags in line with the objects that still exist. One
// missing part group is enough to remove the remaining parts and disable their menu entry.
void Consistency() {
  if (g.showPoints && g.geometryLoaded) {
    bool all = true;
    for (const char* name : kMarkers) all = all && IdOf(name);
    if (!all) {
      if (DM_ID m = KV_FindObject("W_KV_Main.M_Package.MI_PackageShowPoints"))
        BdmSetBoolean(m, DMA_sensitive, 0, 0);
      g.showPoints = 0;
    }
  }
  if (g.showGeometry && g.geometryLoaded) {
    bool all = true;
    for (const Part& p : g.parts) all = all && IdOf(p.group);
    if (!all) {
      if (DM_ID m = KV_FindObject("W_KV_Main.M_Package.MI_PackageShowGeo"))
        BdmSetBoolean(m, DMA_sensitive, 0, 0);
      DeleteGeometry();
      if (!g.geometryLoaded) g.showGeometry = 0;
    }
  }
}

void InitAdjust() {
  if (g.adjustInitialised) return;
  KV_PackageGeoReadValues();
  for (Part& p : g.parts) p.t[0] = p.t[1] = p.t[2] = 0;
  const int targets[5] = {g.adj[2].def, g.adj[3].def, 0, 0, g.adj[6].def};
  for (int i = 0; i < 5; ++i) g.parts[i].target = targets[i];
  for (int i = 0; i < 7; ++i) ShowSlider(i);
  // The geometry is not loaded yet, so this moves nothing and only fills t and target from the
  // current values.
  ApplyAll();
  g.adjustInitialised = 1;
}

}  // namespace

extern "C" {

// Resets the records only. Parts still present keep their names, and the next LoadGeometry then
// returns 1300.
void KV_PackageGeoClear(void) { g = State(); }

PM_Property* KV_PackageGeoCreateProtectionProperties(void) { return KV_PackageNewProtectionSet(); }

void KV_PackageGeoReadValues(void) {
  // Rows are min, max and default in the order of kGroups. The two wheel travels default to the
  // middle, rounded down: 75 gives 37.
  const int values[7][3] = {
      {0, Length("STL"), Length("TEAS")},
      {0, Length("SHT"), Length("SHBS")},
      {Angle("CAMIN"), Angle("CAMAX"), Angle("CA")},
      {Angle("SRAMIN"), Angle("SRAMAX"), Angle("SRA")},
      {0, Length("WWAT"), static_cast<int>(Length("WWAT") / 2)},
      {0, Length("WHAT"), static_cast<int>(Length("WHAT") / 2)},
      {Angle("SWTAMIN"), Angle("SWTAMAX"), Angle("SWTA")},
  };
  for (int i = 0; i < 7; ++i) {
    KV_PackageAdjustment& a = g.adj[i];
    a.min = values[i][0];
    a.max = values[i][1];
    a.def = values[i][2];
    // The first read starts at the default; later reads keep the user's value and only clamp it,
    // so 80 becomes 60 when the range shrinks to 0 to 60.
    if (!g.adjustValuesRead) {
      a.current = a.def;
    } else {
      if (a.current < a.min) a.current = a.min;
      if (a.current > a.max) a.current = a.max;
    }
  }
  g.adjustValuesRead = 1;
}

// Points into the live state, so the values seen through it change with later calls. Null outside
// 0 to 6.
const KV_PackageAdjustment* KV_PackageGeoGetAdjustment(int index) {
  return index >= 0 && index < 7 ? &g.adj[index] : nullptr;
}

int KV_PackageGeoGetPart(int part, double* translation, int* applied) {
  if (part < 0 || part > 4) return 1;
  if (translation)
    for (int k = 0; k < 3; ++k) translation[k] = g.parts[part].t[k];
  if (applied) *applied = g.parts[part].applied;
  return 0;
}

int KV_PackageGeoSetCurrent(int index, int value) {
  if (index < 0 || index > 6) return 1;
  g.adj[index].current = value;
  ShowSlider(index);
  const int rc = Apply(index);
  Updated();
  return rc;
}

int KV_PackageGeoCallbackScroller(int index) {
  if (index < 0 || index > 6) return 1;
  KV_PackageAdjustment& a = g.adj[index];
  DM_ID bar = Obj(index, "SB_");
  const int position = bar ? static_cast<int>(BdmGetInteger(bar, DMA_userdata, 0)) : 0;
  // The inverse of ShowSlider's mapping: for -20 to 40, position 250 gives -20 + 60 * 250 / 1000 =
  // -5.
  return KV_PackageGeoSetCurrent(index, a.min + (a.max - a.min) * position / 1000);
}

int KV_PackageGeoCallbackET(int index) {
  if (index < 0 || index > 6) return 1;
  DM_ID field = Obj(index, "ET_");
  const char* text = field ? BdmGetString(field, DMA_content, 0) : nullptr;
  double v = 0;
  // Unreadable text puts the stored value back in the field and counts as success. The 1e9 limit
  // keeps the cast to int below in range.
  if (!text || StrToDouble(text, &v) != 0 || !std::isfinite(v) || std::fabs(v) > 1e9) {
    ShowSlider(index);
    return 0;
  }
  return KV_PackageGeoSetCurrent(index, static_cast<int>(v));
}

int KV_PackageGeoCallback(int action) {
  Consistency();
  switch (action) {
    case 1:
      if (g.showGeometry && g.geometryLoaded) return 0;
      InitAdjust();
      if (int rc = LoadGeometry()) return rc;
      g.showGeometry = 1;
      return ApplyAll();
    case 2:
      // When showing is wanted but nothing is loaded, the flag is still cleared, so action 3 no
      // longer loads the parts.
      if (!g.showGeometry) return 0;
      DeleteGeometry();
      g.showGeometry = 0;
      return 0;
    case 3: {
      InitAdjust();
      // InitAdjust reads the package only once, so changed package values are fetched here on
      // every later call.
      KV_PackageGeoReadValues();
      for (int i = 0; i < 7; ++i) ShowSlider(i);
      if (g.showGeometry && !g.geometryLoaded)
        if (int rc = LoadGeometry()) return rc;
      const int rc = ApplyAll();
      Updated();
      return rc;
    }
    case 10:
      InitAdjust();
      for (int i = 0; i < 7; ++i) g.backup[i] = g.adj[i];
      return 0;
    case 11:
      // Restores the whole records saved by action 10, ranges and defaults included, not just the
      // current values.
      for (int i = 0; i < 7; ++i) g.adj[i] = g.backup[i];
      for (int i = 0; i < 7; ++i) ShowSlider(i);
      return ApplyAll();
    case 12:
      for (KV_PackageAdjustment& a : g.adj) a.current = a.def;
      for (int i = 0; i < 7; ++i) ShowSlider(i);
      return ApplyAll();
    case 20:
      return ShowMarkers();
    case 21:
      HideMarkers();
      Updated();
      return 0;
    case 22: {
      // Remembered first, because HideMarkers clears the flag.
      const bool shown = g.showPoints != 0;
      HideMarkers();
      if (shown) return ShowMarkers();
      return 0;
    }
    default:
      return 1;
  }
}

}  // extern "C"
