// The render-data generators of attached objects.
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "ngkernel/model_foundation/base_mechanisms/io/model_base_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/render/bp_based_line_render_id.h"
#include "ngkernel/model_foundation/base_mechanisms/render/bp_based_triangle_mesh_render_id.h"
#include "ngkernel/model_foundation/base_mechanisms/render/bp_based_triangle_render_id.h"
#include "ngkernel/model_foundation/inner_model/body_point.h"
#include "ngkernel/model_foundation/manikin/attached_object.h"

namespace NSModelFoundation {

namespace {

using TriangleData = BPBasedTriangleMeshRenderId::TriangleData;

[[noreturn]] void fail(int line, int error) {
  throw ModelBaseException("AttachedObject", line, error, "");
}

// The part a triangle is drawn with, without throwing for a point that has
// lost its part (null then).
const SimpleBodyPart* partOf(const BPBasedTriangleRenderId& triangle) {
  return triangle.getParent() ? triangle.getParent() : triangle.getBodyPoint1().getParentPtr();
}

}  // namespace

void AttachedObject::genTriMeshFromTriangles(const std::vector<Point2d>& texture_coordinates) {
  RenderInfo<Triangle3d>* triangles = findRenderInfo<Triangle3d>();
  if (!triangles) fail(__LINE__, 62);
  if (findRenderInfo<TriangleMesh>()) fail(__LINE__, 64);
  auto* meshes = new RenderInfo<TriangleMesh>;
  addRenderInfo(*meshes);

  using Key = std::pair<const SimpleBodyPart*, int>;
  std::multimap<Key, TriangleData> by_key;
  std::multimap<const BodyPoint*, TriangleData> by_point;
  const int n = static_cast<int>(texture_coordinates.size());
  for (RenderId<Triangle3d>* id : triangles->getRenderIds()) {
    const auto* triangle = dynamic_cast<const BPBasedTriangleRenderId*>(id);
    if (!triangle) fail(__LINE__, 67);
    TriangleData data;
    data.p1 = &triangle->getBodyPoint1();
    data.p2 = &triangle->getBodyPoint2();
    data.p3 = &triangle->getBodyPoint3();
    if (triangle->getTextureIndex1() < n && triangle->getTextureIndex2() < n &&
        triangle->getTextureIndex3() < n) {
      data.texture1 = triangle->getTextureIndex1();
      data.texture2 = triangle->getTextureIndex2();
      data.texture3 = triangle->getTextureIndex3();
    }
    by_key.emplace(Key(partOf(*triangle), triangle->getMaterialIndex()), data);
    by_point.emplace(data.p1, data);
    by_point.emplace(data.p2, data);
    by_point.emplace(data.p3, data);
  }

  for (auto first = by_key.begin(); first != by_key.end();) {
    const auto last = by_key.upper_bound(first->first);
    std::vector<TriangleData> own;
    std::set<TriangleData, TriangleDataLess> seen;
    for (auto it = first; it != last; ++it) {
      own.push_back(it->second);
      seen.insert(it->second);
    }
    // Triangles of other meshes at a corner of this one smooth its normals.
    std::vector<TriangleData> extended;
    for (const TriangleData& triangle : own) {
      for (const BodyPoint* corner : {triangle.p1, triangle.p2, triangle.p3}) {
        const auto range = by_point.equal_range(corner);
        for (auto it = range.first; it != range.second; ++it) {
          if (seen.insert(it->second).second) extended.push_back(it->second);
        }
      }
    }
    addRenderId<TriangleMesh>(
        *meshes, new BPBasedTriangleMeshRenderId(own, extended, texture_coordinates,
                                                 first->first.first, first->first.second));
    first = last;
  }
}

void AttachedObject::genTrianglesFromTriMeshes(bool reverse) {
  RenderInfo<TriangleMesh>* meshes = findRenderInfo<TriangleMesh>();
  if (!meshes) fail(__LINE__, 63);
  if (findRenderInfo<Triangle3d>()) fail(__LINE__, 65);
  auto* triangles = new RenderInfo<Triangle3d>;
  addRenderInfo(*triangles);
  for (RenderId<TriangleMesh>* id : meshes->getRenderIds()) {
    const auto* mesh = dynamic_cast<const BPBasedTriangleMeshRenderId*>(id);
    if (!mesh) fail(__LINE__, 68);
    const std::vector<BodyPoint*>& points = mesh->getBodyPoints();
    for (const TriangleMesh::TriangleInfo& t : mesh->getTriangles()) {
      addRenderId<Triangle3d>(
          *triangles, new BPBasedTriangleRenderId(*points[t.vertex1], *points[t.vertex2],
                                                  *points[t.vertex3], &mesh->getBodyPart(),
                                                  mesh->getMaterialIndex(), reverse, -1, -1, -1));
    }
  }
}

void AttachedObject::genLinesFromTriangles() {
  RenderInfo<Triangle3d>* triangles = findRenderInfo<Triangle3d>();
  if (!triangles) fail(__LINE__, 62);
  if (findRenderInfo<Line3d>()) fail(__LINE__, 66);
  auto* lines = new RenderInfo<Line3d>;
  addRenderInfo(*lines);
  for (RenderId<Triangle3d>* id : triangles->getRenderIds()) {
    const auto* triangle = dynamic_cast<const BPBasedTriangleRenderId*>(id);
    if (!triangle) fail(__LINE__, 68);
    BodyPoint& a = triangle->getBodyPoint1();
    BodyPoint& b = triangle->getBodyPoint2();
    BodyPoint& c = triangle->getBodyPoint3();
    const SimpleBodyPart* part = partOf(*triangle);
    const int material = triangle->getMaterialIndex();
    addRenderId<Line3d>(*lines, new BPBasedLineRenderId(a, b, part, material));
    addRenderId<Line3d>(*lines, new BPBasedLineRenderId(b, c, part, material));
    addRenderId<Line3d>(*lines, new BPBasedLineRenderId(c, a, part, material));
  }
}

}  // namespace NSModelFoundation
