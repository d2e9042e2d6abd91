/*
 * Drives a dialog that fits the active manikin's hand to a geometry object. Dialog callbacks put
 * their input into one shared state: manikin, start joint, hand, triangles and a grasp frame laid
 * on the object's centroid and principal axes. Prepare checks this input and opens a grasp in the
 * kernel, Compute solves for the posture and refuses to run without that open grasp, and
 * ComputeAndShow also redraws. Sliders, a picked point and the trackball move the frame; after a
 * change of its axes ResetRotation has to run, because the grip axis is a copy. A posture snapshot
 * taken on opening feeds the undo steps.
 */
#include "app/vehicle/semiautograsp.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/core/appcntxt.h"
#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/core/manstate.h"
#include "app/geometry/mannamesel.h"
#include "app/posture/grasplib.h"
#include "app/toolkit/kvgeonameselect.h"
#include "app/toolkit/kvpointselect.h"
#include "app/toolkit/select.h"
#include "app/toolkit/trackview.h"
#include "base/matfunc.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "geom/geofacet.h"
#include "geom/groupobjects.h"
#include "geom/kgs.h"
#include "geom/measure.h"
#include "geomkvs/convertTriangleLists.h"
#include "graphic/bdm.h"
#include "graphic/kdskorsys.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

constexpr const char* kWindow = "W_KV_SemiAutoGrasp";
constexpr const char* kModule = "SG";
constexpr const char* kUndo = "TX_KV_CalculatePosture";
const char* const kTrans[3] = {"GB_TransX", "GB_TransY", "GB_TransZ"};

// The three handAxis pointers are either null or aim at arrays inside this same object, so the
// state has to stay in one place while they are set. An id of 0 means none for manikin, startJoint
// and frameGraph.
struct State {
  bool active = true;
  long gripMode = GRIP_MITTEN_LIKE_FIRMLY;
  long gripAxisChoice = CSA_X;
  double gripAxis[3] = {1, 0, 0};
  // The z axis of the hand as the last solve without a rotation left it; the rotation slider turns
  // this vector, not the last rotated one.
  double referenceDirection[3] = {0, 0, 1};
  double rotatedDirection[3] = {0, 0, 1};
  const double* handAxis1 = nullptr;  // always free
  // Null until ResetRotation first runs, then the address of gripAxis.
  const double* handAxis2 = nullptr;
  // Null while the rotation about the grip axis is left to the solver; the rotation slider points
  // it at rotatedDirection.
  const double* handAxis3 = nullptr;
  tKvManState savedState{};
  long manikin = 0;
  long handType = HT_RIGHT;
  long startJoint = 0;
  // Owned here and kept between solves. While it is set, Prepare takes it as it is and does not
  // look the object up by name again.
  tGeoTriangleList* triangles = nullptr;
  double centroid[3] = {0, 0, 0};
  // True between a successful KVS_AutoGraspInit and the matching KVS_AutoGraspDeInit.
  bool prepared = false;
  TrackballData frame{};
  int frameGraph = 0;  // the coordinate-system display object, 0 none
  bool firstOpen = true;
  bool selectorsReady = false;
  bool trackball = false;
  bool open = false;  // between the window's opening and its close
};
State g;

DM_ID Obj(const std::string& path) {
  return KV_FindObject((std::string(kWindow) + "." + path).c_str());
}
std::string Text(DM_ID field) {
  const char* t = field ? BdmGetStringEx(field, DMA_content, 0, 0) : nullptr;
  return t ? t : "";
}
std::string Trim(const std::string& s) {
  const std::size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}
std::string OneDecimal(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f", v);
  return text;
}

// A failing call and an id that is not positive both come out as 0, so callers have one test for
// "no manikin".
long ActiveManikin() {
  long id = 0;
  return KVS_GetActiveManikin(&id) == KVSERR_OK && id > 0 ? id : 0;
}

// The status line of the window: the text of the object `name` (empty for
// none), the error colour when `error` is set.
void ShowStatus(const char* name, bool error) {
  DM_ID field = Obj("ET_Status");
  if (!field) return;
  const char* text = name && *name ? KV_GetStringFromISA(name) : nullptr;
  BdmSetString(field, DMA_content, 0, text ? text : "");
  if (DM_ID colour = KV_FindObject(error ? "KV_Error_Color" : "KV_TF_Background"))
    BdmSetColor(field, DMA_bgc, 0, colour);
  BdmUpdateScreen(KV_GetDialogID());
}

// Callers index the result from 0 to 2, which relies on x, y and z lying one behind the other as
// doubles. The same holds where the address of origin.x is taken.
double* AxisOf(int k) {
  return k == 0 ? &g.frame.xAxis.x : k == 1 ? &g.frame.yAxis.x : &g.frame.zAxis.x;
}

// ---------------------------------------------------------------- sliders

DM_Attribute Attr(const char* name) { return KV_GetUserAttribute(name); }
// A missing group, scroll bar or attribute reads as 0, which for a translation slider means no
// shift from the centroid.
long SliderGet(DM_ID group, const char* attr) {
  DM_ID s = group ? DM_PathToID(group, "SB_InputValue") : 0;
  const DM_Attribute a = Attr(attr);
  return s && a ? static_cast<long>(BdmGetInteger(s, a, 0)) : 0;
}
void SliderSet(DM_ID group, const char* attr, long value) {
  DM_ID s = group ? DM_PathToID(group, "SB_InputValue") : 0;
  const DM_Attribute a = Attr(attr);
  if (s && a) BdmSetInteger(s, a, 0, static_cast<DM_Int>(value));
}

// Range [min, max] and value of a slider group: the scroll bar holds ten
// times the shown values.
void SetSliderRange(DM_ID group, double min, double max, double value) {
  if (!group) return;
  // Rounded to the nearest tenth on both sides of 0 (adding one half and
  // truncating would move a negative end towards 0).
  const long lo = std::lround(min * 10), hi = std::lround(max * 10);
  // For a range of -80 to 90 the bar gets -800 and 900. The two labels are written from these
  // rounded ends, so they agree with what the bar can reach.
  SliderSet(group, ".minvalue", lo);
  SliderSet(group, ".maxvalue", hi);
  if (DM_ID t = DM_PathToID(group, "ST_Min"))
    BdmSetString(t, DMA_text, 0, OneDecimal(lo / 10.0).c_str());
  if (DM_ID t = DM_PathToID(group, "ST_Max"))
    BdmSetString(t, DMA_text, 0, OneDecimal(hi / 10.0).c_str());
  // The value is brought into the range before the bar and the entry field get it, so both show a
  // position the slider can hold.
  if (value < min) value = min;
  if (value > max) value = max;
  SliderSet(group, ".curvalue", static_cast<long>(value * 10));
  if (DM_ID e = DM_PathToID(group, "ET_InputValue"))
    BdmSetString(e, DMA_content, 0, OneDecimal(value).c_str());
}

double Dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The projection of p − centroid on the axis, 0 for an axis shorter than
// 1e-5.
double Project(const double* p, const double* axis) {
  // Dividing by the squared length gives a multiple of the axis, not a length, which is what
  // RebuildOrigin multiplies by. With the axis (2, 0, 0) and a point 6 beyond the centroid in x
  // the result is 12 / 4 = 3, and 3 times the axis gives 6 again.
  const double aa = Dot(axis, axis);
  if (std::sqrt(aa) < 1e-5) return 0;
  const double d[3] = {p[0] - g.centroid[0], p[1] - g.centroid[1], p[2] - g.centroid[2]};
  return Dot(d, axis) / aa;
}

// Turns three offsets along the frame axes into the origin, always starting from the centroid, so
// repeated slider moves do not add up.
void RebuildOrigin(const double* t) {
  double* o = &g.frame.origin.x;
  for (int i = 0; i < 3; ++i)
    o[i] = g.centroid[i] + t[0] * AxisOf(0)[i] + t[1] * AxisOf(1)[i] + t[2] * AxisOf(2)[i];
}

// Does nothing when no frame is drawn, so callers need not test first. Clearing the id keeps a
// second call from deleting the same display object again.
void HideFrame() {
  if (!g.frameGraph) return;
  KV_GraphAdminDeleteCoorSys(g.frameGraph);
  KV_DisplayCoorSysDelete(g.frameGraph);
  g.frameGraph = 0;
}

// The grasp frame as an orthogonal coordinate system of the display.
void DrawFrame() {
  // The old frame goes first, so at most one is on display and its id is not overwritten while
  // still in use. Without triangles the call therefore just hides the frame.
  HideFrame();
  if (!g.triangles) return;
  float o[3], a[3][3];
  for (int i = 0; i < 3; ++i) {
    o[i] = static_cast<float>((&g.frame.origin.x)[i]);
    for (int k = 0; k < 3; ++k) a[k][i] = static_cast<float>(AxisOf(k)[i]);
  }
  int graph = 0;
  if (KV_DisplayCoorSysCreate(o, a[0], a[1], a[2], &graph) != 0) return;
  const tGACoorSys entry{0, graph};
  // A frame that the graph administration does not accept is deleted at once; frameGraph holds an
  // id only when both the display object and its entry exist, as HideFrame removes both.
  if (KV_GraphAdminInsertCoorSys(&entry) != 0) {
    KV_DisplayCoorSysDelete(graph);
    return;
  }
  g.frameGraph = graph;
}

// Fits one translation slider to the extent of the object along a frame axis. With `start` the
// value is 0, the centroid; otherwise it is the present origin projected on the axis, which keeps
// the origin when the axes have turned under it.
void AxisRange(int k, bool start) {
  // Starting both ends at 0 keeps the centroid within the range even if the vertices all lie on
  // one side of it. Vertices from -30 to 40 give a slider from -80 to 90 with the margin of 50.
  double lo = 0, hi = 0;
  const double* axis = AxisOf(k);
  if (g.triangles)
    for (int t = 0; t < g.triangles->numOfTriangles; ++t)
      for (const tShadingPointWithNormale* v : g.triangles->triangles[t].vertices) {
        if (!v) continue;
        const double p[3] = {v->x, v->y, v->z};
        const double s = Project(p, axis);
        if (s < lo) lo = s;
        if (s > hi) hi = s;
      }
  const double value = start ? 0 : Project(&g.frame.origin.x, axis);
  SetSliderRange(Obj(kTrans[k]), lo - 50, hi + 50, value);
}

void ReadSliders(double* t) {
  for (int k = 0; k < 3; ++k) t[k] = SliderGet(Obj(kTrans[k]), ".curvalue") / 10.0;
}

// ---------------------------------------------------------------- triangles

void FreeTriangles(tGeoTriangleList** list) { GeoFacet_DeleteTriangleList(list); }

// Appends copies of the triangles of `more` (whose parts stay the caller's).
bool Append(tGeoTriangleList* list, const tGeoTriangleList& more) {
  if (more.numOfTriangles <= 0) return true;
  const int total = list->numOfTriangles + more.numOfTriangles;
  auto* triangles = static_cast<tGeoTriangle*>(
      MemAlloc0F2(sizeof(tGeoTriangle) * static_cast<std::size_t>(total), __FILE__, __LINE__));
  if (!triangles) return false;
  // The vertex pointers already in the list move to the new array, so only the old array is freed
  // below, not its vertices. The new triangles get vertices of their own, because the caller frees
  // those of `more`.
  for (int t = 0; t < list->numOfTriangles; ++t) triangles[t] = list->triangles[t];
  for (int t = 0; t < more.numOfTriangles; ++t)
    for (int c = 0; c < 3; ++c) {
      const tShadingPointWithNormale* v = more.triangles[t].vertices[c];
      auto* copy = static_cast<tShadingPointWithNormale*>(
          MemAlloc0F2(sizeof(tShadingPointWithNormale), __FILE__, __LINE__));
      if (copy && v) *copy = *v;
      triangles[list->numOfTriangles + t].vertices[c] = copy;
    }
  if (list->triangles) MemFreeF2(&list->triangles, __FILE__, __LINE__);
  list->triangles = triangles;
  list->numOfTriangles = total;
  return true;
}

// The triangles of a triangle-list object, appended to the list.
void AppendMesh(tGeoTriangleList* list, unsigned long id) {
  kvs_geometry_object record{};
  if (KGS_GetData(GT_TRIANGLE_LIST, id, &record) == 0) {
    tGeoTriangleList facets{};
    t3DTriangleList2tGeoTriangleList(&record.data.triangleList, &facets);
    Append(list, facets);
    // Append made copies, so the converted vertices and their array are released here whether or
    // not it succeeded.
    for (int t = 0; t < facets.numOfTriangles; ++t)
      for (tShadingPointWithNormale*& v : facets.triangles[t].vertices)
        if (v) MemFreeF2(&v, __FILE__, __LINE__);
    if (facets.triangles) MemFreeF2(&facets.triangles, __FILE__, __LINE__);
  }
  DestroyGeoObjCont(&record);
}

