// Motion silhouettes: the swept region of the manikin's skin in a plane,
// frame by frame over the key-frame motion, as faces and polylines.
#include "app/geometry/motionsil.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/core/kvdlgutil.h"
#include "app/core/kvhooks.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/core/manstate.h"
#include "app/core/undoredo.h"
#include "app/geometry/creategeo_special.h"
#include "app/geometry/geoundo.h"
#include "app/geometry/kvgeoobj.h"
#include "app/toolkit/kvgeonameselect.h"
#include "app/toolkit/kvprogress.h"
#include "base/baseutils.h"
#include "base/kgsconvutil.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "geom/kgs.h"
#include "graphic/bdm.h"
#include "misc/motion/inbetween.h"
#include "misc/sight/sight_geometry.h"
#include "ngkernel/flat_interface/kvs_func_manikin.h"
#include "ngkernel/flat_interface/kvs_func_triskin.h"

namespace {
// Installed by KV_MotionSilhouetteSetAutosave (the header says by whom).
int (*g_autosaveIsActive)(void) = nullptr;
int (*g_autosaveActivate)(void) = nullptr;
int (*g_autosaveDeactivate)(void) = nullptr;
}  // namespace

extern "C" void KV_MotionSilhouetteSetAutosave(int (*autosaveIsActive)(void),
                                               int (*autosaveActivate)(void),
                                               int (*autosaveDeactivate)(void)) {
  g_autosaveIsActive = autosaveIsActive;
  g_autosaveActivate = autosaveActivate;
  g_autosaveDeactivate = autosaveDeactivate;
}

