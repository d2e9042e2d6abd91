// The sight analysis window.
#include "app/toolkit/sightana.h"

#include <cmath>
#include <string>

#include "app/core/appcntxt.h"
#include "app/core/kvmessage.h"
#include "app/core/kvworkspace.h"
#include "app/core/macroplay.h"
#include "app/core/viscircles.h"
#include "graphic/bdm.h"
#include "graphic/kdsworkstmap.h"
#include "ngkernel/flat_interface/kvs_func_manikin.h"
#include "ngkernel/flat_interface/kvs_func_sight.h"

namespace {

constexpr const char* kWindow = "W_KV_SightAnalysis";
constexpr const char* kAreas[2] = {"GB_CAs.CA_LeftEye", "GB_CAs.CA_RightEye"};
constexpr int kNoWorkspace = 3;
constexpr int kNoManikin = 10;
constexpr int kNoEyeView = 40;
// The circle is framed as seen at this distance in front of the eye, where
// the view plane lies; the front plane lies 10 in front of the eye.
constexpr double kFrameDistance = 600;
constexpr double kFrontDistance = 10;
// An up vector within about 6 degrees of the line of sight is no up vector.
constexpr double kMinUpPart = 0.1;

// The framing stored for each eye (0 left, 1 right).
struct Framing {
  float window[4];
  bool stored;
};
Framing g_framing[2] = {};

int EyeOf(const tWspContext* w) { return w->input.type == KV_WSP_SIGHT_LEFT ? 0 : 1; }

// The window of a framing in a picture of width x height pixels: the framing
// (a square about the fixation point) widened along the picture's longer
// side, so that a unit of the view plane spans as many pixels across as up
// and the eye's angles stay square; the circle stays whole in the shorter
// side.  An unknown size keeps the framing.
void FitToPicture(const float* framing, int width, int height, float* window) {
  for (int k = 0; k < 4; ++k) window[k] = framing[k];
  if (width <= 0 || height <= 0) return;
  const double ratio = static_cast<double>(width) / height;
  const int wide = ratio >= 1 ? 0 : 2;  // the pair that widens: u, or v
  const double k = ratio >= 1 ? ratio : 1 / ratio;
  const double mid = (static_cast<double>(framing[wide]) + framing[wide + 1]) / 2;
  const double half = (static_cast<double>(framing[wide + 1]) - framing[wide]) / 2 * k;
  window[wide] = static_cast<float>(mid - half);
  window[wide + 1] = static_cast<float>(mid + half);
}

bool IsEye(const tWspContext* w) {
  return w && (w->input.type == KV_WSP_SIGHT_LEFT || w->input.type == KV_WSP_SIGHT_RIGHT);
}

DM_ID Window() {
  DM_ID dialog = KV_GetDialogID();
  return dialog ? DM_DialogPathToID(dialog, 0, kWindow) : 0;
}

bool WindowShown() {
  DM_ID window = Window();
  return window && BdmGetBoolean(window, DMA_visible, 0);
}

tWspContext* ListedContext(const void* pointer) {
  tWspContext* head = KV_GetAllExistingWspCntxts();
  for (tWspContext* c = head; c; c = c->next == head ? nullptr : c->next)
    if (c == pointer) return c;
  return nullptr;
}

tWspContext* ContextOfArea(DM_ID area) {
  if (!area) return nullptr;
  DM_Value v{};
  v.type = DT_pointer;
  if (!DM_GetValue(area, DMA_userdata, 0, &v, 0)) return nullptr;
  return ListedContext(v.value.pointer);
}

// The eye view of the workspace's eye from the active manikin: 0, 1 without
// manikin or eye data, 40 when it cannot be computed.
int EyeView(const tWspContext* w, tSightEyeView* view, bool* noManikin) {
  *noManikin = false;
  long manikin = 0;
  if (KVS_GetActiveManikin(&manikin) != 0 || manikin <= 0) {
    *noManikin = true;
    return 1;
  }
  tAllEyesCoordInfo eyes{};
  tVisCircles circles{};
  long eye = 0;
  if (KVS_GetAllEyesCoordInfo(manikin, &eyes) != 0 ||
      KVS_GetCurVisCircles(manikin, &eye, &circles) != 0)
    return 1;
  double depth = -1;
  if (!w->workstation || KDS_Workst_Get_Z_Size(w->workstation, 0.005, &depth) != 0) depth = -1;
  return KV_SightComputeEyeView(EyeOf(w) == 0 ? &eyes.leftEye : &eyes.rightEye, &eyes.fixation,
                                &eyes.direction, circles.radius[1], depth, view);
}

// The view-definition function of the eye workspaces.
int DefineEyeView(tWspContext* w, KDS_ViewData3D* data) {
  if (!w || !data) return kNoWorkspace;
  KV_InitDefaultView(w, data);
  tSightEyeView view{};
  bool noManikin = false;
  if (const int rc = EyeView(w, &view, &noManikin)) return rc;
  for (int k = 0; k < 3; ++k) {
    data->viewRefPoint[k] = view.refPoint[k];
    data->viewPlaneNormal[k] = view.normal[k];
    data->viewUp[k] = view.up[k];
    data->projRefPoint[k] = view.projRefPoint[k];
  }
  data->projType = KDS_PROJ_PERSPECTIVE;
  data->viewPlaneDist = view.viewPlane;
  data->backPlaneDist = view.backPlane;
  data->frontPlaneDist = view.frontPlane;
  float window[4];
  FitToPicture(view.window, data->width, data->height, window);
  data->umin = window[0];
  data->umax = window[1];
  data->vmin = window[2];
  data->vmax = window[3];
  Framing& f = g_framing[EyeOf(w)];
  if (!f.stored) {
    // The framing is kept square: each use fits it to the picture's size
    // then.  The display's zoom window is (left, right, bottom, top).
    for (int k = 0; k < 4; ++k) f.window[k] = view.window[k];
    f.stored = true;
  }
  return 0;
}

int ViewHook(tWspContext* w) { return KV_UpdateInternalView(w); }

// The macro command DlgSightAnalysis: the eye workspaces made, then the
// window shown.
bool SightCommand(const std::string& name, Tcl_Interp*, int, const char*[], int* rc) {
  if (name != "DlgSightAnalysis") return false;
  if (!rc) return true;
  *rc = KV_InitSightAnalysis();
  if (*rc == 0)
    if (DM_ID window = Window()) DM_OpenWindow(window);
  return true;
}

// The hooks are in place from the start: the workspace update re-aims the
// eye views, the vision circles reframe them, the macros open the window.
struct InstallHooks {
  InstallHooks() {
    KV_WspSetViewHook(KV_WSP_SIGHT_LEFT, ViewHook);
    KV_WspSetViewHook(KV_WSP_SIGHT_RIGHT, ViewHook);
    KV_VisCirclesSetReInitHook(KV_ReInitSightAnalysis);
    KV_MacroAddCommandHook(SightCommand);
  }
} g_installHooks;

}  // namespace