// The object's facets: its own (a triangle list its triangles), then those
// of every triangle list in it when it is a group.  Null when nothing was
// found.
tGeoTriangleList* Facets(unsigned long id, long type) {
  // The caller owns the returned list and gives it back through FreeTriangles.
  auto* list =
      static_cast<tGeoTriangleList*>(MemAlloc0F2(sizeof(tGeoTriangleList), __FILE__, __LINE__));
  if (!list) return nullptr;
  if (type == GT_TRIANGLE_LIST) {
    AppendMesh(list, id);
  } else {
    ExtGeoFacet_GetTriangles(id, -1, list);
  }
  // The group's triangle lists come on top of what the facet call above has put into the list.
  if (type == GT_GROUP) {
    tIDList members{};
    if (KGSU_GetObjectsOfGroup(id, 0x2000, &members) == 0)
      for (int k = 0; k < members.count; ++k)
        AppendMesh(list, static_cast<unsigned long>(members.ids[k]));
    DestroyListObjectCont(reinterpret_cast<tListObject*>(&members), LT_IDS);
  }
  // An empty list is turned into null, so that "has triangles" can be tested on the pointer alone.
  if (list->numOfTriangles <= 0) {
    FreeTriangles(&list);
    return nullptr;
  }
  return list;
}

bool Graspable(long type) {
  return type == GT_POLYNOMIAL_SURFACE || type == GT_BSPLINE_SURFACE || type == GT_FACE ||
         type == GT_GROUP || type == GT_TRIANGLE_LIST;
}

// Asks the name selector first and falls back on the text of the entry field. Blanks are trimmed,
// so a field holding only spaces counts as empty.
std::string GeoName() {
  const char* name = nullptr;
  DM_ID group = Obj("GB_GeoObject");
  if (group && KV_GeometryNameSelectGetGeoName(group, &name) == 0 && name) return Trim(name);
  return Trim(Text(Obj("GB_GeoObject.ET_Name")));
}

// ---------------------------------------------------------------- joints

bool BelongsTo(long joint, const char* chain, bool withOwnStart) {
  // Tells whether the joint is the start joint of an element in the chain. With `withOwnStart`
  // false, the joint at which the chain itself starts does not count.
  tNameList elements{};
  if (KVS_CalcChainElements(g.manikin, ECT_LINKCHAIN, chain, nullptr, &elements) != KVSERR_OK) {
    DestroyListObjectCont(reinterpret_cast<tListObject*>(&elements), LT_NAMES);
    return true;  // the chain cannot be computed: the joint counts
  }
  long own = -1;
  if (!withOwnStart) KVS_GetStartJoint(g.manikin, chain, &own);
  bool found = false;
  for (int k = 0; k < elements.count && !found; ++k) {
    long start = -1;
    if (elements.names[k] && KVS_GetStartJoint(g.manikin, elements.names[k], &start) == KVSERR_OK &&
        start == joint && !(!withOwnStart && start == own))
      found = true;
  }
  DestroyListObjectCont(reinterpret_cast<tListObject*>(&elements), LT_NAMES);
  return found;
}

// A start joint has to lie in ULW and outside OHW; in HAR and HAL only the joint at the chain's
// own start is let through. Since BelongsTo answers true for a chain that cannot be computed, a
// failure on OHW, HAR or HAL rejects the joint.
bool ChainValid(long joint) {
  return BelongsTo(joint, "ULW", true) && !BelongsTo(joint, "OHW", true) &&
         !BelongsTo(joint, "HAR", false) && !BelongsTo(joint, "HAL", false);
}

// -1 left, 1 right, 0 middle, 2 unknown.
int SideOf(long joint) {
  long other = 0;
  // The kernel only tells whether a mirrored joint exists; which side this one is on comes from
  // the last letter of its generic name, so GSR would be right. Any other ending is unknown, and
  // callers reject the joint.
  const long rc = KVS_GetSymmetrical(g.manikin, MPM_JOINT, joint, &other);
  if (rc == KVSERR_NO_SYMMETRICAL_OBJECT) return 0;
  if (rc != KVSERR_OK) return 2;
  char* generic = nullptr;
  int side = 2;
  if (KVS_MapId2Name(g.manikin, MPM_JOINT, joint, OF_GENERIC, &generic) == KVSERR_OK && generic &&
      *generic) {
    const char last = generic[std::strlen(generic) - 1];
    side = last == 'L' || last == 'l' ? -1 : last == 'R' || last == 'r' ? 1 : 2;
  }
  kvsFreeString(&generic);
  return side;
}

// ---------------------------------------------------------------- steps

int CheckInput() {
  const long manikin = ActiveManikin();
  if (!manikin) {
    ShowStatus("TX_KV_NO_ACTIVE_MANIKIN", false);
    return 10;
  }
  g.manikin = manikin;
  if (Trim(Text(Obj("GB_StartJoint.ET_Name"))).empty() || GeoName().empty()) {
    ShowStatus("TX_KV_INCOMPLETE_INPUT", false);
    return 1;
  }
  if (!g.startJoint && KV_SemiAutoGraspParseStartJoint() != 0) return 1;
  // With triangles at hand the object has been looked up and checked already, so its name is not
  // resolved again.
  if (!g.triangles) {
    unsigned long local = 0, global = 0;
    long type = 0, notFound = 1;
    if (KGS_GetTypeAndIdsByName(GeoName().c_str(), &local, &type, &global, &notFound) != 0 ||
        notFound) {
      ShowStatus("TX_KV_INVALID_GEO_OBJ", true);
      return 2;
    }
    if (!Graspable(type)) {
      ShowStatus("TX_KV_INVALID_GEO_TYPE", true);
      return 2;
    }
  }
  return 0;
}

void Release() {
  if (g.prepared && KVS_AutoGraspDeInit(g.manikin) == KVSERR_OK) g.prepared = false;
  if (g.prepared) g.prepared = false;  // the kernel holds none for it any more
}

