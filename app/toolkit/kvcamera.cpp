// The GUI's virtual cameras: records, scene geometry and camera views.
#include "app/toolkit/kvcamera.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "app/core/appcntxt.h"
#include "app/core/clipplane.h"
#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/toolkit/geoops.h"
#include "app/toolkit/geostat.h"
#include "base/cm_interface.h"
#include "base/matfunc.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "geom/geolabel.h"
#include "geom/kgs.h"
#include "geomkvs/kvsutilfunc.h"
#include "graphic/bdm.h"
#include "graphic/kdsenviron.h"
#include "graphic/kdskorsys.h"
#include "graphic/kdslayer.h"
#include "misc/tools/enum_texts.h"
#include "miscgeom/properties.h"
#include "miscgeom/proptools.h"

namespace {

// Keeps, for the cameras in g_list, a GUI record with windows, a drawn body, two coordinate
// systems and, when asked for, a view pyramid and a camera view. A camera enters through
// KV_CameraAddToList, which links list entry and record. Later changes go into the Camera first,
// and KV_CameraRefresh then redraws the scene geometry from it. A workspace becomes a camera view
// through KV_CameraAttachView; from then on its view definition is computed from the camera, and a
// mask is updated along with it. g_views leads from workspace to camera name and viewContext in
// the record leads back, so both must change together.
constexpr int kRefused = 23;
constexpr int kCollinear = 213;
constexpr int kDepthRange = 306;
constexpr int kNotNumber = 904;
constexpr double kMinDepth = 10, kMaxDepth = 100000;
constexpr double kBodyDistance = 100;
constexpr double kViewDistance = 1000;
constexpr int kProperties[] = {1, 2, 3, 4, 8, 12};

// The list holds a bare pointer to the record as user data, so a record must leave the list before
// it is freed.
CameraList g_list;
// The records, owned here; the list's user data points at them.
std::vector<std::unique_ptr<CameraGuiData>> g_records;
// Camera workspaces and the camera each shows.
std::map<const tWspContext*, std::string> g_views;
// The number the next default camera tries. It only grows, so the number of a deleted camera is
// not offered again while the program runs.
long g_cameraNumber = 1;
long g_pyramidCounter = 1;

// The cast relies on a CameraGuiData having been handed to the list as user data. The functions
// here treat null as an unknown camera.
CameraGuiData* Record(const std::string& name) {
  return static_cast<CameraGuiData*>(g_list.getUserData(name));
}

t3DPoint Add(const t3DPoint& a, const t3DVector& v, double s = 1) {
  return {a.x + s * v.x, a.y + s * v.y, a.z + s * v.z};
}
t3DVector Sub(const t3DPoint& a, const t3DPoint& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// Materials of the pyramid sides and the view mask (null when they cannot
// be made).
const ColorMaterial* Material(bool mask) {
  // Both materials are made at first use and kept for the life of the program; index 0 is the
  // pyramid, index 1 the mask.
  static const ColorMaterial* made[2] = {nullptr, nullptr};
  static bool tried[2] = {false, false};
  const int k = mask ? 1 : 0;
  if (!tried[k]) {
    // Set before the attempt, so a creation that failed is not repeated at each call and null
    // stays the answer.
    tried[k] = true;
    tFullMaterial m{};
    const float pyramid[4][4] = {
        {0.5f, 0.5f, 0.5f, 0.4f}, {0.5f, 0.5f, 0.5f, 0.4f}, {1, 1, 1, 0.4f}, {0, 0, 0, 0.4f}};
    const float frame[4][4] = {
        {0.5f, 0.5f, 0.5f, 0.4f}, {0, 0, 0, 0.4f}, {0, 0, 0, 0.4f}, {0, 0, 0, 0.4f}};
    const float(*c)[4] = mask ? frame : pyramid;
    // The rows of the tables above follow this order: ambient, diffuse, specular, emission.
    float* colours[4] = {m.ambient, m.diffuse, m.specular, m.emission};
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) colours[i][j] = c[i][j];
    ColorMaterial* cm = nullptr;
    made[k] = CM_CreateFromFullMaterial(&m, &cm) == 0 && cm ? CMU_GetConstCM(cm) : nullptr;
  }
  return made[k];
}

int EnvironmentGraph() {
  int graph = 0;
  return KV_GraphAdminGetEnvironmentGraphID(1, &graph) == 0 ? graph : 0;
}

// Registers the camera properties for a group; 0 or 23.
int RegisterProperties(long group) {
  PM_Property* set = nullptr;
  if (PM_PropertyNew(&set) != 0 || !set) return kRefused;
  bool ok = true;
  // After the first failure the remaining keys are skipped by the short circuit, but the set is
  // still freed below.
  for (int key : kProperties) ok = ok && PM_PropertyAdd(set, key) == 0;
  ok = ok && PM_ManagerRegisterPropByGroupIndex(static_cast<unsigned long>(group), set) == 0;
  PM_PropertyFree(&set);
  return ok ? 0 : kRefused;
}

// Makes or updates one element (a point, segment or surface record) of a
// map; a new one is created under the name and put into the group.  True
// when the element was newly created.
bool MakeElement(std::map<int, tCameraElement>* elements, int number, long group,
                 kvs_geometry_object* record, const std::string& name) {
  // A number already in the map means the element exists: only its data is replaced and its
  // display object updated. The false result tells callers that colours set at creation need not
  // be set again.
  auto found = elements->find(number);
  if (found != elements->end()) {
    if (KGS_SetData(found->second.geometry, record) == 0)
      if (KDS_EnvironObjRec* object = KV_DisplayEnvObjectRecord(found->second.graph))
        KDS_EnvironObj_Update(object);
    return false;
  }
  long global = 0, local = 0;
  const int rc = KV_GetGeoOps()->createGeoObjectWithNameOnAnyLayer(
      record, KV_GetGeoOps()->getDefaultLayer(KV_LAYER_KIND_ANALYSIS), &global, &local,
      name.c_str(), 0);
  // A taken name still counts as created, so the code goes on and asks for the name the object
  // really got; the group must receive that one and not the requested name.
  if (rc != 0 && rc != KV_GEO_NAME_TAKEN) return false;
  char* actual = nullptr;
  if (KGS_GetName(static_cast<unsigned long>(global), &actual) == 0 && actual)
    KV_GetGeoOps()->addElementToGeoGroup(actual, group);
  StrFreeF2(&actual, __FILE__, __LINE__);
  tCameraElement element;
  element.geometry = static_cast<unsigned long>(global);
  // The display is addressed by its own graph number, found from the type and the local index,
  // while the geometry calls use the global index. The element keeps graph and global index for
  // later updates.
  KV_GraphAdminGetEnvObjGraphID(EnvironmentGraph(), record->type, static_cast<int>(local),
                                &element.graph);
  (*elements)[number] = element;
  return true;
}

// A group of -1 means none exists, so a second call only clears the map again. Clearing matters
// because MakeElement would otherwise try to update elements of the deleted group.
void DeleteGroup(long* group, std::map<int, tCameraElement>* elements) {
  if (*group != -1) {
    char* name = nullptr;
    if (KGS_GetName(static_cast<unsigned long>(*group), &name) == 0 && name)
      KV_GetGeoOps()->deleteGeoObject(name);
    StrFreeF2(&name, __FILE__, __LINE__);
  }
  *group = -1;
  elements->clear();
}

// The group is written only on success. After a failure the caller's -1 stays, and the next build
// tries again.
int CreateGroup(const std::string& name, long* group) {
  long global = 0;
  const int rc = KV_GetGeoOps()->createGeoGroup(name.c_str(), nullptr, &global);
  if (rc != 0) return rc;
  *group = global;
  return 0;
}

// Serves for the first build and for later updates: the group is created once, and the fixed
// element numbers let MakeElement find what is already there.
int BuildBody(const Camera& camera, CameraGuiData* r) {
  const std::string upper = KV_CameraUpperName(camera.getName());
  if (r->bodyGroup == -1)
    if (const int rc = CreateGroup(upper, &r->bodyGroup)) return rc;
  const tCameraBodyGeometry g = KV_CameraBodyGeometry(camera);
  // Numbers 1 and 2 are the points, 3 to 14 the lines, so number 3 takes lines[0] and number 14
  // takes lines[11].
  for (int number = 1; number <= 14; ++number) {
    kvs_geometry_object record{};
    if (number <= 2) {
      record.type = GT_POINT;
      record.data.point = g.points[number - 1];
    } else {
      record.type = GT_LINE_SEGMENT;
      record.data.line = g.lines[number - 3];
    }
    const std::string name = KV_CameraBodyElementName(upper, number);
    MakeElement(&r->bodyElements, number, r->bodyGroup, &record, name);
    DestroyGeoObjCont(&record);
    // Element 1, the rotation centre, carries the label. It shows the camera's name as entered,
    // not the upper-case form used for object names.
    if (number == 1) {
      auto found = r->bodyElements.find(1);
      if (found != r->bodyElements.end()) {
        std::string text = camera.getName();
        SetLabel(found->second.geometry, tGeoLabel{&text[0], {0, 0, 0}, 1, 12});
        if (KDS_EnvironObjRec* object = KV_DisplayEnvObjectRecord(found->second.graph))
          KDS_EnvironObj_Update(object);
      }
    }
  }
  return RegisterProperties(r->bodyGroup);
}

// A system is known to both the graph administration and the display and has to leave both. The
// value 0 stands for no system, so repeated calls do no harm.
void DeleteSystems(CameraGuiData* r) {
  for (int* system : {&r->centreSystem, &r->cameraSystem}) {
    if (!*system) continue;
    KV_GraphAdminDeleteCoorSys(*system);
    KV_DisplayCoorSysDelete(*system);
    *system = 0;
  }
}

// Returns the graph number, or 0 when any step fails. A system that was created but could not be
// labelled, sized or entered in the administration is deleted again, so none stays behind
// unregistered.
int MakeSystem(const t3DPoint& origin, const t3DVector& x, const t3DVector& y, const t3DVector& z,
               double length) {
  const float o[3] = {float(origin.x), float(origin.y), float(origin.z)};
  const float a[3][3] = {{float(x.x), float(x.y), float(x.z)},
                         {float(y.x), float(y.y), float(y.z)},
                         {float(z.x), float(z.y), float(z.z)}};
  int graph = 0;
  if (KV_DisplayCoorSysCreate(o, a[0], a[1], a[2], &graph) != 0) return 0;
  KDS_KorSys record = KV_DisplayCoorSysRecord(graph);
  const tGACoorSys entry{0, graph};
  if (KDS_KorSys_SetAxisLabels(record, "u", "v", "w", 2) != 0 ||
      KDS_KorSys_SetAxisLength(record, length) != 0 || KV_GraphAdminInsertCoorSys(&entry) != 0) {
    KV_DisplayCoorSysDelete(graph);
    return 0;
  }
  return graph;
}

// The systems are replaced, not updated. The one at the rotation centre keeps the unrotated axes
// while the one at the camera centre turns with the camera, so the two together show the current
// rotation.
void BuildSystems(const Camera& camera, CameraGuiData* r) {
  DeleteSystems(r);
  r->centreSystem = MakeSystem(camera.getRotationCenter(), camera.getLeftVector(),
                               camera.getUpVector(), camera.getViewDirection(), 40);
  r->cameraSystem = MakeSystem(camera.getCameraCenter(), camera.getRotatedLeftVector(),
                               camera.getRotatedUpVector(), camera.getRotatedViewDirection(), 25);
}

// The four pyramid sides at the depth, through the camera centre.
void PyramidSide(const Camera& camera, double depth, int side, kvs_geometry_object* record) {
  // Sides count from 1 and join neighbouring corners with the camera centre. Side 1 uses corners 0
  // and 1; side 4 uses 3 and, through the remainder, 0 again. The eye stands first and last, which
  // closes the outline.
  const std::vector<t3DPoint> c = camera.getViewPlanePoints(depth);
  const t3DPoint eye = camera.getCameraCenter();
  const t3DPoint points[4] = {eye, c[side - 1], c[side % 4], eye};
  *record = kvs_geometry_object{};
  KVSU_ComputeSurfaceThroughPoints(points, record);
}

// The name goes into the user data as well as the title, so the window itself carries the name of
// its camera.
void SetWindowName(DM_ID window, const std::string& name) {
  if (!window) return;
  DM_Value v{};
  v.type = DT_string;
  v.value.string = const_cast<char*>(name.c_str());
  DM_SetValue(window, DMA_userdata, 0, &v, 0);
  BdmSetString(window, DMA_title, 0, name.c_str());
}

// The rotation window's title: the title text with the name for %1%.
void SetRotationName(DM_ID window, const std::string& name) {
  if (!window) return;
  DM_Value v{};
  v.type = DT_string;
  v.value.string = const_cast<char*>(name.c_str());
  DM_SetValue(window, DMA_userdata, 0, &v, 0);
  const char* text = KV_GetStringFromISA("TX_KV_CameraRotationTitle");
  char title[100];
  StrCopy(title, sizeof title, text && *text ? text : "%1%");
  int size = static_cast<int>(sizeof title);
  MsgReplaceParameter(title, &size, MSG_PAR_STRING, name.c_str(), MSG_PAR_END);
  BdmSetString(window, DMA_title, 0, title);
}

// Gives 0 when there is no dialog or the model is not found.
DM_ID FromModel(const char* model) {
  DM_ID dialog = KV_GetDialogID();
  DM_ID m = dialog ? DM_DialogPathToID(dialog, 0, model) : 0;
  return m ? DM_CreateObject(m, dialog, 0) : 0;
}

// The camera and rotation windows of a new record, from their models below
// the dialog.
void MakeWindow(const std::string& name, CameraGuiData* r) {
  DM_ID dialog = KV_GetDialogID();
  r->rotationWindow = FromModel("M_W_KV_CameraRotation");
  SetRotationName(r->rotationWindow, name);
  DM_ID window = FromModel("M_W_KV_CameraAnalysis");
  // The rotation window is made first and stays in the record even when the camera window cannot
  // be made.
  if (!window) return;
  r->cameraWindow = window;
  SetWindowName(window, name);
  if (DM_ID depth = DM_DialogPathToID(dialog, window, "GB_Pyramid.ET_Depth"))
    BdmSetString(depth, DMA_content, 0, "5000.0");
}

// Walks the whole map because it is keyed by workspace, so several entries may carry the same
// name. Erasing returns the next iterator, which keeps the loop valid.
void DeleteView(const std::string& name) {
  for (auto it = g_views.begin(); it != g_views.end();)
    it = it->second == name ? g_views.erase(it) : std::next(it);
}

}  // namespace

