// The outline operations of MirrorTriangleMesh: tracing the borders of the
// regions of marked vertices, grouping them into faces, the border points,
// and the minimum-area and minimum-width step of the shadow analysis.
#include <algorithm>
#include <cmath>
#include <deque>

#include "base/matfunc.h"
#include "misc/sight/face_boundaries.h"
#include "misc/sight/mirror_triangle_mesh.h"
#include "misc/sight/polygon_measures.h"
#include "misc/sight/ring_crossing.h"

namespace {

// The reference normal of the tracing, shared by every mesh of the process:
// each walk's first step sets it, the walk's later steps read it.
t3DVector gReferenceNormal{0, 0, 0};

t3DVector sub(const t3DPoint& a, const t3DPoint& b) {
  return t3DVector{a.x - b.x, a.y - b.y, a.z - b.z};
}
double len(const t3DVector& v) { return MAT_VectorLen(&v.x); }
double angle(const t3DVector& a, const t3DVector& b) { return MAT_Angle(&a.x, &b.x); }

}  // namespace

t3DVector MirrorTriangleMesh::referenceNormal() { return gReferenceNormal; }

t3DVector MirrorTriangleMesh::surfaceNormalAt(long index) const {
  // The first triangle at the vertex whose corners span a plane.
  for (const tMirrorTriangle& t : triangles_) {
    if (t.vertex[0] != index && t.vertex[1] != index && t.vertex[2] != index) continue;
    const t3DVector e1 = sub(pointOf(t.vertex[1]), pointOf(t.vertex[0]));
    const t3DVector e2 = sub(pointOf(t.vertex[2]), pointOf(t.vertex[0]));
    t3DVector n;
    MAT_CrossProduct(&n.x, &e1.x, &e2.x);
    if (len(n) > 1e-12) {
      MAT_NormalizeVector(&n.x);
      return n;
    }
  }
  return t3DVector{0, 0, 0};
}

void MirrorTriangleMesh::calculateVertexNeighbours(const std::vector<tMirrorTriangle>& triangles,
                                                   const std::set<long>& objects,
                                                   const MirrorVertices& vertices,
                                                   tNeighbourMap& neighbours) const {
  neighbours.clear();
  auto marked = [&](long v) {
    const long k = vertices[v].objectIndex;
    return k != 0 && objects.count(k) != 0;
  };
  for (const tMirrorTriangle& t : triangles)
    for (int c = 0; c < 3; ++c)
      for (int d = 0; d < 3; ++d) {
        if (c == d) continue;
        const long vc = t.vertex[c], vd = t.vertex[d];
        if (objects.empty() || marked(vc) || marked(vd)) neighbours[vc].insert(vd);
      }
}

void MirrorTriangleMesh::removeWrongObjectPoints(MirrorVertices& vertices,
                                                 const std::set<long>& objects) const {
  if (objects.empty()) return;
  for (auto& entry : vertices)
    if (!objects.count(entry.second.objectIndex)) entry.second.objectIndex = 0;
}

void MirrorTriangleMesh::removeInnerPoints(MirrorVertices& vertices,
                                           tNeighbourMap& neighbours) const {
  const MirrorVertices snapshot = vertices;
  for (auto& entry : vertices) {
    tMirrorVertex& v = entry.second;
    if (v.boundary) continue;
    const auto found = neighbours.find(entry.first);
    if (found == neighbours.end()) {
      v.objectIndex = 0;
      continue;
    }
    const bool surrounded = std::all_of(found->second.begin(), found->second.end(),
                                        [&](long n) { return snapshot[n].objectIndex != 0; });
    if (surrounded) {
      neighbours.erase(found);
      v.objectIndex = 0;
    }
  }
}

long MirrorTriangleMesh::findStartIndex(const tNeighbourMap& neighbours) const {
  if (neighbours.empty()) return -1;
  long candidate = neighbours.begin()->first;
  for (auto it = std::next(neighbours.begin()); it != neighbours.end(); ++it) {
    const t3DPoint& p = pointOf(it->first);
    const t3DPoint& c = pointOf(candidate);
    if (p.x > c.x || p.y > c.y || p.z > c.z) candidate = it->first;
  }
  return candidate;
}