// Opens the kernel's grasp for the present manikin, hand, joint and triangles. It has to run again
// after a change of any of these; grip mode, frame origin and hand axes go to the solver with each
// Compute instead.
int Prepare() {
  if (int rc = CheckInput()) return rc;
  // Needed when the window opens again with the object's name still in the field, since closing
  // freed the triangles.
  if (!g.triangles) {
    unsigned long local = 0, global = 0;
    long type = 0, notFound = 1;
    KGS_GetTypeAndIdsByName(GeoName().c_str(), &local, &type, &global, &notFound);
    g.triangles = Facets(global, type);
    if (!g.triangles) return 1;
  }
  if (g.prepared) KVS_AutoGraspDeInit(g.manikin);
  // Cleared before the new start, so that a failing KVS_AutoGraspInit leaves Compute locked.
  g.prepared = false;
  if (KVS_AutoGraspInit(g.manikin, g.handType, g.startJoint, g.triangles) != KVSERR_OK) return 23;
  g.prepared = true;
  return 0;
}

int MarkManikinChanged() {
  int graph = 0;
  if (KV_GraphAdminGetManikinGraphID(static_cast<int>(g.manikin), &graph) != 0) return 1;
  KDS_Manikin display = KV_DisplayManikinRecord(graph);
  if (!display || KDS_Manikin_Update(display) != 0) return 1;
  return 0;
}

void StatusOfResult(long result) {
  switch (result) {
    case 0:
      ShowStatus("TX_KV_GRIP_SUCCESSFUL", false);
      break;
    case 1:
      ShowStatus("TX_KV_TARGET_NOT_REACHED", false);
      break;
    case 2:
      ShowStatus("TX_KV_COLLISION_OCCURED", false);
      break;
    case 3:
      ShowStatus("TX_KV_INTERNAL_ERROR", false);
      break;
    default:
      break;
  }
}

int Compute() {
  // Switched off counts as success: callers go on redrawing, and the posture stays as it is.
  if (!g.active) return 0;
  if (!g.prepared) return 23;
  ShowStatus("TX_KV_CALCULATING_POSTURE", false);
  long result = -1;
  // The arrays of three doubles are handed over as t3DVector; null axes are passed on as null.
  const long rc = KVS_AutoGraspCalc(g.manikin, g.gripMode, &g.frame.origin,
                                    reinterpret_cast<const t3DVector*>(g.handAxis1),
                                    reinterpret_cast<const t3DVector*>(g.handAxis2),
                                    reinterpret_cast<const t3DVector*>(g.handAxis3), &result);
  if (rc == KVSERR_OK) StatusOfResult(result);
  if (rc != KVSERR_OK) {
    ShowStatus("TX_KV_INTERNAL_ERROR", false);
    return 23;
  }
  // Only a solve with both other axes null renews the reference direction. Once the rotation
  // slider has set handAxis3 the hand is already turned, and taking its z axis then would make
  // each slider move add to the one before.
  if (!g.handAxis1 && !g.handAxis3) {
    long hand = 0;
    t3DPoint origin{};
    t3DVector x{}, y{}, z{};
    if (KVS_MapName2Id(g.manikin, MPM_ELEMENT, g.handType == HT_LEFT ? "HAL" : "HAR", &hand) ==
            KVSERR_OK &&
        KVS_GetElementCoordSys(g.manikin, hand, &origin, &x, &y, &z) == KVSERR_OK) {
      g.referenceDirection[0] = z.x;
      g.referenceDirection[1] = z.y;
      g.referenceDirection[2] = z.z;
    }
  }
  if (MarkManikinChanged() != 0) return 1;
  KV_UpdateAnalysis(0x10001);
  return 0;
}

// Redraws even when Compute fails, so a moved frame still shows. Callers that have redrawn the
// frame pass 0x10014, which adds the bit 0x10 to the default.
int ComputeAndShow(int flags = 0x10004) {
  const int rc = Compute();
  UpdateExistingWorkspaces(flags);
  return rc;
}

// Takes the grip axis from the frame afresh and drops the rotation. The axis is copied because the
// sign may be turned: CSA_MY on a y axis of (0, 1, 0) gives (0, -1, 0). Later changes of the frame
// do not reach the copy until this runs again.
void ResetRotation() {
  g.handAxis1 = nullptr;
  g.handAxis3 = nullptr;
  const long c = g.gripAxisChoice;
  const int k = c == CSA_Y || c == CSA_MY ? 1 : c == CSA_Z || c == CSA_MZ ? 2 : 0;
  const double sign = c == CSA_MX || c == CSA_MY || c == CSA_MZ ? -1 : 1;
  for (int i = 0; i < 3; ++i) g.gripAxis[i] = sign * AxisOf(k)[i];
  g.handAxis2 = g.gripAxis;
  SetSliderRange(Obj("GB_Rotation"), -180, 180, 0);
}

// The earlier snapshot is freed first, as saving overwrites the record that holds it.
void Snapshot() {
  KV_FreeManState(&g.savedState);
  KV_SaveManState(&g.savedState, KV_MS_POSTURE);
}

// Hands a copy of the snapshot to the undo stack.
void UndoStep() {
  if (!g.savedState.flags) return;
  auto* copy = static_cast<tKvManState*>(MemAlloc0F2(sizeof(tKvManState), __FILE__, __LINE__));
  if (!copy) return;
  // The copy belongs to the undo stack once handed over, while the snapshot stays here for further
  // undo steps. If copying fails, the half-filled copy is released here.
  if (KV_CopyManState(&g.savedState, copy) != 0) {
    KV_FreeManState(copy);
    MemFreeF2(&copy, __FILE__, __LINE__);
    return;
  }
  KV_UseManStateForUndo(copy, kUndo);
}

void UpdateChanged(int kind) { KV_SemiAutoGraspManikinChanged(kind); }
void UpdateMoved(int kind) { KV_SemiAutoGraspManikinMoved(kind); }

// The selector delivers a name, so it is mapped to a joint id first; a name the active manikin
// does not know is handled like a cancelled selection.
void JointOk(const char* name, long, long) {
  long joint = 0;
  if (name && KVS_MapName2Id(ActiveManikin(), MPM_JOINT, name, &joint) == KVSERR_OK)
    KV_SemiAutoGraspJointSelected(joint);
  else
    KV_SemiAutoGraspJointCancel();
}
void JointError(int, long) { KV_SemiAutoGraspJointCancel(); }
void GeoOk(const char* name, void*) { KV_SemiAutoGraspGeoSelected(name); }
void GeoError(int, void*) { KV_SemiAutoGraspGeoCancel(); }
void OriginOk(const double* p, void*) { KV_SemiAutoGraspOriginPicked(p); }
void OriginError(int, void*) { KV_SemiAutoGraspOriginInvalid(); }

