// The track view and the direction trackball.
#include "app/toolkit/trackview.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvworkspace.h"
#include "app/toolkit/select.h"
#include "base/matfunc.h"
#include "graphic/kdsinput.h"
#include "graphic/kdspick.h"
#include "graphic/kdsview.h"
#include "graphic/kdsworkstmap.h"
#include "graphic/trackball.h"
#include "ngkernel/flat_interface/kvs_func_manikin.h"

namespace {

constexpr int kLeftButton = 0x1;
constexpr int kShift = 0x4;
constexpr int kControl = 0x8;
constexpr int kMiddleButton = 0x10;
// What a click may pick as the new centre: the active manikin's elements and
// the environment's geometry.
constexpr int32_t kManikinElements = 11775;
constexpr int32_t kEnvironmentElements = 0x3fff00;

// Borrowed from the owner through KV_TrackballDataInit; while it is null the direction functions
// answer 3.
TrackballData* g_data = nullptr;
tTrackballEndCallback g_end = nullptr;
// Set by the begin and cleared first thing by the end, so a second end returns without calling the
// owner again.
bool g_directionDrag = false;
tAppCntxtFunc g_directionMotion = nullptr;
// Tells a running drag from a new one: a second press must not store KV_TrackViewMotion as the
// handler to go back to.
bool g_trackDrag = false;
tAppCntxtFunc g_trackMotion = nullptr;
int g_preference = 0;
// Clamped pointer position of the last motion. It is updated in each of the three modes, so
// changing keys in mid-drag makes zoom or pan start from the current spot without a jump.
int g_lastX = 0, g_lastY = 0;
// The workspace whose centre is being picked.
tWspContext* g_centreWorkspace = nullptr;

tWspContext* WorkspaceOf(tAppCntxt* c) {
  return c && c->workspace ? KV_WspOfInput(c->workspace) : nullptr;
}

// KV_TrackViewMotion asks this before Zoom, which divides by both extents.
bool HasExtent(const tWspContext* w) { return w->clientWidth > 0 && w->clientHeight > 0; }

// The inner max keeps the upper bound at 0 or more for an area without extent, since std::clamp
// needs a low bound not above the high one.
void Clamp(const tWspContext* w, int* x, int* y) {
  *x = std::clamp(w->input.event.x, 0, std::max(0, w->clientWidth - 1));
  *y = std::clamp(w->input.event.y, 0, std::max(0, w->clientHeight - 1));
}

// The view's viewing direction d, up vector u and s = u x d.
bool ViewFrame(const tWspContext* w, double s[3], double u[3], double d[3]) {
  float dir[6] = {};
  if (!w->view || KDS_View_InqDirection(w->view, dir) != 0) return false;
  for (int k = 0; k < 3; ++k) {
    d[k] = dir[k];
    u[k] = dir[3 + k];
  }
  // The display keeps single precision: the frame is made orthonormal in
  // double precision (d unit, u orthogonal to it), so that turned axes stay
  // orthonormal.
  auto normalise = [](double* v) {
    const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A vector this short has no usable direction; ViewFrame then fails and the callers fall back
    // to the unit axes.
    if (l < 1e-12) return false;
    for (int k = 0; k < 3; ++k) v[k] /= l;
    return true;
  };
  if (!normalise(d)) return false;
  // The part of u along d is removed. An up vector parallel to d leaves nothing, which the second
  // normalise call reports.
  const double along = u[0] * d[0] + u[1] * d[1] + u[2] * d[2];
  for (int k = 0; k < 3; ++k) u[k] -= along * d[k];
  if (!normalise(u)) return false;
  // With u = (0, 1, 0) and d = (0, 0, 1) this gives s = (1, 0, 0), the same frame as the callers'
  // unit axes.
  s[0] = u[1] * d[2] - u[2] * d[1];
  s[1] = u[2] * d[0] - u[0] * d[2];
  s[2] = u[0] * d[1] - u[1] * d[0];
  return true;
}

// Each axis a of the record as M (R (M^-1 a)).
void TurnedAxes(const TrackballData* data, const double* rotation, t3DVector out[3]) {
  // The trackball's rotation is applied in view coordinates, so an axis goes there, is turned and
  // comes back. The record's axes stay untouched during the drag: each motion applies the total
  // rotation to the starting axes, and rounding does not add up.
  const t3DVector* axes[3] = {&data->xAxis, &data->yAxis, &data->zAxis};
  for (int k = 0; k < 3; ++k) {
    t3DVector a{}, b{};
    KV_TrackballRotate_matrix4_t3DVector(&a, data->inverseViewMatrix, axes[k]);
    KV_TrackballRotate_matrix4_t3DVector(&b, rotation, &a);
    KV_TrackballRotate_matrix4_t3DVector(&out[k], data->viewMatrix, &b);
  }
}

// The record's coordinate system replaced by one with the turned axes, shown
// where the old one was.
void ReplaceCoordinateSystem(TrackballData* data, const t3DVector axes[3]) {
  // The workstations must be noted before the deletion, as the old handle can no longer be asked
  // afterwards.
  std::vector<KDS_Workst> shown;
  if (KDS_KorSys_Exist(data->coordinateSystem)) {
    for (tWspContext* c = KV_GetAllExistingWspCntxts(); c;
         c = c->next == KV_GetAllExistingWspCntxts() ? nullptr : c->next)
      if (c->workstation && KDS_KorSys_IsDisplayed(data->coordinateSystem, c->workstation))
        shown.push_back(c->workstation);
    KDS_KorSys_Delete(&data->coordinateSystem);
  }
  data->coordinateSystem = nullptr;
  float origin[3], x[3], y[3], z[3];
  KV_Util_ConverttPoint3DToKDS_Punkt3D(&data->origin, origin);
  KV_Util_ConverttVector3DToKDS_Vector3D(&axes[0], x);
  KV_Util_ConverttVector3DToKDS_Vector3D(&axes[1], y);
  KV_Util_ConverttVector3DToKDS_Vector3D(&axes[2], z);
  KDS_KorSys created = nullptr;
  // When creation fails the record keeps a null handle, not the deleted one.
  if (KDS_KorSys_Create_OrthoKS(origin, x, y, z, &created) != 0) return;
  data->coordinateSystem = created;
  for (KDS_Workst ws : shown) KDS_KorSys_Display(created, ws);
}

void HideBall() {
  trackballEndDrag();
  trackballSetActive(0);
  trackballSetShowBall(0);
  trackballSetShowArcs(0);
}

// The mode rule: 0 turn, 1 zoom, 2 pan.
int Mode(int state) {
  // Example: with preference 0 a plain drag turns (0 != 1), control alone pans and control with
  // shift zooms; with preference 1 a plain drag pans and shift zooms.
  const bool turns = (state & kControl) ? g_preference != 0 : g_preference != 1;
  if (turns) return 0;
  return (state & kShift) ? 1 : 2;
}

void Zoom(tWspContext* w, int dy) {
  float window[4] = {};  // left, right, bottom, top
  if (KDS_View_InqZoom(w->view, window) != 0) return;
  const float top = window[3], bottom = window[2];
  // While the top edge is at least |dy|, one pixel moves the edges by one world unit: a window
  // from -500 to 500 and dy 20 give -480 to 480. Closer in, the step is a share of the window's
  // height: -5 to 5, dy 20 and 400 pixels give 0.5, so -4.5 to 4.5.
  const float step =
      top >= static_cast<float>(std::abs(dy))
          ? static_cast<float>(dy)
          : (top - bottom) * static_cast<float>(dy) / static_cast<float>(w->clientHeight);
  // Left and right follow from bottom and top, so the window takes the area's proportions: 800 by
  // 400 pixels give q = 0.5, and a bottom of -480 a left of -960.
  const float q = static_cast<float>(w->clientHeight) / static_cast<float>(w->clientWidth);
  window[2] = bottom + step;
  window[3] = top - step;
  window[0] = window[2] / q;
  window[1] = window[3] / q;
  KDS_View_Zoom(w->view, window);
}

void Pan(tWspContext* w, int dx, int dy) {
  // The world distance between the area's middle and the pixel dx, dy before it is the centre's
  // shift, so the scene follows the pointer. KV_TrackViewMotion limits dx and dy to half the area;
  // beyond that the unsigned casts would wrap.
  const int cx = w->clientWidth / 2, cy = w->clientHeight / 2;
  float from[3] = {}, to[3] = {}, centre[3] = {}, dir[6] = {};
  if (KDS_Workst_Map_X_to_World(w->workstation, static_cast<uint32_t>(cx - dx),
                                static_cast<uint32_t>(cy - dy), 0, from) != 0 ||
      KDS_Workst_Map_X_to_World(w->workstation, static_cast<uint32_t>(cx),
                                static_cast<uint32_t>(cy), 0, to) != 0 ||
      KDS_View_InqCenter(w->view, centre) != 0 || KDS_View_InqDirection(w->view, dir) != 0)
    return;
  double D[3], along = 0;
  for (int k = 0; k < 3; ++k) {
    D[k] = static_cast<double>(from[k]) - to[k];
    along += D[k] * dir[k];
  }
  // The shift's part along the viewing direction is taken out, so panning keeps the centre's
  // depth.
  for (int k = 0; k < 3; ++k) centre[k] = static_cast<float>(centre[k] + D[k] - dir[k] * along);
  KDS_View_NewCenter(w->view, centre);
}

// ---- picking the centre

int EndCentrePicking(tAppCntxt* c) {
  // Runs as the context's exitMode and accepts a null context, in which case just the cursor and
  // the workspace are given back.
  if (g_centreWorkspace) KV_SetWspCursorState(g_centreWorkspace, 1);
  g_centreWorkspace = nullptr;
  if (c) {
    c->pressLeft = c->releaseLeft = c->pressRight = c->releaseRight = nullptr;
    c->pressMiddle = c->releaseMiddle = nullptr;
    c->exitMode = nullptr;
    c->motion = nullptr;
  }
  return 0;
}

// The candidates of the centre pick: the active manikin (when there is one)
// and the workspace's geometry environment.
int Candidates(const tWspContext* w, KDS_InputObject entries[2]) {
  int count = 0;
  long active = 0;
  int graph = 0;
  if (KVS_GetActiveManikin(&active) == 0 && active > 0 &&
      KV_GraphAdminGetManikinGraphID(static_cast<int>(active), &graph) == 0 && graph)
    if (KDS_Manikin record = KV_DisplayManikinRecord(graph))
      entries[count++] = KDS_InputObject{KDS_INPUT_MANIKIN, record, kManikinElements};
  const int env = w->input.type == KV_WSP_3D_ENV3 ? 3 : 1;
  // Starts at 1, so an environment whose state cannot be read counts as empty and is left out.
  int empty = 1;
  if (KV_GraphAdminGetEnvironmentGraphID(env, &graph) == 0 &&
      KV_GraphAdminEnvIsEmpty(graph, &empty) == 0 && !empty)
    if (KDS_EnvironRec* record = KV_DisplayEnvironmentRecord(graph))
      entries[count++] = KDS_InputObject{KDS_INPUT_ENVIRON, record, kEnvironmentElements};
  return count;
}

int PickCentre(tAppCntxt* c) {
  tWspContext* w = WorkspaceOf(c);
  // A click in another workspace than the one the picking was started for changes no centre but
  // ends the picking as well.
  if (w && w == g_centreWorkspace && w->workstation && w->view) {
    KDS_InputObject entries[2];
    const KDS_InputObjectList list{Candidates(w, entries), entries};
    float hit[3] = {};
    int x = 0, y = 0;
    Clamp(w, &x, &y);
    if (list.count > 0 &&
        KDS_Input_Immed_Pick(w->workstation, static_cast<uint32_t>(x), static_cast<uint32_t>(y),
                             &list, hit) == 0 &&
        KDS_View_NewCenter(w->view, hit) == 0)
      UpdateWorkspace(w, KV_UPD_VIEW);
  }
  // One click sets the centre (or finds nothing there); the selection
  // takes over again.
  return KV_SelectInit();
}

}  // namespace