namespace {

// The analysis windows' face of a slice and skin computation (installed by
// them while the program loads).
int (*g_createFace)(int, const t3DPolygon*, const CPlanePV*, int, long*) = nullptr;
// May stay null: FrameUpdate then leaves the skin out. Without g_createFace and without a test
// builder, StoreFaces makes no faces.
int (*g_computeSkin)() = nullptr;

constexpr const char* kWin = "W_KV_MotionSilhouette";
constexpr const char* kUndo = "TX_KV_CreateIntersectionGeo";
constexpr int kStateFlags = KV_MS_POSTURE | KV_MS_POSITION;  // 9

// Shared by the live, single and multiple runs, of which only one can hold the triangle lists at a
// time. StartRun fills manikin and lists, FrameUpdate works on them, EndRun empties them; the
// counters outlive a run.
struct State {
  CPlane plane{0, 0, 1, 0};
  tTriangleList* previous = nullptr;
  tTriangleList* current = nullptr;
  long manikin = 0;
  long mainGroup = 0;
  std::string mainName;
  long groupCounter = 0;
  // 0 from StartRun until the first FrameUpdate, which then looks up or creates the main group.
  int frameCounter = 0;
  // 1 outside a motion run, so each live update stores its faces and makes its own undo step.
  // ComputeMotion holds it at 0 until the last frame.
  int lastFrame = 1;
  int hullPolylines = 0;
  long singleCounter = 1;
  long spaceCounter = 1;
  int undoCount = 0;
  bool live = false;
  bool initialised = false;
  int (*faceBuilder)(int, const t3DPolygon*, const CPlanePV*, int, long*) = nullptr;
  void (*sliceDone)(int) = nullptr;
  // Objects made while no undo record was open (the groups and polylines
  // of the frames before the last): recorded first in the next one.
  std::vector<unsigned long> pending;
} g;

// Ids of 0 or less, as left by a failed creation, are ignored. With no undo record open the id
// waits in g.pending until OpenUndo.
void Record(long id) {
  if (id <= 0) return;
  if (KV_GeoUndoIsOpen())
    KV_GeoUndoAddObjectByGlobInd(static_cast<unsigned long>(id));
  else
    g.pending.push_back(static_cast<unsigned long>(id));
}
void OpenUndo() {
  KV_GeoUndoInit(0);
  for (unsigned long id : g.pending) KV_GeoUndoAddObjectByGlobInd(id);
  // Emptied so that no object is recorded twice; ComputeMotion also takes a non-empty list as work
  // that still needs an undo step.
  g.pending.clear();
}

DM_ID Obj(const char* path) { return KV_FindObject((std::string(kWin) + "." + path).c_str()); }
// A control that cannot be found counts as unchecked.
bool Checked(const char* path) {
  DM_ID o = Obj(path);
  return o && BdmGetBoolean(o, DMA_active, 0) != 0;
}
void Uncheck(const char* path) {
  if (DM_ID o = Obj(path)) BdmSetBoolean(o, DMA_active, 0, 0);
}
long ActiveManikin() {
  long m = 0;
  return KVS_GetActiveManikin(&m) == 0 && m > 0 ? m : 0;
}
// A failed query leaves the list empty and counts as not existing. EndRun asks this before it
// deletes the triangle lists.
bool ManikinExists(long man) {
  tListObject list{};
  bool found = false;
  if (KVS_GetAllManikins(&list.manikins) == 0)
    for (int k = 0; k < list.manikins.count; ++k) found = found || list.manikins.ids[k] == man;
  DestroyListObjectCont(&list, LT_MANIKINS);
  return found;
}
// When true, FrameUpdate makes a skin or mesh per frame and returns before it needs a plane or
// triangle lists.
bool PerFrameGeometry() { return Checked("CB_CreateSkin") || Checked("CB_CreateTriangleMesh"); }

void LiveUpdate(int);

// Takes the plane named in the window into g.plane, which changes only on success. Returns 2
// without a name, 132 when the object or its data cannot be found, 47 for another type and 23 when
// the conversion fails.
int ReadPlane() {
  const char* name = nullptr;
  if (KV_GeometryNameSelectGetGeoName(Obj("GB_IntersectionPlane"), &name) != 0 || !name || !*name)
    return 2;
  unsigned long local = 0, global = 0;
  long type = 0, notFound = 1;
  KGS_GetTypeAndIdsByName(name, &local, &type, &global, &notFound);
  if (notFound) return 132;
  if (type != GT_PLANE) return 47;
  kvs_geometry_object record{};
  if (KGS_GetData(GT_PLANE, global, &record) != 0) return 132;
  CPlane plane{};
  const int rc = CPlanePVToCPlane(&record.data.planePV, &plane);
  // The result is kept in rc first, so the record is released whether or not the conversion
  // worked.
  DestroyGeoObjCont(&record);
  if (rc != 0) return 23;
  g.plane = plane;
  return 0;
}

// Can be called with no run on, as ComputeMotion does after per-frame geometry. The lists are
// deleted only while their manikin still exists; otherwise the pointers are just dropped.
void EndRun() {
  if (g.manikin && ManikinExists(g.manikin)) {
    KVS_DeleteTriangleList(&g.previous);
    KVS_DeleteTriangleList(&g.current);
  }
  g.previous = g.current = nullptr;
  g.manikin = 0;
  g.mainGroup = 0;
  g.mainName.clear();
  // Uses the same name, number and function as the registration in StartRun, and only if that
  // registration took place.
  if (g.live) KV_RemUpdateFunction("", 289, LiveUpdate);
  g.live = false;
}

// Refuses with 23 while a run holds lists or a manikin, so callers end the old run first. A live
// run reads its plane from the window; the others use what their caller put into g.plane.
int StartRun(bool live) {
  if (g.previous || g.current || g.manikin) return 23;
  const long man = ActiveManikin();
  if (!man) return 10;
  if (KVS_InitTriangleList(man, &g.previous) != 0 || KVS_InitTriangleList(man, &g.current) != 0) {
    KVS_DeleteTriangleList(&g.previous);
    KVS_DeleteTriangleList(&g.current);
    return 23;
  }
  g.manikin = man;
  if (live) {
    // g.manikin is already set here, so EndRun can delete the two new lists. Whatever the reason
    // ReadPlane gives, the caller gets 47.
    if (ReadPlane() != 0) {
      EndRun();
      return 47;
    }
    g.live = true;
    KV_AddUpdateFunction("", 289, LiveUpdate);
  }
  g.frameCounter = 0;
  return 0;
}

// Returns 0 for an unknown name and also for an object that is not a group; FrameUpdate then tries
// to create one.
long FindGroup(const std::string& name) {
  unsigned long local = 0, global = 0;
  long type = 0, notFound = 1;
  KGS_GetTypeAndIdsByName(name.c_str(), &local, &type, &global, &notFound);
  return !notFound && type == GT_GROUP ? static_cast<long>(global) : 0;
}
std::string NameOf(long id) {
  char* n = nullptr;
  KGS_GetName(static_cast<unsigned long>(id), &n);
  std::string out = n ? n : "";
  StrFreeF2(&n, __FILE__, __LINE__);
  return out;
}

// The polygons as polylines "<group>_NN" in the group "<main><suffix>",
// which joins the main group.
void StorePolylines(const char* suffix, int count, const t3DPolygon* polygons) {
  long group = 0;
  if (KV_CreateGeoGroup((g.mainName + suffix).c_str(), nullptr, &group) != 0) return;
  Record(group);
  // The name is read back from the group instead of being taken as equal to the requested one; the
  // members' names and the group links build on it.
  const std::string groupName = NameOf(group);
  KV_AddElementToGeoGroup(groupName.c_str(), g.mainGroup);
  for (int k = 0; k < count; ++k) {
    kvs_geometry_object line{};
    line.type = GT_POLYLINE;
    line.data.polyline.numOfPoints = polygons[k].numOfPoints;
    line.data.polyline.points = polygons[k].points;  // borrowed for the creation
    char name[300];
    std::snprintf(name, sizeof name, "%s_%02d", groupName.c_str(), k + 1);
    long global = 0, local = 0;
    if (KV_UtilCreateGeoObjectWithName(&line, 2, &global, &local, name, 0) == 0) {
      KV_AddElementToGeoGroup(name, group);
      Record(global);
    }
    // The creation gave the record a copy of the name; the points stay borrowed.
    StrFreeF2(&line.name, __FILE__, __LINE__);
  }
}

void StoreFaces(int count, const t3DPolygon* polygons) {
  CPlanePV pv{};
  if (CPlaneToCPlanePV(&g.plane, &pv) != 0) return;
  int numFaces = 0;
  int* numBoundaries = nullptr;
  t3DPolygon*** faces = nullptr;
  // On failure the count is set to 0, so nothing is stored while the release at the end still
  // runs.
  if (CalcFaceBoundaries(count, polygons, &numFaces, &numBoundaries, &faces) != 0) numFaces = 0;
  if (numFaces > 0) {
    // A local copy is passed by pointer, so the group creation cannot change g.frameCounter.
    long counter = g.frameCounter, group = 0;
    if (KV_CreateGeoGroup((g.mainName + "_FACE").c_str(), &counter, &group) == 0) {
      const std::string groupName = NameOf(group);
      KV_AddElementToGeoGroup(groupName.c_str(), g.mainGroup);
      // Adds straight to the undo record instead of through Record: StoreFaces runs only on the
      // last frame, after OpenUndo.
      KV_GeoUndoAddObjectByGlobInd(static_cast<unsigned long>(group));
      int made = 0;
      for (int f = 0; f < numFaces; ++f) {
        std::vector<t3DPolygon> lines;
        // The builder takes one contiguous array, while faces[f] holds pointers to the boundaries.
        for (int b = 0; b < numBoundaries[f]; ++b) lines.push_back(*faces[f][b]);
        long face = 0;
        // A test builder goes before the installed one. With neither, rc is 1 and the face is
        // skipped.
        const auto build = g.faceBuilder ? g.faceBuilder : g_createFace;
        const int rc = build ? build(static_cast<int>(lines.size()), lines.data(), &pv,
                                     static_cast<int>(g.groupCounter), &face)
                             : 1;
        // 1102 is accepted like 0, provided a face id came back.
        if ((rc != 0 && rc != 1102) || !face) continue;
        char name[300];
        // Counts only faces that were made, so the names have no gaps: if the second of three
        // fails, the others are _01 and _02.
        std::snprintf(name, sizeof name, "%s_%02d", groupName.c_str(), ++made);
        KGS_SetName(static_cast<unsigned long>(face), name);
        KV_AddElementToGeoGroup(name, group);
        KV_GeoUndoAddObjectByGlobInd(static_cast<unsigned long>(face));
      }
      ++g.undoCount;
    }
  }
  DeleteFaceBoundaries(numFaces, numBoundaries, faces);
}

int FrameUpdate(const char* name) {
  if (PerFrameGeometry()) {
    if (Checked("CB_CreateSkin") && g_computeSkin) g_computeSkin();
    if (Checked("CB_CreateTriangleMesh")) KV_CreateTMFromManikin();
    return 0;
  }
  KV_GeometryNameSelectCancel();
  // The triangle lists must come from StartRun; without them the frame ends with 23.
  if (!g.previous || !g.current || !g.manikin) return 23;
  const long active = ActiveManikin();
  // The run's manikin is gone and no other is active: the run ends quietly with 0. If it still
  // exists but none is active, the next block ends the run with 10.
  if (!ManikinExists(g.manikin) && !active) {
    EndRun();
    Uncheck("CB_Active");
    return 0;
  }
  if (!active) {
    EndRun();
    Uncheck("CB_Active");
    return 10;
  }
  // Another manikin became active: the lists belong to the old one, so the run starts again as a
  // live one. StartRun sets frameCounter to 0, which also makes this frame set up a main group
  // anew.
  if (active != g.manikin) {
    EndRun();
    KV_MotionSilhouetteInit();
    if (const int rc = StartRun(true)) return rc;
  }
  if (KVS_UpdateTrianglePoints(g.manikin, g.current) != 0) return 23;
  KV_SetGUIWaitCursor(1);
  // Opened only on the last frame. What earlier frames make waits in g.pending, so a whole motion
  // ends up in one undo step.
  if (g.lastFrame) OpenUndo();
  int first = 0;
  if (g.frameCounter == 0) {
    ++g.groupCounter;
    g.frameCounter = 1;
    const std::string wanted = name ? name : "INT";
    // An existing group of the wanted name is used again. A new one gets exactly the given name,
    // or for a live run "INT" with the group counter.
    g.mainGroup = FindGroup(wanted);
    if (!g.mainGroup) {
      long counter = g.groupCounter;
      if (KV_CreateGeoGroup(name ? name : "INT", name ? nullptr : &counter, &g.mainGroup) == 0)
        Record(g.mainGroup);
    }
    g.mainName = NameOf(g.mainGroup);
    first = 1;
  }
  // The polygons of this single step (fifth argument 0) are stored on each frame; the outline
  // below (argument 1) only on the last.
  if (Checked("CB_CreateAllPolygons")) {
    int n = 0;
    t3DPolygon* step = nullptr;
    if (CalcIntersectionPolygons(g.previous, g.current, &g.plane, first, 0, &n, &step) == 0 && n)
      StorePolylines("_POLY", n, step);
    DeletePolygons(n, step);
  }
  int n = 0;
  t3DPolygon* outline = nullptr;
  // Computed on each frame of the run, though only the last frame stores the result. A failure
  // sets n to 0, so nothing is stored from it.
  if (CalcIntersectionPolygons(g.previous, g.current, &g.plane, first, 1, &n, &outline) != 0) n = 0;
  if (g.lastFrame) {
    if (g.hullPolylines && n > 0) StorePolylines("_HULLPOLY", n, outline);
    if (n > 0) StoreFaces(n, outline);
    KV_GeoUndoSetUndo(kUndo);
    UpdateExistingWorkspaces(442);
    KV_UpdateAnalysis(16);
  }
  ++g.frameCounter;
  // This frame's points become the previous ones of the next frame, and the older list is filled
  // again by the next KVS_UpdateTrianglePoints.
  std::swap(g.previous, g.current);
  DeletePolygons(n, outline);
  KV_SetGUIWaitCursor(0);
  return 0;
}

// No name is passed, so the results go to an "INT" group.
void LiveUpdate(int) { FrameUpdate(nullptr); }

// The motion's frames one after the other; the posture is restored at the
// end, also after an abort.  *aborted tells whether the user stopped it.
int ComputeMotion(const char* name, bool interactive, bool* aborted) {
  *aborted = false;
  if (interactive) KV_SetGUIWaitCursor(1);
  // A live run holds the lists and would make StartRun refuse, so it is ended here and started
  // again after the motion.
  const bool restartLive = g.live;
  if (g.live) EndRun();
  const long man = ActiveManikin();
  tKvManState saved{};
  KV_SaveManState(&saved, kStateFlags);
  const bool perFrame = PerFrameGeometry();
  if (interactive) {
    KV_UpdateProgressReset();
    KV_UpdateProgressSetTitleID("TX_KV_MotionSilhouette");
    KV_UpdateProgressShow();
    KV_UpdateProgress(0, nullptr);
  }
  g.lastFrame = 0;
  const long frames = TW_GetNumOfFrames(man);
  int passed = 0;
  for (long i = 1; i <= frames; ++i) {
    if (interactive) {
      KV_Statusline(501, MSG_PAR_LONG, i, MSG_PAR_LONG, frames, MSG_PAR_END);
      int stop = 0;
      // Frame 7 of 11 gives 5 * 100 / 10 = 50. The test on frames avoids a division by zero for a
      // single frame.
      KV_UpdateProgress(frames > 1 ? static_cast<int>((i - 2) * 100 / (frames - 1)) : 0, &stop);
      if (stop) {
        *aborted = true;
        break;
      }
    }
    ++passed;
    // A frame that cannot be posed is left out. If it is the last one, lastFrame stays 0 and no
    // faces are stored.
    if (TW_CalcPosture(man, i) != 0) continue;
    if (i == frames) g.lastFrame = 1;
    // Without per-frame geometry frame 1 only starts the run. With three frames, frame 2 sets up
    // the main group, and frame 3 stores the faces and closes the undo step.
    if (perFrame || i > 1)
      FrameUpdate(name);
    else if (!g.previous && !g.current && !g.manikin)
      StartRun(false);
  }
  EndRun();
  // Back to 1, so that live updates are complete steps again, also after an abort.
  g.lastFrame = 1;
  if (!g.pending.empty()) {
    // An aborted or shortened run: what its frames made is one undo step too.
    OpenUndo();
    KV_GeoUndoSetUndo(kUndo);
  }
  if (perFrame && passed > 0) KV_GroupUndoActions(passed, kUndo);
  KV_RestoreManState(&saved, kStateFlags);
  KV_FreeManState(&saved);
  // Comes after the restore, so the live run starts from the user's posture and not from the last
  // frame's.
  if (restartLive) StartRun(true);
  // KV_MotionSilhouetteMultiple passes false because it keeps one progress display, wait cursor
  // and closing message for all its slices.
  if (interactive) {
    KV_Statusline(1);
    KV_UpdateProgressHide();
    KV_UpdateProgressAbort(0);
    KV_UpdateProgressSetTitleID(nullptr);
    KV_SetGUIWaitCursor(0);
    if (*aborted) KV_Message(kWin, KV_SEV_INFO, KV_MB_OK, 118, nullptr, MSG_PAR_END);
  }
  return 0;
}

// Needs at least two frames and an initialised in-betweening. It shows the error itself, so
// callers only return 10052.
bool MotionReady(long man) {
  if (TW_GetNumOfFrames(man) > 1 && TW_InBetweeningIsInitialized(man) == 1) return true;
  KV_Message(kWin, KV_SEV_ERROR, KV_MB_OK, 10052, nullptr, MSG_PAR_INT, 2, MSG_PAR_END);
  return false;
}

// Twelve segments along the edges of the box, "<group>_NN".
void BoxEdges(long group, const double lo[3], const double hi[3]) {
  const std::string groupName = NameOf(group);
  int k = 0;
  for (int axis = 0; axis < 3; ++axis)
    for (int c = 0; c < 4; ++c) {
      double a[3], b[3];
      // The edge runs along `axis`; the two bits of c choose the low or high side of the other two
      // axes. For axis 0 and c = 1 it runs along x at high y and low z.
      const int u = (axis + 1) % 3, v = (axis + 2) % 3;
      a[axis] = lo[axis];
      b[axis] = hi[axis];
      a[u] = b[u] = (c & 1) ? hi[u] : lo[u];
      a[v] = b[v] = (c & 2) ? hi[v] : lo[v];
      kvs_geometry_object s{};
      s.type = GT_LINE_SEGMENT;
      s.data.line = CLine{{a[0], a[1], a[2]}, {b[0], b[1], b[2]}};
      char name[300];
      std::snprintf(name, sizeof name, "%s_%02d", groupName.c_str(), ++k);
      long global = 0, local = 0;
      if (KV_UtilCreateGeoObjectWithName(&s, 2, &global, &local, name, 0) == 0) {
        KV_AddElementToGeoGroup(name, group);
        KV_GeoUndoAddObjectByGlobInd(static_cast<unsigned long>(global));
      }
      DestroyGeoObjCont(&s);  // the name the creation gave the record
    }
}

}  // namespace

