// Turning the whole active manikin with a wire-frame preview.
//
// Matrices are 4 x 4, row by row.  The preview matrix M maps the manikin as
// it stands to the manikin as the preview shows it; B is what earlier axes
// of the same run contributed; W maps the current body frame to the world
// and L back.
#include "app/posture/rotman.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/core/macroplay.h"
#include "app/core/manstate.h"
#include "app/core/zoomlights.h"
#include "app/geometry/vishaut.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "graphic/bdm.h"
#include "graphic/kdsmanikin.h"
#include "graphic/kdsworkstmap.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

constexpr const char* kWindow = "W_KV_RotateManikin";
constexpr const char* kMessageOwner = "W_KV_Rotate";
constexpr const char* kUndoName = "TX_KV_RotMan_Title";
constexpr const char* kBoxes[6] = {"L_Box", "F_Box", "Q_Box", "X_Box", "Y_Box", "Z_Box"};
constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180.0;
constexpr int kMacroGetKorvelID = 56;
constexpr int kMacroRotateManikin = 50;

using Matrix = double[16];

void Identity(double* m) {
  for (int k = 0; k < 16; ++k) m[k] = (k % 5 == 0) ? 1.0 : 0.0;
}
void Copy(double* to, const double* from) { std::memcpy(to, from, 16 * sizeof(double)); }
// r := a × b (r may be a or b).
void Multiply(double* r, const double* a, const double* b) {
  double t[16];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double s = 0;
      for (int k = 0; k < 4; ++k) s += a[4 * i + k] * b[4 * k + j];
      t[4 * i + j] = s;
    }
  Copy(r, t);
}
void Translation(double* m, double x, double y, double z) {
  Identity(m);
  m[3] = x;
  m[7] = y;
  m[11] = z;
}
// The rotation by `angle` about the coordinate axis 0 (x), 1 (y) or 2 (z).
void Rotation(double* m, int axis, double angle) {
  Identity(m);
  const double c = std::cos(angle), s = std::sin(angle);
  const int a = (axis + 1) % 3, b = (axis + 2) % 3;
  m[5 * a] = c;
  m[4 * a + b] = -s;
  m[4 * b + a] = s;
  m[5 * b] = c;
}
t3DPoint Point(const double* m, const t3DPoint& p) {
  return {m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3], m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
          m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]};
}
t3DVector Direction(const double* m, const t3DVector& v) {
  return {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[4] * v.x + m[5] * v.y + m[6] * v.z,
          m[8] * v.x + m[9] * v.y + m[10] * v.z};
}
// The 4 x 4 matrix whose upper left block has the three vectors as columns.
void Columns(double* m, const t3DVector& a, const t3DVector& b, const t3DVector& c) {
  Identity(m);
  const t3DVector* v[3] = {&a, &b, &c};
  for (int j = 0; j < 3; ++j) {
    m[j] = v[j]->x;
    m[4 + j] = v[j]->y;
    m[8 + j] = v[j]->z;
  }
}
void Transpose3(double* m) {
  for (int i = 0; i < 3; ++i)
    for (int j = i + 1; j < 3; ++j) std::swap(m[4 * i + j], m[4 * j + i]);
}

struct Frame {
  t3DPoint origin{};
  t3DVector axis[3]{};  // x, y, z
};

struct PreviewLine {
  t3DPoint from, to;            // as the manikin stands
  t3DPoint shownFrom, shownTo;  // as the preview shows them
};

struct Run {
  bool running = false;  // from the opening to the closing
  bool saved = false;
  tKvManState state{};
  Frame body;  // read at the last reset
  Matrix W, L, M, B;
  std::vector<PreviewLine> lines;
  bool buffers = false;  // the preview's buffers exist (possibly empty)
  std::vector<float> world;
  std::vector<uint32_t> xs, ys, zs;
  bool drawn = false;
  bool pending = false;
  int pendingAxis = -1;  // box index, -1 for the typed angles
  bool changed = false;
};

Run g_run;

long ActiveManikin() {
  long id = 0;
  return KVS_GetActiveManikin(&id) == KVSERR_OK && id > 0 ? id : 0;
}

DM_ID Find(const std::string& path) {
  return KV_FindObject((std::string(kWindow) + "." + path).c_str());
}

// The boxes the window has: six when it offers the world axes, else three.
int BoxCount() { return Find("GB_Box.Y_Box") ? 6 : 3; }

