// Rotating geometry: the one rotation routine, the function variants and
// the window W_KV_RotateGeometry with its preview box and axis display.
#include "app/geometry/rotategeo.h"

#include <cmath>
#include <cstdio>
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
#include "app/core/zoomlights.h"
#include "app/geometry/axissel.h"
#include "app/geometry/geoconn.h"
#include "app/geometry/geoundo.h"
#include "app/geometry/kvgeoobj.h"
#include "app/geometry/translategeo.h"
#include "app/toolkit/geostat.h"
#include "app/toolkit/select.h"
#include "base/matfunc.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "geom/kgs.h"
#include "graphic/bdm.h"
#include "graphic/kdsenviron.h"
#include "miscgeom/proptools.h"

namespace {

constexpr const char* kWindow = "W_KV_RotateGeometry";
constexpr const char* kAxisGroup = "W_KV_RotateDefineAxis.GB_AxisSelection";
constexpr int kRotateProtection = 1;
// Equals 20483 + 4, the code KV_RotateGeoETChanged gives to the fourth box, the user-defined axis.
constexpr int kUserAxis = 20487;
constexpr double kPi = 3.141592653589793;

// One rotation to carry out: the angle is in degrees, and the direction is a unit vector by the
// time a step reaches Perform.
struct Step {
  int axis;
  double angle;
  double point[3];
  double direction[3];
};

// Non-zero while a call by function is running. Perform then leaves out undo and macro recording
// and takes the display objects straight from the list.
int gApi = 0;
// While non-zero, objects protected against rotation are rotated as well, without the warning. It
// stays as set until KV_RotateSwitchBypassFlag is called again.
int gBypass = 0;
KDS_InputList gSelection{0, nullptr};
// Filled from the pending rotation inside KV_RotateGeoApply and emptied before that returns, so it
// holds at most one step.
std::vector<Step> gSteps;
int gAxis = 0;  // the current axis code, 0 none yet
double gAngle = 0;
double gPoint[3] = {0, 0, 0}, gDirection[3] = {1, 0, 0};
// True when an angle has been entered and previewed but not yet applied; gAxis, gAngle, gPoint and
// gDirection then describe that rotation.
bool gPending = false;
double gPreview[16];
float gBox[6];
bool gAxisInit = false;
// The axis drawn by the axis display. It is kept apart from gPoint and gDirection, because
// defining a new user axis changes the display but not the pending rotation.
tKvAxis gShown{{0, 0, 0}, {1, 0, 0}};
int gAxisVector = 0;  // display graph of the shown axis
// The segments drawn per workspace, erased by drawing them again.
struct Drawn {
  tWspContext* workspace;
  int segments[16][4];
  int count;
};
std::vector<Drawn> gDrawn;

// Hands the number back so that a caller can report and return an error in one statement.
int Show(const char* window, int number) {
  KV_MessageModule(window, "RG", KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_END);
  return number;
}

const char* kBoxes[4] = {
    "W_KV_RotateGeometry.GB_MainAxis.X_Box", "W_KV_RotateGeometry.GB_MainAxis.Y_Box",
    "W_KV_RotateGeometry.GB_MainAxis.Z_Box", "W_KV_RotateGeometry.GB_UserDefinedAxis.U_Box"};

DM_ID BoxPart(int box, const char* part) {
  return KV_FindObject((std::string(kBoxes[box]) + "." + part).c_str());
}
void SetBox(int box, int value, const char* text) {
  if (DM_ID slider = BoxPart(box, "SB_InputValue"))
    if (DM_Attribute a = KV_GetUserAttribute(".curvalue")) KV_SetIntegerNoRule(slider, a, 0, value);
  if (DM_ID edit = BoxPart(box, "ET_InputValue")) KV_SetStringNoRule(edit, DMA_content, 0, text);
}
// Leaves the box given by except alone; the default of -1 matches no box and so clears all four.
void ResetBoxes(int except = -1) {
  for (int k = 0; k < 4; ++k)
    if (k != except) SetBox(k, 0, "0");
}
// A missing, unreadable or non-finite entry counts as an angle of 0, so no invalid number reaches
// the preview matrix.
double BoxAngle(int box) {
  DM_ID edit = BoxPart(box, "ET_InputValue");
  const char* s = edit ? BdmGetString(edit, DMA_content, 0) : nullptr;
  double v = 0;
  if (!s || StrToDouble(s, &v) != 0 || !std::isfinite(v)) v = 0;
  return v;
}
bool Checked(const char* path) {
  DM_ID o = KV_FindObject(path);
  return o && BdmGetBoolean(o, DMA_active, 0);
}
void Sensitive(const char* path, bool on) {
  if (DM_ID o = KV_FindObject(path)) BdmSetBoolean(o, DMA_sensitive, 0, on ? DM_TRUE : DM_FALSE);
}

// Accepts only elements that refer to a stored environment object; for others it returns false and
// leaves the outputs untouched. The ids it yields are type and local id, so callers needing the
// global index must look it up.
bool StoreObject(const KDS_InputElem* e, long* type, unsigned long* local) {
  if (e->kind != KDS_INPUT_ENVIRON || e->payload.environ.payloadKind != 0) return false;
  *type = e->payload.environ.storeType;
  *local = static_cast<unsigned long>(e->payload.environ.storeId);
  return true;
}

void Highlight(int mode) {
  for (KDS_InputElem* e = gSelection.first; e; e = e->next) {
    long type = 0;
    unsigned long local = 0, global = 0;
    if (StoreObject(e, &type, &local) && KGS_GetGlobalIndex(type, local, &global) == 0)
      KV_SetHighlight_Element(global, mode);
  }
}

// The rotation by `angle` degrees about the line through p along d.
void AxisRotation(double* m, const double* p, const double* d, double angle) {
  double dir[3] = {d[0], d[1], d[2]};
  const double n = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
  // A zero direction is left as it is, which avoids dividing by zero.
  if (n > 0)
    for (double& c : dir) c /= n;
  double to[16], rot[16], back[16];
  const double minus[3] = {-p[0], -p[1], -p[2]};
  // The product is shift to p, times rotation, times shift by -p. For 180 degrees about z through
  // (1,0,0), the point (3,0,0) moves to (2,0,0), turns to (-2,0,0) and comes back as (-1,0,0).
  MAT_MakeTranslation(to, p);
  MAT_MakeRot(rot, dir, angle * kPi / 180);
  MAT_MakeTranslation(back, minus);
  MAT_MulMat(to, rot);
  MAT_MulMat(to, back);
  std::memcpy(m, to, sizeof to);
}

// Uses the stored segments, not gBox or gPreview, so it still matches the screen after those have
// changed. The list must be emptied afterwards, since another pass would draw the lines again
// instead of removing them.
void ErasePreview() {
  for (const Drawn& d : gDrawn)
    for (int s = 0; s < d.count; ++s)
      KV_DrawLine(d.workspace, d.segments[s][0], d.segments[s][1], d.segments[s][2],
                  d.segments[s][3]);
  gDrawn.clear();
}

void DrawPreview() {
  ErasePreview();
  if (!gSelection.count) return;
  tWspContext* head = KV_GetAllExistingWspCntxts();
  // The workspaces form a ring; the walk ends when it comes back to the head.
  for (tWspContext* w = head; w; w = w->next == head ? nullptr : w->next) {
    if (w->input.type != 0 && w->input.type != 9) continue;
    Drawn d{w, {}, 0};
    if (KV_GeoBoxSegments(w, gBox, gPreview, d.segments, &d.count) != 0) continue;
    for (int s = 0; s < d.count; ++s)
      KV_DrawLine(w, d.segments[s][0], d.segments[s][1], d.segments[s][2], d.segments[s][3]);
    // Only workspaces that were really drawn in are recorded, so the next erase touches exactly
    // the same lines.
    gDrawn.push_back(d);
  }
}

void UpdateAxisDisplay() {
  const bool show = Checked("W_KV_RotateGeometry.CB_ShowRotAxis");
  const float s[3] = {float(gShown.point[0]), float(gShown.point[1]), float(gShown.point[2])};
  const float d[3] = {float(gShown.direction[0]), float(gShown.direction[1]),
                      float(gShown.direction[2])};
  // gAxisVector is 0 when no axis graph exists. The check box and that value together choose
  // between creating, updating, deleting and doing nothing; a failed creation leaves 0, so the
  // next call tries again.
  if (show && !gAxisVector) {
    int graph = 0;
    if (KV_DisplayVectorCreate(1, s, d, 1000, "__RotAxis__", &graph) == 0) gAxisVector = graph;
  } else if (show) {
    KV_DisplayVectorUpdate(gAxisVector, s, d, 1000);
  } else if (gAxisVector) {
    KV_DisplayVectorDelete(gAxisVector);
    gAxisVector = 0;
  }
  UpdateExistingWorkspaces(8);
}

// Called when the axis selection yields an axis. It only refreshes the display; the rotation
// itself reads the axis through UserAxis when an angle is entered in the fourth box.
int AxisDefined(const tKvAxis* axis, long) {
  gShown = *axis;
  UpdateAxisDisplay();
  KV_UpdateAnalysis(16);
  KV_AxisSelectCancel();
  return 0;
}
int AxisError(int code, long) {
  KV_MessageModule("W_KV_RotateDefineAxis", "AX", KV_SEV_ERROR, KV_MB_OK, code, nullptr,
                   MSG_PAR_END);
  UpdateAxisDisplay();
  return code;
}

// Reads the user-defined axis and scales its direction to length 1, for example (0,3,4) to
// (0,0.6,0.8). On false, p and d are unchanged.
bool UserAxis(double* p, double* d) {
  tKvAxis a{};
  if (KV_AxisSelectGet(KV_FindObject(kAxisGroup), &a) != 0) return false;
  const double n = std::sqrt(a.direction[0] * a.direction[0] + a.direction[1] * a.direction[1] +
                             a.direction[2] * a.direction[2]);
  // Written as a negated comparison so that a NaN length is refused as well as zero.
  if (!(n > 0)) return false;
  for (int k = 0; k < 3; ++k) p[k] = a.point[k], d[k] = a.direction[k] / n;
  return true;
}

// Applies all steps to each object of the list in turn, then refreshes the display objects. Shared
// by the window and the calls by function, with gApi telling them apart.
int Perform(KDS_InputList* list, const std::vector<Step>& steps) {
  // The undo step has to be opened before the first object is added to it; if that fails, nothing
  // has been changed yet.
  if (!gApi)
    if (const int rc = KV_GeoUndoInit(KV_GEOUNDO_MODIFIED)) return rc;
  KV_SetGUIWaitCursor(1);
  bool warned = false;
  int rc = 0;
  for (KDS_InputElem* e = list->first; e && rc == 0; e = e->next) {
    long type = 0;
    unsigned long local = 0, global = 0;
    if (!StoreObject(e, &type, &local) || KGS_GetGlobalIndex(type, local, &global) != 0) continue;
    int set = 0;
    // Protected objects are skipped one by one while the rest of the list is still rotated; the
    // warning appears once per call however many are skipped.
    if (!gBypass && PM_ManagerIsPropertySetByIndex(global, kRotateProtection, &set) == 0 && set) {
      if (!warned)
        KV_MessageModule("W_KV_TranslateGeometry", "GEO", KV_SEV_WARNING, KV_MB_OK, 41, nullptr,
                         MSG_PAR_END);
      warned = true;
      continue;
    }
    // Must come before the transformation so that the undo step can hold the state before it.
    if (!gApi) KV_GeoUndoAddObjectByLocInd(type, local);
    if (KGS_IgnoreTransform(type, local) == 1) continue;
    for (const Step& s : steps) {
      // The object is shifted so that the axis point lies at the origin, turned about the
      // direction, and shifted back. The order of the three calls matters, and the first failure
      // stops the remaining steps and objects.
      const t3DVector minus{-s.point[0], -s.point[1], -s.point[2]};
      const t3DVector back{s.point[0], s.point[1], s.point[2]};
      if (KGS_Translate(type, local, minus) != 0 ||
          KGS_RotateAroundAxis(local, s.direction[0], s.direction[1], s.direction[2],
                               s.angle * kPi / 180) != 0 ||
          KGS_Translate(type, local, back) != 0) {
        rc = 1;
        break;
      }
      // Recorded only after the step has succeeded, one pair of commands per object and step, with
      // the angle still in degrees.
      if (!gApi && KV_MacroRecordMode()) {
        char* name = nullptr;
        KGS_GetName(global, &name);
        KV_MacroRecordCommand(59, name ? name : "");
        KV_MacroRecordCommand(68, name ? name : "", s.angle, s.point[0], s.point[1], s.point[2],
                              s.direction[0], s.direction[1], s.direction[2]);
        StrFreeF2(&name, __FILE__, __LINE__);
      }
    }
  }
  // Runs after a failure too, because objects earlier in the list may already have been
  // transformed and their display must follow.
  int env = 0;
  if (KV_GraphAdminGetEnvironmentGraphID(1, &env) == 0)
    for (KDS_InputElem* e = list->first; e; e = e->next) {
      long type = 0;
      unsigned long local = 0;
      int graph = 0;
      if (!StoreObject(e, &type, &local)) continue;
      // A list made for this call holds its display objects; the window's
      // selection may have outlived some, so they are looked up.
      KDS_EnvironObjRec* o = nullptr;
      if (gApi && e->payload.environ.object)
        o = static_cast<KDS_EnvironObjRec*>(e->payload.environ.object);
      else if (KV_GraphAdminGetEnvObjGraphID(env, static_cast<int>(type), static_cast<int>(local),
                                             &graph) == 0)
        o = KV_DisplayEnvObjectRecord(graph);
      if (o) KDS_EnvironObj_Update(o);
    }
  KV_SetGUIWaitCursor(0);
  KV_SetGeoStat(KV_GEOSTAT_MODIFIED, nullptr);
  if (!gApi) {
    // The undo step is closed even when a rotation failed, so objects already turned stay covered
    // by it; the rotation's code is returned rather than that of the undo call.
    if (rc != 0) {
      KV_GeoUndoSetUndo("TX_KV_RotateGeometry");
      return rc;
    }
    if (KV_GeoUndoSetUndo("TX_KV_RotateGeometry") != 0) return 23;
  }
  return rc;
}

int PickCancelled(int) { return KV_RotateGeoSelectCancel(); }

int StartPick() {
  int env = 0;
  if (KV_GraphAdminGetEnvironmentGraphID(1, &env) != 0) return Show("W_KV_Main", 104);
  KV_SelectSetCancelFunc(nullptr);
  KV_SelectInit();
  if (const int rc = KV_InitSelection(2, 1, 0, 0x7fff, KV_RotateGeoPicked, PickCancelled, 9))
    return Show("W_KV_Main", rc);
  return 0;
}

void CallMenuRule(int value) {
  DM_Value a{};
  a.type = DT_boolean;
  a.value.boolean = value ? DM_TRUE : DM_FALSE;
  DM_CallRule(KV_GetDialogID(), "RotateGeoChangeMenueState", 1, &a, nullptr);
}

// Set while a parent choice is being passed to KV_RotateGeoPicked, so that the single object it
// delivers does not open the parent question again.
bool gFromParent = false;
int ParentChosen(const char* name) {
  unsigned long local = 0, global = 0;
  long type = 0, notFound = 1;
  if (!name || KGS_GetTypeAndIdsByName(name, &local, &type, &global, &notFound) != 0 || notFound)
    return 1;
  KDS_InputList list{0, nullptr};
  KV_GeoObjectDisplayList(global, &list);
  gFromParent = true;
  const int rc = KV_RotateGeoPicked(&list);
  gFromParent = false;
  // The pick handler made its own copy, so the list built here is freed here.
  KDS_Input_DeleteList(&list);
  return rc;
}

// The macro command RotateGeometry (axis letter, name, angle).
bool Command(const std::string& name, Tcl_Interp*, int, const char* argv[], int* rc) {
  if (name != "RotateGeometry") return false;
  // A null rc only asks whether the command is known; nothing is carried out.
  if (!rc) return true;
  double angle = 0;
  unsigned long local = 0, global = 0;
  long type = 0, notFound = 1;
  if (!argv[3] || StrToDouble(argv[3], &angle) != 0 || !std::isfinite(angle)) {
    *rc = 1;
    return true;
  }
  if (KGS_GetTypeAndIdsByName(argv[2], &local, &type, &global, &notFound) != 0 || notFound) {
    *rc = 132;
    return true;
  }
  *rc = KV_RotateObject(argv[1], global, angle);
  return true;
}
// The constructor of the static object registers the macro command during program start, without
// an explicit call from elsewhere.
struct InstallCommands {
  InstallCommands() { KV_MacroAddCommandHook(Command); }
} g_installCommands;

}  // namespace