long MirrorTriangleMesh::findNextIndex(const std::set<long>& candidates,
                                       const tNeighbourMap& neighbours, long previous, long current,
                                       bool largestTurn) const {
  const t3DPoint& p = pointOf(current);
  const bool first_step = previous < 0;
  const t3DVector a = first_step ? t3DVector{0, 0, 0} : sub(p, pointOf(previous));
  // A walk starts across the vertical.  On a surface closer to level than to
  // upright (a floor, a road) the vertical would lie across the surface and
  // tell no turn from another: there the outward direction at the start,
  // away from the centre of the remaining border points within the
  // surface, takes its place.
  t3DVector up{0, 0, 1};
  if (first_step) {
    const t3DVector surface = surfaceNormalAt(current);
    if (std::fabs(surface.z) > std::sqrt(0.5)) {
      t3DPoint centre{0, 0, 0};
      for (const auto& entry : neighbours) {
        const t3DPoint& q = pointOf(entry.first);
        centre.x += q.x;
        centre.y += q.y;
        centre.z += q.z;
      }
      const double count = static_cast<double>(neighbours.size());
      t3DVector outward = sub(p, t3DPoint{centre.x / count, centre.y / count, centre.z / count});
      const double off = MAT_ScalarProduct(&outward.x, &surface.x);
      outward = t3DVector{outward.x - off * surface.x, outward.y - off * surface.y,
                          outward.z - off * surface.z};
      if (len(outward) > 1e-9) {
        MAT_NormalizeVector(&outward.x);
        up = outward;
      }
    }
  }
  const t3DVector down{-up.x, -up.y, -up.z};
  auto hasNeighbours = [&](long n) {
    const auto found = neighbours.find(n);
    return found != neighbours.end() && !found->second.empty();
  };
  const bool prefer = std::any_of(candidates.begin(), candidates.end(), hasNeighbours);
  long chosen = -1;
  double best = 0;
  for (long n : candidates) {
    if (prefer && !hasNeighbours(n)) continue;
    const t3DVector b = sub(pointOf(n), p);
    double value;
    if (first_step) {
      value = std::fabs(angle(down, b) - M_PI / 2);
    } else {
      const double theta = angle(a, b);
      t3DVector axb;
      MAT_CrossProduct(&axb.x, &a.x, &b.x);
      value = MAT_ScalarProduct(&axb.x, &gReferenceNormal.x) < 0 ? M_PI - theta : M_PI + theta;
    }
    if (std::isnan(value)) continue;
    if (chosen < 0 || (largestTurn ? value > best : value < best)) {
      chosen = n;
      best = value;
    }
  }
  if (chosen < 0) return -1;
  if (first_step) {
    const t3DVector along = sub(pointOf(chosen), p);
    if (len(along) > 1e-6) {
      const t3DVector axes[3] = {up, {0, 1, 0}, {1, 0, 0}};
      bool set = false;
      for (const t3DVector& axis : axes) {
        const double w = angle(axis, along);
        if (std::fabs(w) <= 1e-6 || std::fabs(w - M_PI) <= 1e-6) continue;
        MAT_CrossProduct(&gReferenceNormal.x, &axis.x, &along.x);
        MAT_NormalizeVector(&gReferenceNormal.x);
        set = true;
        break;
      }
      if (!set) MAT_NormalizeVector(&gReferenceNormal.x);
    }
  }
  return chosen;
}