extern "C" {

int KV_MotionSilhouetteInit() {
  // Set only at the end, so an Init that failed on the name entry is tried in full next time.
  if (g.initialised) return 0;
  for (const char* cb : {"CB_Active", "CB_CreateAllPolygons", "CB_CreateTriangleMesh"})
    if (DM_ID o = Obj(cb)) BdmSetBoolean(o, DMA_visible, 0, 1);
  if (DM_ID w = KV_FindObject(kWin)) {
    BdmSetInteger(w, DMA_height, 0, 8);
    if (const DM_Attribute a = KV_GetUserAttribute(".minheight")) KV_SetIntegerNoRule(w, a, 0, 8);
    if (const DM_Attribute a = KV_GetUserAttribute(".maxheight")) KV_SetIntegerNoRule(w, a, 0, 8);
  }
  if (const int rc =
          KV_GeometryNameSelectInit(Obj("GB_IntersectionPlane"), nullptr, nullptr, nullptr, 16384))
    return rc;
  // Only the presence of the variable counts, not its value.
  g.hullPolylines = std::getenv("KORVEL_MOTION_SILHOUETTE_CREATE_POLYGONS") ? 1 : 0;
  g.initialised = true;
  return 0;
}

int KV_MotionSilhouetteActivate(int on) {
  if (!on) {
    EndRun();
    return 0;
  }
  // When the run cannot start, the box is unchecked again so the window does not show a live run.
  if (const int rc = StartRun(true)) {
    Uncheck("CB_Active");
    return rc;
  }
  return 0;
}

int KV_MotionSilhouetteSingle() {
  // Read here because ComputeMotion starts its run without reading the window. Per-frame geometry
  // needs no plane.
  if (!PerFrameGeometry() && ReadPlane() != 0) {
    KV_Message(kWin, KV_SEV_ERROR, KV_MB_OK, 10060, nullptr, MSG_PAR_END);
    return 10060;
  }
  const long man = ActiveManikin();
  if (!man) {
    KV_Message(kWin, KV_SEV_ERROR, KV_MB_OK, 10, nullptr, MSG_PAR_END);
    return 10;
  }
  if (!MotionReady(man)) return 10052;
  char name[32];
  std::snprintf(name, sizeof name, "INT%02ld", g.singleCounter);
  bool aborted = false;
  const int rc = ComputeMotion(name, true, &aborted);
  // Also counts an aborted run, so the next one gets a new name: INT01, then INT02.
  ++g.singleCounter;
  return rc;
}

// Accepts a finite number of at least 1, followed by nothing but spaces or tabs: "12 " gives 12,
// "12mm" is refused. On failure *distance is left unchanged.
int KV_MotionSilhouetteReadDistance(const char* text, double* distance) {
  if (!text || !distance) return 1;
  char* end = nullptr;
  const double d = std::strtod(text, &end);
  if (end == text || !std::isfinite(d) || d < 1) return 1;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end) return 1;
  *distance = d;
  return 0;
}