extern "C" {

int KV_SightComputeEyeView(const t3DPoint* eye, const t3DPoint* fixation, const t3DVector* up,
                           double radius, double sceneDepth, tSightEyeView* view) {
  if (!eye || !fixation || !up || !view) return kNoWorkspace;
  const double n[3] = {eye->x - fixation->x, eye->y - fixation->y, eye->z - fixation->z};
  const double d = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (!(d >= 1e-6) || !std::isfinite(radius)) return kNoEyeView;
  // The view's up vector: the given one made orthogonal to the line of
  // sight.  When it lies (nearly) along the line of sight, as the kernel's
  // vector of the line does, the world's z axis takes its place (its y axis
  // for an eye straight above or below the fixation point).
  const double unit[3] = {n[0] / d, n[1] / d, n[2] / d};
  const t3DVector candidates[3] = {*up, {0, 0, 1}, {0, 1, 0}};
  double u[3] = {0, 0, 0};
  bool found = false;
  for (const t3DVector& c : candidates) {
    const double v[3] = {c.x, c.y, c.z};
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (!(length > 0) || !std::isfinite(length)) continue;
    const double along = v[0] * unit[0] + v[1] * unit[1] + v[2] * unit[2];
    for (int k = 0; k < 3; ++k) u[k] = v[k] - along * unit[k];
    const double rest = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    if (rest >= kMinUpPart * length) {
      for (double& x : u) x /= rest;
      found = true;
      break;
    }
  }
  if (!found) return kNoEyeView;
  *view = tSightEyeView{};
  view->refPoint[0] = static_cast<float>(fixation->x);
  view->refPoint[1] = static_cast<float>(fixation->y);
  view->refPoint[2] = static_cast<float>(fixation->z);
  for (int k = 0; k < 3; ++k) {
    view->normal[k] = static_cast<float>(n[k] / d);
    view->up[k] = static_cast<float>(u[k]);
  }
  view->projRefPoint[2] = static_cast<float>(d);
  view->viewPlane = static_cast<float>(d - kFrameDistance);
  view->backPlane = sceneDepth >= 0 ? static_cast<float>(-(sceneDepth + 10 - d)) : -1000.0f;
  view->frontPlane = static_cast<float>(d - kFrontDistance);
  const float w = static_cast<float>(-kFrameDistance * radius / d);
  view->window[0] = w;
  view->window[1] = -w;
  view->window[2] = w;
  view->window[3] = -w;
  return 0;
}

int KV_InitSightAnalysis() {
  long manikin = 0;
  if (KVS_GetActiveManikin(&manikin) != 0 || manikin <= 0) {
    KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, kNoManikin, nullptr, 0);
    return kNoManikin;
  }
  DM_ID dialog = KV_GetDialogID();
  DM_ID window = Window();
  if (!window) return 0;
  DM_ID canvasFunction = DM_DialogPathToID(dialog, 0, "KV_Workspace");
  for (int eye = 0; eye < 2; ++eye) {
    DM_ID area = DM_DialogPathToID(dialog, window, kAreas[eye]);
    if (!area) continue;
    if (tWspContext* w = ContextOfArea(area)) {
      // The window's pair exists: aim it again.
      if (w->workstation) UpdateWorkspace(w, KV_UPD_VIEW);
      continue;
    }
    tWspContext* w = nullptr;
    if (CreateWspCntxt(&w) != 0) continue;
    w->input.type = eye == 0 ? KV_WSP_SIGHT_LEFT : KV_WSP_SIGHT_RIGHT;
    w->input.canvas = area;
    w->window = window;
    w->viewInit = DefineEyeView;
    InsertWspCntxt(w);
    DM_Value v{};
    v.type = DT_pointer;
    v.value.pointer = w;
    DM_SetValue(area, DMA_userdata, 0, &v, 0);
    if (canvasFunction) BdmSetFunction(area, DMA_canvasfunc, 0, canvasFunction);
    KV_SetWspCursorState(w, 1);
  }
  return 0;
}

