// The package reference line.
#include "app/geometry/ppdsta.h"

#include <cmath>

#include "app/geometry/kvgeoobj.h"
#include "app/geometry/kvlayer.h"
#include "base/baseutils.h"
#include "miscgeom/proptools.h"

namespace {

int NoPoint(const char*, t3DPoint*) { return 1; }
int NoValue(const char*, double*) { return 1; }
// Stands in when a provider has no protection function of its own, so the line still gets the
// package protections.
int NoSet(PM_Property** set) {
  if (!set) return 3;
  *set = KV_PackageNewProtectionSet();
  return *set ? 0 : 8;
}

const KV_PackageProvider kNothing{NoPoint, NoValue, NoValue, NoSet, nullptr};
KV_PackageProvider g_provider = kNothing;

}  // namespace

extern "C" {

void KV_PackageSetProvider(const KV_PackageProvider* provider) {
  g_provider = provider ? *provider : kNothing;
  if (!g_provider.getPoint) g_provider.getPoint = NoPoint;
  if (!g_provider.getAngle) g_provider.getAngle = NoValue;
  if (!g_provider.getLength) g_provider.getLength = NoValue;
  if (!g_provider.createProtectionProperties) g_provider.createProtectionProperties = NoSet;
}

PM_Property* KV_PackageNewProtectionSet(void) {
  PM_Property* set = nullptr;
  if (PM_PropertyNew(&set) != 0) return nullptr;
  // All or nothing: if one property cannot be added, the partly filled set is freed and null is
  // returned.
  for (int key : {1, 2, 3, 4, 12, 10, 11}) {
    if (PM_PropertyAdd(set, key) != 0) {
      PM_PropertyFree(&set);
      return nullptr;
    }
  }
  return set;
}

long KV_PackageAdjCreateLinePPDSTA(void) {
  t3DPoint p{};
  double angle = 0, length = 0, forward = 0;
  // All four values are fetched before anything is created, so one unavailable value leaves no
  // partial line behind.
  if (g_provider.getPoint("SGRP", &p) != 0 || g_provider.getAngle("STR", &angle) != 0 ||
      g_provider.getLength("STL", &length) != 0 || g_provider.getLength("TEAS", &forward) != 0)
    return 1;
  const double a = angle * 3.141592653589793 / 180.0;
  // A unit vector in the x-z plane: 0 degrees points along +x, 90 degrees along -z.
  const double u[3] = {std::cos(a), 0.0, -std::sin(a)};
  // With STL 100 and TEAS 30 the line starts 70 behind the point and ends 30 ahead of it, 100 long
  // in all.
  const double back = length - forward;
  t3DPoint points[2] = {{p.x - back * u[0], p.y - back * u[1], p.z - back * u[2]},
                        {p.x + forward * u[0], p.y + forward * u[1], p.z + forward * u[2]}};
  ScopedGeoObject line;
  line.r.type = GT_POLYLINE;
  line.r.data.polyline.numOfPoints = 2;
  line.r.data.polyline.points = points;
  long global = 0, local = 0;
  const int rc = KV_UtilCreateGeoObjectWithName(&line.r, KV_LAYER_KIND_ENVIRONMENT, &global, &local,
                                                "PPDSTA", 1);
  // The points are ours; the record keeps only its name.
  line.r.data.polyline.numOfPoints = 0;
  // The points live on the stack, so they are detached before the scoped record goes out of scope.
  line.r.data.polyline.points = nullptr;
  if (rc != 0 || global <= 0) return 1;
  PM_Property* set = nullptr;
  // Without a set the line is still kept and the call succeeds.
  if (g_provider.createProtectionProperties(&set) == 0 && set) {
    PM_ManagerRegisterPropByIndex(static_cast<unsigned long>(global), set);
    PM_PropertyFree(&set);
  }
  if (g_provider.setLineName) g_provider.setLineName("PPDSTA");
  return 0;
}

}  // extern "C"