void ShowGripMode() {
  // The hand-posture library names and pictures the grip modes.
  const DM_ID picture = Obj("GB_HandPosture.BI_Grip");
  // The picture carries the grip mode as user data, set before the lookup so that it is right even
  // when the library has no entry for the mode.
  if (picture) BdmSetInteger(picture, DMA_userdata, 0, static_cast<DM_Int>(g.gripMode));
  DM_ID image = 0;
  const char* text = nullptr;
  if (KV_GetGraspInfoForGripMode(static_cast<int>(g.gripMode), &image, &text) != 0) return;
  if (DM_ID entry = Obj("GB_HandPosture.ET_GripMode")) BdmSetString(entry, DMA_content, 0, text);
  if (picture && image) BdmSetObject(picture, DMA_picture, 0, image);
}

// A hand posture chosen in the library.
void* HandPostureChosen(void*, void* source) {
  const int rc = KV_SemiAutoGraspHandPostureChosen(KV_GraspLibDialogObject(source));
  return reinterpret_cast<void*>(static_cast<intptr_t>(rc));
}

void SetHandItem() {
  // Menu item 1 is the right hand, item 2 the left.
  if (DM_ID menu = Obj("GB_HandPosture.MT_HandType"))
    BdmSetInteger(menu, DMA_activeitem, 0, g.handType == HT_LEFT ? 2 : 1);
}

}  // namespace

extern "C" {

// Writes the three axes in ascending order of their moments, so x gets the axis with the smallest.
// Moments of 5, 2 and 9 give the order 1, 0, 2. With three equal moments the last branch is taken
// and the axes come out as 2, 1, 0.
void KV_SemiAutoGraspAxisOrder(const double* m, const double* a, double* out) {
  int order[3];
  if (m[1] > m[0]) {
    if (m[2] > m[0]) {
      if (m[2] > m[1]) {
        order[0] = 0, order[1] = 1, order[2] = 2;
      } else {
        order[0] = 0, order[1] = 2, order[2] = 1;
      }
    } else {
      order[0] = 2, order[1] = 0, order[2] = 1;
    }
  } else if (m[2] > m[1]) {
    if (m[2] > m[0]) {
      order[0] = 1, order[1] = 0, order[2] = 2;
    } else {
      order[0] = 1, order[1] = 2, order[2] = 0;
    }
  } else {
    order[0] = 2, order[1] = 1, order[2] = 0;
  }
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < 3; ++i) out[3 * k + i] = a[3 * order[k] + i];
}

// Either pointer may be null to leave that part out. The axes are written one after another: x in
// 0 to 2, y in 3 to 5, z in 6 to 8.
void KV_SemiAutoGraspGetFrame(double* origin, double* axes) {
  for (int i = 0; i < 3; ++i) {
    if (origin) origin[i] = (&g.frame.origin.x)[i];
    if (axes)
      for (int k = 0; k < 3; ++k) axes[3 * k + i] = AxisOf(k)[i];
  }
}

void KV_SemiAutoGraspGetCentroid(double* c) {
  for (int i = 0; i < 3; ++i) c[i] = g.centroid[i];
}

// The pointer leads into the shared state: it is null before the first ResetRotation, and its
// values change with later ones.
const double* KV_SemiAutoGraspGripAxis(void) { return g.handAxis2; }

int KV_SemiAutoGraspParseStartJoint(void) {
  std::string name = Trim(Text(Obj("GB_StartJoint.ET_Name")));
  // Names of up to four characters are taken as short names and put in capitals, so "gsr" finds
  // GSR. Longer names keep their spelling.
  if (name.size() <= 4)
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  char* element = nullptr;
  long type = 0;
  const long mapped = KVS_MapElement2Type(g.manikin, name.c_str(), &element, &type);
  kvsFreeString(&element);
  long joint = 0;
  int side = 2;
  // The name must denote a joint, not some other element, before it is mapped to an id.
  // g.startJoint changes only if all tests pass.
  bool valid = mapped == KVSERR_OK && type == MPM_JOINT &&
               KVS_MapName2Id(g.manikin, MPM_JOINT, name.c_str(), &joint) == KVSERR_OK;
  if (valid) side = SideOf(joint);
  if (!valid || side == 2 || !ChainValid(joint)) {
    ShowStatus("TX_KV_INVALID_START_JOINT", true);
    return 1;
  }
  g.startJoint = joint;
  return 0;
}

int KV_SemiAutoGraspInit(void) {
  const long manikin = ActiveManikin();
  if (!manikin) {
    KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, 10, nullptr, MSG_PAR_END);
    return 10;
  }
  g.manikin = manikin;
  g.open = true;
  if (!g.selectorsReady) {
    if (DM_ID o = Obj("GB_StartJoint")) KV_ManikinNameSelectInit(o, JointOk, JointError, 0, 1);
    if (DM_ID o = Obj("GB_GeoObject"))
      KV_GeometryNameSelectInit(o, GeoOk, GeoError, nullptr, KV_SEMIAUTOGRASP_TYPE_MASK);
    if (DM_ID o = Obj("GB_Origin"))
      KV_PointSelectInit(o, OriginOk, nullptr, OriginError, nullptr, nullptr, 0);
    g.selectorsReady = true;
  }
  // Removing before adding keeps each function registered once, even if the window is opened again
  // without having been closed.
  KV_RemUpdateFunction(kWindow, 32, UpdateChanged);
  KV_RemUpdateFunction(kWindow, 256, UpdateMoved);
  KV_AddUpdateFunction(kWindow, 32, UpdateChanged);
  KV_AddUpdateFunction(kWindow, 256, UpdateMoved);
  if (g.firstOpen) {
    g.firstOpen = false;
    g.handType = HT_RIGHT;
    g.triangles = nullptr;
    g.prepared = false;
    g.active = true;
    g.gripMode = GRIP_MITTEN_LIKE_FIRMLY;
    g.gripAxisChoice = CSA_X;
    g.frame.xAxis = {1, 0, 0};
    g.frame.yAxis = {0, 1, 0};
    g.frame.zAxis = {0, 0, 1};
    long joint = 0;
    char* shown = nullptr;
    if (KVS_MapName2Id(manikin, MPM_JOINT, "GSR", &joint) == KVSERR_OK &&
        KVS_MapId2Name(manikin, MPM_JOINT, joint, OF_INDIVIDUAL_PREFERED, &shown) == KVSERR_OK &&
        shown)
      BdmSetString(Obj("GB_StartJoint.ET_Name"), DMA_content, 0, shown);
    kvsFreeString(&shown);
    // Zeroed first because parsing leaves the old joint in place when it fails.
    g.startJoint = 0;
    KV_SemiAutoGraspParseStartJoint();
    ShowGripMode();
    SetHandItem();
    if (DM_ID b = Obj("CB_Active")) BdmSetBoolean(b, DMA_active, 0, 1);
  }
  // The snapshot has to come before Compute, which changes the posture it is meant to keep.
  Snapshot();
  // The result may be ignored: without a prepared grasp Compute returns before it touches the
  // manikin.
  Prepare();
  Compute();
  DrawFrame();
  UpdateExistingWorkspaces(0x10014);
  return 0;
}