DM_ID BoxPart(int box, const char* part) {
  return Find(std::string("GB_Box.") + kBoxes[box] + "." + part);
}

DM_Attribute CurValue() { return KV_GetUserAttribute(".curvalue"); }

void SetBox(int box, int value, const char* text) {
  if (DM_ID slider = BoxPart(box, "SB_InputValue"))
    if (DM_Attribute attr = CurValue()) KV_SetIntegerNoRule(slider, attr, 0, value);
  if (DM_ID edit = BoxPart(box, "ET_InputValue")) KV_SetStringNoRule(edit, DMA_content, 0, text);
}

void ZeroBoxes(int except = -1) {
  const int n = BoxCount();
  for (int k = 0; k < n; ++k)
    if (k != except) SetBox(k, 0, "0");
}

// Two decimals; rounded first, so that what is left of a computation
// (3.2E-15) shows as 0.00, not in the exponent form of tiny values.
std::string Degrees(double radians) {
  char text[64];
  double degrees = std::round(radians / kDegree * 100) / 100;
  if (degrees == 0) degrees = 0;  // no "-0.00"
  StrFromDoubleDP(text, sizeof text, degrees, 2);
  return text;
}

const char* kPelvisFields[3] = {"GB_PelvisAngles.ET_Longitudinal", "GB_PelvisAngles.ET_Frontal",
                                "GB_PelvisAngles.ET_Cross"};

void ShowPelvisAngles(const double angles[3]) {
  for (int k = 0; k < 3; ++k)
    if (DM_ID field = Find(kPelvisFields[k]))
      KV_SetStringNoRule(field, DMA_content, 0, Degrees(angles[k]).c_str());
}

bool ReadFrame(long manikin, Frame* frame) {
  // The kernel hands the z axis before the y axis.
  return KVS_GetRotationAxes(manikin, &frame->origin, &frame->axis[0], &frame->axis[2],
                             &frame->axis[1]) == KVSERR_OK;
}

Frame Transformed(const double* m, const Frame& f) {
  Frame t;
  t.origin = Point(m, f.origin);
  for (int k = 0; k < 3; ++k) t.axis[k] = Direction(m, f.axis[k]);
  return t;
}

// W = translation(origin) × [x y z], L its inverse.
void FrameMatrices(const Frame& f, double* w, double* l) {
  double axes[16], move[16];
  Columns(axes, f.axis[0], f.axis[1], f.axis[2]);
  Translation(move, f.origin.x, f.origin.y, f.origin.z);
  Multiply(w, move, axes);
  Transpose3(axes);
  Translation(move, -f.origin.x, -f.origin.y, -f.origin.z);
  Multiply(l, axes, move);
}

void ShowStartElementAngles(long manikin) {
  t3DPoint origin{};
  t3DAngle angles{};
  if (KVS_GetStartElementCoordSys(manikin, &origin, &angles) == KVSERR_OK) ShowPelvisAngles(angles);
}

void ReleaseBuffers() {
  g_run.lines.clear();
  g_run.lines.shrink_to_fit();
  g_run.world.clear();
  g_run.world.shrink_to_fit();
  for (auto* v : {&g_run.xs, &g_run.ys, &g_run.zs}) {
    v->clear();
    v->shrink_to_fit();
  }
  g_run.buffers = false;
}

bool MakeBuffers(std::size_t count) {
  ReleaseBuffers();
  try {
    g_run.lines.resize(count);
    g_run.world.resize(6 * count);
    g_run.xs.resize(2 * count);
    g_run.ys.resize(2 * count);
    g_run.zs.resize(2 * count);
  } catch (const std::bad_alloc&) {
    ReleaseBuffers();
    return false;
  }
  g_run.buffers = true;
  return true;
}

// The inner model's render lines of the manikin (count -1 on failure).
int ReadLines(long manikin, std::vector<PreviewLine>* into) {
  tListObject list{};
  if (KVS_GetRenderLines(manikin, "InnerModel", &list.renderLines) != KVSERR_OK) return -1;
  const int count = list.renderLines.count;
  // The manikin may have gained or lost lines since the buffers were made
  // (shoes put on or off): they follow its count.
  if (into && into->size() != static_cast<std::size_t>(std::max(count, 0)) &&
      !MakeBuffers(static_cast<std::size_t>(std::max(count, 0))))
    into = nullptr;
  if (into) {
    const std::size_t n = std::min<std::size_t>(into->size(), static_cast<std::size_t>(count));
    for (std::size_t k = 0; k < n; ++k) {
      (*into)[k].from = list.renderLines.lines[k].p1;
      (*into)[k].to = list.renderLines.lines[k].p2;
      (*into)[k].shownFrom = (*into)[k].from;
      (*into)[k].shownTo = (*into)[k].to;
    }
  }
  if (count > 0) DestroyListObjectCont(&list, LT_RENDER_LINES);
  return count;
}