// ---------------------------------------------------------------- the list

CameraList& KV_CameraGetList() { return g_list; }

Camera* KV_GetCameraDefinition(const char* name) {
  return name ? g_list.getCameraDefinition(std::string(name)) : nullptr;
}

std::list<std::string> KV_GetCameraNames() { return g_list.getCameraNames(); }

CameraGuiData* KV_CameraGetGuiData(const std::string& name) { return Record(name); }

long KV_CameraNumber() { return g_cameraNumber; }

// The list takes the new camera before any window or geometry is made, so a refused name leaves
// nothing to undo. The later results of building the body are not passed on: true means the camera
// is in the list.
bool KV_CameraAddToList(const Camera& camera) {
  const std::string name = camera.getName();
  if (g_list.cameraNameAlreadyExists(name)) return false;
  auto record = std::make_unique<CameraGuiData>();
  if (!g_list.addCamera(camera, record.get())) return false;
  // Taken before the move below. Moving the unique_ptr leaves the record at its address, so this
  // pointer and the one in the list stay valid, also when the vector grows.
  CameraGuiData* r = record.get();
  g_records.push_back(std::move(record));
  MakeWindow(name, r);
  BuildBody(camera, r);
  BuildSystems(camera, r);
  return true;
}

// Makes a record with its windows but adds no camera to the list. The record stays owned here; the
// caller gets a pointer to use as the camera's user data.
void* KV_CameraNewRecord(const char* name) {
  g_records.push_back(std::make_unique<CameraGuiData>());
  MakeWindow(name ? name : "", g_records.back().get());
  return g_records.back().get();
}

