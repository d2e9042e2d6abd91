// The adjustment ranges of the package: the seat track line (made by the
// geometry module's package line), the seat adjustment range and the
// steering wheel adjustment range as protected bilinear surfaces.
#include <cmath>
#include <string>

#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/geometry/kvgeoobj.h"
#include "app/geometry/kvlayer.h"
#include "app/geometry/ppdsta.h"
#include "app/vehicle/packagedef.h"
#include "app/vehicle/packagegeo.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "geom/kgs.h"
#include "miscgeom/proptools.h"

namespace {

constexpr double kPi = 3.141592653589793;
// The three objects are found by name alone. Create refuses to run while one of them exists, and
// Delete goes through the same list.
const char* const kNames[3] = {"PPDSTA", "PPDSAR", "PPDSWAR"};
bool g_shown = false;

// Returns the global id, or 0 when the name is not found or the look-up fails.
unsigned long IdOf(const char* name) {
  unsigned long local = 0, global = 0;
  long t = 0, notFound = 1;
  if (KGS_GetTypeAndIdsByName(name, &local, &t, &global, &notFound) != 0 || notFound) return 0;
  return global;
}

// A code that is not in the tables leaves v untouched and so counts as 0.
double Value(int (*get)(const char*, double*), const char* code) {
  double v = 0;
  get(code, &v);
  return v;
}

// Gives p + a*u + b*v; without v the second term is left out.
t3DPoint Add(const double* p, double a, const double* u, double b = 0, const double* v = nullptr) {
  t3DPoint r{p[0] + a * u[0], p[1] + a * u[1], p[2] + a * u[2]};
  if (v) r = {r.x + b * v[0], r.y + b * v[1], r.z + b * v[2]};
  return r;
}

int Surface(const char* name, const t3DPoint (&net)[4]) {
  kvs_geometry_object r{};
  r.type = GT_BSPLINE_SURFACE;
  tBSplineSurface& s = r.data.bsplineSurface;
  // Order 2 with doubled end knots makes the surface bilinear, passing through its four corner
  // points; with all weights 1, the middle (5, 5) is their average.
  double knotsU[4] = {0, 0, 10, 10}, knotsV[4] = {0, 0, 10, 10};
  t3DPoint row1[2] = {net[0], net[1]}, row2[2] = {net[2], net[3]};
  t3DPoint* rows[2] = {row1, row2};
  double w1[2] = {1, 1}, w2[2] = {1, 1};
  double* weights[2] = {w1, w2};
  s.bspType = 1;
  s.ordU = 2;
  s.ordV = 2;
  s.numOfKnotsU = 4;
  s.numOfKnotsV = 4;
  s.knotsU = knotsU;
  s.knotsV = knotsV;
  s.numOfControlPtsU = 2;
  s.numOfControlPtsV = 2;
  s.controlPts = rows;
  s.weights = weights;
  s.umin = 0;
  s.umax = 10;
  s.vmin = 0;
  s.vmax = 10;
  long global = 0, local = 0;
  const int rc =
      KV_UtilCreateGeoObjectWithName(&r, KV_LAYER_KIND_ENVIRONMENT, &global, &local, name, 0);
  // The arrays are local variables, so their pointers are cleared before the object is destroyed;
  // otherwise DestroyGeoObjCont would find addresses it must not release.
  s = tBSplineSurface{};
  DestroyGeoObjCont(&r);
  if (rc != 0 || global <= 0) return 1;
  if (PM_Property* set = KV_PackageGeoCreateProtectionProperties()) {
    PM_ManagerRegisterPropByIndex(static_cast<unsigned long>(global), set);
    PM_PropertyFree(&set);
  }
  return 0;
}

int Create() {
  std::string list;
  // All names are checked before anything is created, and message 1300 lists every one that is
  // taken.
  for (const char* name : kNames)
    if (IdOf(name)) list += std::string(" ") + name + "\n";
  if (!list.empty()) {
    KV_MessageModule("W_KV_Main", "PKG", KV_SEV_ERROR, KV_MB_OK, 1300, nullptr, MSG_PAR_STRING,
                     list.c_str(), MSG_PAR_END);
    return 1;
  }
  if (KV_PackageAdjCreateLinePPDSTA() != 0) return 1;
  double S[3], W[3];
  KV_PackageGetPoint("SGRP", S);
  KV_PackageGetPoint("SW", W);
  const double a = Value(KV_PackageGetAngle, "STR") * kPi / 180;
  const double h = Value(KV_PackageGetAngle, "SHSA") * kPi / 180;
  const double L = Value(KV_PackageGetLength, "STL"), T = Value(KV_PackageGetLength, "TEAS");
  const double H = Value(KV_PackageGetLength, "SHT"), B = Value(KV_PackageGetLength, "SHBS");
  const double back[3] = {-std::cos(a), 0, std::sin(a)};
  const double u[3] = {-std::sin(h), 0, std::cos(h)};
  // F and R are the ends of the seat travel, L apart. With an angle of 0, L = 240 and T = 20, F
  // lies 20 in front of S in +x and R lies 220 behind it.
  const t3DPoint R = Add(S, L - T, back), F = Add(S, -T, back);
  const double r[3] = {R.x, R.y, R.z}, f[3] = {F.x, F.y, F.z};
  // Each end is spread along u from -B to H - B: with H = 50 and B = 10 this runs from 10 below to
  // 40 above. The first two points form one row of the net.
  const t3DPoint seat[4] = {Add(f, -B, u), Add(f, H - B, u), Add(r, -B, u), Add(r, H - B, u)};
  if (Surface("PPDSAR", seat) != 0) return 1;
  const double w = Value(KV_PackageGetLength, "WWAT"), v = Value(KV_PackageGetLength, "WHAT");
  // A rectangle around W in the x-z plane: w = 50 and v = 40 reach 25 to each side in x and 20 in
  // z.
  const t3DPoint wheel[4] = {{W[0] + w / 2, W[1], W[2] - v / 2},
                             {W[0] + w / 2, W[1], W[2] + v / 2},
                             {W[0] - w / 2, W[1], W[2] - v / 2},
                             {W[0] - w / 2, W[1], W[2] + v / 2}};
  if (Surface("PPDSWAR", wheel) != 0) return 1;
  return 0;
}

void Delete() {
  for (const char* name : kNames)
    if (unsigned long id = IdOf(name)) {
      // The id is looked up while the object still exists, and the property is taken off before
      // the object goes.
      PM_ManagerDeregisterPropByIndex(id);
      KV_UtilDeleteGeoObject(name);
    }
}

void Updated() {
  UpdateExistingWorkspaces(8);
  KV_UpdateAnalysis(16);
}

}  // namespace

extern "C" {

int KV_PackageAdjCallback(int action) {
  switch (action) {
    case 1:
      if (g_shown) return 0;
      if (int rc = Create()) return rc;
      g_shown = true;
      Updated();
      return 0;
    case 2:
      // Runs whatever g_shown says; names that do not exist are skipped.
      Delete();
      g_shown = false;
      Updated();
      return 0;
    case 3:
      if (!g_shown) return 0;
      Delete();
      // Cleared before Create, so that a failure there leaves the state as not shown.
      g_shown = false;
      if (int rc = Create()) return rc;
      g_shown = true;
      Updated();
      return 0;
    default:
      return 1;
  }
}

}  // extern "C"