void ResetPreview() {
  Identity(g_run.M);
  Identity(g_run.B);
  const long manikin = ActiveManikin();
  if (!manikin || !g_run.buffers) return;
  if (!ReadFrame(manikin, &g_run.body)) return;
  FrameMatrices(g_run.body, g_run.W, g_run.L);
  if (ReadLines(manikin, &g_run.lines) < 0) return;
  ShowStartElementAngles(manikin);
}

int DrawInWorkspace(tWspContext* workspace, void*) {
  if (!workspace || workspace->input.type != KV_WSP_3D || !workspace->workstation) return 0;
  const std::size_t n = g_run.lines.size();
  if (n == 0) return 0;
  for (std::size_t k = 0; k < n; ++k) {
    const PreviewLine& line = g_run.lines[k];
    const t3DPoint* ends[2] = {&line.shownFrom, &line.shownTo};
    for (int e = 0; e < 2; ++e) {
      g_run.world[6 * k + 3 * e] = static_cast<float>(ends[e]->x);
      g_run.world[6 * k + 3 * e + 1] = static_cast<float>(ends[e]->y);
      g_run.world[6 * k + 3 * e + 2] = static_cast<float>(ends[e]->z);
    }
  }
  if (KDS_Workst_MapList_World_to_X(workspace->workstation, static_cast<int32_t>(2 * n),
                                    g_run.world.data(), g_run.xs.data(), g_run.ys.data(),
                                    g_run.zs.data()) != 0)
    return 0;
  for (std::size_t k = 0; k < n; ++k)
    KV_DrawLine(workspace, static_cast<int>(g_run.xs[2 * k]), static_cast<int>(g_run.ys[2 * k]),
                static_cast<int>(g_run.xs[2 * k + 1]), static_cast<int>(g_run.ys[2 * k + 1]));
  return 0;
}

// Draws or, drawn already, erases the preview: the lines are inverted.
void DrawPreview() {
  if (!g_run.buffers) return;
  for (PreviewLine& line : g_run.lines) {
    line.shownFrom = Point(g_run.M, line.from);
    line.shownTo = Point(g_run.M, line.to);
  }
  KV_CallFuncForAllWorkspaces(DrawInWorkspace, nullptr);
  g_run.drawn = !g_run.drawn;
}

// Erasing draws the same lines again, so the transformation must not change
// in between: the lines keep the points they were drawn at.
void ErasePreview() {
  if (!g_run.drawn) return;
  if (g_run.buffers) KV_CallFuncForAllWorkspaces(DrawInWorkspace, nullptr);
  g_run.drawn = false;
}

// angle(p, q): the angle of the vector (p, q), with a q of almost nothing
// giving 0 or pi.
double Angle(double p, double q) {
  if (std::fabs(q) < 0.00001) return p >= 0 ? 0.0 : kPi;
  return std::atan2(q, p);
}

// The start element's angles the preview M would give, as the kernel takes
// them (KVS_SetStartElementCoordSys).
void PreviewAngles(long manikin, double out[3]) {
  t3DVector e[3]{};
  if (KVS_GetStartCoordSys(manikin, &e[0], &e[1], &e[2]) != KVSERR_OK) return;
  const Frame f = Transformed(g_run.M, g_run.body);
  auto project = [&](const t3DVector& a) {
    return t3DVector{e[0].x * a.x + e[0].y * a.y + e[0].z * a.z,
                     e[1].x * a.x + e[1].y * a.y + e[1].z * a.z,
                     e[2].x * a.x + e[2].y * a.y + e[2].z * a.z};
  };
  const t3DVector u = project(f.axis[0]), v = project(f.axis[1]), w = project(f.axis[2]);
  double beta = std::asin(std::max(-1.0, std::min(1.0, w.x)));
  double alpha = 0, gamma = 0;
  const double c = std::cos(beta);
  if (std::fabs(c) >= 0.00001) {
    const double s = c < 0 ? -1.0 : 1.0;
    alpha = Angle(s * w.z, -s * w.y);
    gamma = Angle(s * u.x, -s * v.x);
  } else {
    t3DPoint origin{};
    t3DAngle current{};
    KVS_GetStartElementCoordSys(manikin, &origin, &current);
    alpha = current[0];
    const double s = w.x < 0 ? -1.0 : 1.0;
    beta = s * kPi / 2;
    gamma = std::fmod((Angle(v.y, v.z) - alpha) * s, 2 * kPi);
  }
  // The kernel turns its start element by -beta and -gamma: its frame is
  // S x RotX(alpha) x RotY(-beta) x RotZ(-gamma).
  out[0] = alpha;
  out[1] = -beta;
  out[2] = -gamma;
}