std::pair<MirrorTriangleMesh::tPolygonList, MirrorTriangleMesh::tPolygonList>
MirrorTriangleMesh::computePolygons(const std::set<long>& objects, const BoundingBoxTest& box,
                                    bool smooth, bool largestTurn) const {
  if (stopWatch_) {
    stopWatch_->reset();
    stopWatch_->start("MirrorTriangleMesh::computePolygons()");
  }
  std::vector<tMirrorTriangle> triangles;
  getMirrorTrianglesInBB(box, -1, triangles);
  MirrorVertices copy = vertices_;
  determineBoundaryVertices(triangles, copy);

  tNeighbourMap map;
  calculateVertexNeighbours(triangles, objects, copy, map);
  removeWrongObjectPoints(copy, objects);
  removeInnerPoints(copy, map);

  // Prune until nothing changes: unmarked vertices, spikes, and edges to
  // unmarked vertices.
  auto unmarked = [&](long v) {
    const long k = copy[v].objectIndex;
    return k == 0 || (!objects.empty() && !objects.count(k));
  };
  for (bool changed = true; changed;) {
    changed = false;
    for (auto it = map.begin(); it != map.end();) {
      if (unmarked(it->first) || it->second.size() == 1) {
        it = map.erase(it);
        changed = true;
        continue;
      }
      for (auto n = it->second.begin(); n != it->second.end();) {
        if (unmarked(*n)) {
          n = it->second.erase(n);
          changed = true;
        } else {
          ++n;
        }
      }
      ++it;
    }
  }

  std::pair<tPolygonList, tPolygonList> result;
  auto removeEdge = [&](long u, long v) {
    const auto fu = map.find(u);
    if (fu != map.end()) fu->second.erase(v);
    const auto fv = map.find(v);
    if (fv != map.end()) fv->second.erase(u);
  };
  while (!map.empty()) {
    const long start = findStartIndex(map);
    if (map[start].empty()) {
      map.erase(start);
      continue;
    }
    std::deque<long> sequence;
    long current = start, previous = -1;
    bool forward = true, closed = false;
    for (;;) {
      // The walk from `current`.
      for (;;) {
        if (forward)
          sequence.push_back(current);
        else
          sequence.push_front(current);
        if (sequence.size() > 1 && current == start) {
          closed = true;
          break;
        }
        const auto entry = map.find(current);
        if (entry == map.end() || entry->second.empty()) {
          if (entry != map.end()) map.erase(entry);
          break;
        }
        const long next = findNextIndex(entry->second, map, previous, current, largestTurn);
        previous = current;
        if (current != start) map.erase(entry);
        if (next < 0) break;
        removeEdge(current, next);
        current = next;
      }
      if (closed || !forward) break;
      const auto entry = map.find(start);
      if (entry == map.end() || entry->second.empty()) break;
      const long next = findNextIndex(entry->second, map, -1, start, largestTurn);
      if (next < 0) break;
      removeEdge(start, next);
      previous = start;
      current = next;
      forward = false;
    }
    map.erase(start);

    // Split at vertices that the sequence passes more than once.
    std::map<long, int> occurrences;
    for (long v : sequence) ++occurrences[v];
    std::vector<std::vector<long>> pieces;
    std::vector<long> piece{sequence.front()};
    for (std::size_t i = 1; i < sequence.size(); ++i) {
      piece.push_back(sequence[i]);
      if (occurrences[sequence[i]] >= 2) {
        pieces.push_back(piece);
        piece.assign(1, sequence[i]);
      }
    }
    if (piece.size() > 1) pieces.push_back(piece);
    if (pieces.size() < 2) pieces.assign(1, std::vector<long>(sequence.begin(), sequence.end()));

    for (const std::vector<long>& indices : pieces) {
      tPolygon on_surface, on_obstacle;
      for (long v : indices) {
        on_surface.push_back(copy[v].point);
        on_obstacle.push_back(copy[v].intersectionPoint);
      }
      if (smooth && on_surface.size() > 3) {
        smoothPolygon(on_surface);
        smoothPolygon(on_obstacle);
      }
      if (on_surface.size() > 1) {
        result.first.push_back(std::move(on_surface));
        result.second.push_back(std::move(on_obstacle));
      }
    }
  }
  if (stopWatch_) stopWatch_->end();
  if (simplify_) {
    removeUnnecessaryPoints(result.first);
    removeUnnecessaryPoints(result.second);
  }
  return result;
}

