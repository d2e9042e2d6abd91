// The hull-surface interface of the application's hull-surface window:
// point constraints are added and cleared, a smoothness is set, a surface is
// computed into a result record and the result is released.
//
// Hull surfaces are not computed in this system: computeHullSurface always
// gives the empty result and getNumberOfPointsConstraints always 0, so the
// window reports that there is nothing to compute.
#ifndef KORVEL_MISCGEOM_HULLSURF_H
#define KORVEL_MISCGEOM_HULLSURF_H

#include "base/geomtypes.h"

// A surface mesh: every part allocated with malloc.  Each block is
// released when its count is above 0; the rows and both row arrays always.
typedef struct tHullSurfaceMesh {
  void* header;
  int firstCount;
  double* first;
  int secondCount;
  double* second;
  int numOfRows;
  double** rowsA;  // numOfRows rows
  double** rowsB;  // numOfRows rows
} tHullSurfaceMesh;

// The result of a computation; the arrays are tracked allocations
// (base/memory.h).
typedef struct tHullSurfaceResult {
  tHullSurfaceMesh* surface;  // or null
  int firstCount;
  double* first;
  int secondCount;
  double* second;
} tHullSurfaceResult;

// Clears every field of the record (the empty result); returns it.
tHullSurfaceResult* computeHullSurface(tHullSurfaceResult* result);
// Accepted and ignored.
void addHullSurfaceConstraints(const void* constraints);
void clearHullSurfaceConstraints();
void setHullSurfaceSmoothness(double smoothness);
// Always 0.
int getNumberOfPointsConstraints();
// Releases the mesh (when there is one) and each array that is there, and
// sets their counts and pointers to 0.  Nothing for a null record.  0.
int DestroyHullSurfaceResult(tHullSurfaceResult* result);
// One line per point on standard output: "<n>.: x y z" with one decimal,
// numbered from 1.
void printPolygon(const t3DPolygon* polygon);

#endif  // KORVEL_MISCGEOM_HULLSURF_H