void ShowPreviewAngles() {
  const long manikin = ActiveManikin();
  if (!manikin) return;
  double angles[3] = {0, 0, 0};
  PreviewAngles(manikin, angles);
  ShowPelvisAngles(angles);
}

// A field's text as a number.
bool FieldNumber(DM_ID field, double* value) {
  if (!field) return false;
  const char* text = BdmGetStringEx(field, DMA_content, 0, 0);
  if (!text || !*text) return false;
  return StrToDouble(text, value) == 0;
}

void ActivateWindow() {
  if (DM_ID window = KV_FindObject(kWindow)) DM_OpenWindow(window);
}

// The manikin's display, the workspaces and the analyses after a move.
void ManikinMoved(long manikin) {
  int graph = 0;
  if (manikin == static_cast<int>(manikin) &&
      KV_GraphAdminGetManikinGraphID(static_cast<int>(manikin), &graph) == 0)
    if (KDS_Manikin record = KV_DisplayManikinRecord(graph)) KDS_Manikin_Update(record);
  UpdateExistingWorkspaces(KV_UPD_ACTIVE_MANIKIN);
  KV_UpdateAnalysis(KV_UPD_POSTURE);
}

void RecordPlacement(long manikin, const t3DPoint& p, const t3DAngle& a) {
  KV_MacroRecordCommand(kMacroGetKorvelID, manikin);
  KV_MacroRecordCommand(kMacroRotateManikin, manikin, p.x, p.y, p.z, a[0], a[1], a[2]);
}

// A copy of the saved state for the undo stack (its record tracked).
void SavedStateToUndo() {
  auto* copy = static_cast<tKvManState*>(MemAllocF2(sizeof(tKvManState), __FILE__, __LINE__));
  if (!copy) return;
  *copy = tKvManState{};
  if (KV_CopyManState(&g_run.state, copy) != 0) {
    KV_FreeManState(copy);
    MemFreeF2(&copy, __FILE__, __LINE__);
    return;
  }
  KV_UseManStateForUndo(copy, kUndoName);
}

// The macro command RotateManikin Korvel X Y Z Alpha Beta Gamma: the active
// manikin is placed whatever Korvel names.
bool RotateCommand(const std::string& name, Tcl_Interp*, int, const char* argv[], int* rc) {
  if (name != "RotateManikin") return false;
  if (!rc) return true;
  double v[6];
  for (int k = 0; k < 6; ++k)
    if (!argv[2 + k] || StrToDouble(argv[2 + k], &v[k]) != 0) {
      *rc = 1;
      return true;
    }
  const long manikin = ActiveManikin();
  *rc = manikin ? KV_RotateSetOrientation(manikin, v[0], v[1], v[2], v[3], v[4], v[5]) : 10;
  return true;
}

struct InstallCommands {
  InstallCommands() { KV_MacroAddCommandHook(RotateCommand); }
} g_installCommands;

}  // namespace

extern "C" {

int KV_RotateManikin() {
  g_run.changed = false;
  const long manikin = ActiveManikin();
  if (!manikin) {
    KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, 10, nullptr, MSG_PAR_END);
    return 10;
  }
  // A run that was never closed gives its saved state up first.
  ErasePreview();
  if (g_run.saved) {
    KV_FreeManState(&g_run.state);
    g_run.saved = false;
  }
  const int count = ReadLines(manikin, nullptr);
  MakeBuffers(count > 0 ? static_cast<std::size_t>(count) : 0);
  if (count < 0) ReleaseBuffers();
  if (DM_ID window = KV_FindObject(kWindow)) DM_OpenWindow(window);
  g_run.running = true;
  ZeroBoxes();
  g_run.state = tKvManState{};
  g_run.saved = KV_SaveManState(&g_run.state, KV_MS_POSTURE | KV_MS_POSITION) == 0;
  if (!g_run.saved) KV_FreeManState(&g_run.state);
  ResetPreview();
  g_run.pending = false;
  g_run.pendingAxis = -1;
  g_run.drawn = false;
  ShowStartElementAngles(manikin);
  return 0;
}

