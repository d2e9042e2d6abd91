#include "misc/sight/mirror_triangle_mesh.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>
#include <stdexcept>

#include "base/matfunc.h"
#include "base/memory.h"
#include "base/str.h"
#include "misc/sight/obj_header.h"

namespace {

// The merge grid of the corners; below 1e-6 no snapping takes place.
constexpr double kGrid = 0.0001;

double snap(double c) {
  if (kGrid < 1e-6) return c;
  return c >= 0 ? kGrid * std::trunc(c / kGrid + 0.5) : kGrid * std::trunc(c / kGrid - 0.5);
}

double triangleArea(const t3DPoint& p0, const t3DPoint& p1, const t3DPoint& p2) {
  t3DVector a, b, n;
  MAT_VecSub(&a.x, &p2.x, &p0.x);
  MAT_VecSub(&b.x, &p1.x, &p0.x);
  MAT_CrossProduct(&n.x, &a.x, &b.x);
  return MAT_VectorLen(&n.x) / 2;
}

template <class T>
T* trackedArray(std::size_t count) {
  if (count == 0) return nullptr;
  return static_cast<T*>(MemAlloc0F2(count * sizeof(T), __FILE__, __LINE__));
}

}  // namespace

const tMirrorVertex& MirrorTriangleMesh::MirrorVertices::operator[](long index) const {
  const auto it = map_.find(index);
  if (it == map_.end()) throw "invalid index in MirrorVertices[]";
  return it->second;
}

