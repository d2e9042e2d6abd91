// Offset surfaces, vertex points of meshes and the manikin's mesh.
#include "app/geometry/creategeo_special.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/geometry/geoundo.h"
#include "app/geometry/kvgeoobj.h"
#include "app/geometry/kvlayer.h"
#include "app/geometry/skintrilist.h"
#include "app/toolkit/kvgeoutil.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "geom/groupobjects.h"
#include "geom/kgs.h"
#include "geom/offsets.h"
#include "graphic/bdm.h"
#include "graphic/kdsenviron.h"
#include "graphic/kdsmanikin.h"
#include "ngkernel/flat_interface/kvs_func_manikin.h"
#include "ngkernel/flat_interface/kvs_func_render.h"
#include "ngkernel/flat_interface/kvs_func_triskin.h"

namespace {

// Builds three kinds of derived geometry: an offset surface, points at the vertices of triangle
// meshes, and a triangle mesh taken from the active manikin. The first two go through an action
// argument: preview makes real objects and remembers them by name in file-level state, discard
// deletes them, and create does nothing useful without an earlier preview. Create keeps the offset
// surface already previewed, but deletes vertex points and builds them again while an undo step is
// open. The manikin mesh has no preview and is recorded for undo directly. The Evaluate functions
// only check the input fields and change nothing.
constexpr int kOk = 0;
constexpr int kNoResult = 1;
constexpr int kNoManikin = 10;
constexpr int kLookup = 23;
constexpr int kNothingCreated = 26;
constexpr int kBadValue = 43;
constexpr int kWrongType = 47;
constexpr int kUnknownName = 132;
constexpr int kMeshType = 251;
constexpr int kOffsetProblem = 1150;
constexpr int kOffsetStatus = 200;
constexpr int kOffsetMask = 442;
constexpr const char* kTitle = "TX_KV_CreateGeo";
constexpr const char* kOffsetTitle = "TX_KV_CreateOffsetSurface";

// The name is meaningful only while preview is true; discard and create use it to find the surface
// again.
struct Offset {
  bool preview = false;
  std::string name;
} gOffset;
// Holds the name of the group, not of the single points; discarding deletes by that name.
struct Vertices {
  bool preview = false;
  std::string group;
} gVertices;
// Numbers the manikin groups for the life of the process: KORVEL_TRM_1, then KORVEL_TRM_2. A
// number is used up even when creating the group fails.
int gManikinMeshes = 1;

// A missing field and a field without content both give an empty string, so callers can't tell
// them apart.
std::string Text(const char* path) {
  DM_ID f = KV_FindObject(path);
  const char* t = f ? BdmGetString(f, DMA_content, 0) : nullptr;
  return t ? t : "";
}
// Names are cut to 49 characters before the lookup. The cast to unsigned char is needed because
// toupper is undefined for negative char values.
std::string Upper(std::string s) {
  if (s.size() > 49) s.resize(49);
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
// Returns 0 when found, 1 when no object has the name and -1 when the lookup itself failed.
// Callers test only for nonzero, so both failures look the same to them.
long Find(const std::string& name, unsigned long* id, long* type) {
  unsigned long local = 0;
  long notFound = 1;
  *type = 0;
  if (KGS_GetTypeAndIdsByName(name.c_str(), &local, type, id, &notFound) != 0) return -1;
  return notFound ? 1 : 0;
}
// Translates the global id into the object's graphic record in environment 1, and silently does
// nothing if a step fails. Previews pass mode 0; an offset surface that becomes permanent passes
// 1.
void HighLight(unsigned long id, int mode) {
  int env = 0, graph = 0;
  long type = 0, layer = 0;
  if (KV_GraphAdminGetEnvironmentGraphID(1, &env) != 0 ||
      KGS_GetTypeAndLayer(id, &type, &layer) != 0 ||
      KV_GraphAdminGetEnvObjGraphID(env, static_cast<int>(type), static_cast<int>(id), &graph) != 0)
    return;
  if (KDS_EnvironObjRec* r = KV_DisplayEnvObjectRecord(graph)) KDS_EnvironObj_HighLight(r, mode);
}
// Copies the name before releasing the kernel's string; an object without a name gives an empty
// string.
std::string NameOf(unsigned long id) {
  char* n = nullptr;
  KGS_GetName(id, &n);
  std::string out = n ? n : "";
  StrFreeF2(&n, __FILE__, __LINE__);
  return out;
}

// Trailing spaces are accepted but other trailing text is not: "12.5 " gives 12.5, while "12.5mm"
// fails. The value is stored even when the result is false, so use it only after success.
bool ReadDistance(double* d) {
  const std::string t = Text("W_KV_CreateSurfaceOffset.GB_OffsetDistance.ET_OffsetDistance");
  char* end = nullptr;
  *d = std::strtod(t.c_str(), &end);
  while (end && *end == ' ') ++end;
  return !t.empty() && end && !*end;
}

// The points of the meshes of `name`, undone or previewed.
int MakeVertexPoints(const std::string& name, bool undo) {
  // With undo set, the caller must already have opened the undo step and must close or cancel it
  // afterwards, because objects are only added to it here.
  unsigned long id = 0;
  long type = 0;
  if (Find(name, &id, &type) != 0) return kUnknownName;
  tIDList meshes{0, nullptr};
  if (KGSU_GetObjectsOfGroup(id, 0x2000, &meshes) != 0) return kLookup;
  if (meshes.count == 0) {
    MemFreeF2(&meshes.ids, __FILE__, __LINE__);
    return kNoResult;
  }
  ScopedGeoObject group;
  group.r.type = GT_GROUP;
  char groupName[1000];
  std::snprintf(groupName, sizeof groupName, "%s_Vertices", name.c_str());
  long g = 0, l = 0;
  const int rc =
      KV_UtilCreateGeoObjectWithName(&group.r, KV_LAYER_KIND_ENVIRONMENT, &g, &l, groupName, 0);
  // A taken name is not treated as a failure, for the group here or for the points below.
  if (rc != kOk && rc != KV_GEO_NAME_TAKEN) {
    MemFreeF2(&meshes.ids, __FILE__, __LINE__);
    return rc;
  }
  // Read back from the object rather than copied from the requested text, so a later discard uses
  // the name the group really has.
  gVertices.group = NameOf(static_cast<unsigned long>(g));
  if (undo) KV_GeoUndoAddObjectByGlobInd(static_cast<unsigned long>(g));
  for (int m = 0; m < meshes.count; ++m) {
    ScopedGeoObject mesh;
    if (KGS_GetData(GT_TRIANGLE_LIST, static_cast<unsigned long>(meshes.ids[m]), &mesh.r) != 0)
      continue;
    // Numbers start at 1 and are padded to three digits. A single mesh BOX gives BOX_001, BOX_002;
    // with several meshes, the third vertex of the second is BOX_002_003. A mesh that can't be
    // read is skipped but keeps its number, so the others' names don't shift.
    for (int v = 0; v < mesh.r.data.triangleList.numOfPoints; ++v) {
      char pointName[1100];
      if (meshes.count == 1)
        std::snprintf(pointName, sizeof pointName, "%s_%03ld", name.c_str(),
                      static_cast<long>(v + 1));
      else
        std::snprintf(pointName, sizeof pointName, "%s_%03ld_%03ld", name.c_str(),
                      static_cast<long>(m + 1), static_cast<long>(v + 1));
      ScopedGeoObject p;
      p.r.type = GT_POINT;
      p.r.data.point = mesh.r.data.triangleList.listOfPoints[v];
      long pg = 0, pl = 0;
      const int made =
          KV_UtilCreateGeoObjectWithName(&p.r, KV_LAYER_KIND_ENVIRONMENT, &pg, &pl, pointName, 0);
      // A point that can't be made is skipped, so the function can return kOk with fewer points
      // than vertices.
      if (made != kOk && made != KV_GEO_NAME_TAKEN) continue;
      KV_AddElementToGeoGroup(p.r.name, g);
      if (undo)
        KV_GeoUndoAddObjectByGlobInd(static_cast<unsigned long>(pg));
      else
        HighLight(static_cast<unsigned long>(pg), 0);
    }
  }
  MemFreeF2(&meshes.ids, __FILE__, __LINE__);
  return kOk;
}

void DiscardVertices() {
  if (!gVertices.preview) return;
  KV_SetGUIWaitCursor(1);
  KV_UtilDeleteGeoObject(gVertices.group.c_str());
  // Cleared whatever the deletion returned, unlike the offset surface, whose flag stays set if its
  // deletion fails.
  gVertices.preview = false;
  UpdateExistingWorkspaces(8);
  KV_UpdateAnalysis(16);
  KV_SetGUIWaitCursor(0);
}

}  // namespace

extern "C" {

int KV_CreateOffsetSurfaceEvaluate(void) {
  double d = 0;
  if (!ReadDistance(&d)) return kBadValue;
  unsigned long id = 0;
  long type = 0;
  if (Find(Upper(Text("W_KV_CreateSurfaceOffset.GB_Surface.ET_Name")), &id, &type) != 0)
    return kUnknownName;
  // Only faces and B-spline surfaces can be offset. The preview repeats this test but reports
  // kWrongType instead.
  if (type != GT_FACE && type != GT_BSPLINE_SURFACE) return kMeshType;
  return kOk;
}

int KV_CreateOffsetSurface(int action) {
  if (action == KV_SPECIAL_DISCARD) {
    if (!gOffset.preview) return kOk;
    // The flag is cleared only after a successful deletion, so a failed discard can be tried
    // again.
    if (KV_UtilDeleteGeoObject(gOffset.name.c_str()) == 0) {
      gOffset.preview = false;
      KV_UpdateAnalysis(16);
      UpdateExistingWorkspaces(kOffsetMask);
    }
    return kOk;
  }
  if (action == KV_SPECIAL_CREATE) {
    if (!gOffset.preview) return kOk;
    unsigned long id = 0;
    long type = 0;
    if (Find(gOffset.name, &id, &type) != 0) return kOk;
    const std::string wanted = Upper(Text("W_KV_CreateSurfaceOffset.GB_OffsetSurface.ET_Name"));
    // The preview wrote its own name into this field, so an unedited upper-case name of up to 49
    // characters compares equal and no rename happens. An empty field also keeps the preview's
    // name.
    if (!wanted.empty() && wanted != gOffset.name) KGS_SetName(id, wanted.c_str());
    if (KV_GeoUndoInit(KV_GEOUNDO_CREATED) == 0) {
      KV_GeoUndoAddObjectByGlobInd(id);
      KV_GeoUndoSetUndo(kOffsetTitle);
    }
    HighLight(id, 1);
    // From here the surface is ordinary geometry: a later discard returns early and can't delete
    // it.
    gOffset.preview = false;
    UpdateExistingWorkspaces(kOffsetMask);
    KV_UpdateAnalysis(16);
    return kOk;
  }
  // Preview: replaces an existing one.
  if (gOffset.preview) {
    // The old preview goes before the new input is checked, so a bad distance or name leaves no
    // preview at all. If deletion fails, the old one stays tracked.
    if (KV_UtilDeleteGeoObject(gOffset.name.c_str()) != 0) return kLookup;
    gOffset.preview = false;
  }
  double d = 0;
  if (!ReadDistance(&d)) return kBadValue;
  unsigned long id = 0;
  long type = 0;
  if (Find(Upper(Text("W_KV_CreateSurfaceOffset.GB_Surface.ET_Name")), &id, &type) != 0)
    return kUnknownName;
  if (type != GT_FACE && type != GT_BSPLINE_SURFACE) return kWrongType;
  KV_SetGUIWaitCursor(1);
  KV_Statusline(kOffsetStatus, MSG_PAR_END);
  unsigned long made = 0;
  tGeoIDList created{0, nullptr, nullptr, nullptr};
  char* problem = nullptr;
  const int rc = KGSU_CalcOffsetSurface(id, d, &made, &created, &problem);
  // Status line and cursor are restored before the result is examined, so success and failure
  // share this reset.
  KV_Statusline(1, MSG_PAR_END);
  KV_SetGUIWaitCursor(0);
  if (rc != 0) {
    // Only result 4 shows the calculation's own problem text; any other failure names the function
    // that failed.
    if (rc == 4)
      KV_Message("W_KV_CreateSurfaceOffset", KV_SEV_ERROR, KV_MB_OK, kOffsetProblem, nullptr,
                 MSG_PAR_STRING, problem ? problem : "", MSG_PAR_END);
    else
      KV_Message("W_KV_CreateSurfaceOffset", KV_SEV_ERROR, KV_MB_OK, kLookup, nullptr,
                 MSG_PAR_STRING, "KGSU_CalcOffsetSurface", MSG_PAR_END);
    StrFreeF2(&problem, __FILE__, __LINE__);
    return rc == 4 ? kOffsetProblem : kLookup;
  }
  StrFreeF2(&problem, __FILE__, __LINE__);
  gOffset.name = NameOf(made);
  if (DM_ID f = KV_FindObject("W_KV_CreateSurfaceOffset.GB_OffsetSurface.ET_Name"))
    KV_SetStringNoRule(f, DMA_content, 0, gOffset.name.c_str());
  const tIDList none{0, nullptr};
  KV_AddObjectsToEnvironment(&created, &none);
  // The id arrays belong to this function and are released once the environment has taken the
  // objects in.
  MemFreeF2(&created.types, __FILE__, __LINE__);
  MemFreeF2(&created.localIDs, __FILE__, __LINE__);
  MemFreeF2(&created.globalIDs, __FILE__, __LINE__);
  HighLight(made, 0);
  UpdateExistingWorkspaces(kOffsetMask);
  KV_UpdateAnalysis(16);
  // Set last, so after any earlier return discard and create find nothing to act on.
  gOffset.preview = true;
  return kOk;
}

int KV_CreateMeshPointsEvaluate(void) {
  unsigned long id = 0;
  long type = 0;
  if (Find(Upper(Text("W_KV_CreateTriangleMeshPoints.GB_Object.ET_Name")), &id, &type) != 0)
    return kUnknownName;
  if (type != GT_TRIANGLE_LIST && type != GT_GROUP) return kMeshType;
  return kOk;
}

int KV_CreateMeshPoints(int action) {
  const std::string name = Upper(Text("W_KV_CreateTriangleMeshPoints.GB_Object.ET_Name"));
  if (action == KV_SPECIAL_DISCARD) {
    DiscardVertices();
    return kOk;
  }
  if (action == KV_SPECIAL_PREVIEW) {
    // Removes the previous points first, so that they don't hold the names the new ones ask for.
    DiscardVertices();
    const int rc = MakeVertexPoints(name, false);
    if (rc != kOk) return rc;
    gVertices.preview = true;
    UpdateExistingWorkspaces(8);
    KV_UpdateAnalysis(16);
    return kOk;
  }
  // Stays the result when there is no preview or the undo step can't be opened, so both cases end
  // at the message below.
  int rc = kLookup;
  if (gVertices.preview) {
    // The previewed points were never recorded for undo, so they are deleted and made again inside
    // an open step.
    DiscardVertices();
    if (KV_GeoUndoInit(KV_GEOUNDO_CREATED) == 0) {
      rc = MakeVertexPoints(name, true);
      if (rc == kOk)
        KV_GeoUndoSetUndo(kTitle);
      else
        KV_GeoUndoCancelUndo();
    }
  }
  if (rc != kOk)
    KV_Message("W_KV_Main", KV_SEV_INFO, KV_MB_OK, kNothingCreated, nullptr, MSG_PAR_END);
  return rc;
}

int KV_CreateTMFromManikin(void) {
  long manikin = 0;
  if (KVS_GetActiveManikin(&manikin) != 0 || manikin <= 0) {
    KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, kNoManikin, nullptr, MSG_PAR_END);
    return kNoManikin;
  }
  KV_SetGUIWaitCursor(1);
  int graph = 0;
  int32_t flags = 0;
  KDS_Manikin record = nullptr;
  tNameList names{0, nullptr};
  tTriangleList* list = nullptr;
  int rc = kOk;
  // Each call supplies the input of the next, so the order matters and the first failure stops the
  // chain.
  if (KV_GraphAdminGetManikinGraphID(static_cast<int>(manikin), &graph) != 0 ||
      !(record = KV_DisplayManikinRecord(graph)) ||
      KDS_Manikin_GetRenderables(record, &flags) != 0 ||
      KVS_GetListOfRenderableObjects(manikin, flags, &names) != 0 ||
      KVS_InitTriangleListSpecific(manikin, &names, &list) != 0 || !list)
    rc = kLookup;
  // Releases the name list on success and failure alike; names must not be used after this.
  tListObject n{};
  n.names = names;
  DestroyListObjectCont(&n, LT_NAMES);
  if (rc == kOk && KV_GeoUndoInit(KV_GEOUNDO_CREATED) != 0) rc = kLookup;
  if (rc == kOk) {
    char groupName[64];
    std::snprintf(groupName, sizeof groupName, "KORVEL_TRM_%d", gManikinMeshes++);
    long changed = 0;
    unsigned long local = 0, group = 0;
    char* unique = nullptr;
    const long layer = KV_GetDefaultLayer(KV_LAYER_KIND_ENVIRONMENT);
    if (KGS_CreateGeoObjectEntry(GT_GROUP, groupName, layer, 0, 1, &changed, &local, &group,
                                 &unique) != 0) {
      rc = kLookup;
      KV_GeoUndoCancelUndo();
    } else {
      // The group is recorded and shown before it is filled, because the mesh is created into it
      // by its global id.
      KV_GeoUndoAddObjectByGlobInd(group);
      long ids[1] = {static_cast<long>(group)};
      const tGeoIDList none{0, nullptr, nullptr, nullptr};
      const tIDList one{1, ids};
      KV_AddObjectsToEnvironment(&none, &one);
      const long made = KV_CreateGeoTriangleList(manikin, list, nullptr, group, layer, 1, 1);
      if (made != 0) {
        KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, made, nullptr, MSG_PAR_END);
        // The group already exists at this point, so the step is closed rather than cancelled and
        // the user can undo the group.
        KV_GeoUndoSetUndo(kTitle);
        rc = static_cast<int>(made);
      } else {
        UpdateExistingWorkspaces(8);
        rc = KV_GeoUndoSetUndo(kTitle);
      }
    }
    StrFreeF2(&unique, __FILE__, __LINE__);
  }
  // The kernel's list goes on every way out.
  if (list) KVS_DeleteTriangleList(&list);
  KV_SetGUIWaitCursor(0);
  return rc;
}

}  // extern "C"