int KV_TrackRotating(int axis) {
  const int box = axis - AOR_LOCAL_LONGITUDINAL;
  if (!g_run.running || box < 0 || box >= BoxCount()) return 1;
  double degrees = 0;
  DM_ID edit = BoxPart(box, "ET_InputValue");
  DM_ID slider = BoxPart(box, "SB_InputValue");
  const bool number = FieldNumber(edit, &degrees);
  if (!number || degrees < -180 || degrees > 180) {
    if (!number)
      KV_NoteRefusedNumber(edit, edit ? BdmGetStringEx(edit, DMA_content, 0, 0) : nullptr);
    KV_Message(kMessageOwner, KV_SEV_ERROR, KV_MB_OK, 43, nullptr, MSG_PAR_END);
    const DM_Attribute attr = CurValue();
    const long value = slider && attr ? BdmGetInteger(slider, attr, 0) : 0;
    if (edit) KV_SetStringNoRule(edit, DMA_content, 0, std::to_string(value).c_str());
    ActivateWindow();
    return 43;
  }
  if (slider)
    if (const DM_Attribute attr = CurValue())
      KV_SetIntegerNoRule(slider, attr, 0, static_cast<DM_Int>(std::lround(degrees)));
  if (g_run.pending && g_run.pendingAxis != box) {
    // The preview of the other axis becomes the base, and local turns from
    // now on are about the axes as it turned them.
    Copy(g_run.B, g_run.M);
    FrameMatrices(Transformed(g_run.M, g_run.body), g_run.W, g_run.L);
    ZeroBoxes(box);
  }
  ErasePreview();
  double turn[16];
  if (box < 3) {
    double r[16];
    Rotation(r, box, degrees * kDegree);
    Multiply(turn, g_run.W, r);
    Multiply(turn, turn, g_run.L);
  } else {
    Rotation(turn, box - 3, degrees * kDegree);
  }
  Multiply(g_run.M, turn, g_run.B);
  DrawPreview();
  g_run.pending = true;
  g_run.pendingAxis = box;
  ShowPreviewAngles();
  return 0;
}

int KV_RotatePelvisAngleChanged() {
  const long manikin = ActiveManikin();
  if (!manikin) return 10;
  if (!g_run.running) return 1;
  t3DPoint origin{};
  t3DAngle current{};
  if (KVS_GetStartElementCoordSys(manikin, &origin, &current) != KVSERR_OK) {
    KV_Message(kMessageOwner, KV_SEV_ERROR, KV_MB_OK, 23, nullptr, MSG_PAR_STRING,
               "KVS_GetStartElementCoordSys", MSG_PAR_END);
    return 23;
  }
  double a[3];
  for (int k = 0; k < 3; ++k) {
    DM_ID field = Find(kPelvisFields[k]);
    if (!FieldNumber(field, &a[k])) {
      KV_NoteRefusedNumber(field, field ? BdmGetStringEx(field, DMA_content, 0, 0) : nullptr);
      KV_Message(k == 0 ? kWindow : kMessageOwner, KV_SEV_ERROR, KV_MB_OK, 43, nullptr,
                 MSG_PAR_END);
      if (field) KV_SetStringNoRule(field, DMA_content, 0, Degrees(current[k]).c_str());
      ActivateWindow();
      return 43;
    }
    a[k] *= kDegree;
  }
  ErasePreview();
  const Frame& f = g_run.body;
  t3DVector e[3]{};
  KVS_GetStartCoordSys(manikin, &e[0], &e[1], &e[2]);
  double m[16], t[16];
  Translation(m, f.origin.x, f.origin.y, f.origin.z);
  Columns(t, e[0], e[1], e[2]);
  Multiply(m, m, t);
  Rotation(t, 0, a[0]);
  Multiply(m, m, t);
  Columns(t, f.axis[0], f.axis[1], f.axis[2]);
  Transpose3(t);
  Multiply(m, m, t);
  Translation(t, -f.origin.x, -f.origin.y, -f.origin.z);
  Multiply(m, m, t);
  for (int axis = 1; axis <= 2; ++axis) {
    FrameMatrices(Transformed(m, f), g_run.W, g_run.L);
    double r[16];
    Rotation(r, axis, -a[axis]);  // the kernel's sense of beta and gamma
    Multiply(t, g_run.W, r);
    Multiply(t, t, g_run.L);
    Multiply(m, t, m);
  }
  Copy(g_run.M, m);
  DrawPreview();
  ZeroBoxes();
  g_run.pending = true;
  g_run.pendingAxis = -1;
  return 0;
}