extern "C" {

// Returns the live list, not a copy; the next pick or a cancel empties it.
KDS_InputList* KV_RotateGeoSelection(void) { return &gSelection; }
void KV_RotateGeoPreview(double* transform) { std::memcpy(transform, gPreview, sizeof gPreview); }

int KV_RotateSwitchBypassFlag(int on) {
  gBypass = on;
  return 0;
}

int KV_RotateAxisObject(unsigned long globalIndex, double angle, double px, double py, double pz,
                        double dx, double dy, double dz) {
  // Every path below must reach the reset at the end, so errors are carried in rc instead of
  // returning early. Otherwise later applies from the window would record no undo.
  gApi = 1;
  KDS_InputList list{0, nullptr};
  int rc = KV_GeoObjectDisplayList(globalIndex, &list);
  if (rc == 0) {
    double d[3] = {dx, dy, dz};
    const double n = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (!(n > 0)) rc = 1;
    // For a zero direction rc is already 1; dividing by 1 merely avoids a division by zero.
    for (double& c : d) c /= n > 0 ? n : 1;
    if (rc == 0) rc = Perform(&list, {Step{kUserAxis, angle, {px, py, pz}, {d[0], d[1], d[2]}}});
  }
  KDS_Input_DeleteList(&list);
  gApi = 0;
  return rc;
}

int KV_RotateObject(const char* axis, unsigned long globalIndex, double angle) {
  if (!axis || std::strlen(axis) != 1) return 1;
  const int k = axis[0] == 'X' ? 0 : axis[0] == 'Y' ? 1 : axis[0] == 'Z' ? 2 : -1;
  if (k < 0) return 1;
  double d[3] = {0, 0, 0};
  // Turns the letter into a unit vector, for example "Y" into (0,1,0).
  d[k] = 1;
  return KV_RotateAxisObject(globalIndex, angle, 0, 0, 0, d[0], d[1], d[2]);
}

int KV_RotateAxisObjectRotCenter(unsigned long globalIndex, double angle, double px, double py,
                                 double pz, double dx, double dy, double dz, double cx, double cy,
                                 double cz) {
  const bool centre = cx != 0 || cy != 0 || cz != 0;
  // The object is moved so that the centre lies at the origin, which makes the axis point relative
  // to the centre. With centre (10,0,0), axis point 0 and 180 degrees about z, (12,0,0) goes to
  // (2,0,0), then (-2,0,0), and ends at (8,0,0).
  if (centre)
    if (const int rc = KV_TranslateObject(globalIndex, -cx, -cy, -cz)) return rc;
  if (angle != 0)
    if (const int rc = KV_RotateAxisObject(globalIndex, angle, px, py, pz, dx, dy, dz)) return rc;
  if (centre) return KV_TranslateObject(globalIndex, cx, cy, cz);
  return 0;
}

int KV_RotateAxisObjecRotCenter(unsigned long globalIndex, double angle, double px, double py,
                                double pz, double dx, double dy, double dz, double cx, double cy,
                                double cz) {
  return KV_RotateAxisObjectRotCenter(globalIndex, angle, px, py, pz, dx, dy, dz, cx, cy, cz);
}

int KV_RotateObjectRotCenter(const char* axis, unsigned long globalIndex, double angle, double cx,
                             double cy, double cz) {
  if (!axis || std::strlen(axis) != 1) return 1;
  const int k = axis[0] == 'X' ? 0 : axis[0] == 'Y' ? 1 : axis[0] == 'Z' ? 2 : -1;
  if (k < 0) return 1;
  double d[3] = {0, 0, 0};
  d[k] = 1;
  return KV_RotateAxisObjectRotCenter(globalIndex, angle, 0, 0, 0, d[0], d[1], d[2], cx, cy, cz);
}

// ---------------------------------------------------------------- window

int KV_RotateGeoAxisInit(void) {
  // The axis group is set up once. If the group does not exist yet the flag stays false, so a
  // later call tries again.
  if (gAxisInit) return 0;
  DM_ID group = KV_FindObject(kAxisGroup);
  if (!group) return 0;
  gAxisInit = true;
  KV_AxisSelectInit(group, AxisDefined, AxisError, 0);
  tKvAxis a{{0, 0, 0}, {1, 0, 0}};
  KV_AxisSelectSet(group, &a);
  return 0;
}

int KV_RotateGeoSelectInit(void) {
  ResetBoxes();
  CallMenuRule(0);
  // The result is kept and returned at the end, so the window's state is reset even when picking
  // could not be started.
  const int rc = StartPick();
  gPending = false;
  gAxis = 0;
  gAngle = 0;
  gSteps.clear();
  MAT_MakeIdentity(gPreview);
  // The group must be set up before the axis is displayed; its first axis is x through the origin.
  KV_RotateGeoAxisInit();
  UpdateAxisDisplay();
  KV_UpdateAnalysis(16);
  return rc;
}

int KV_RotateGeoPicked(KDS_InputList* selection) {
  // The old preview and highlight are removed while gSelection still holds the old objects, since
  // Highlight walks that list.
  ErasePreview();
  Highlight(0);
  KDS_Input_DeleteList(&gSelection);
  // For a single object the user may be offered its parent instead. When that question is opened
  // the handler returns with an empty selection, and ParentChosen calls it again with the chosen
  // object.
  if (selection && selection->count == 1 && !gFromParent &&
      selection->first->payload.environ.name && selection->first->kind == KDS_INPUT_ENVIRON) {
    const std::string name = selection->first->payload.environ.name;
    if (KV_SelectGeoParent(name.c_str(), ParentChosen) == 0) return 0;
  }
  if (selection) KDS_Input_CopyList(selection, &gSelection);
  KV_HandleSpecialGeoTypes(&gSelection);
  // One connected object is enough to refuse the whole pick; the selection is emptied before the
  // error is shown.
  for (KDS_InputElem* e = gSelection.first; e; e = e->next) {
    long type = 0;
    unsigned long local = 0, global = 0;
    if (StoreObject(e, &type, &local) && KGS_GetGlobalIndex(type, local, &global) == 0 &&
        KV_GeoConnIsConnected(global)) {
      KDS_Input_DeleteList(&gSelection);
      return Show(kWindow, 168);
    }
  }
  ResetBoxes();
  const bool any = gSelection.count > 0;
  double p[3], d[3];
  Sensitive("W_KV_RotateGeometry.GB_MainAxis", any);
  // The user-defined box is enabled only when a usable axis exists at the time of the pick.
  Sensitive("W_KV_RotateGeometry.GB_UserDefinedAxis.U_Box", any && UserAxis(p, d));
  if (!any) return 0;
  Highlight(1);
  if (KV_GeoSelectionBox(&gSelection, 1000000, gBox) != 0) return 1;
  // The box was just measured around the objects where they stand, so the preview starts without a
  // rotation.
  MAT_MakeIdentity(gPreview);
  DrawPreview();
  return 0;
}

// Carries out the pending rotation and makes the window ready for the next one. Also called by
// KV_RotateGeoETChanged when the axis changes; without a pending angle nothing is rotated.
int KV_RotateGeoApply(void) {
  if (gPending)
    gSteps.push_back(Step{gAxis,
                          gAngle,
                          {gPoint[0], gPoint[1], gPoint[2]},
                          {gDirection[0], gDirection[1], gDirection[2]}});
  ErasePreview();
  if (!gSteps.empty() && gSelection.count) {
    if (const int rc = Perform(&gSelection, gSteps)) {
      // The failed rotation is dropped, so applying again does not repeat it.
      gSteps.clear();
      gPending = false;
      return Show(kWindow, rc);
    }
  }
  UpdateExistingWorkspaces(8);
  KV_UpdateAnalysis(16);
  gSteps.clear();
  MAT_MakeIdentity(gPreview);
  gAngle = 0;
  gPending = false;
  // The objects have moved, so the box is measured again; with the preview matrix back at identity
  // it is drawn at their new place.
  if (gSelection.count && KV_GeoSelectionBox(&gSelection, 1000000, gBox) != 0) Show(kWindow, 1);
  ResetBoxes();
  if (gSelection.count) DrawPreview();
  return 0;
}

int KV_RotateGeoETChanged(int box) {
  if (box < 1 || box > 4) return 1;
  ErasePreview();
  // Boxes 1 to 4 become the codes 20484 to 20487. None of them is 0, so the first entry after
  // opening the window counts as a change of axis.
  int code = 20483 + box;
  double p[3] = {0, 0, 0}, d[3] = {0, 0, 0};
  if (box <= 3) {
    d[box - 1] = 1;
  } else if (!UserAxis(p, d)) {
    return Show(kWindow, 43);
  }
  // Read before anything is applied, because KV_RotateGeoApply sets all boxes back to 0.
  double angle = BoxAngle(box - 1);
  if (code != gAxis) {
    gShown = tKvAxis{{p[0], p[1], p[2]}, {d[0], d[1], d[2]}};
    UpdateAxisDisplay();
    KV_UpdateAnalysis(16);
    // With 30 pending on x, entering 45 on y first applies the 30 about x, then puts 45 back into
    // the y box and makes it the pending rotation.
    if (gPending) {
      // The value just entered survives the apply of the pending rotation.
      KV_RotateGeoApply();
      char text[64];
      // The text keeps up to six significant digits and the slider gets the whole-number part,
      // while the rotation goes on using the full value in angle.
      std::snprintf(text, sizeof text, "%g", angle);
      SetBox(box - 1, static_cast<int>(angle), text);
    }
    gAngle = 0;
    MAT_MakeIdentity(gPreview);
  }
  // Only the box just changed keeps its value, matching the single rotation that can be pending.
  ResetBoxes(box - 1);
  gAxis = code;
  std::memcpy(gPoint, p, sizeof p);
  std::memcpy(gDirection, d, sizeof d);
  // The first change on an axis shows in the preview at once.
  AxisRotation(gPreview, p, d, angle);
  gAngle = angle;
  gPending = true;
  DrawPreview();
  return 0;
}

int KV_RotateGeoShowAxis(void) {
  UpdateAxisDisplay();
  return 0;
}

// Drops the pending rotation without applying it; rotations already applied stay. Also reached
// through PickCancelled when the pick itself is cancelled.
int KV_RotateGeoSelectCancel(void) {
  ErasePreview();
  KV_SelectSetWorkFunc(nullptr);
  KV_SelectSetCancelFunc(nullptr);
  KV_Statusline(1, MSG_PAR_END);
  if (gAxisVector) {
    KV_DisplayVectorDelete(gAxisVector);
    gAxisVector = 0;
  }
  CallMenuRule(1);
  // Must come before the list is deleted, since the highlighted objects are found through it.
  Highlight(0);
  KDS_Input_DeleteList(&gSelection);
  gPending = false;
  gSteps.clear();
  UpdateExistingWorkspaces(8);
  return 0;
}

}  // extern "C"
