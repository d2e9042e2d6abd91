/*
 * Empties hull surface results, releases them and prints polygons; the constraint and smoothness
 * functions keep no state. computeHullSurface overwrites the fields without freeing them, so a
 * filled result goes through DestroyHullSurfaceResult first.
 */
#include "miscgeom/hullsurf.h"

#include <cstdio>
#include <cstdlib>

#include "base/memory.h"

namespace {

const char* const kModule = "hullsurf.cpp";

// All mesh memory goes back through std::free, unlike the result's own arrays, which use
// MemFreeF2. The rows must be freed before the arrays that hold their pointers.
void DestroyMesh(tHullSurfaceMesh* mesh) {
  if (mesh->firstCount > 0) std::free(mesh->first);
  if (mesh->secondCount > 0) std::free(mesh->second);
  for (int i = 0; i < mesh->numOfRows; ++i) {
    if (mesh->rowsA != nullptr) std::free(mesh->rowsA[i]);
    if (mesh->rowsB != nullptr) std::free(mesh->rowsB[i]);
  }
  std::free(mesh->rowsA);
  std::free(mesh->rowsB);
  std::free(mesh);
}

}  // namespace

tHullSurfaceResult* computeHullSurface(tHullSurfaceResult* result) {
  if (result != nullptr) *result = tHullSurfaceResult{nullptr, 0, nullptr, 0, nullptr};
  return result;
}

void addHullSurfaceConstraints(const void* /*constraints*/) {}
void clearHullSurfaceConstraints() {}
void setHullSurfaceSmoothness(double /*smoothness*/) {}
int getNumberOfPointsConstraints() { return 0; }

// Releases the contents but not the result structure itself, which stays with the caller.
int DestroyHullSurfaceResult(tHullSurfaceResult* result) {
  if (result == nullptr) return 0;
  int code = 0;
  if (result->surface != nullptr) {
    DestroyMesh(result->surface);
    result->surface = nullptr;
  }
  if (result->first != nullptr) code = MemFreeF2(&result->first, kModule, __LINE__);
  result->firstCount = 0;
  if (result->second != nullptr) code = MemFreeF2(&result->second, kModule, __LINE__);
  result->secondCount = 0;
  return code;
}

void printPolygon(const t3DPolygon* polygon) {
  if (polygon == nullptr || polygon->points == nullptr) return;
  for (long i = 0; i < polygon->numOfPoints; ++i) {
    const t3DPoint& p = polygon->points[i];
    // Points are numbered from 1.
    std::printf("%ld.: %.1f %.1f %.1f\n", i + 1, p.x, p.y, p.z);
  }
}
