#include "misc/sight/intersection_geometry.h"

#include <cmath>
#include <new>

#include "base/matfunc.h"
#include "base/memory.h"
#include "base/planegeom.h"
#include "geomkvs/kvsutilfunc.h"
#include "misc/sight/face_boundaries.h"
#include "misc/sight/sight_geometry.h"

namespace {

const char* const kSource = "intersection_geometry.cpp";

t3DPoint corner(const tSkinTriangle& triangle, int k) {
  const tShadingPointWithNormale* v = triangle.vertices[k];
  return {v->x, v->y, v->z};
}

bool hasCorners(const tSkinTriangle& triangle) {
  return triangle.vertices[0] && triangle.vertices[1] && triangle.vertices[2];
}

// A tracked copy of the points, or null for none.
t3DPolygon trackedPolygon(const t3DPoint* points, std::size_t n) {
  t3DPolygon polygon{0, nullptr};
  if (n == 0) return polygon;
  polygon.points = static_cast<t3DPoint*>(MemAllocF2(n * sizeof(t3DPoint), kSource, __LINE__));
  if (!polygon.points) throw std::bad_alloc();
  for (std::size_t i = 0; i < n; ++i) polygon.points[i] = points[i];
  polygon.numOfPoints = static_cast<int>(n);
  return polygon;
}

}  // namespace

void IntersectionGeometry::clearGeometries() {
  triangles_.clear();
  quadrangles_.clear();
}

kvs_geometry_object IntersectionGeometry::calcBSplineSurfaceFromPoints(const t3DPoint& p1,
                                                                       const t3DPoint& p2,
                                                                       const t3DPoint& p3,
                                                                       const t3DPoint& p4) const {
  const t3DPoint points[4] = {p1, p2, p3, p4};
  kvs_geometry_object surface{};
  KVSU_ComputeSurfaceThroughPoints(points, &surface);
  return surface;
}

kvs_geometry_object IntersectionGeometry::createTriangle(const tTriangle& t) const {
  return calcBSplineSurfaceFromPoints(t.corners[0], t.corners[0], t.corners[1], t.corners[2]);
}

kvs_geometry_object IntersectionGeometry::createQuadrangle(const tQuadrangle& q) const {
  return calcBSplineSurfaceFromPoints(q.corners[0], q.corners[1], q.corners[2], q.corners[3]);
}

std::vector<kvs_geometry_object> IntersectionGeometry::createKGSGeometry() const {
  std::vector<kvs_geometry_object> surfaces;
  surfaces.reserve(triangles_.size() + quadrangles_.size());
  for (const tTriangle& t : triangles_) surfaces.push_back(createTriangle(t));
  for (const tQuadrangle& q : quadrangles_) surfaces.push_back(createQuadrangle(q));
  return surfaces;
}

std::vector<t3DPolygon> IntersectionGeometry::createPolygons(bool merge, const t3DVector& normal) {
  std::vector<std::vector<t3DPoint>> rings;
  rings.reserve(triangles_.size() + quadrangles_.size());
  for (const tTriangle& t : triangles_)
    rings.push_back({t.corners[0], t.corners[1], t.corners[2], t.corners[0]});
  for (const tQuadrangle& q : quadrangles_)
    rings.push_back({q.corners[0], q.corners[1], q.corners[2], q.corners[3], q.corners[0]});
  if (merge) {
    hull_.addPolygons(rings, &normal);
    return hull_.getHullPolygons();
  }
  std::vector<t3DPolygon> polygons;
  polygons.reserve(rings.size());
  try {
    for (const auto& ring : rings) polygons.push_back(trackedPolygon(ring.data(), ring.size()));
  } catch (...) {
    for (t3DPolygon& p : polygons) MemFreeF2(&p.points, kSource, __LINE__);
    throw;
  }
  return polygons;
}