int KV_SemiAutoGraspDeInit(void) {
  // The close button and the window's close event both end the work.
  if (!g.open) return 0;
  if (g.prepared) {
    // On failure the state stays open and prepared, so that closing can be tried again.
    if (KVS_AutoGraspDeInit(g.manikin) != KVSERR_OK) return 23;
    g.prepared = false;
  }
  // With joint and triangles gone, the next opening reads both anew from the names still in the
  // fields.
  g.manikin = 0;
  g.startJoint = 0;
  FreeTriangles(&g.triangles);
  KV_SemiAutoGraspFinishTrackball();
  HideFrame();
  UpdateExistingWorkspaces(16);
  KV_RemUpdateFunction(kWindow, 32, UpdateChanged);
  KV_RemUpdateFunction(kWindow, 256, UpdateMoved);
  UndoStep();
  g.open = false;
  return 0;
}

int KV_SemiAutoGraspActive(int on) {
  if (!on) {
    // The grasp stays prepared in the kernel; only Compute is held back.
    g.active = false;
    ShowStatus("TX_KV_GRIP_NOT_ACTIVE", false);
    return 0;
  }
  g.active = true;
  if (int rc = Prepare()) return rc;
  return ComputeAndShow();
}

int KV_SemiAutoGraspSelHandType(long handType) {
  g.handType = handType == HT_LEFT ? HT_LEFT : HT_RIGHT;
  if (g.startJoint) {
    long other = 0, i1 = 0, i2 = 0, i3 = 0;
    // The start joint goes over to its mirrored joint, and the field follows with the manikin's
    // own name for it. Without a mirrored joint the present one stays.
    if (KVS_GetSymmetricalJoint(g.manikin, g.startJoint, &other, &i1, &i2, &i3) == KVSERR_OK) {
      g.startJoint = other;
      char* shown = nullptr;
      if (KVS_MapId2Name(g.manikin, MPM_JOINT, other, OF_INDIVIDUAL_PREFERED, &shown) ==
              KVSERR_OK &&
          shown)
        BdmSetString(Obj("GB_StartJoint.ET_Name"), DMA_content, 0, shown);
      kvsFreeString(&shown);
    }
  }
  if (int rc = Prepare()) return rc;
  return ComputeAndShow();
}

int KV_SemiAutoGraspSelHandPosture(DM_ID window) {
  if (const int rc = KV_ConnectToGraspLib(KV_GraspLibObject(window), HandPostureChosen)) return rc;
  // The library is set to the present grip mode and hand before its window opens.
  KV_SelGraspModelFromGripMode(static_cast<int>(g.gripMode));
  KV_SelHandTypeFromHandType(static_cast<int>(g.handType));
  if (DM_ID library = KV_FindObject("W_KV_GraspLibrary")) DM_OpenWindow(library);
  return 0;
}

int KV_SemiAutoGraspHandPostureChosen(DM_ID object) {
  if (!object) return 3;
  const long mode = static_cast<long>(BdmGetInteger(object, DMA_userdata, 0));
  // The chosen object carries its grip mode as user data. GRIP_FREE and anything below it are
  // refused with 1, and the present mode stays.
  if (mode <= GRIP_FREE) return 1;
  g.gripMode = mode;
  ShowGripMode();
  return ComputeAndShow();
}

int KV_SemiAutoGraspSetGripAxis(long choice) {
  g.gripAxisChoice = choice >= CSA_X && choice <= CSA_MZ ? choice : static_cast<long>(CSA_X);
  ResetRotation();
  return ComputeAndShow();
}

// Sliders hold tenths: a bar value of 125 on a unit x axis puts the origin 12.5 beyond the
// centroid in x.
int KV_SemiAutoGraspTransChanged(void) {
  double t[3];
  ReadSliders(t);
  RebuildOrigin(t);
  for (int k = 0; k < 3; ++k)
    if (DM_ID e = Obj(std::string(kTrans[k]) + ".ET_InputValue"))
      BdmSetString(e, DMA_content, 0, OneDecimal(t[k]).c_str());
  DrawFrame();
  return ComputeAndShow(0x10014);
}

int KV_SemiAutoGraspRotChanged(DM_ID group) {
  if (!group) group = Obj("GB_Rotation");
  const double angle = SliderGet(group, ".curvalue") / 10.0;
  if (DM_ID e = DM_PathToID(group, "ET_InputValue"))
    BdmSetString(e, DMA_content, 0, OneDecimal(angle).c_str());
  const long c = g.gripAxisChoice;
  const int k = c == CSA_Y || c == CSA_MY ? 1 : c == CSA_Z || c == CSA_MZ ? 2 : 0;
  const double sign = c == CSA_MX || c == CSA_MY || c == CSA_MZ ? -1 : 1;
  double axis[3];
  for (int i = 0; i < 3; ++i) axis[i] = sign * AxisOf(k)[i];
  double m[16];
  MAT_MakeRot(m, axis, angle * M_PI / 180.0);
  // The reference direction itself is left unchanged, so the slider angle is absolute: 30 degrees
  // followed by 45 gives 45, not 75.
  MAT_MulMDirV(g.rotatedDirection, m, g.referenceDirection);
  g.handAxis3 = g.rotatedDirection;
  return ComputeAndShow();
}