int KV_RotateManOK() {
  // A confirmation without a preview leaves an earlier change standing.
  if (!g_run.running || !g_run.pending) return 0;
  g_run.changed = true;
  ZeroBoxes();
  ErasePreview();
  g_run.pending = false;
  g_run.pendingAxis = -1;
  const t3DPoint origin = Point(g_run.M, g_run.body.origin);
  const long manikin = ActiveManikin();
  // The fields show the preview's angles; one that reads as no number
  // takes the preview's own.
  double a[3] = {0, 0, 0};
  if (manikin) PreviewAngles(manikin, a);
  for (int k = 0; k < 3; ++k) {
    double degrees = 0;
    if (FieldNumber(Find(kPelvisFields[k]), &degrees)) a[k] = degrees * kDegree;
  }
  int rc = manikin
               ? KV_RotateSetOrientation(manikin, origin.x, origin.y, origin.z, a[0], a[1], a[2])
               : 10;
  ResetPreview();
  return rc;
}

int KV_RotateManCancel() {
  if (!g_run.saved) return 1;
  ErasePreview();
  KV_RestoreManState(&g_run.state, KV_MS_ALL);
  // The manikin stands as the run found it: nothing is left to undo.
  g_run.changed = false;
  g_run.pending = false;
  g_run.pendingAxis = -1;
  if (const long manikin = ActiveManikin()) {
    ManikinMoved(manikin);
    if (KV_MacroRecordMode()) {
      t3DPoint p{};
      t3DAngle a{};
      if (KVS_GetStartElementCoordSys(manikin, &p, &a) == KVSERR_OK) RecordPlacement(manikin, p, a);
    }
  }
  ZeroBoxes();
  ResetPreview();
  return 0;
}

int KV_RotateManClose() {
  if (g_run.changed && g_run.saved) SavedStateToUndo();
  g_run.changed = false;
  ErasePreview();
  ReleaseBuffers();
  if (g_run.saved) KV_FreeManState(&g_run.state);
  g_run.saved = false;
  g_run.running = false;
  g_run.pending = false;
  g_run.pendingAxis = -1;
  return 0;
}

int KV_RotateSetOrientation(long manikin, double x, double y, double z, double alpha, double beta,
                            double gamma) {
  if (KV_MacroPlayMode()) {
    auto* state = static_cast<tKvManState*>(MemAllocF2(sizeof(tKvManState), __FILE__, __LINE__));
    if (state) {
      *state = tKvManState{};
      if (KV_SaveManState(state, KV_MS_POSTURE | KV_MS_POSITION) == 0) {
        KV_UseManStateForUndo(state, kUndoName);
      } else {
        KV_FreeManState(state);
        MemFreeF2(&state, __FILE__, __LINE__);
      }
    }
  }
  const t3DPoint origin{x, y, z};
  const t3DAngle angles = {alpha, beta, gamma};
  const long rc = KVS_SetStartElementCoordSys(manikin, &origin, &angles);
  if (rc != KVSERR_OK) {
    KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, 23, nullptr, MSG_PAR_LONG, rc, MSG_PAR_END);
    return 1;
  }
  ManikinMoved(manikin);
  if (KV_MacroRecordMode()) RecordPlacement(manikin, origin, angles);
  return 0;
}

int KV_UpdateSkinElements() {
  bool any = false;
  for (int client = 0; client <= 2; ++client) {
    long count = 0;
    if (VisHaut_IsInit(client) && VisHaut_GetCount(client, &count) == 0 && count > 0) {
      VisHaut_UpdateAll(client);
      any = true;
    }
  }
  if (any) UpdateExistingWorkspaces(KV_UPD_ENVIRONMENTS);
  return 0;
}

int KV_RotateRunning() { return g_run.saved ? 1 : 0; }
int KV_RotatePreviewDrawn() { return g_run.drawn ? 1 : 0; }
int KV_RotatePreviewLineCount() { return static_cast<int>(g_run.lines.size()); }

}  // extern "C"