long CalcIntersectionGeometry(const tTriangleList& list, const tPlane& plane,
                              IntersectionGeometry& geometry) {
  for (long i = 0; i < list.numOfTriangles; ++i) {
    const tSkinTriangle& triangle = list.triangles[i];
    if (!hasCorners(triangle)) continue;
    IntersectionGeometry::tTriangle projected;
    for (int k = 0; k < 3; ++k) {
      projected.corners[k] = corner(triangle, k);
      MAT_ProjectPointToPlane(&projected.corners[k].x, &plane);
    }
    geometry.addTriangle(projected);
  }
  return 0;
}

long CalcIntersectionGeometry(const tTriangleList& a, const tTriangleList& b, const tPlane& plane,
                              IntersectionGeometry& geometry) {
  if (a.numOfTriangles != b.numOfTriangles || a.numOfPoints != b.numOfPoints) return 1;
  const t3DVector normal{plane.nx, plane.ny, plane.nz};
  std::vector<t3DPoint> cuts;
  std::vector<t3DPoint> hull;
  for (long i = 0; i < a.numOfTriangles; ++i) {
    if (!hasCorners(a.triangles[i]) || !hasCorners(b.triangles[i])) continue;
    t3DPoint p[6];
    for (int k = 0; k < 3; ++k) {
      p[k] = corner(a.triangles[i], k);
      p[k + 3] = corner(b.triangles[i], k);
    }
    // a0-a1, a1-a2, a2-a0, b0-b1, b1-b2, b2-b0, a0-b0, a1-b1, a2-b2.
    static const int kEdges[9][2] = {{0, 1}, {1, 2}, {2, 0}, {3, 4}, {4, 5},
                                     {5, 3}, {0, 3}, {1, 4}, {2, 5}};
    cuts.clear();
    for (const auto& e : kEdges) {
      const t3DPoint& from = p[e[0]];
      const t3DPoint& to = p[e[1]];
      double t = 0;
      if (!CalcLinePlaneIntersection(&from, &to, &plane, &t) || !(t >= 0 && t <= 1)) continue;
      cuts.push_back({from.x + t * (to.x - from.x), from.y + t * (to.y - from.y),
                      from.z + t * (to.z - from.z)});
    }
    if (cuts.size() < 3) continue;
    computeConvexHull(cuts, normal, hull);
    if (hull.size() == 3) {
      geometry.addTriangle({{hull[0], hull[1], hull[2]}});
    } else if (hull.size() == 4) {
      geometry.addQuadrangle({{hull[0], hull[1], hull[2], hull[3]}});
    } else if (hull.size() == 5) {
      geometry.addQuadrangle({{hull[0], hull[1], hull[2], hull[3]}});
      geometry.addTriangle({{hull[0], hull[3], hull[4]}});
    }
  }
  return 0;
}

// ---- The plain C functions

namespace {

bool usableList(const tTriangleList* list) {
  return list && (list->numOfTriangles <= 0 || list->triangles);
}

// The plane with its normal made a unit vector (and d scaled with it), so
// that the projection is orthogonal whatever length the caller's normal
// has; false when the normal has no direction.
bool unitPlane(const tPlane& plane, tPlane& unit) {
  const double length = std::sqrt(plane.nx * plane.nx + plane.ny * plane.ny + plane.nz * plane.nz);
  if (!(length > 0) || !std::isfinite(length) || !std::isfinite(plane.d)) return false;
  unit = {plane.nx / length, plane.ny / length, plane.nz / length, plane.d / length};
  return true;
}

// Copies the records into one tracked block (null for none); 8 when it
// cannot be had.
template <class T>
int trackedBlock(const std::vector<T>& records, int* count, T** block) {
  if (records.empty()) return 0;
  *block = static_cast<T*>(MemAllocF2(records.size() * sizeof(T), kSource, __LINE__));
  if (!*block) return 8;
  for (std::size_t i = 0; i < records.size(); ++i) (*block)[i] = records[i];
  *count = static_cast<int>(records.size());
  return 0;
}

void freePolygons(std::vector<t3DPolygon>& polygons) {
  for (t3DPolygon& p : polygons) MemFreeF2(&p.points, kSource, __LINE__);
  polygons.clear();
}

// Runs `body`, turning what it throws into a result code.
template <class Body>
int guarded(Body body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return 8;
  } catch (...) {
    return 1;
  }
}

