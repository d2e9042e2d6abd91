// The plug-in interface: thin wrappers over the program's own functions with
// their results mapped onto the interface's codes.
#include "app/api.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/core/macroplay.h"
#include "app/core/options.h"
#include "app/core/prefman.h"
#include "app/geometry/kvgeoobj.h"
#include "app/geometry/rotategeo.h"
#include "app/geometry/skintrilist.h"
#include "app/geometry/translategeo.h"
#include "app/posture/restrdef.h"
#include "app/shell/datasetcmd.h"
#include "app/shell/selectcmd.h"
#include "app/toolkit/select.h"
#include "base/baseutils.h"
#include "base/fname.h"
#include "base/matfunc.h"
#include "base/memory.h"
#include "base/refroutines.h"
#include "base/str.h"
#include "geom/kgs.h"
#include "graphic/kdsenviron.h"
#include "graphic/kdsmanikin.h"
#include "ngkernel/flat_interface/kvs.h"

// The interface's surface record is the program's own, member for member.
static_assert(sizeof(tApiBSplineSurface) == sizeof(tBSplineSurface) &&
                  offsetof(tApiBSplineSurface, knotsV) == offsetof(tBSplineSurface, knotsV) &&
                  offsetof(tApiBSplineSurface, weights) == offsetof(tBSplineSurface, weights) &&
                  offsetof(tApiBSplineSurface, vmax) == offsetof(tBSplineSurface, vmax) &&
                  sizeof(tApiPoint) == sizeof(t3DPoint),
              "the plug-in surface record follows tBSplineSurface");