// Adds body and coordinate systems to a camera that is already in the list with a record; windows
// are not touched.
void KV_CameraBuildCamera(const char* name) {
  if (!name) return;
  Camera* camera = g_list.getCameraDefinition(std::string(name));
  CameraGuiData* r = Record(name);
  if (!camera || !r) return;
  BuildBody(*camera, r);
  BuildSystems(*camera, r);
}

// The record is looked up by the new name, so the list must already know the camera under it. Only
// window titles and the label change; the geometry objects keep the names they were created with.
void KV_CameraRelabel(const std::string& name) {
  CameraGuiData* r = Record(name);
  if (!r) return;
  SetWindowName(r->cameraWindow, name);
  SetRotationName(r->rotationWindow, name);
  auto found = r->bodyElements.find(1);
  if (found == r->bodyElements.end()) return;
  std::string text = name;
  SetLabel(found->second.geometry, tGeoLabel{&text[0], {0, 0, 0}, 1, 12});
  if (KDS_EnvironObjRec* object = KV_DisplayEnvObjectRecord(found->second.graph))
    KDS_EnvironObj_Update(object);
}

// Counts up until a free name is found. With the counter at 1 and "Camera 1" already present, the
// result is "Camera 2" and the counter stands at 3.
std::string KV_CameraAddDefault() {
  const char* text = KV_GetString("TX_KV_CameraNo");
  const std::string base = text && std::string(text) != "unknown" ? text : "Camera";
  std::string name;
  do {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "%s %ld", base.c_str(), g_cameraNumber++);
    name = buffer;
  } while (g_list.cameraNameAlreadyExists(name));
  // The vertical opening angle comes before the horizontal one: 50 degrees high and 70 wide,
  // looking along negative x with z upwards.
  KV_CameraAddToList(Camera(name, {0, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, 0}, 50, 70, ""));
  return name;
}