// The cast drops the fraction: extent 97 at distance 10 gives 10.7, so 10 slices. Even an extent
// of 0 gives one. The distance must not be 0, which KV_MotionSilhouetteReadDistance ensures.
int KV_MotionSilhouetteSliceCount(double extent, double distance) {
  return static_cast<int>(std::fabs(extent) / distance + 1);
}
// The middle of layer j, counted from 0: min 0, j 2 and distance 10 give 25.
double KV_MotionSilhouetteSliceOffset(double min, int j, double distance) {
  return min + (j + 0.5) * distance;
}

int KV_MotionSilhouetteMultiple() {
  const long man = ActiveManikin();
  if (!man) {
    KV_Message(kWin, KV_SEV_ERROR, KV_MB_OK, 10, nullptr, MSG_PAR_END);
    return 10;
  }
  if (!MotionReady(man)) return 10052;
  DM_ID entry = Obj("GB_Multiple.ET_Distance");
  double d = 0;
  if (KV_MotionSilhouetteReadDistance(entry ? BdmGetString(entry, DMA_content, 0) : nullptr, &d)) {
    KV_Message(kWin, KV_SEV_ERROR, KV_MB_OK, 2, nullptr, MSG_PAR_END);
    return 1;
  }
  KV_SetGUIWaitCursor(1);
  // The box pass poses the manikin frame by frame: the user's posture is
  // saved first and comes back at the end, also after an abort.
  tKvManState saved{};
  KV_SaveManState(&saved, kStateFlags);
  // Starting from opposite infinities, the first point replaces both bounds. If no frame gives a
  // point, lo stays above hi and the test below returns 23.
  double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  tTriangleList* box = nullptr;
  if (KVS_InitTriangleList(man, &box) == 0) {
    const long frames = TW_GetNumOfFrames(man);
    for (long i = 1; i <= frames; ++i) {
      if (TW_CalcPosture(man, i) != 0 || KVS_UpdateTrianglePoints(man, box) != 0) continue;
      for (long p = 0; p < box->numOfPoints; ++p) {
        const double c[3] = {box->points[p].x, box->points[p].y, box->points[p].z};
        for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], c[k]), hi[k] = std::max(hi[k], c[k]);
      }
    }
    KVS_DeleteTriangleList(&box);
  }
  KV_RestoreManState(&saved, kStateFlags);
  if (!(lo[0] <= hi[0])) {
    KV_FreeManState(&saved);
    KV_SetGUIWaitCursor(0);
    return 23;
  }
  // XY, XZ, YZ: the normals' axes z, y, x.
  const int axes[3] = {2, 1, 0};
  const char* suffixes[3] = {"XY", "XZ", "YZ"};
  int counts[3], total = 0;
  for (int o = 0; o < 3; ++o)
    total += counts[o] = KV_MotionSilhouetteSliceCount(hi[axes[o]] - lo[axes[o]], d);
  KV_UpdateProgressReset();
  KV_UpdateProgressSetTitleID("TX_KV_MotionSilhouette");
  KV_UpdateProgressShow();
  KV_UpdateProgress(0, nullptr);
  const bool autosave = KV_CallHook(g_autosaveIsActive) != 0;
  if (autosave) KV_CallHook(g_autosaveDeactivate);
  g.undoCount = 0;
  // Taken before the first undo step, so the difference at the end counts every step of this run.
  const int undosBefore = KV_UndoCount();
  // The groups and box edges get an undo step of their own, closed before the slices because those
  // open theirs in ComputeMotion.
  KV_GeoUndoInit(0);
  long space = 0, fac = 0, bb = 0;
  KV_CreateGeoGroup("MOT_SPACE", &g.spaceCounter, &space);
  KV_GeoUndoAddObjectByGlobInd(static_cast<unsigned long>(space));
  const std::string spaceName = NameOf(space);
  KV_CreateGeoGroup((spaceName + "_FAC").c_str(), nullptr, &fac);
  KV_GeoUndoAddObjectByGlobInd(static_cast<unsigned long>(fac));
  const std::string facName = NameOf(fac);
  KV_AddElementToGeoGroup(facName.c_str(), space);
  KV_CreateGeoGroup((spaceName + "_BB").c_str(), nullptr, &bb);
  KV_GeoUndoAddObjectByGlobInd(static_cast<unsigned long>(bb));
  KV_AddElementToGeoGroup(NameOf(bb).c_str(), space);
  BoxEdges(bb, lo, hi);
  KV_GeoUndoSetUndo(kUndo);
  ++g.undoCount;
  bool aborted = false;
  int slice = 0;
  for (int o = 0; o < 3 && !aborted; ++o) {
    const std::string sliceName = facName + "_" + suffixes[o];
    for (int j = 0; j < counts[o] && !aborted; ++j) {
      ++slice;
      const double offset = KV_MotionSilhouetteSliceOffset(lo[axes[o]], j, d);
      // A unit normal along one axis, so the offset is simply the coordinate on it. Set for each
      // slice, as a live run restarted by ComputeMotion reads the window's plane back into
      // g.plane.
      g.plane = CPlane{axes[o] == 0 ? 1.0 : 0.0, axes[o] == 1 ? 1.0 : 0.0, axes[o] == 2 ? 1.0 : 0.0,
                       offset};
      KV_Statusline(503, MSG_PAR_INT, slice, MSG_PAR_INT, total, MSG_PAR_END);
      bool unused = false;
      // A non-interactive run does not ask for a stop, so the flag stays false. The user's stop is
      // polled below, between slices.
      ComputeMotion(sliceName.c_str(), false, &unused);
      KV_AddElementToGeoGroup(sliceName.c_str(), fac);
      if (g.sliceDone) g.sliceDone(slice);
      int stop = 0;
      // total is at least 3, since each direction has one slice or more, so the division is
      // defined.
      KV_UpdateProgress(100 * slice / total, &stop);
      aborted = stop != 0;
    }
  }
  // Every step the run made becomes one: the slices' own steps are counted
  // on the stack, as a slice without faces may still have made one.
  g.undoCount = KV_UndoCount() - undosBefore;
  if (g.undoCount > 1) KV_GroupUndoActions(g.undoCount, kUndo);
  KV_Statusline(1);
  KV_UpdateProgressHide();
  KV_UpdateProgressAbort(0);
  KV_UpdateProgressSetTitleID(nullptr);
  // Switched on again only if it was active before the run.
  if (autosave) KV_CallHook(g_autosaveActivate);
  KV_RestoreManState(&saved, kStateFlags);
  KV_FreeManState(&saved);
  KV_SetGUIWaitCursor(0);
  ++g.spaceCounter;
  // The slices made before the stop are kept, already grouped into one undo step.
  if (aborted) {
    KV_Message(kWin, KV_SEV_INFO, KV_MB_OK, 118, nullptr, MSG_PAR_END);
    return 118;
  }
  return 0;
}

// Null for either argument takes that hook out again; faces then come from the installed builder.
void KV_MotionSilhouetteSetTestHooks(int (*faceBuilder)(int, const t3DPolygon*, const CPlanePV*,
                                                        int, long*),
                                     void (*sliceDone)(int)) {
  g.faceBuilder = faceBuilder;
  g.sliceDone = sliceDone;
}

int KV_MotionSilhouetteRunning() { return g.previous || g.current ? 1 : 0; }

// Ends the run first, as the lists must not outlive the reset. Clearing `initialised` makes the
// next Init set up the window again.
void KV_MotionSilhouetteResetCounters() {
  EndRun();
  g.groupCounter = 0;
  g.singleCounter = 1;
  g.spaceCounter = 1;
  g.frameCounter = 0;
  g.lastFrame = 1;
  g.initialised = false;
}

}  // extern "C"

void KV_MotionSilhouetteSetAnalysisHooks(int (*createFace)(int, const t3DPolygon*, const CPlanePV*,
                                                           int, long*),
                                         int (*computeSkin)()) {
  g_createFace = createFace;
  g_computeSkin = computeSkin;
}
