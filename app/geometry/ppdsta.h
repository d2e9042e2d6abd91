// The package reference line "PPDSTA": a protected two-point polyline
// through the package point "SGRP" along the package angle "STR" (x-z
// plane), reaching back by "STL" minus "TEAS" and forward by "TEAS".
//
// The package values come from the package adjustment window through a
// provider table; until that window installs its table every value is
// unavailable and no line is made.
//
// The package reference line "PPDSTA" (`KV_PackageAdjCreateLinePPDSTA`) with
// the package protections; the package values through `KV_PackageSetProvider`,
// until then no line (1).
#ifndef KORVEL_APP_GEOMETRY_PPDSTA_H
#define KORVEL_APP_GEOMETRY_PPDSTA_H

#include "base/geomtypes.h"
#include "miscgeom/properties.h"

extern "C" {

// Each getter returns 0 and writes the named value, or non-zero when the
// value is unavailable.  The protection set is a new set (PM_PropertyFree)
// of the properties package geometry carries.
struct KV_PackageProvider {
  int (*getPoint)(const char* name, t3DPoint* point);
  int (*getAngle)(const char* name, double* degrees);
  int (*getLength)(const char* name, double* length);
  int (*createProtectionProperties)(PM_Property** set);
  // Told the name of the line once it exists.
  void (*setLineName)(const char* name);
};

// Copies the table (null restores the one that has nothing).
void KV_PackageSetProvider(const KV_PackageProvider* provider);

// The package protection set: properties 1, 2, 3, 4, 12, 10 and 11 (the
// ones that keep package geometry from being moved, deleted, renamed and
// regrouped).  A new set, or null when memory runs out.
PM_Property* KV_PackageNewProtectionSet(void);

// 0, or 1 when a value is unavailable or the object cannot be created.
long KV_PackageAdjCreateLinePPDSTA(void);

}  // extern "C"

#endif  // KORVEL_APP_GEOMETRY_PPDSTA_H