// Scene objects, view links and windows go first, while the record still holds their handles. Then
// the list entry goes, and the record last, so the list does not point at freed memory.
bool KV_CameraDelete(const std::string& name) {
  CameraGuiData* r = Record(name);
  if (!r) return false;
  DeleteGroup(&r->bodyGroup, &r->bodyElements);
  DeleteSystems(r);
  DeleteGroup(&r->pyramidGroup, &r->pyramidElements);
  if (r->viewMask) KDS_EnvironObj_Delete(&r->viewMask);
  DeleteView(name);
  r->viewContext = nullptr;
  if (r->cameraWindow) {
    BdmSetBoolean(r->cameraWindow, DMA_visible, 0, 0);
    KV_WorkspaceDestroyWinID(r->cameraWindow, 0);
    r->cameraWindow = 0;
  }
  if (r->rotationWindow) {
    BdmSetBoolean(r->rotationWindow, DMA_visible, 0, 0);
    KV_WorkspaceDestroyWinID(r->rotationWindow, 0);
    r->rotationWindow = 0;
  }
  g_list.removeCamera(name);
  // The record has to be found by address, since the vector stores no names. r serves only for
  // this comparison and is not used after the erase.
  for (auto it = g_records.begin(); it != g_records.end(); ++it)
    if (it->get() == r) {
      g_records.erase(it);
      break;
    }
  return true;
}

void KV_CameraDeleteAll() {
  for (const std::string& name : g_list.getCameraNames()) KV_CameraDelete(name);
}

// ---------------------------------------------------------------- geometry

std::string KV_CameraUpperName(const std::string& name) {
  // Blanks and bytes from 128 upwards become underscores, one per byte: "Cam 1" gives "CAM_1", and
  // a two-byte UTF-8 letter gives two underscores. Different names can give the same result, as
  // "cam_1" and "Cam 1" do, so it is no key for a camera.
  std::string upper = name;
  for (char& c : upper) {
    // Plain char may be signed; without the conversion bytes from 128 upwards could be negative
    // and miss the test.
    const unsigned char u = static_cast<unsigned char>(c);
    if (u == ' ' || u >= 128)
      c = '_';
    else if (u >= 'a' && u <= 'z')
      c = static_cast<char>(u - 'a' + 'A');
  }
  return upper;
}

// For the upper-case name "CAM_1", element 1 gives "CAMERA_CAM_1_ROT_CENTER_01" and element 3
// gives "CAMERA_CAM_1_BODY_03". Longer names are cut at 299 characters.
std::string KV_CameraBodyElementName(const std::string& upper, int element) {
  char buffer[300];
  if (element == 1 || element == 2)
    std::snprintf(buffer, sizeof buffer, "CAMERA_%s_%s_%02d", upper.c_str(),
                  element == 1 ? "ROT_CENTER" : "CAM_CENTER", element);
  else
    std::snprintf(buffer, sizeof buffer, "CAMERA_%s_BODY_%02d", upper.c_str(), element);
  return buffer;
}

tCameraBodyGeometry KV_CameraBodyGeometry(const Camera& camera) {
  tCameraBodyGeometry g{};
  const t3DPoint centre = camera.getRotationCenter();
  const t3DPoint eye = camera.getCameraCenter();
  g.points[0] = centre;
  g.points[1] = eye;
  const std::vector<t3DPoint> c = camera.getViewPlanePoints(kBodyDistance);
  for (int k = 0; k < 4; ++k) {
    g.lines[k] = {c[k], c[(k + 1) % 4]};
    g.lines[4 + k] = {c[k], eye};
  }
  const t3DVector top = Sub(c[1], c[0]);
  // Runs from corner 2 to corner 1, so adding it leads outwards over the edge between corners 0
  // and 1. The small triangle below therefore lies outside the rectangle.
  const t3DVector h = Sub(c[1], c[2]);
  // Base points at 40 and 60 percent of the edge, 2 percent of the height outside it; the tip is
  // at the middle, 10 percent outside. For an edge of 10 and a height of 5 the base runs from 4 to
  // 6 at a distance of 0.1, and the tip is at 5 and 0.5.
  const t3DPoint p = Add(Add(c[0], top, 0.4), h, 0.02);
  const t3DPoint q = Add(Add(c[0], top, 0.6), h, 0.02);
  const t3DPoint a = Add(Add(c[0], top, 0.5), h, 0.1);
  g.lines[8] = {p, q};
  g.lines[9] = {q, a};
  g.lines[10] = {a, p};
  g.lines[11] = {centre, eye};
  return g;
}

// Redraws what depends on the camera after its definition or rotation changed. A pyramid is
// rebuilt only when one is shown. The result is that of the body alone.
int KV_CameraRefresh(const std::string& name) {
  Camera* camera = g_list.getCameraDefinition(name);
  CameraGuiData* r = Record(name);
  if (!camera || !r) return kRefused;
  const int rc = BuildBody(*camera, r);
  BuildSystems(*camera, r);
  if (r->pyramidGroup != -1) KV_CameraBuildShownPyramid(name);
  return rc;
}