MirrorTriangleMesh::MirrorTriangleMesh(const tGeoTriangleList& list) {
  if (std::getenv("KORVEL_PERFORM_MEASURE_MIRROR_VIEW_ANALYSIS")) {
    stopWatch_ = std::make_unique<PerfMeasure>(1);
    stopWatch_->start("MirrorTriangleMesh::MirrorTriangleMesh(): init triangle list");
  }
  const int count = list.triangles ? std::max(list.numOfTriangles, 0) : 0;
  triangles_.resize(count);
  std::map<t3DPoint, long, lessThant3DPoint> merge;
  t3DPoint lo{0, 0, 0}, hi{0, 0, 0};
  long next = 0;
  for (int t = 0; t < count; ++t) {
    for (int c = 0; c < 3; ++c) {
      const tShadingPointWithNormale* corner = list.triangles[t].vertices[c];
      const t3DPoint p{snap(corner->x), snap(corner->y), snap(corner->z)};
      const auto found = merge.lower_bound(p);
      if (found != merge.end() && !lessThant3DPoint()(p, found->first)) {
        triangles_[t].vertex[c] = found->second;
        continue;
      }
      tMirrorVertex& v = vertices_[next];
      v.point = p;
      v.normal = t3DVector{corner->nx, corner->ny, corner->nz};
      MAT_NormalizeVector(&v.normal.x);
      merge.emplace_hint(found, p, next);
      triangles_[t].vertex[c] = next;
      if (next == 0) {
        lo = hi = p;
      } else {
        lo = t3DPoint{std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = t3DPoint{std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
      }
      ++next;
    }
  }
  box_ = BoundingBoxTest(lo, t3DVector{1, 0, 0}, t3DVector{0, 1, 0}, hi.x - lo.x, hi.y - lo.y,
                         hi.z - lo.z);
  determineBoundaryVertices(triangles_, vertices_);
  if (stopWatch_) stopWatch_->end();
}

MirrorTriangleMesh::~MirrorTriangleMesh() = default;

void MirrorTriangleMesh::getMirrorVertex(long index, t3DPoint& point, t3DVector& normal) const {
  const tMirrorVertex& v = vertices_[index];
  point = v.point;
  normal = v.normal;
}

int MirrorTriangleMesh::getNrHitsOfVertex(long index) const { return vertices_[index].nrHits; }

void MirrorTriangleMesh::setMirrorVertexInformation(long index, long objectIndex,
                                                    const t3DPoint& intersection) {
  tMirrorVertex& v = vertices_[index];
  v.objectIndex = objectIndex;
  v.intersectionPoint = intersection;
  if (objectIndex == 0) ++v.nrHits;
}

void MirrorTriangleMesh::resetVerticesInformations() {
  for (auto& entry : vertices_) {
    entry.second.nrHits = 0;
    entry.second.objectIndex = 0;
    entry.second.intersectionPoint = t3DPoint{0, 0, 0};
  }
}

void MirrorTriangleMesh::invertIntersectionInformations() {
  for (auto& entry : vertices_) {
    tMirrorVertex& v = entry.second;
    if (v.nrHits > 0) {
      v.nrHits = 0;
      v.objectIndex = 1;
    } else {
      v.nrHits = 1;
      v.objectIndex = 0;
    }
  }
}

void MirrorTriangleMesh::getMirrorTrianglesInBB(const BoundingBoxTest& box, int maxHits,
                                                std::vector<tMirrorTriangle>& out) const {
  for (const tMirrorTriangle& t : triangles_) {
    bool take = true;
    for (int c = 0; c < 3 && take; ++c) {
      const tMirrorVertex& v = vertices_[t.vertex[c]];
      take = box.pointInBoundingBox(v.point) && (maxHits == -1 || v.nrHits <= maxHits);
    }
    if (take) out.push_back(t);
  }
}

void MirrorTriangleMesh::getMirrorVerticesInBB(const BoundingBoxTest& box,
                                               std::vector<tMirrorVertex>& out) const {
  for (const auto& entry : vertices_)
    if (box.pointInBoundingBox(entry.second.point)) out.push_back(entry.second);
}

void MirrorTriangleMesh::calculateAreas(double& shadowArea, double& totalArea,
                                        const BoundingBoxTest& box,
                                        const std::set<long>& objects) const {
  shadowArea = 0;
  totalArea = 0;
  for (const tMirrorTriangle& t : triangles_) {
    const tMirrorVertex& a = vertices_[t.vertex[0]];
    const tMirrorVertex& b = vertices_[t.vertex[1]];
    const tMirrorVertex& c = vertices_[t.vertex[2]];
    if (!box.pointInBoundingBox(a.point) || !box.pointInBoundingBox(b.point) ||
        !box.pointInBoundingBox(c.point))
      continue;
    const double area = triangleArea(a.point, b.point, c.point);
    totalArea += area;
    if (a.objectIndex == 0 || b.objectIndex == 0 || c.objectIndex == 0) continue;
    if (objects.empty() || (a.objectIndex == b.objectIndex && b.objectIndex == c.objectIndex &&
                            objects.count(a.objectIndex)))
      shadowArea += area;
  }
}

double MirrorTriangleMesh::calculateArea(const BoundingBoxTest& box,
                                         const std::set<long>& objects) const {
  double area = 0;
  if (objects.empty()) return area;
  for (const tMirrorTriangle& t : triangles_) {
    bool take = true;
    for (int c = 0; c < 3 && take; ++c) {
      const tMirrorVertex& v = vertices_[t.vertex[c]];
      take = v.objectIndex != 0 && objects.count(v.objectIndex) &&
             box.pointInBoundingBox(v.intersectionPoint);
    }
    if (take)
      area += triangleArea(vertices_[t.vertex[0]].intersectionPoint,
                           vertices_[t.vertex[1]].intersectionPoint,
                           vertices_[t.vertex[2]].intersectionPoint);
  }
  return area;
}

double MirrorTriangleMesh::calculateShadowProportion(const BoundingBoxTest& box,
                                                     const std::set<long>& objects) const {
  double shadow, total;
  calculateAreas(shadow, total, box, objects);
  return total > 0.0001 ? shadow / total * 100 : -1;
}

MirrorTriangleMesh::tPointList MirrorTriangleMesh::getAllIntersectionPoints(
    tIntersectionType type, const std::set<long>& objects) const {
  tPointList result;
  for (const auto& entry : vertices_) {
    const tMirrorVertex& v = entry.second;
    if (v.objectIndex == 0 || (!objects.empty() && !objects.count(v.objectIndex))) continue;
    result.emplace_back(type == INTERSECTION_POINT ? v.intersectionPoint : v.point, v.objectIndex);
  }
  return result;
}

namespace {

// A zeroed triangle-list object with the given name and arrays, or null (and
// nothing left allocated) when memory runs out.
kvs_geometry_object* newTriangleListObject(const char* name, int triangles, int points,
                                           int normals) {
  auto* object = trackedArray<kvs_geometry_object>(1);
  if (!object) return nullptr;
  object->type = GT_TRIANGLE_LIST;
  object->name = StrNewF2(name, __FILE__, __LINE__);
  tTriangleListData& data = object->data.triangleList;
  data.listOfTriangles = trackedArray<t3DTriangle>(triangles);
  data.listOfPoints = trackedArray<t3DPoint>(points);
  data.listOfNormals = trackedArray<t3DVector>(normals);
  if (!object->name || (triangles && !data.listOfTriangles) || (points && !data.listOfPoints) ||
      (normals && !data.listOfNormals)) {
    DestroyGeoObj(&object);
    return nullptr;
  }
  data.numOfTriangles = triangles;
  data.numOfPoints = points;
  data.numOfNormals = normals;
  return object;
}

}  // namespace

std::map<long, kvs_geometry_object*> MirrorTriangleMesh::getViewObjects(
    const std::set<long>& /*objects*/) const {
  std::map<long, std::vector<t3DPoint>> points;
  for (const tMirrorTriangle& t : triangles_) {
    const tMirrorVertex& a = vertices_[t.vertex[0]];
    const tMirrorVertex& b = vertices_[t.vertex[1]];
    const tMirrorVertex& c = vertices_[t.vertex[2]];
    if (a.objectIndex == 0 || a.objectIndex != b.objectIndex || b.objectIndex != c.objectIndex)
      continue;
    std::vector<t3DPoint>& list = points[a.objectIndex];
    list.push_back(a.intersectionPoint);
    list.push_back(b.intersectionPoint);
    list.push_back(c.intersectionPoint);
  }
  std::map<long, kvs_geometry_object*> result;
  for (const auto& entry : points) {
    char name[64];
    std::snprintf(name, sizeof name, "ViewObjectsMirrorTriangeMesh_%ld", entry.first);
    const int n = static_cast<int>(entry.second.size());
    kvs_geometry_object* object = newTriangleListObject(name, n / 3, n, 0);
    if (!object) continue;
    tTriangleListData& data = object->data.triangleList;
    std::copy(entry.second.begin(), entry.second.end(), data.listOfPoints);
    for (int t = 0; t < n / 3; ++t)
      for (int c = 0; c < 3; ++c)
        data.listOfTriangles[t].vertices[c] = &data.listOfPoints[3 * t + c];
    result[entry.first] = object;
  }
  return result;
}

kvs_geometry_object* MirrorTriangleMesh::getMirrorGeometry(const BoundingBoxTest& box,
                                                           bool onlyObstructed) const {
  std::vector<tMirrorTriangle> selected;
  getMirrorTrianglesInBB(box, onlyObstructed ? 0 : -1, selected);
  const int n = static_cast<int>(vertices_.size());
  kvs_geometry_object* object =
      newTriangleListObject("MirrorTriangeMesh", static_cast<int>(selected.size()), n, n);
  if (!object) return nullptr;
  tTriangleListData& data = object->data.triangleList;
  for (const auto& entry : vertices_) {
    data.listOfPoints[entry.first] = entry.second.point;
    data.listOfNormals[entry.first] = entry.second.normal;
  }
  for (std::size_t t = 0; t < selected.size(); ++t)
    for (int c = 0; c < 3; ++c) {
      data.listOfTriangles[t].vertices[c] = &data.listOfPoints[selected[t].vertex[c]];
      data.listOfTriangles[t].normals[c] = &data.listOfNormals[selected[t].vertex[c]];
    }
  return object;
}

void MirrorTriangleMesh::writeVerticesAsOBJ(const std::string& fileName,
                                            const std::set<long>& objects) const {
  std::map<long, std::vector<const tMirrorVertex*>> groups;
  for (const auto& entry : vertices_)
    if (objects.empty() || objects.count(entry.second.objectIndex))
      groups[entry.second.objectIndex].push_back(&entry.second);
  const bool written = writeTextFileReplacing(fileName, [&](std::ostream& out) {
    writeOBJHeader(out, "OBJ-vertices of MirrorTriangleMesh");
    long counter = 0;
    for (const auto& group : groups) {
      out << "g intersectionObjectIndex_" << group.first << "\n";
      for (const tMirrorVertex* v : group.second)
        out << "v " << v->point.x << " " << v->point.y << " " << v->point.z << "\n";
      for (std::size_t i = 0; i < group.second.size(); ++i) out << "p " << ++counter << "\n";
    }
  });
  if (!written) {
    std::cout << "*** MirrorTriangleMesh::writeVerticesAsObj(): error opening '" << fileName
              << "' for writing!" << std::endl;
    return;
  }
  std::cout << "MirrorTriangleMeshVertices successfully written to '" << fileName << "'."
            << std::endl;
}

void MirrorTriangleMesh::writeVerticesAsOBJ(const std::string& fileName,
                                            const std::vector<long>& objects) const {
  writeVerticesAsOBJ(fileName, std::set<long>(objects.begin(), objects.end()));
}

int MirrorTriangleMesh::determineBoundaryVertices(const std::vector<tMirrorTriangle>& triangles,
                                                  MirrorVertices& vertices) const {
  // The edges as (smaller, larger) index pairs, sorted, so that equal edges
  // form runs.
  std::vector<std::pair<long, long>> edges;
  edges.reserve(triangles.size() * 3);
  for (const tMirrorTriangle& t : triangles)
    for (int c = 0; c < 3; ++c) {
      const long a = t.vertex[c], b = t.vertex[(c + 1) % 3];
      edges.emplace_back(std::min(a, b), std::max(a, b));
    }
  std::sort(edges.begin(), edges.end());
  int distinct = 0;
  for (std::size_t i = 0; i < edges.size();) {
    std::size_t j = i + 1;
    while (j < edges.size() && edges[j] == edges[i]) ++j;
    ++distinct;
    if (j - i == 1) {
      for (long index : {edges[i].first, edges[i].second}) {
        if (!vertices.contains(index)) throw "invalid index in MirrorVertices[]";
        vertices[index].boundary = true;
      }
    }
    i = j;
  }
  return distinct;
}

void MirrorTriangleMesh::testIdenticalVertices(const MirrorVertices& vertices,
                                               double tolerance) const {
  for (const auto& a : vertices)
    for (const auto& b : vertices) {
      if (a.first == b.first) continue;
      const t3DPoint& p = a.second.point;
      const t3DPoint& q = b.second.point;
      const double dx = std::fabs(p.x - q.x), dy = std::fabs(p.y - q.y), dz = std::fabs(p.z - q.z);
      if (dx <= tolerance && dy <= tolerance && dz <= tolerance)
        std::printf("*** identical points found: %.f %.f %.f  -  %.f %.f %.f  -  %f %f %f\n", p.x,
                    p.y, p.z, q.x, q.y, q.z, dx, dy, dz);
    }
}

void MirrorTriangleMesh::printVertexNeighbours(const tNeighbourMap& neighbours) const {
  std::cout << "Vertex Neighbours:" << std::endl;
  for (const auto& entry : neighbours) {
    const t3DPoint& p = pointOf(entry.first);
    std::cout << "vertex[" << entry.first << "]= " << p.x << " " << p.y << " " << p.z << ": [ ";
    for (long n : entry.second) std::cout << n << " (" << vertices_[n].objectIndex << ")  ";
    std::cout << "]" << std::endl;
  }
}

std::ostream& operator<<(std::ostream& out, const MirrorTriangleMesh& mesh) {
  out << "MirrorTriangleMesh contains " << mesh.triangles_.size() << " triangles and "
      << mesh.vertices_.size() << " vertices." << std::endl;
  out << "hitsMap:" << std::endl;
  if (mesh.vertices_.empty()) {
    out << " [empty]" << std::endl;
    return out;
  }
  std::map<int, long> hits;
  for (const auto& entry : mesh.vertices_) ++hits[entry.second.nrHits];
  const double n = static_cast<double>(mesh.vertices_.size());
  for (const auto& entry : hits)
    out << " " << entry.first << " hits: " << entry.second << " (" << entry.second * 100 / n
        << " %)" << std::endl;
  return out;
}

std::unique_ptr<MirrorTriangleMesh> meshOfRaster(std::vector<tShadingPointWithNormale>& points,
                                                 long rows, long columns) {
  std::vector<tGeoTriangle> triangles;
  try {
    triangles.reserve(static_cast<std::size_t>(2 * rows * columns));
  } catch (const std::bad_alloc&) {
    throw "Too low memory";
  } catch (const std::length_error&) {
    throw "Too low memory";
  }
  auto P = [&](long i, long j) { return &points[static_cast<std::size_t>(i * (columns + 1) + j)]; };
  for (long i = 0; i < rows; ++i)
    for (long j = 0; j < columns; ++j) {
      tGeoTriangle t1, t2;
      t1.vertices[0] = P(i, j);
      t1.vertices[1] = P(i + 1, j + 1);
      t1.vertices[2] = P(i + 1, j);
      t2.vertices[0] = P(i, j);
      t2.vertices[1] = P(i, j + 1);
      t2.vertices[2] = P(i + 1, j + 1);
      triangles.push_back(t1);
      triangles.push_back(t2);
    }
  const tGeoTriangleList list{static_cast<int>(triangles.size()), triangles.data()};
  return std::unique_ptr<MirrorTriangleMesh>(new MirrorTriangleMesh(list));
}