namespace {

enum {
  kOk = 0,
  kNoManikin = 1,
  kGraphics = 2,
  kAnalysis = 3,
  kArgument = 5,
  kStore = 6,
  kOther = 7,
  kName = 8,
};

int Mapped(int rc) { return rc == 0 ? kOk : rc == 10 ? kNoManikin : kOther; }

// The object of the name and type: 0 and its indices, 6 or 8.
int Lookup(const char* name, long wanted, unsigned long* global, unsigned long* local) {
  unsigned long l = 0, g = 0;
  long type = 0, notFound = 1;
  if (KGS_GetTypeAndIdsByName(name, &l, &type, &g, &notFound) != 0) return kStore;
  if (notFound || (wanted && type != wanted)) return kName;
  if (global) *global = g;
  if (local) *local = l;
  return kOk;
}

// The store's record of the object.
int Read(const char* name, long type, ScopedGeoObject* out) {
  unsigned long id = 0;
  if (const int rc = Lookup(name, type, &id, nullptr)) return rc;
  return KGS_GetData(type, id, &out->r) == 0 ? kOk : kStore;
}

// Writes the record and marks the object's display changed.
int Write(const char* name, kvs_geometry_object* record) {
  unsigned long id = 0, local = 0;
  if (const int rc = Lookup(name, record->type, &id, &local)) return rc;
  if (KGS_SetData(id, record) != 0) return kStore;
  int env = 0, graph = 0;
  if (KV_GraphAdminGetEnvironmentGraphID(1, &env) != 0 ||
      KV_GraphAdminGetEnvObjGraphID(env, static_cast<int>(record->type), static_cast<int>(local),
                                    &graph) != 0)
    return kStore;
  KDS_EnvironObjRec* display = KV_DisplayEnvObjectRecord(graph);
  if (!display || KDS_EnvironObj_Update(display) != 0) return kStore;
  return kOk;
}

// Creates the object with a generated name on the default layer; the name
// goes into the caller's buffer.
const char* Create(kvs_geometry_object* record, char (&buffer)[30]) {
  long global = 0, local = 0;
  if (KV_UtilCreateGeoObject(record, 1, &global, &local) != 0 || global == 0) return nullptr;
  char* name = nullptr;
  if (KGS_GetName(static_cast<unsigned long>(global), &name) != 0 || !name) return nullptr;
  std::snprintf(buffer, sizeof buffer, "%s", name);
  StrFreeF2(&name, __FILE__, __LINE__);
  return buffer;
}

t3DPoint P(const double* v) { return t3DPoint{v[0], v[1], v[2]}; }
void Out(double* to, const t3DPoint& p) {
  to[0] = p.x;
  to[1] = p.y;
  to[2] = p.z;
}

bool Unit(const double* in, double* out) {
  const double n = std::sqrt(in[0] * in[0] + in[1] * in[1] + in[2] * in[2]);
  if (!(n > 0) || !std::isfinite(n)) return false;
  for (int i = 0; i < 3; ++i) out[i] = in[i] / n;
  return true;
}

// The store's plane record of n·x = d (n normalised first).
bool PlaneRecord(const double* normal, double distance, kvs_geometry_object* store) {
  double n[3];
  if (!Unit(normal, n)) return false;
  kvs_geometry_object form{};
  form.type = GT_PLANE;
  form.data.plane = CPlane{n[0], n[1], n[2], distance};
  store->type = GT_PLANE;
  return rbrenaC(&form, store) == 0;
}

// A full circle: the first axis n × x (n × y for a normal along x), the
// second the first × n.
bool CircleRecord(const double* centre, const double* normal, double radius,
                  kvs_geometry_object* record) {
  double n[3];
  if (!Unit(normal, n)) return false;
  const double x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
  double a[3], b[3], ua[3], ub[3];
  MAT_CrossProduct(a, n, MAT_Collinear(n, x) ? y : x);
  MAT_CrossProduct(b, a, n);
  if (!Unit(a, ua) || !Unit(b, ub)) return false;
  record->type = GT_CIRCLE;
  tCircle& c = record->data.circle;
  c.radius = radius;
  c.startAngle = 0;
  c.endAngle = 6.283185307179586;
  c.center = P(centre);
  c.majorAxis = t3DVector{ua[0], ua[1], ua[2]};
  c.minorAxis = t3DVector{ub[0], ub[1], ub[2]};
  return true;
}

// A surface record of the interface checked against what the store reads:
// 0, 5 for a missing array or row, 6 for counts the store cannot take as
// given (it sizes the control net from the knots and would read past the
// caller's rows if the counts disagreed).
int SurfaceCheck(const tApiBSplineSurface& s) {
  const bool rational = s.bspType == BT_RATIONAL;
  if (!s.knotsU || !s.knotsV || !s.controlPts || (rational && !s.weights)) return kArgument;
  if (s.bspType != BT_RATIONAL && s.bspType != BT_POLYNOMIAL) return kStore;
  if (s.ordU < 1 || s.ordV < 1 || s.numOfControlPtsU < s.ordU || s.numOfControlPtsV < s.ordV ||
      static_cast<long long>(s.numOfKnotsU) !=
          static_cast<long long>(s.numOfControlPtsU) + s.ordU ||
      static_cast<long long>(s.numOfKnotsV) != static_cast<long long>(s.numOfControlPtsV) + s.ordV)
    return kStore;
  for (int i = 0; i < s.numOfControlPtsU; ++i)
    if (!s.controlPts[i] || (rational && !s.weights[i])) return kArgument;
  return kOk;
}

// The store's record over the interface's arrays: the knots and weights
// are the caller's (only read), the control net is copied into `net`
// (rows) and `rows` (their addresses).
struct SurfaceView {
  std::vector<std::vector<t3DPoint>> net;
  std::vector<t3DPoint*> rows;
  std::vector<std::vector<double>> ones;
  std::vector<double*> weightRows;
  kvs_geometry_object record{};
};

void ViewSurface(const tApiBSplineSurface& s, SurfaceView* v) {
  const bool rational = s.bspType == BT_RATIONAL;
  v->net.assign(static_cast<std::size_t>(s.numOfControlPtsU), {});
  v->rows.clear();
  v->weightRows.clear();
  for (int i = 0; i < s.numOfControlPtsU; ++i) {
    std::vector<t3DPoint>& row = v->net[static_cast<std::size_t>(i)];
    row.reserve(static_cast<std::size_t>(s.numOfControlPtsV));
    for (int j = 0; j < s.numOfControlPtsV; ++j) {
      const tApiPoint& p = s.controlPts[i][j];
      row.push_back(t3DPoint{p.x, p.y, p.z});
    }
    v->rows.push_back(row.data());
  }
  if (rational) {
    for (int i = 0; i < s.numOfControlPtsU; ++i) v->weightRows.push_back(s.weights[i]);
  } else {
    // A polynomial surface carries weights 1.
    v->ones.assign(static_cast<std::size_t>(s.numOfControlPtsU),
                   std::vector<double>(static_cast<std::size_t>(s.numOfControlPtsV), 1.0));
    for (std::vector<double>& row : v->ones) v->weightRows.push_back(row.data());
  }
  v->record = kvs_geometry_object{};
  v->record.type = GT_BSPLINE_SURFACE;
  tBSplineSurface& b = v->record.data.bsplineSurface;
  b.bspType = s.bspType;
  b.ordU = s.ordU;
  b.ordV = s.ordV;
  b.numOfKnotsU = s.numOfKnotsU;
  b.knotsU = s.knotsU;
  b.numOfKnotsV = s.numOfKnotsV;
  b.knotsV = s.knotsV;
  b.numOfControlPtsU = s.numOfControlPtsU;
  b.numOfControlPtsV = s.numOfControlPtsV;
  b.controlPts = v->rows.data();
  b.weights = v->weightRows.data();
  b.umin = s.umin;
  b.umax = s.umax;
  b.vmin = s.vmin;
  b.vmax = s.vmax;
}

template <class T>
T* NewArray(int n) {
  return static_cast<T*>(
      MemAlloc0F2(sizeof(T) * static_cast<std::size_t>(n > 0 ? n : 1), __FILE__, __LINE__));
}

// The store's surface as the interface's record with arrays of its own;
// false (nothing left allocated) without memory.
bool CopySurface(const tBSplineSurface& b, tApiBSplineSurface* out) {
  tApiBSplineSurface s{};
  s.bspType = b.bspType;
  s.ordU = b.ordU;
  s.ordV = b.ordV;
  s.numOfKnotsU = b.numOfKnotsU;
  s.numOfKnotsV = b.numOfKnotsV;
  s.numOfControlPtsU = b.numOfControlPtsU;
  s.numOfControlPtsV = b.numOfControlPtsV;
  s.umin = b.umin;
  s.umax = b.umax;
  s.vmin = b.vmin;
  s.vmax = b.vmax;
  s.knotsU = NewArray<double>(b.numOfKnotsU);
  s.knotsV = NewArray<double>(b.numOfKnotsV);
  s.controlPts = NewArray<tApiPoint*>(b.numOfControlPtsU);
  s.weights = NewArray<double*>(b.numOfControlPtsU);
  bool ok = s.knotsU && s.knotsV && s.controlPts && s.weights;
  for (int i = 0; ok && i < b.numOfKnotsU; ++i) s.knotsU[i] = b.knotsU[i];
  for (int i = 0; ok && i < b.numOfKnotsV; ++i) s.knotsV[i] = b.knotsV[i];
  for (int i = 0; ok && i < b.numOfControlPtsU; ++i) {
    s.controlPts[i] = NewArray<tApiPoint>(b.numOfControlPtsV);
    s.weights[i] = NewArray<double>(b.numOfControlPtsV);
    ok = s.controlPts[i] && s.weights[i];
    for (int j = 0; ok && j < b.numOfControlPtsV; ++j) {
      const t3DPoint& p = b.controlPts[i][j];
      s.controlPts[i][j] = tApiPoint{p.x, p.y, p.z};
      s.weights[i][j] = b.weights ? b.weights[i][j] : 1.0;
    }
  }
  if (!ok) {
    API_FreeSurface(&s);
    return false;
  }
  *out = s;
  return true;
}

}  // namespace