int KV_CameraBuildShownPyramid(const std::string& name) {
  Camera* camera = g_list.getCameraDefinition(name);
  CameraGuiData* r = Record(name);
  if (!camera || !r) return kRefused;
  const std::string upper = KV_CameraUpperName(name);
  if (r->pyramidGroup == -1)
    if (const int rc = CreateGroup(upper, &r->pyramidGroup)) return rc;
  const ColorMaterial* material = Material(false);
  for (int side = 1; side <= 4; ++side) {
    kvs_geometry_object record{};
    PyramidSide(*camera, r->pyramidDepth, side, &record);
    const std::string sideName = "CAMERA_" + upper + "_VIEW_PYRAMID_" + std::to_string(side);
    // True only for a side made just now, so the material is set once and later updates leave it
    // alone. It goes to the display object and to the geometry record.
    if (MakeElement(&r->pyramidElements, side, r->pyramidGroup, &record, sideName) && material) {
      const tCameraElement& e = r->pyramidElements[side];
      if (KDS_EnvironObjRec* object = KV_DisplayEnvObjectRecord(e.graph))
        KDS_EnvironObj_SetColorMaterial(object, material);
      long type = 0, layer = 0;
      if (KGS_GetTypeAndLayer(e.geometry, &type, &layer) == 0)
        KGS_SetColorMaterial(type, e.geometry, material);
    }
    DestroyGeoObjCont(&record);
  }
  return RegisterProperties(r->pyramidGroup);
}

void KV_CameraDeleteShownPyramid(const std::string& name) {
  if (CameraGuiData* r = Record(name)) DeleteGroup(&r->pyramidGroup, &r->pyramidElements);
}

// Creates a pyramid that is independent of the camera: group and elements are kept in local
// variables, so later refreshes neither move nor delete it. The whole group forms one undo step.
int KV_CameraCreatePyramidAsGeo(const std::string& name, std::string* groupName) {
  Camera* camera = g_list.getCameraDefinition(name);
  CameraGuiData* r = Record(name);
  if (!camera || !r) return kRefused;
  // The running number keeps groups from repeated calls apart: camera "Cam 1" gives "CAM_1_1",
  // then "CAM_1_2" when no other camera was used in between. The number is used up even when the
  // creation fails.
  const std::string base = KV_CameraUpperName(name) + "_" + std::to_string(g_pyramidCounter++);
  long group = 0;
  // The undo record must be opened before the first object is created, and each way out below ends
  // it, by setting or cancelling it.
  KV_GetGeoOps()->geoUndoInit(KV_GEOUNDO_CREATED);
  if (const int rc = CreateGroup(base, &group)) {
    KV_GetGeoOps()->geoUndoCancelUndo();
    return rc;
  }
  KV_GetGeoOps()->geoUndoAddObjectByGlobInd(static_cast<unsigned long>(group));
  char* actual = nullptr;
  if (groupName && KGS_GetName(static_cast<unsigned long>(group), &actual) == 0 && actual)
    *groupName = actual;
  StrFreeF2(&actual, __FILE__, __LINE__);
  const ColorMaterial* material = Material(false);
  for (int side = 1; side <= 4; ++side) {
    kvs_geometry_object record{};
    PyramidSide(*camera, r->pyramidDepth, side, &record);
    // A fresh map for each side makes MakeElement create a new object instead of updating an
    // earlier one. The side names equal those of the shown pyramid, which is why a taken name must
    // be acceptable there.
    std::map<int, tCameraElement> made;
    const std::string sideName =
        "CAMERA_" + KV_CameraUpperName(name) + "_VIEW_PYRAMID_" + std::to_string(side);
    const bool madeOne = MakeElement(&made, side, group, &record, sideName);
    if (madeOne) KV_GetGeoOps()->geoUndoAddObjectByGlobInd(made[side].geometry);
    if (madeOne && material) {
      const tCameraElement& e = made[side];
      if (KDS_EnvironObjRec* object = KV_DisplayEnvObjectRecord(e.graph))
        KDS_EnvironObj_SetColorMaterial(object, material);
      long type = 0, layer = 0;
      if (KGS_GetTypeAndLayer(e.geometry, &type, &layer) == 0)
        KGS_SetColorMaterial(type, e.geometry, material);
    }
    DestroyGeoObjCont(&record);
  }
  // When the undo step cannot be stored it is dropped, but the geometry stays and the call still
  // reports success.
  if (KV_GetGeoOps()->geoUndoSetUndo("TX_KV_CreateViewPyramidAsGeom") != 0)
    KV_GetGeoOps()->geoUndoCancelUndo();
  return 0;
}

int KV_CameraSetPyramidDepth(const std::string& name, const char* text) {
  CameraGuiData* r = Record(name);
  if (!r) return kRefused;
  double depth = 0;
  // Besides infinity this catches NaN, which would pass the range test below because both
  // comparisons would be false.
  if (!text || StrToDouble(text, &depth) != 0 || !std::isfinite(depth)) return kNotNumber;
  // Both limits are allowed: 10 is accepted, 9.9 gives 306. The stored depth changes only after
  // all checks have passed.
  if (depth < kMinDepth || depth > kMaxDepth) return kDepthRange;
  r->pyramidDepth = depth;
  if (r->pyramidGroup != -1) KV_CameraBuildShownPyramid(name);
  return 0;
}

// Marks the groups only and does not redraw; KV_CameraHighlightNone updates the workspaces once
// after going through the cameras.
int KV_CameraHighlight(const char* name, int mode) {
  CameraGuiData* r = name ? Record(name) : nullptr;
  if (!r) return kRefused;
  if (r->bodyGroup != -1) KV_SetHighlight_Element(static_cast<unsigned long>(r->bodyGroup), mode);
  if (r->pyramidGroup != -1)
    KV_SetHighlight_Element(static_cast<unsigned long>(r->pyramidGroup), mode);
  return 0;
}