int KV_SemiAutoGraspStartTrackball(void) {
  if (DM_ID b = Obj("PB_TrackballStart")) BdmSetBoolean(b, DMA_visible, 0, 0);
  if (DM_ID b = Obj("PB_TrackballFinish")) BdmSetBoolean(b, DMA_visible, 0, 1);
  if (!g.triangles) return 0;
  if (!g.frameGraph) DrawFrame();
  tAppCntxt* c = nullptr;
  if (KV_AppCntxtGet(&c) != 0 || !c) return 3;
  // The interaction that runs ends (its cancel may install the next one,
  // which ends too).
  for (int k = 0; k < 3 && c->exitMode; ++k) c->exitMode(c);
  g.frame.coordinateSystem = nullptr;
  KV_TrackballDataInit(&g.frame, KV_SemiAutoGraspTrackballMoved);
  // The new mode starts as a copy of the running context, so fields not set below keep their
  // values.
  tAppCntxt record = *c;
  record.pressLeft = KV_TrackballDirectionBegin;
  record.releaseLeft = KV_TrackballDirectionEnd;
  record.pressMiddle = KV_TrackViewInit;
  record.releaseMiddle = KV_TrackViewDeInit;
  record.pressRight = nullptr;
  record.releaseRight = nullptr;
  record.exitMode = KV_SemiAutoGraspTrackballDone;
  record.motion = nullptr;
  record.modeData = nullptr;
  KV_AppCntxtSet(&record);
  // Set only after the old mode has ended, since that may have been the trackball itself, whose
  // exit clears the flag.
  g.trackball = true;
  KV_StatuslineModule(kModule, 301, MSG_PAR_END);
  return 0;
}

// The trackball works directly on g.frame, so the axes have already turned here. Slider ranges and
// values are fitted to the new axes, and ResetRotation then copies the new grip axis, which also
// puts the rotation back to 0.
void KV_SemiAutoGraspTrackballMoved(TrackballData*) {
  AxisRange(0, false);
  AxisRange(1, false);
  AxisRange(2, false);
  DrawFrame();
  ResetRotation();
  ComputeAndShow(0x10014);
}

int KV_SemiAutoGraspTrackballDone(tAppCntxt* context) {
  if (DM_ID b = Obj("PB_TrackballStart")) BdmSetBoolean(b, DMA_visible, 0, 1);
  if (DM_ID b = Obj("PB_TrackballFinish")) BdmSetBoolean(b, DMA_visible, 0, 0);
  // A second call stops here, after setting the buttons; the trackball data is released once per
  // start.
  if (!g.trackball) return 0;
  g.trackball = false;
  KV_TrackballDataDeInit();
  tAppCntxt* c = context;
  if (!c && KV_AppCntxtGet(&c) != 0) c = nullptr;
  // The handlers are cleared only while this mode is still the installed one, so a mode that has
  // taken over keeps its own.
  if (c && c->exitMode == KV_SemiAutoGraspTrackballDone) {
    c->pressLeft = c->releaseLeft = nullptr;
    c->pressMiddle = c->releaseMiddle = nullptr;
    c->pressRight = c->releaseRight = nullptr;
    c->exitMode = nullptr;
  }
  KV_Statusline(1, MSG_PAR_END);
  return 0;
}

int KV_SemiAutoGraspFinishTrackball(void) {
  // Read beforehand, because TrackballDone clears the flag.
  const bool was = g.trackball;
  KV_SemiAutoGraspTrackballDone(nullptr);
  // Plain selection takes the workspaces again.
  if (was) KV_SelectInit();
  return 0;
}

// Closes the hand through its own kernel call, which needs no prepared grasp. Without an object an
// empty triangle list is passed in place of null.
int KV_SemiAutoGraspCloseHand(void) {
  KV_SetGUIWaitCursor(1);
  long result = -1;
  tGeoTriangleList none{0, nullptr};
  const long rc =
      KVS_CloseHand(g.manikin, g.handType, g.gripMode, g.triangles ? g.triangles : &none, &result);
  KV_SetGUIWaitCursor(0);
  if (rc != KVSERR_OK) {
    ShowStatus("TX_KV_INTERNAL_ERROR", false);
    KV_MessageModule(kWindow, kModule, KV_SEV_ERROR, KV_MB_OK, 1, nullptr, MSG_PAR_LONG, rc,
                     MSG_PAR_LONG, 0L, MSG_PAR_LONG, 0L, MSG_PAR_END);
    return 23;
  }
  StatusOfResult(result);
  if (MarkManikinChanged() != 0) return 1;
  KV_UpdateAnalysis(1);
  UpdateExistingWorkspaces(4);
  UndoStep();
  return 0;
}

int KV_SemiAutoGraspCalcGraspCenter(void) {
  t3DPoint centre{};
  const long rc = KVS_GetGraspCenter(g.manikin, g.handType, g.gripMode, &centre);
  if (rc != KVSERR_OK) {
    ShowStatus("TX_KV_INTERNAL_ERROR", false);
    KV_MessageModule(kWindow, kModule, KV_SEV_ERROR, KV_MB_OK, 1, nullptr, MSG_PAR_LONG, rc,
                     MSG_PAR_LONG, 0L, MSG_PAR_LONG, 0L, MSG_PAR_END);
    return 23;
  }
  char text[160];
  std::snprintf(text, sizeof text, "local grasp center: %.1f %.1f %.1f", centre.x, centre.y,
                centre.z);
  int answer = 0;
  KV_MessageBox(kWindow, "KORVEL Local Grasp Center", 15, 0, &answer, text);
  return 0;
}

int KV_SemiAutoGraspJointSelected(long joint) {
  const int side = SideOf(joint);
  if (side == 2 || !ChainValid(joint)) {
    KV_SemiAutoGraspJointCancel();
    return 261;
  }
  // A joint on one side also decides the hand; a middle joint leaves the chosen hand as it is.
  if (side == 1) {
    g.handType = HT_RIGHT;
    SetHandItem();
  } else if (side == -1) {
    g.handType = HT_LEFT;
    SetHandItem();
  }
  g.startJoint = joint;
  if (int rc = Prepare()) return rc;
  return ComputeAndShow();
}

int KV_SemiAutoGraspJointCancel(void) {
  if (Trim(Text(Obj("GB_StartJoint.ET_Name"))).empty())
    ShowStatus("TX_KV_NO_START_JOINT", false);
  else
    ShowStatus("TX_KV_INVALID_START_JOINT", true);
  // The triangles are kept, so the next valid joint can be prepared without reading the object
  // again.
  Release();
  g.startJoint = 0;
  return 0;
}