void smoothPolygon(std::list<t3DPoint>& polygon) {
  if (polygon.size() < 3) return;
  const std::vector<t3DPoint> old(polygon.begin(), polygon.end());
  std::list<t3DPoint> smoothed{old.front()};
  for (std::size_t i = 1; i + 1 < old.size(); ++i) {
    const t3DPoint& q = old[i - 1];
    const t3DPoint& p = old[i];
    const t3DPoint& s = old[i + 1];
    const double dq = len(sub(p, q)), ds = len(sub(p, s));
    const double w = dq + ds;
    if (w == 0) {
      smoothed.push_back(p);  // coincides with both neighbours: stays
      continue;
    }
    smoothed.push_back(t3DPoint{0.6 * p.x + 0.4 * (dq * s.x + ds * q.x) / w,
                                0.6 * p.y + 0.4 * (dq * s.y + ds * q.y) / w,
                                0.6 * p.z + 0.4 * (dq * s.z + ds * q.z) / w});
  }
  smoothed.push_back(old.back());
  polygon = std::move(smoothed);
}

void MirrorTriangleMesh::removeUnnecessaryPoints(tPolygon& polygon) const {
  if (polygon.size() < 3) return;
  constexpr double kStraight = 0.01 * M_PI / 180;
  auto q = polygon.begin();
  auto p = std::next(q);
  auto s = std::next(p);
  while (s != polygon.end()) {
    if (angle(sub(*p, *q), sub(*s, *p)) < kStraight) {
      p = polygon.erase(p);
      s = std::next(p);
    } else {
      q = p;
      p = s;
      ++s;
    }
  }
}

void MirrorTriangleMesh::removeUnnecessaryPoints(tPolygonList& polygons) const {
  for (tPolygon& polygon : polygons) removeUnnecessaryPoints(polygon);
}

std::vector<MirrorTriangleMesh::tRing> MirrorTriangleMesh::convertPolygons(
    const tPolygonList& polygons) const {
  std::vector<tRing> rings;
  for (const tPolygon& polygon : polygons)
    if (polygon.size() >= 3) rings.emplace_back(polygon.begin(), polygon.end());
  return rings;
}

std::vector<MirrorTriangleMesh::tFace> MirrorTriangleMesh::computeFacesBoundaries(
    const std::set<long>& objects, const BoundingBoxTest& box, bool smooth, bool prepare,
    bool stitch) const {
  const tPolygonList outlines = computePolygons(objects, box, smooth, false).first;
  std::vector<tFace> faces;
  if (outlines.empty()) return faces;
  std::vector<tRing> rings = convertPolygons(outlines);
  if (prepare) rings = getPolygonsForFaces(rings, stitch);
  ComputeFaceBoundaries(rings, faces);
  return faces;
}

MirrorTriangleMesh::tPointList MirrorTriangleMesh::getBoundaryIntersectionPoints(
    tIntersectionType type, const BoundingBoxTest& box, const std::set<long>& objects) const {
  std::vector<tMirrorTriangle> triangles;
  getMirrorTrianglesInBB(box, -1, triangles);
  MirrorVertices copy = vertices_;
  tNeighbourMap map;
  calculateVertexNeighbours(triangles, objects, copy, map);
  removeWrongObjectPoints(copy, objects);
  removeInnerPoints(copy, map);
  tPointList result;
  for (const auto& entry : copy) {
    const tMirrorVertex& v = entry.second;
    if (v.objectIndex != 0)
      result.emplace_back(type == INTERSECTION_POINT ? v.intersectionPoint : v.point,
                          v.objectIndex);
  }
  return result;
}

bool MirrorTriangleMesh::pointInPolygon(const t3DPoint& point, const tRing& polygon,
                                        const t3DVector& direction) const {
  return sight_detail::insideRings(point, {&polygon}, direction, sight_detail::ringNormal(polygon));
}