int KV_CameraHighlightNone() {
  for (const std::string& name : g_list.getCameraNames()) KV_CameraHighlight(name.c_str(), 1);
  UpdateExistingWorkspaces(KV_UPD_ENVIRONMENTS);
  return 0;
}

// ---------------------------------------------------------------- definition

namespace {

bool Number(const std::string& text, double* value) {
  return StrToDouble(text.c_str(), value) == 0 && std::isfinite(*value);
}

// Equal limits are allowed and leave the axis a single angle; a maximum below the minimum is
// refused.
bool Limits(const std::string& low, const std::string& high, double* minimum, double* maximum) {
  return Number(low, minimum) && Number(high, maximum) && *maximum >= *minimum;
}

bool Collinear(const t3DVector& a, const t3DVector& b) {
  const double u[3] = {a.x, a.y, a.z}, v[3] = {b.x, b.y, b.z};
  return MAT_Collinear(u, v) != 0;
}

}  // namespace

// Reports the first field that fails, in the order of the tests, so collinear directions are
// reported before an unread offset. The target is written only when everything holds, and a null
// target makes this a pure check.
int KV_CameraCheckDefinition(const tCameraDefinitionInput& in, const std::string& name,
                             Camera* camera) {
  if (!in.centerRead) return 1801;
  if (!in.viewRead) return 1802;
  if (!in.upRead) return 1803;
  if (Collinear(in.view, in.up)) return kCollinear;
  if (!in.offsetRead) return 1804;
  double horizontal = 0, vertical = 0;
  if (!Number(in.horizontal, &horizontal)) return 1805;
  if (!Number(in.vertical, &vertical)) return 1806;
  double limits[3][2];
  if (!Limits(in.minU, in.maxU, &limits[0][0], &limits[0][1])) return 1807;
  if (!Limits(in.minV, in.maxV, &limits[1][0], &limits[1][1])) return 1808;
  if (!Limits(in.minW, in.maxW, &limits[2][0], &limits[2][1])) return 1809;
  try {
    // The constructor has its own rules and throws when one is broken, for instance for an opening
    // angle that is a number but not acceptable.
    Camera made(name, in.center, in.view, in.up, in.offset, vertical, horizontal, in.baseFrame);
    made.setRotationLimitsU(limits[0][0], limits[0][1]);
    made.setRotationLimitsV(limits[1][0], limits[1][1]);
    made.setRotationLimitsW(limits[2][0], limits[2][1]);
    if (camera) *camera = made;
  } catch (Camera::ExceptionCode code) {
    // Refusals of the constructor get the same codes as the matching input tests above, so a
    // caller need not know which of the two found the error.
    switch (code) {
      case Camera::SHORT_VIEW_DIRECTION:
        return 1802;
      case Camera::SHORT_UP_VECTOR:
        return 1803;
      case Camera::BAD_VERTICAL_OPENING:
        return 1806;
      case Camera::BAD_HORIZONTAL_OPENING:
        return 1805;
      case Camera::COLLINEAR_AXES:
        return kCollinear;
    }
    return kRefused;
  } catch (...) {
    return kRefused;
  }
  return 0;
}

int KV_CameraApplyDefinition(const std::string& name, const tCameraDefinitionInput& input) {
  Camera* old = g_list.getCameraDefinition(name);
  if (!old) return kRefused;
  // Works on a copy, so the camera in the list stays as it was when the check or the replacement
  // fails.
  Camera made = *old;
  if (const int rc = KV_CameraCheckDefinition(input, name, &made)) return rc;
  // The checked camera is built from the input alone and knows nothing of the present rotation, so
  // the angles are carried over from the old one.
  const Camera::Rotation current[3] = {old->getRotationU(), old->getRotationV(),
                                       old->getRotationW()};
  const Camera::Rotation limits[3] = {made.getRotationU(), made.getRotationV(),
                                      made.getRotationW()};
  double angle[3];
  for (int k = 0; k < 3; ++k) {
    angle[k] = current[k].currentAngle;
    // An angle outside the new limits moves to the nearer limit: 30 with a new range of -20 to 20
    // becomes 20.
    if (angle[k] < limits[k].minAngle) angle[k] = limits[k].minAngle;
    if (angle[k] > limits[k].maxAngle) angle[k] = limits[k].maxAngle;
  }
  made.setRotationU(angle[0]);
  made.setRotationV(angle[1]);
  made.setRotationW(angle[2]);
  if (!g_list.replaceCamera(made)) return kRefused;
  // Must follow the replacement, because the refresh reads the camera from the list again.
  KV_CameraRefresh(name);
  KV_SendUpdateAnalysisEvent(0x4000000);
  return 0;
}

// ---------------------------------------------------------------- rotation

void KV_CameraSpinRange(int scale, double minimum, double maximum, int* low, int* high) {
  // Turns an angle limit into whole steps: scale 10 and -12.34 give -123. Halves round away from
  // zero, so 0.25 gives 3. Either output may be null.
  if (low) *low = static_cast<int>(std::round(scale * minimum));
  if (high) *high = static_cast<int>(std::round(scale * maximum));
}

bool KV_CameraSetRotation(const std::string& name, int axis, double angle) {
  Camera* camera = g_list.getCameraDefinition(name);
  CameraGuiData* r = Record(name);
  if (!camera || !r) return false;
  const bool taken = axis == 1   ? camera->setRotationU(angle)
                     : axis == 2 ? camera->setRotationV(angle)
                     : axis == 3 ? camera->setRotationW(angle)
                                 : false;
  // Body and view are brought up to date whether or not the angle was taken; the result tells the
  // caller which it was.
  KV_CameraRefresh(name);
  if (r->viewContext) KV_UpdateCameraView(r->viewContext);
  return taken;
}

// ---------------------------------------------------------------- the view