int KV_SemiAutoGraspGeoSelected(const char* name) {
  if (Trim(Text(Obj("GB_StartJoint.ET_Name"))).empty() || !name || Trim(name).empty()) {
    ShowStatus("TX_KV_INCOMPLETE_INPUT", false);
    return 2;
  }
  KV_SetGUIWaitCursor(1);
  unsigned long local = 0, global = 0;
  long type = 0, notFound = 1;
  if (KGS_GetTypeAndIdsByName(Trim(name).c_str(), &local, &type, &global, &notFound) != 0 ||
      notFound) {
    ShowStatus("TX_KV_INVALID_GEO_OBJ", true);
    KV_SetGUIWaitCursor(0);
    return 132;
  }
  if (!Graspable(type)) {
    ShowStatus("TX_KV_INVALID_GEO_TYPE", true);
    KV_SetGUIWaitCursor(0);
    return 47;
  }
  // The object's name in the field, for the later input checks.
  if (GeoName().empty()) BdmSetString(Obj("GB_GeoObject.ET_Name"), DMA_content, 0, name);
  tGeoTriangleList* facets = Facets(global, type);
  FreeTriangles(&g.triangles);
  g.triangles = facets;
  double volume = 0, moments[3] = {0, 0, 0}, axes[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, achieved = 0;
  // The centroid goes straight into the state, where Project and RebuildOrigin use it; it has to
  // be known before the slider ranges are computed.
  if (KGSU_CalcMassProperties(global, 1.0, 1.0, 0, &volume, g.centroid, moments, axes, &achieved) !=
      0) {
    // All results are set again, as the failed call had them as outputs. Centroid and moments
    // become 0, and with equal moments the unit axes are ordered z, y, x.
    g.centroid[0] = g.centroid[1] = g.centroid[2] = 0;
    moments[0] = moments[1] = moments[2] = 0;
    const double unit[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::memcpy(axes, unit, sizeof unit);
  }
  double ordered[9];
  KV_SemiAutoGraspAxisOrder(moments, axes, ordered);
  g.frame.xAxis = {ordered[0], ordered[1], ordered[2]};
  g.frame.yAxis = {ordered[3], ordered[4], ordered[5]};
  g.frame.zAxis = {ordered[6], ordered[7], ordered[8]};
  g.frame.origin = {g.centroid[0], g.centroid[1], g.centroid[2]};
  // The origin is the centroid at this point, so the three sliders start at 0.
  for (int k = 0; k < 3; ++k) AxisRange(k, true);
  ResetRotation();
  if (DM_ID o = Obj("GB_Origin")) KV_PointSelectSetPoint(o, g.centroid);
  DrawFrame();
  if (DM_ID b = Obj("PB_TrackballStart")) BdmSetBoolean(b, DMA_sensitive, 0, 1);
  KV_SetGUIWaitCursor(0);
  if (Prepare() == 0) Compute();
  UpdateExistingWorkspaces(0x10014);
  return 0;
}

int KV_SemiAutoGraspGeoCancel(void) {
  if (GeoName().empty())
    ShowStatus("TX_KV_NO_GEO_OBJECT", false);
  else
    ShowStatus("TX_KV_INVALID_GEO_OBJ", true);
  // The grasp that was set up on these triangles ends before they are freed.
  Release();
  FreeTriangles(&g.triangles);
  KV_SemiAutoGraspFinishTrackball();
  HideFrame();
  for (const char* t : kTrans) SetSliderRange(Obj(t), 0, 0, 0);
  if (DM_ID b = Obj("PB_TrackballStart")) BdmSetBoolean(b, DMA_sensitive, 0, 0);
  UpdateExistingWorkspaces(16);
  return 0;
}

int KV_SemiAutoGraspOriginPicked(const double* point) {
  if (!point) return 3;
  double t[3];
  for (int k = 0; k < 3; ++k) {
    DM_ID group = Obj(kTrans[k]);
    const double lo = SliderGet(group, ".minvalue") / 10.0,
                 hi = SliderGet(group, ".maxvalue") / 10.0;
    // The point is split into its parts along the three axes, and each is held within its slider.
    // With a range of -80 to 90 a part of 120 becomes 90, so the origin may differ from the point
    // picked.
    double s = Project(point, AxisOf(k));
    if (s < lo) s = lo;
    if (s > hi) s = hi;
    t[k] = s;
    SetSliderRange(group, lo, hi, s);
  }
  RebuildOrigin(t);
  DrawFrame();
  // Its result is not used: it refreshes the status line, and Compute decides by the prepared flag
  // whether to solve.
  CheckInput();
  return ComputeAndShow(0x10014);
}

int KV_SemiAutoGraspOriginInvalid(void) {
  ShowStatus("TX_KV_INVALID_ORIGIN", true);
  return 0;
}

void KV_SemiAutoGraspManikinChanged(int) {
  // A joint id is looked up per manikin, so it is dropped; CheckInput parses the name in the field
  // again for the new one.
  g.startJoint = 0;
  const long manikin = ActiveManikin();
  if (!manikin) {
    // Has to come before the id is zeroed, since ending the grasp needs the manikin it was opened
    // for.
    Release();
    g.manikin = 0;
    ShowStatus("TX_KV_NO_ACTIVE_MANIKIN", true);
    return;
  }
  if (manikin != g.manikin) {
    // The old manikin's snapshot goes to the undo stack before Snapshot replaces it, and its grasp
    // is ended while g.manikin still names it.
    UndoStep();
    if (g.prepared) {
      KVS_AutoGraspDeInit(g.manikin);
      g.prepared = false;
    }
    g.manikin = manikin;
    Snapshot();
    Prepare();
  }
  Compute();
}

void KV_SemiAutoGraspManikinMoved(int) { ComputeAndShow(); }

// What the state owns is released before it is overwritten, because the fresh state holds none of
// the old pointers or ids. firstOpen and selectorsReady go back too, so the next opening sets the
// defaults and the selectors up again.
void KV_SemiAutoGraspResetState(void) {
  if (g.prepared) KVS_AutoGraspDeInit(g.manikin);
  FreeTriangles(&g.triangles);
  KV_FreeManState(&g.savedState);
  HideFrame();
  g = State{};
}

}  // extern "C"