int geometryObjects(IntersectionGeometry& geometry, int* count, kvs_geometry_object** objects) {
  std::vector<kvs_geometry_object> surfaces = geometry.createKGSGeometry();
  const int result = trackedBlock(surfaces, count, objects);
  if (result != 0) {
    for (kvs_geometry_object& s : surfaces) DestroyGeoObjCont(&s);
  }
  return result;
}

int polygonRecords(IntersectionGeometry& geometry, const t3DVector& normal, int merge, int* count,
                   t3DPolygon** polygons) {
  std::vector<t3DPolygon> records = geometry.createPolygons(merge != 0, normal);
  const int result = trackedBlock(records, count, polygons);
  if (result != 0) freePolygons(records);
  return result;
}

IntersectionGeometry& sweptOutline() {
  static IntersectionGeometry geometry;
  return geometry;
}

IntersectionGeometry& projectedOutline() {
  static IntersectionGeometry geometry;
  return geometry;
}

}  // namespace

extern "C" int CalcIntersectionGeometry(const tTriangleList* a, const tTriangleList* b,
                                        const tPlane* plane, int* count,
                                        kvs_geometry_object** objects) {
  if (count) *count = 0;
  if (objects) *objects = nullptr;
  if (!usableList(a) || !usableList(b) || !plane || !count || !objects) return 3;
  tPlane unit;
  if (!unitPlane(*plane, unit)) return 1;
  return guarded([&] {
    IntersectionGeometry geometry;
    const long result = CalcIntersectionGeometry(*a, *b, unit, geometry);
    if (result != 0) return static_cast<int>(result);
    return geometryObjects(geometry, count, objects);
  });
}

extern "C" int CalcIntersectionGeometryForSingleTL(const tTriangleList* list, const tPlane* plane,
                                                   int* count, kvs_geometry_object** objects) {
  if (count) *count = 0;
  if (objects) *objects = nullptr;
  if (!usableList(list) || !plane || !count || !objects) return 3;
  tPlane unit;
  if (!unitPlane(*plane, unit)) return 1;
  return guarded([&] {
    IntersectionGeometry geometry;
    CalcIntersectionGeometry(*list, unit, geometry);
    return geometryObjects(geometry, count, objects);
  });
}

extern "C" int CalcIntersectionPolygons(const tTriangleList* a, const tTriangleList* b,
                                        const tPlane* plane, int reset, int merge, int* count,
                                        t3DPolygon** polygons) {
  if (count) *count = 0;
  if (polygons) *polygons = nullptr;
  if (!usableList(a) || !usableList(b) || !plane || !count || !polygons) return 3;
  tPlane unit;
  if (!unitPlane(*plane, unit)) return 1;
  return guarded([&] {
    IntersectionGeometry& geometry = sweptOutline();
    geometry.clearGeometries();
    if (reset) geometry.clearPolygons();
    const long computed = CalcIntersectionGeometry(*a, *b, unit, geometry);
    if (computed != 0) return static_cast<int>(computed);
    return polygonRecords(geometry, {unit.nx, unit.ny, unit.nz}, merge, count, polygons);
  });
}

extern "C" int CalcIntersectionPolygonsForSingleTL(const tTriangleList* list, const tPlane* plane,
                                                   int reset, int merge, int* count,
                                                   t3DPolygon** polygons) {
  if (count) *count = 0;
  if (polygons) *polygons = nullptr;
  if (!usableList(list) || !plane || !count || !polygons) return 3;
  tPlane unit;
  if (!unitPlane(*plane, unit)) return 1;
  return guarded([&] {
    IntersectionGeometry& geometry = projectedOutline();
    geometry.clearGeometries();
    if (reset) geometry.clearPolygons();
    CalcIntersectionGeometry(*list, unit, geometry);
    return polygonRecords(geometry, {unit.nx, unit.ny, unit.nz}, merge, count, polygons);
  });
}