void KV_CameraComputeView(const Camera& camera, int w, int h, float backPlane,
                          KDS_ViewData3D* view) {
  if (!view) return;
  *view = KDS_ViewData3D{};
  // Height over width of the drawing area; 0 for a zero width, which avoids the division and
  // leaves the window below unscaled.
  const double a = w != 0 ? static_cast<double>(h) / w : 0;
  view->width = w;
  view->height = h;
  view->viewport[0] = 0;
  // The longer side spans 0 to 1 and the shorter one its share: 800 x 400 gives 1 by 0.5, 400 x
  // 800 gives 0.5 by 1. The division is reached only when the ratio is at least 1.
  view->viewport[1] = a < 1 ? 1.0f : static_cast<float>(1 / a);
  view->viewport[2] = 0;
  view->viewport[3] = a < 1 ? static_cast<float>(a) : 1.0f;
  view->viewport[4] = 0;
  view->viewport[5] = 1;
  for (int k = 0; k < 6; ++k) view->clip[k] = view->viewport[k];
  const t3DVector r = camera.getRotatedViewDirection();
  const t3DVector up = camera.getRotatedUpVector();
  // The reference point lies 1000 times the direction ahead of the camera and the normal points
  // back to it. With a direction of unit length, the projection distance of 1000 set below puts
  // the eye exactly at the camera centre.
  const t3DPoint ref = Add(camera.getCameraCenter(), r, kViewDistance);
  const double rv[3] = {ref.x, ref.y, ref.z}, nv[3] = {-r.x, -r.y, -r.z},
               uv[3] = {up.x, up.y, up.z};
  for (int k = 0; k < 3; ++k) {
    view->viewRefPoint[k] = static_cast<float>(rv[k]);
    view->viewPlaneNormal[k] = static_cast<float>(nv[k]);
    view->viewUp[k] = static_cast<float>(uv[k]);
  }
  const double toRad = M_PI / 180;
  // Size of the picture at the reference point. Opening angles of 70 and 50 degrees give about
  // 1400 by 933.
  const double W = 2 * kViewDistance * std::tan(camera.getOpeningAngleHorizontal() / 2 * toRad);
  const double H = 2 * kViewDistance * std::tan(camera.getOpeningAngleVertical() / 2 * toRad);
  // Half the window, a quarter larger than the picture, so that a margin remains around it: about
  // 875 by 583 for the example above.
  double u = 1.25 * W / 2, v = 1.25 * H / 2;
  const double k = H / W;
  // Widens one direction so that the window has the proportions of the drawing area and nothing is
  // distorted. The picture ratio is 0.666 in the example; an area of 1000 x 500 has 0.5, so u
  // grows from 875 to 1166, twice v.
  if (a > k)
    v *= a / k;
  else if (a != 0)
    u *= k / a;
  view->umin = static_cast<float>(-u);
  view->umax = static_cast<float>(u);
  view->vmin = static_cast<float>(-v);
  view->vmax = static_cast<float>(v);
  view->projType = KDS_PROJ_PERSPECTIVE;
  view->projRefPoint[2] = static_cast<float>(kViewDistance);
  view->viewPlaneDist = 0;
  view->backPlaneDist = backPlane;
  // Measured from the reference point towards the eye, which leaves the front plane 10 before the
  // camera.
  view->frontPlaneDist = static_cast<float>(kViewDistance - 10);
  view->clipIndicators[0] = 1;
  view->clipIndicators[1] = 0;
  view->clipIndicators[2] = 1;
}

// Builds a frame around the view rectangle: four inner corners, four outer ones and two triangles
// for each side, leaving the picture itself open.
tCameraMask KV_CameraMaskGeometry(const Camera& camera) {
  tCameraMask mask{};
  const std::vector<t3DPoint> p = camera.getViewPlanePoints(kBodyDistance);
  t3DPoint m{0, 0, 0};
  // Four times a quarter of each corner gives the middle of the rectangle.
  for (const t3DPoint& x : p) m = Add(m, {x.x, x.y, x.z}, 0.25);
  for (int i = 0; i < 4; ++i) {
    mask.points[i] = p[i];
    // Each outer corner lies three times as far from the middle as its inner one: a corner 40 away
    // gets an outer point 120 away.
    mask.points[4 + i] = Add(p[i], Sub(p[i], m), 2);
  }
  // p0..p3 are 0..3, q0..q3 are 4..7.
  const int t[8][3] = {{0, 1, 4}, {1, 4, 5}, {1, 2, 5}, {2, 5, 6},
                       {2, 3, 6}, {3, 6, 7}, {3, 0, 7}, {0, 7, 4}};
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 3; ++j) mask.triangles[i][j] = t[i][j];
  return mask;
}