extern "C" {

// Keeps the pointer, not a copy: the record must live until KV_TrackballDataDeInit or the next
// init.
int KV_TrackballDataInit(TrackballData* data, tTrackballEndCallback end) {
  if (!data) return 3;
  g_data = data;
  g_end = end;
  return 0;
}

int KV_TrackballDataDeInit() {
  g_data = nullptr;
  g_end = nullptr;
  return 0;
}

int KV_TrackballDataIsInitialized() { return g_data != nullptr; }

t3DVector* KV_TrackballRotate_matrix4_t3DVector(t3DVector* out, const double* m,
                                                const t3DVector* v) {
  const double in[3] = {v->x, v->y, v->z};
  // The result is gathered here before out is written, so out may be v itself. The matrix's fourth
  // column is not used.
  double r[3];
  for (int i = 0; i < 3; ++i) r[i] = m[4 * i] * in[0] + m[4 * i + 1] * in[1] + m[4 * i + 2] * in[2];
  out->x = r[0];
  out->y = r[1];
  out->z = r[2];
  return out;
}

void KV_Util_ConverttPoint3DToKDS_Punkt3D(const t3DPoint* in, float* out) {
  out[0] = static_cast<float>(in->x);
  out[1] = static_cast<float>(in->y);
  out[2] = static_cast<float>(in->z);
}

void KV_Util_ConverttVector3DToKDS_Vector3D(const t3DVector* in, float* out) {
  KV_Util_ConverttPoint3DToKDS_Punkt3D(in, out);
}

// coordinateSystem is the address of a KDS_KorSys handle, not the handle itself.
int KV_TrackballKorSysDisplay(tWspContext* w, void* coordinateSystem) {
  if (!w || !coordinateSystem) return 1;
  return KDS_KorSys_Display(*static_cast<KDS_KorSys*>(coordinateSystem), w->workstation) ? 1 : 0;
}

int KV_TrackballKorSysUnDisplay(tWspContext* w, void* coordinateSystem) {
  if (!w || !coordinateSystem) return 1;
  return KDS_KorSys_UnDisplay(*static_cast<KDS_KorSys*>(coordinateSystem), w->workstation) ? 1 : 0;
}

int KV_TrackballViewNewCenter(tWspContext* w, const float* point) {
  if (!w || !point) return 1;
  return KDS_View_NewCenter(w->view, point) ? 1 : 0;
}

int KV_TrackballDirectionBegin(tAppCntxt* c) {
  tWspContext* w = WorkspaceOf(c);
  if (!g_data || !w) return 3;
  trackballSetActive(1);
  trackballResetAll();
  trackballSetWindowSize(w->clientWidth, w->clientHeight);
  trackballInit();
  trackballSetRadius(0.4f);
  trackballSetShowBall(1);
  trackballSetShowArcs(1);
  trackballChangeView(0);
  float origin[3];
  KV_Util_ConverttPoint3DToKDS_Punkt3D(&g_data->origin, origin);
  uint32_t ox = 0, oy = 0, oz = 0;
  if (w->workstation && KDS_Workst_Map_World_to_X(w->workstation, origin, &ox, &oy, &oz) == 0)
    trackballSetWindowCenter(static_cast<int>(ox), static_cast<int>(oy));
  double s[3], u[3], d[3];
  if (!ViewFrame(w, s, u, d)) {
    const double unit[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    std::copy_n(unit[0], 3, s);
    std::copy_n(unit[1], 3, u);
    std::copy_n(unit[2], 3, d);
  }
  // The view frame goes into the columns, so the matrix takes view coordinates to world
  // coordinates, and its inverse the other way; TurnedAxes relies on this layout.
  double* m = g_data->viewMatrix;
  std::fill(m, m + 16, 0.0);
  for (int k = 0; k < 3; ++k) {
    m[4 * k] = s[k];
    m[4 * k + 1] = u[k];
    m[4 * k + 2] = d[k];
  }
  m[15] = 1;
  MAT_InvertTransRotMatrix(g_data->inverseViewMatrix, m);
  trackballSetCenter(w->clientWidth, w->clientHeight);
  int x = 0, y = 0;
  Clamp(w, &x, &y);
  trackballBeginDrag(x, y);
  UpdateWorkspace(w, KV_UPD_VIEW);
  g_directionMotion = c->motion;
  c->motion = KV_TrackballDirectionMove;
  g_directionDrag = true;
  return 0;
}

int KV_TrackballDirectionMove(tAppCntxt* c) {
  if (!g_data) return 3;
  tWspContext* w = WorkspaceOf(c);
  if (!w) return 3;
  // The missing button bit is how a release shows here, so the drag ends from within its own
  // motion handler.
  if (!(w->input.event.state & kLeftButton)) return KV_TrackballDirectionEnd(c);
  if (!g_directionDrag) return 0;
  int x = 0, y = 0;
  Clamp(w, &x, &y);
  trackballNewMouse(x, y);
  double rotation[16];
  trackballGetRotationMatrix(rotation);
  t3DVector axes[3];
  TurnedAxes(g_data, rotation, axes);
  ReplaceCoordinateSystem(g_data, axes);
  UpdateWorkspace(w, KV_UPD_COORSYS);
  // The ball is made inactive while the other workspaces are redrawn and active again for the next
  // motion.
  trackballSetActive(0);
  tWspContext* head = KV_GetAllExistingWspCntxts();
  for (tWspContext* o = head; o; o = o->next == head ? nullptr : o->next)
    if (o != w) UpdateWorkspace(o, KV_UPD_COORSYS);
  trackballSetActive(1);
  return 0;
}

int KV_TrackballDirectionEnd(tAppCntxt* c) {
  if (!g_data) return 3;
  if (!g_directionDrag) return 0;
  g_directionDrag = false;
  double rotation[16];
  // Read before HideBall, which ends the trackball's drag. The axes are computed from the starting
  // axes once more and only now written to the record.
  trackballGetRotationMatrix(rotation);
  t3DVector axes[3];
  TurnedAxes(g_data, rotation, axes);
  g_data->xAxis = axes[0];
  g_data->yAxis = axes[1];
  g_data->zAxis = axes[2];
  HideBall();
  if (tWspContext* w = WorkspaceOf(c)) UpdateWorkspace(w, KV_UPD_COORSYS);
  if (g_end) g_end(g_data);
  // Put back only when the context still has this module's handler; one installed meanwhile, for
  // example by the callback, stays.
  if (c && c->motion == KV_TrackballDirectionMove) c->motion = g_directionMotion;
  g_directionMotion = nullptr;
  return 0;
}

int KV_SetTrackViewPreference(int preference) {
  g_preference = preference;
  return 0;
}

int KV_GetTrackViewPreference() { return g_preference; }

int KV_TrackViewInit(tAppCntxt* c) {
  tWspContext* w = WorkspaceOf(c);
  if (!w) return 3;
  Clamp(w, &g_lastX, &g_lastY);
  double s[3], u[3], d[3];
  if (!ViewFrame(w, s, u, d)) {
    const double unit[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    std::copy_n(unit[0], 3, s);
    std::copy_n(unit[1], 3, u);
    std::copy_n(unit[2], 3, d);
  }
  // The mode at the press decides whether the ball is active; the motion handler works the mode
  // out anew from the event's keys.
  trackballSetActive(Mode(w->input.event.state) == 0 ? 1 : 0);
  trackballResetAll();
  trackballSetWindowSize(w->clientWidth, w->clientHeight);
  trackballInit();
  trackballSetRadius(0.8f);
  trackballSetShowBall(1);
  trackballSetShowArcs(1);
  trackballChangeView(0);
  // Here s, u and d are the rows, unlike the columns of TrackballData's viewMatrix;
  // KV_TrackViewMotion reads the direction back from r[8..10] and the up vector from r[4..6].
  double rows[16] = {};
  for (int k = 0; k < 3; ++k) {
    rows[k] = s[k];
    rows[4 + k] = u[k];
    rows[8 + k] = d[k];
  }
  trackballSetRotationMatrix(rows);
  trackballBeginDrag(g_lastX, g_lastY);
  UpdateWorkspace(w, KV_UPD_VIEW);
  if (!g_trackDrag) {
    g_trackMotion = c->motion;
    g_trackDrag = true;
  }
  c->motion = KV_TrackViewMotion;
  return 0;
}

int KV_TrackViewMotion(tAppCntxt* c) {
  tWspContext* w = WorkspaceOf(c);
  if (!w) return 3;
  const int type = w->input.type;
  if (type >= KV_WSP_SIGHT_LEFT && type <= KV_WSP_DIAGRAM) return type;
  const int state = w->input.event.state;
  if (!(state & kMiddleButton)) return KV_TrackViewDeInit(c);
  if (!HasExtent(w) || !w->view || !w->workstation) return 0;
  int x = 0, y = 0;
  Clamp(w, &x, &y);
  const int halfW = w->clientWidth / 2, halfH = w->clientHeight / 2;
  const int dx = std::clamp(x - g_lastX, -halfW, halfW);
  const int dy = std::clamp(y - g_lastY, -halfH, halfH);
  switch (Mode(state)) {
    case 0: {
      trackballNewMouse(w->input.event.x, w->input.event.y);
      double r[16];
      trackballGetRotationMatrix(r);
      const float direction[6] = {static_cast<float>(r[8]),  static_cast<float>(r[9]),
                                  static_cast<float>(r[10]), static_cast<float>(r[4]),
                                  static_cast<float>(r[5]),  static_cast<float>(r[6])};
      KDS_View_NewDirection(w->view, direction);
      break;
    }
    case 1:
      if (dy != 0) Zoom(w, dy);
      break;
    default:
      if (dx != 0 || dy != 0) Pan(w, dx, dy);
      break;
  }
  const int rc = UpdateWorkspace(w, KV_UPD_VIEW);
  g_lastX = x;
  g_lastY = y;
  return rc;
}

int KV_TrackViewDeInit(tAppCntxt* c) {
  tWspContext* w = WorkspaceOf(c);
  if (!w) return 3;
  HideBall();
  UpdateWorkspace(w, KV_UPD_VIEW);
  if (g_trackDrag) {
    if (c->motion == KV_TrackViewMotion) c->motion = g_trackMotion;
    g_trackMotion = nullptr;
    g_trackDrag = false;
  }
  return 0;
}

int KV_TrackViewSetCenterInit(tWspContext* w) {
  if (!w) return 3;
  tAppCntxt* c = nullptr;
  if (KV_AppCntxtGet(&c) != 0) return 3;
  // The other mode must end before the new handlers go in, since an exit function may clear them,
  // as EndCentrePicking does.
  if (c->exitMode && c->exitMode != EndCentrePicking) c->exitMode(c);
  c->pressLeft = c->pressRight = c->releaseRight = nullptr;
  c->pressMiddle = c->releaseMiddle = nullptr;
  c->releaseLeft = PickCentre;
  c->exitMode = EndCentrePicking;
  c->motion = nullptr;
  c->modeData = nullptr;
  g_centreWorkspace = w;
  DM_ID cursor = 0;
  if (KV_GetCursorIDForType(7, &cursor) == 0) KV_SetWspCursor(w, cursor);
  KV_SetWspCursorState(w, 0);
  return 0;
}

int KV_TrackViewCentreKey(tWspCntxt* workspace, int) {
  return KV_TrackViewSetCenterInit(workspace ? KV_WspOfInput(workspace) : nullptr);
}

}  // extern "C"