extern "C" {

int API_UpdateAnalysis(int flags) {
  static const int kMap[][2] = {{0x1, 0x1},     {0x2, 0x2},      {0x4, 0x4},       {0x8, 0x8},
                                {0x10, 0x20},   {0x20, 0x40},    {0x40, 0x80},     {0x80, 0x100},
                                {0x100, 0x200}, {0x200, 0x2000}, {0x400, 0x200010}};
  int update = 0;
  if ((flags & 0xffff) == 0xffff) {
    update = 0x7fffffff;
  } else {
    for (const auto& row : kMap)
      if (flags & row[0]) update |= row[1];
  }
  return KV_UpdateAnalysis(update) == 0 ? kOk : kAnalysis;
}

int API_CreateManikinGraphics(long manikin) {
  KV_SetKDFManikinCurrentlyLoaded(0);
  int graph = 0;
  if (KV_DisplayManikinCreate(manikin, &graph) != 0 || !graph) return kGraphics;
  const tGAManikin entry{static_cast<int>(manikin), graph};
  if (KV_GraphAdminInsertManikin(&entry) != 0) {
    KV_DisplayManikinDelete(graph);
    return kGraphics;
  }
  KV_PrefmanUpdateFromConfig(0);
  KV_OptionsSetForNewManikin(1, 255);
  KV_CallFuncForAllWorkspaces(
      [](tWspContext* w, void*) {
        KV_WspManikinSetDisplay(w, 1);
        return 0;
      },
      nullptr);
  UpdateExistingWorkspaces(4);
  KV_SelectInit();
  return kOk;
}

int API_UpdateManikinGraphics(long manikin) {
  int graph = 0;
  if (KV_GraphAdminGetManikinGraphID(static_cast<int>(manikin), &graph) != 0) return kGraphics;
  KDS_Manikin record = KV_DisplayManikinRecord(graph);
  if (!record || KDS_Manikin_Update(record) != 0) return kGraphics;
  UpdateExistingWorkspaces(4);
  return kOk;
}

int API_DeleteManikinGraphics(long manikin) {
  int graph = 0;
  if (KV_GraphAdminGetManikinGraphID(static_cast<int>(manikin), &graph) != 0) return kOther;
  KV_GraphAdminDeleteManikin(graph);
  KV_DisplayManikinDelete(graph);
  KV_WspUpdateShadow(0);
  UpdateExistingWorkspaces(2);
  KV_SelectInit();
  return kOk;
}

int API_UpdateGeomGraphics(void) {
  UpdateExistingWorkspaces(8);
  return kOk;
}

int API_SetBusyCursor(int flag) { return Mapped(KV_SetGUIWaitCursor(flag)); }

int API_SelectObject(long filter, char* name, long* type) {
  if (!name || !type) return kArgument;
  const int state = KV_MacroGetState();
  KV_MacroSetState(MACRO_STATE_EVAL);
  std::string picked;
  const int rc = KV_CmdSelectObject(filter, &picked, type);
  KV_MacroSetState(state);
  std::snprintf(name, 256, "%s", picked.c_str());
  return Mapped(rc);
}

int API_CancelSelection(void) {
  KV_CmdCancelSelection();
  return kOk;
}

int API_UseTk(int flag) { return KV_MacroUseTk(flag); }

int API_AddCallback(const char* name, tApiMacroCmd callback) {
  if (!name) return kArgument;
  return KV_MacroRegisterCmd(name, callback) == 0 ? kOk : kOther;
}

int API_RemCallback(const char* name) {
  if (!name) return kArgument;
  return KV_MacroDeRegisterCmd(name) == 0 ? kOk : kOther;
}

int API_RunTclCmds(const char* commands) {
  if (!commands) return kArgument;
  return KV_MacroEvalCmds(commands) == 0 ? kOk : kOther;
}

int API_RunTclFile(const char* path) {
  if (!path) return kArgument;
  char expanded[256];
  std::snprintf(expanded, sizeof expanded, "%s", path);
  if (FlnEvaluatePath(expanded, sizeof expanded) != 0) return kOther;
  return KV_MacroEvalFile(expanded) == 0 ? kOk : kOther;
}

int API_TransferRestriObject(const char* name) {
  if (!name) return kArgument;
  long manikin = 0;
  if (KVS_GetActiveManikin(&manikin) != KVSERR_OK || manikin <= 0) return kNoManikin;
  return Mapped(ResUtil_InsertGeometryIntoKvs(manikin, name));
}

const char* API_CreatePoint(const double* point) {
  static char buffer[30];
  if (!point) return nullptr;
  ScopedGeoObject r;
  r.r.type = GT_POINT;
  r.r.data.point = P(point);
  return Create(&r.r, buffer);
}

const char* API_CreateLine(const double* point, const double* direction) {
  static char buffer[30];
  if (!point || !direction) return nullptr;
  ScopedGeoObject r;
  r.r.type = GT_LINE;
  r.r.data.line = CLine{P(point), P(direction)};
  return Create(&r.r, buffer);
}

const char* API_CreateLineSegment(const double* first, const double* second) {
  static char buffer[30];
  if (!first || !second) return nullptr;
  ScopedGeoObject r;
  r.r.type = GT_LINE_SEGMENT;
  r.r.data.line = CLine{P(first), P(second)};
  return Create(&r.r, buffer);
}

const char* API_CreatePlane(const double* normal, double distance) {
  static char buffer[30];
  if (!normal) return nullptr;
  ScopedGeoObject r;
  if (!PlaneRecord(normal, distance, &r.r)) return nullptr;
  return Create(&r.r, buffer);
}

const char* API_CreateCircle(const double* centre, const double* normal, double radius) {
  static char buffer[30];
  if (!centre || !normal) return nullptr;
  ScopedGeoObject r;
  if (!CircleRecord(centre, normal, radius, &r.r)) return nullptr;
  return Create(&r.r, buffer);
}

const char* API_CreateSurface(const tApiBSplineSurface* surface) {
  static char buffer[30];
  if (!surface || SurfaceCheck(*surface) != kOk) return nullptr;
  SurfaceView view;
  ViewSurface(*surface, &view);
  const char* made = Create(&view.record, buffer);
  // The record's arrays are the view's; only the name it was given is owned.
  StrFreeF2(&view.record.name, __FILE__, __LINE__);
  return made;
}

int API_GetPoint(const char* name, double* point) {
  if (!name || !point) return kArgument;
  ScopedGeoObject r;
  if (const int rc = Read(name, GT_POINT, &r)) return rc;
  Out(point, r.r.data.point);
  return kOk;
}

int API_GetLine(const char* name, double* point, double* direction) {
  if (!name || !point || !direction) return kArgument;
  ScopedGeoObject r;
  if (const int rc = Read(name, GT_LINE, &r)) return rc;
  Out(point, r.r.data.line.p1);
  Out(direction, r.r.data.line.p2);
  return kOk;
}

int API_GetLineSegment(const char* name, double* first, double* second) {
  if (!name || !first || !second) return kArgument;
  ScopedGeoObject r;
  if (const int rc = Read(name, GT_LINE_SEGMENT, &r)) return rc;
  Out(first, r.r.data.line.p1);
  Out(second, r.r.data.line.p2);
  return kOk;
}

int API_GetPlane(const char* name, double* normal, double* distance) {
  if (!name || !normal || !distance) return kArgument;
  ScopedGeoObject r;
  if (const int rc = Read(name, GT_PLANE, &r)) return rc;
  const CPlanePV& p = r.r.data.planePV;
  const double n[3] = {p.normal.x, p.normal.y, p.normal.z};
  double u[3];
  if (!Unit(n, u)) return kStore;
  for (int i = 0; i < 3; ++i) normal[i] = u[i];
  *distance = u[0] * p.point.x + u[1] * p.point.y + u[2] * p.point.z;
  return kOk;
}

int API_GetCircle(const char* name, double* centre, double* normal, double* radius) {
  if (!name || !centre || !normal || !radius) return kArgument;
  ScopedGeoObject r;
  if (const int rc = Read(name, GT_CIRCLE, &r)) return rc;
  const tCircle& c = r.r.data.circle;
  Out(centre, c.center);
  const double a[3] = {c.majorAxis.x, c.majorAxis.y, c.majorAxis.z};
  const double b[3] = {c.minorAxis.x, c.minorAxis.y, c.minorAxis.z};
  MAT_CrossProduct(normal, b, a);
  *radius = c.radius;
  return kOk;
}

int API_GetSurface(const char* name, tApiBSplineSurface* surface) {
  if (!name || !surface) return kArgument;
  ScopedGeoObject r;
  if (const int rc = Read(name, GT_BSPLINE_SURFACE, &r)) return rc;
  const tBSplineSurface& b = r.r.data.bsplineSurface;
  if (!b.knotsU || !b.knotsV || !b.controlPts || b.numOfControlPtsU < 1 || b.numOfControlPtsV < 1)
    return kStore;
  for (int i = 0; i < b.numOfControlPtsU; ++i)
    if (!b.controlPts[i] || (b.weights && !b.weights[i])) return kStore;
  return CopySurface(b, surface) ? kOk : kOther;
}

void API_FreeSurface(tApiBSplineSurface* surface) {
  if (!surface) return;
  for (int i = 0; i < surface->numOfControlPtsU; ++i) {
    if (surface->controlPts) MemFreeF2(&surface->controlPts[i], __FILE__, __LINE__);
    if (surface->weights) MemFreeF2(&surface->weights[i], __FILE__, __LINE__);
  }
  MemFreeF2(&surface->controlPts, __FILE__, __LINE__);
  MemFreeF2(&surface->weights, __FILE__, __LINE__);
  MemFreeF2(&surface->knotsU, __FILE__, __LINE__);
  MemFreeF2(&surface->knotsV, __FILE__, __LINE__);
  *surface = tApiBSplineSurface{};
}

int API_SetPoint(const char* name, const double* point) {
  if (!name || !point) return kArgument;
  ScopedGeoObject r;
  r.r.type = GT_POINT;
  r.r.data.point = P(point);
  return Write(name, &r.r);
}

int API_SetLine(const char* name, const double* point, const double* direction) {
  if (!name || !point || !direction) return kArgument;
  ScopedGeoObject r;
  r.r.type = GT_LINE;
  r.r.data.line = CLine{P(point), P(direction)};
  return Write(name, &r.r);
}

int API_SetLineSegment(const char* name, const double* first, const double* second) {
  if (!name || !first || !second) return kArgument;
  ScopedGeoObject r;
  r.r.type = GT_LINE_SEGMENT;
  r.r.data.line = CLine{P(first), P(second)};
  return Write(name, &r.r);
}

int API_SetPlane(const char* name, const double* normal, double distance) {
  if (!name || !normal) return kArgument;
  ScopedGeoObject r;
  if (!PlaneRecord(normal, distance, &r.r)) return kStore;
  return Write(name, &r.r);
}

int API_SetCircle(const char* name, const double* centre, const double* normal, double radius) {
  if (!name || !centre || !normal) return kArgument;
  ScopedGeoObject r;
  if (!CircleRecord(centre, normal, radius, &r.r)) return kStore;
  return Write(name, &r.r);
}

int API_SetSurface(const char* name, const tApiBSplineSurface* surface) {
  if (!name || !surface) return kArgument;
  if (const int rc = SurfaceCheck(*surface)) return rc;
  SurfaceView view;
  ViewSurface(*surface, &view);
  return Write(name, &view.record);
}

int API_DeleteGeoObject(const char* name) {
  if (!name) return kArgument;
  if (const int rc = Lookup(name, 0, nullptr, nullptr)) return rc;
  // The store object goes with its display object and its entry in the
  // graphic administration.
  return KV_UtilDeleteGeoObject(name) == 0 ? kOk : kStore;
}

int API_TranslateGeoObject(const char* name, const double* vector) {
  if (!name || !vector) return kArgument;
  unsigned long id = 0;
  if (const int rc = Lookup(name, 0, &id, nullptr)) return rc;
  return Mapped(KV_TranslateObject(id, vector[0], vector[1], vector[2]));
}

int API_RotateGeoObject(const char* name, long axis, double angle) {
  const char* text = axis == API_AXIS_X   ? "X"
                     : axis == API_AXIS_Y ? "Y"
                     : axis == API_AXIS_Z ? "Z"
                                          : nullptr;
  if (!name || !text) return kArgument;
  unsigned long id = 0;
  if (const int rc = Lookup(name, 0, &id, nullptr)) return rc;
  return Mapped(KV_RotateObject(text, id, angle));
}

int API_LoadGeometry(const char* name) {
  if (!name) return kArgument;
  return Mapped(KV_NGLoadDataSet(DST_GEOMETRY, name));
}

int API_SaveGeometry(const char* name) {
  if (!name) return kArgument;
  return Mapped(KV_NGSaveDataSet(DST_GEOMETRY, name));
}

}  // extern "C"