namespace {

// The mask's display environment, made at the first use.
KDS_EnvironRec* MaskEnvironment() {
  static KDS_EnvironRec* environment = nullptr;
  // The static pointer can outlast the environment it names, so its existence is tested before
  // reuse and a new one is made if it is gone.
  if (environment && !KDS_Environ_Exist(environment)) environment = nullptr;
  if (!environment) KDS_Environ_Create(8, &environment);
  return environment;
}

// Creates the mask at the first view of a camera and afterwards only exchanges its triangles.
// Without a workspace or workstation a mask left over is deleted.
void UpdateMask(const Camera& camera, CameraGuiData* r) {
  if (!r->viewContext || !r->viewContext->workstation) {
    if (r->viewMask) KDS_EnvironObj_Delete(&r->viewMask);
    return;
  }
  const tCameraMask mask = KV_CameraMaskGeometry(camera);
  t3DPoint vertices[8];
  for (int i = 0; i < 8; ++i) vertices[i] = mask.points[i];
  t3DVector normal = camera.getViewDirection();
  t3DTriangle triangles[8] = {};
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 3; ++j) {
      // The triangles point into the local arrays, which therefore have to live until the create
      // or update call has returned. All corners share the one normal.
      triangles[i].vertices[j] = &vertices[mask.triangles[i][j]];
      triangles[i].normals[j] = &normal;
    }
  tTriangleListData data{};
  data.numOfTriangles = 8;
  data.listOfTriangles = triangles;
  data.numOfPoints = 8;
  data.listOfPoints = vertices;
  data.numOfNormals = 1;
  data.listOfNormals = &normal;
  KDS_EnvironRec* environment = MaskEnvironment();
  if (!environment) return;
  if (!r->viewMask) {
    if (KDS_EnvironObj_CreateWithData(KDS_ENV_DATA_TRIANGLES, "TEST_GEO", &data, &r->viewMask) != 0)
      return;
    if (const ColorMaterial* material = Material(true))
      KDS_EnvironObj_SetColorMaterial(r->viewMask, material);
    if (KDS_EnvironObj_DisplayWorkst(r->viewMask, environment, r->viewContext->workstation) != 0) {
      // A mask that could not be displayed is removed again; otherwise the next call would only
      // update it and not try to display it.
      KDS_EnvironObj_Delete(&r->viewMask);
      return;
    }
  } else {
    KDS_EnvironObj_UpdateWithData(r->viewMask, KDS_ENV_DATA_TRIANGLES, &data);
  }
  if (!KDS_Environ_IsDisplayed(environment, r->viewContext->workstation)) {
    KDS_Environ_Display(environment, r->viewContext->workstation);
    KDS_Environ_SetShadeMode(environment, r->viewContext->workstation, 1);
  }
}

// The camera view definition of a camera workspace.
int DefineCameraView(tWspContext* w, KDS_ViewData3D* data) {
  // Works as the workspace's own view definition function and is also called directly by
  // KV_UpdateCameraView. For a workspace without a camera the data stays untouched and the result
  // is still 0.
  auto found = g_views.find(w);
  if (found == g_views.end() || !data) return 0;
  Camera* camera = g_list.getCameraDefinition(found->second);
  if (!camera) return 0;
  KV_SendUpdateAnalysisEvent(0x4000000);
  float front = 0, back = -1000;
  // Only the back plane is passed on; the front plane follows from the camera distance in
  // KV_CameraComputeView.
  KV_ClipPlaneGetKDSPlanes(1, &front, &back);
  int width = w->clientWidth, height = w->clientHeight;
  KV_CameraComputeView(*camera, width, height, back, data);
  if (CameraGuiData* r = Record(found->second)) UpdateMask(*camera, r);
  return 0;
}

int ViewHook(tWspContext* w) { return KV_UpdateCameraView(w); }

// The constructor of the static object registers the hook while the program loads, so no other
// call is needed. The object is not mentioned again but must stay.
struct InstallHooks {
  InstallHooks() { KV_WspSetViewHook(KV_WSP_CAMERA, ViewHook); }
} g_installHooks;

}  // namespace

// Enters the link in both directions and sets the workspace kind, which leads the shell to the
// hook above. Nothing is drawn here; the next update does that.
void KV_CameraAttachView(const std::string& name, tWspContext* w) {
  CameraGuiData* r = Record(name);
  if (!r || !w) return;
  w->input.type = KV_WSP_CAMERA;
  w->viewInit = DefineCameraView;
  g_views[w] = name;
  r->viewContext = w;
}

// Returns 1 only when the view change fails; a workspace that shows no camera counts as success.
int KV_UpdateCameraView(tWspContext* w) {
  if (!w) return 0;
  auto found = g_views.find(w);
  if (found == g_views.end()) return 0;
  CameraGuiData* r = Record(found->second);
  if (!r) return 0;
  KDS_ViewData3D data{};
  DefineCameraView(w, &data);
  // Settings kept from an earlier view of this camera are put back at the first update after a
  // workspace is attached again. The flag is cleared so that later updates do not overwrite what
  // the user has changed since.
  if (r->settingsSaved) {
    r->settingsSaved = 0;
    KV_WspSetGeometryShadeMode(w->input.canvas, r->savedGeometryShadeMode);
    if (w->workstation)
      for (std::size_t layer = 0; layer < r->savedLayerVisibility.size(); ++layer)
        KDS_Layer_SetVisibility(w->workstation, static_cast<int32_t>(layer),
                                r->savedLayerVisibility[layer] ? 1 : 0);
    r->savedLayerVisibility.clear();
  }
  if (!w->view) return 0;
  return KDS_View_Change(w->view, 1, &data) == 0 ? 0 : 1;
}

void KV_CameraSaveViewSettings(const std::string& name, int geometryShadeMode) {
  CameraGuiData* r = Record(name);
  // Settings already kept are not overwritten until an update has put them back.
  if (!r || r->settingsSaved || !r->viewContext) return;
  r->savedGeometryShadeMode = geometryShadeMode;
  r->savedLayerVisibility.clear();
  const int layers = KV_GetGeoOps()->getNumOfLayers();
  for (int layer = 0; layer < layers; ++layer) {
    int32_t visible = 0;
    if (!r->viewContext->workstation ||
        KDS_Layer_GetVisibility(r->viewContext->workstation, layer, &visible) != 0) {
      // All layers or none: one failed query drops the partial list, and the flag stays unset, so
      // no incomplete state is restored later.
      r->savedLayerVisibility.clear();
      return;
    }
    r->savedLayerVisibility.push_back(visible != 0);
  }
  r->settingsSaved = 1;
}

void KV_CameraDetachView(const std::string& name, int geometryShadeMode) {
  CameraGuiData* r = Record(name);
  if (!r || !r->viewContext) return;
  // Has to come first, because saving needs the workspace link that is cut below. The settings
  // stay in the record for the next view of this camera.
  KV_CameraSaveViewSettings(name, geometryShadeMode);
  g_views.erase(r->viewContext);
  r->viewContext = nullptr;
  if (r->viewMask) KDS_EnvironObj_Delete(&r->viewMask);
}