extern "C" int CalcFaceBoundaries(int numPolygons, const t3DPolygon* polygons, int* numFaces,
                                  int** numBoundaries, t3DPolygon**** faces) {
  if (numFaces) *numFaces = 0;
  if (numBoundaries) *numBoundaries = nullptr;
  if (faces) *faces = nullptr;
  if (!numFaces || !numBoundaries || !faces || (numPolygons > 0 && !polygons)) return 3;
  std::vector<std::vector<t3DPoint>> rings;
  for (int i = 0; i < numPolygons; ++i) {
    const t3DPolygon& p = polygons[i];
    if (p.numOfPoints > 0 && !p.points) return 3;
    rings.emplace_back();
    if (p.numOfPoints > 0) rings.back().assign(p.points, p.points + p.numOfPoints);
  }
  return guarded([&] {
    std::vector<std::vector<std::vector<t3DPoint>>> computed;
    const CFB_Errorcode code = ComputeFaceBoundaries(rings, computed);
    if (code != CFB_OK) return static_cast<int>(code);
    if (computed.empty()) return 0;
    // Built into locals, handed out only when complete.
    int nFaces = static_cast<int>(computed.size());
    int* counts = static_cast<int*>(MemAlloc0F2(nFaces * sizeof(int), kSource, __LINE__));
    auto* out =
        static_cast<t3DPolygon***>(MemAlloc0F2(nFaces * sizeof(t3DPolygon**), kSource, __LINE__));
    bool ok = counts && out;
    for (int f = 0; ok && f < nFaces; ++f) {
      const auto& face = computed[f];
      if (face.empty()) continue;
      out[f] = static_cast<t3DPolygon**>(
          MemAlloc0F2(face.size() * sizeof(t3DPolygon*), kSource, __LINE__));
      if (!out[f]) {
        ok = false;
        break;
      }
      for (std::size_t b = 0; b < face.size(); ++b) {
        auto* boundary =
            static_cast<t3DPolygon*>(MemAlloc0F2(sizeof(t3DPolygon), kSource, __LINE__));
        if (!boundary) {
          ok = false;
          break;
        }
        out[f][counts[f]++] = boundary;
        try {
          *boundary = trackedPolygon(face[b].data(), face[b].size());
        } catch (const std::bad_alloc&) {
          ok = false;
          break;
        }
      }
    }
    if (!ok) {
      DeleteFaceBoundaries(out ? nFaces : 0, counts, out);
      return 8;
    }
    *numFaces = nFaces;
    *numBoundaries = counts;
    *faces = out;
    return 0;
  });
}

extern "C" int DeletePolygons(int count, t3DPolygon* polygons) {
  if (!polygons) return 0;
  for (int i = 0; i < count; ++i) MemFreeF2(&polygons[i].points, kSource, __LINE__);
  MemFreeF2(&polygons, kSource, __LINE__);
  return 0;
}

extern "C" int DeleteFaceBoundaries(int numFaces, int* numBoundaries, t3DPolygon*** faces) {
  if (faces) {
    for (int f = 0; f < numFaces; ++f) {
      if (!faces[f]) continue;
      const int n = numBoundaries ? numBoundaries[f] : 0;
      for (int b = 0; b < n; ++b) {
        if (!faces[f][b]) continue;
        MemFreeF2(&faces[f][b]->points, kSource, __LINE__);
        MemFreeF2(&faces[f][b], kSource, __LINE__);
      }
      MemFreeF2(&faces[f], kSource, __LINE__);
    }
    MemFreeF2(&faces, kSource, __LINE__);
  }
  if (numBoundaries) MemFreeF2(&numBoundaries, kSource, __LINE__);
  return 0;
}