int KV_UpdateInternalView(tWspContext* w) {
  if (!w) {
    KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, kNoWorkspace, nullptr, 0);
    return kNoWorkspace;
  }
  // Other kinds, and eyes whose window is hidden, are left alone.
  if (!IsEye(w) || !w->view || !WindowShown()) return 0;
  tSightEyeView view{};
  bool noManikin = false;
  if (EyeView(w, &view, &noManikin) != 0) {
    KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, noManikin ? kNoManikin : kNoEyeView, nullptr, 0);
    return 1;
  }
  const float direction[6] = {view.normal[0], view.normal[1], view.normal[2],
                              view.up[0],     view.up[1],     view.up[2]};
  const float planes[3] = {view.viewPlane, view.backPlane, view.frontPlane};
  KDS_View_NewCenter(w->view, view.refPoint);
  KDS_View_NewDirection(w->view, direction);
  KDS_View_NewProjCenter(w->view, view.projRefPoint);
  KDS_View_NewPlanes(w->view, planes);
  return 0;
}

void KV_ReInitSightAnalysis() {
  g_framing[0].stored = g_framing[1].stored = false;
  if (!WindowShown()) return;
  tWspContext* head = KV_GetAllExistingWspCntxts();
  for (tWspContext* c = head; c; c = c->next == head ? nullptr : c->next) {
    if (!IsEye(c) || !c->view) continue;
    tSightEyeView view{};
    bool noManikin = false;
    if (EyeView(c, &view, &noManikin) != 0) continue;
    Framing& f = g_framing[EyeOf(c)];
    for (int k = 0; k < 4; ++k) f.window[k] = view.window[k];
    f.stored = true;
    float window[4];
    FitToPicture(f.window, c->clientWidth, c->clientHeight, window);
    KDS_View_Zoom(c->view, window);
    UpdateWorkspace(c, KV_UPD_VIEW);
  }
}

int KV_SightAnaResetZoom(DM_ID area) {
  tWspContext* w = ContextOfArea(area);
  if (!IsEye(w)) return kNoWorkspace;
  const Framing& f = g_framing[EyeOf(w)];
  if (!f.stored) return 1;
  float window[4];
  FitToPicture(f.window, w->clientWidth, w->clientHeight, window);
  if (w->view) KDS_View_Zoom(w->view, window);
  UpdateWorkspace(w, KV_UPD_VIEW);
  return 0;
}

}  // extern "C"