bool MirrorTriangleMesh::pointInFace(const t3DPoint& point, const tFace& face,
                                     const t3DVector& direction) const {
  if (face.empty()) return false;
  std::vector<const tRing*> rings;
  for (const tRing& ring : face) rings.push_back(&ring);
  return sight_detail::insideRings(point, rings, direction, sight_detail::ringNormal(face[0]));
}

t3DVector MirrorTriangleMesh::markingDirection() const {
  if (!vertices_.contains(0) || !vertices_.contains(1)) return t3DVector{0, 0, 0};
  return sub(pointOf(0), pointOf(1));
}

void MirrorTriangleMesh::markPointsInPolygon(const tRing& polygon, long value) {
  const t3DVector direction = markingDirection();
  const t3DVector normal = sight_detail::ringNormal(polygon);
  for (auto& entry : vertices_) {
    tMirrorVertex& v = entry.second;
    if (!sight_detail::insideRings(v.point, {&polygon}, direction, normal)) continue;
    v.nrHits = value == 0 ? 1 : 0;
    v.objectIndex = value;
  }
}

void MirrorTriangleMesh::applyMinimalAreaCriteria(const tFace& face, double minArea) {
  if (minArea == 0) return;
  // Every ring of a face bounds it; its own first point lies on the ring,
  // where a crossing test could answer either way.
  for (const tRing& polygon : face)
    if (!polygon.empty() && ::calculateArea(polygon) < minArea) markPointsInPolygon(polygon, 1);
}

void MirrorTriangleMesh::applyISO13564Norm(double minShadowArea, double minWidth,
                                           std::list<t3DLineSection>* sections, bool prepare,
                                           bool stitch) {
  if (minShadowArea == 0 && minWidth == 0) return;
  invertIntersectionInformations();
  const std::vector<tFace> faces =
      computeFacesBoundaries(std::set<long>(), BoundingBoxTest(), false, prepare, stitch);
  double mean_edge = 0;
  if (minWidth > 0 && !triangles_.empty()) {
    for (const tMirrorTriangle& t : triangles_) {
      const t3DPoint& p0 = pointOf(t.vertex[0]);
      const t3DPoint& p1 = pointOf(t.vertex[1]);
      const t3DPoint& p2 = pointOf(t.vertex[2]);
      mean_edge += (len(sub(p1, p0)) + len(sub(p2, p1)) + len(sub(p0, p2))) / 3;
    }
    mean_edge /= static_cast<double>(triangles_.size());
  }
  for (const tFace& face : faces) {
    applyMinimalAreaCriteria(face, minShadowArea);
    if (minWidth > 0) {
      std::vector<t3DLineSection> narrow_places;
      int total, narrow;
      calculateMinimalWidth(face, minWidth, total, narrow, &narrow_places);
      if (sections) sections->insert(sections->end(), narrow_places.begin(), narrow_places.end());
    }
  }
  if (sections && !sections->empty()) {
    for (auto& entry : vertices_) {
      tMirrorVertex& v = entry.second;
      if (v.nrHits == 1) continue;
      for (const t3DLineSection& s : *sections) {
        const t3DVector ab = sub(s.p1, s.p2), av = sub(s.p1, v.point);
        const double t = MAT_ScalarProduct(&ab.x, &av.x) / MAT_ScalarProduct(&ab.x, &ab.x);
        if (!(t >= -0.0001 && t <= 1.0001)) continue;
        const double section[6] = {s.p1.x, s.p1.y, s.p1.z, s.p2.x, s.p2.y, s.p2.z};
        if (MAT_DistancePointLineSection(&v.point.x, section) < mean_edge / 2) {
          v.nrHits = 1;
          v.objectIndex = 0;
          break;
        }
      }
    }
  }
  for (const tFace& face : faces) applyMinimalAreaCriteria(face, minShadowArea);
  invertIntersectionInformations();
}
