/*
 * Builds a triangle mesh with smoothed vertex normals from the current positions of body points.
 * Triangles refer to one shared point list by index: standard triangles are drawn, while extended
 * ones only add to the normals of points they share with the standard ones. The list must
 * therefore begin with the points of the standard triangles, and own_point_count_ marks where the
 * drawn points end. Constructors taking indices or a stored element check them and derive that
 * mark; the one taking point pointers creates the indices itself, and a copy finds its points
 * again by name.
 */
#include "ngkernel/model_foundation/base_mechanisms/render/bp_based_triangle_mesh_render_id.h"

#include <algorithm>
#include <functional>
#include <tuple>
#include <typeinfo>

#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"
#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"
#include "ngkernel/model_foundation/base_mechanisms/render/bp_render_id_io.h"
#include "ngkernel/model_foundation/inner_model/body_point.h"
#include "ngkernel/model_foundation/inner_model/inner_model_exception.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"

namespace NSModelFoundation {

namespace {

const RegisterStorable kRegister("BPBasedTriangleMeshRenderId",
                                 &BPBasedTriangleMeshRenderId::create,
                                 typeid(BPBasedTriangleMeshRenderId));

using TriangleInfo = TriangleMesh::TriangleInfo;

// The result -1 stands for a corner without texture coordinates. It pairs with save(), which
// leaves out negative texture indices.
int optionalInt(const IModelNode& node, const char* name) {
  return node.attributeExists(name) ? node.getIntAttribute(name) : -1;
}

TriangleInfo readVertices(const IModelNode& node) {
  TriangleInfo info;
  info.vertex1 = node.getIntAttribute("Vertex1");
  info.vertex2 = node.getIntAttribute("Vertex2");
  info.vertex3 = node.getIntAttribute("Vertex3");
  return info;
}

void writeVertices(OModelNode& node, const TriangleInfo& info) {
  node.setAttribute("Vertex1", info.vertex1);
  node.setAttribute("Vertex2", info.vertex2);
  node.setAttribute("Vertex3", info.vertex3);
}

}  // namespace

// Orders triangles by their corner pointers in sequence. Texture indices are ignored, so two
// triangles with equal corners count as equivalent whatever their textures, whereas (A,B,C) and
// (B,C,A) stay distinct. std::less is used because the built-in < gives no guaranteed order for
// pointers to unrelated objects.
bool TriangleDataLess::operator()(const BPBasedTriangleMeshRenderId::TriangleData& a,
                                  const BPBasedTriangleMeshRenderId::TriangleData& b) const {
  std::less<const BodyPoint*> less;
  if (a.p1 != b.p1) return less(a.p1, b.p1);
  if (a.p2 != b.p2) return less(a.p2, b.p2);
  return less(a.p3, b.p3);
}

BPBasedTriangleMeshRenderId::BPBasedTriangleMeshRenderId(
    const std::vector<BodyPoint*>& points, const std::vector<TriangleInfo>& triangles,
    const std::vector<TriangleInfo>& extended, const std::vector<Point2d>& texture_coordinates,
    const SimpleBodyPart* parent, int material_index)
    : RenderId<TriangleMesh>(material_index),
      Storable("", ""),
      points_(points),
      triangles_(triangles),
      extended_(extended),
      texture_coordinates_(texture_coordinates),
      parent_(parent) {
  finishIndexData();
}

BPBasedTriangleMeshRenderId::BPBasedTriangleMeshRenderId(
    const std::vector<TriangleData>& triangles, const std::vector<TriangleData>& extended,
    const std::vector<Point2d>& texture_coordinates, const SimpleBodyPart* parent,
    int material_index)
    : RenderId<TriangleMesh>(material_index), Storable("", ""), parent_(parent) {
  if (triangles.empty()) {
    throw InnerModelException(__FILE__, __LINE__, InnerModelException::EMPTY_TRIANGLE_LIST, "");
  }
  PointIndex index;
  int next = 0;
  // The standard pass must run first: it gives its points the lowest indices, so the value of next
  // after it is the number of drawn points. The extended pass shares the index map, reuses known
  // points and appends new ones behind that mark.
  insertTriangles(index, next, triangles, texture_coordinates, false);
  own_point_count_ = next;
  if (!extended.empty()) insertTriangles(index, next, extended, texture_coordinates, true);
}

BPBasedTriangleMeshRenderId::BPBasedTriangleMeshRenderId(const IModelNode& node,
                                                         const std::string& prefix)
    : RenderId<TriangleMesh>(bp_render_id_io::readMaterialIndex(node)),
      Storable("", ""),
      parent_(bp_render_id_io::findParent(node)) {
  // The sequence of the Point elements defines the indices that the triangle elements use, so it
  // has to be kept on both reading and writing.
  for (const IModelNode& point : node.getMemberNodes("Point")) {
    points_.push_back(&bp_render_id_io::findBodyPoint(point, "Name", prefix));
  }
  for (const IModelNode& member : node.getMemberNodes("StdTri")) {
    TriangleInfo info = readVertices(member);
    info.texture1 = optionalInt(member, "Tex1");
    info.texture2 = optionalInt(member, "Tex2");
    info.texture3 = optionalInt(member, "Tex3");
    triangles_.push_back(info);
  }
  for (const IModelNode& member : node.getMemberNodes("ExtTri")) {
    extended_.push_back(readVertices(member));
  }
  for (const IModelNode& member : node.getMemberNodes("TexCoords")) {
    texture_coordinates_.emplace_back(member.getDoubleAttribute("X"),
                                      member.getDoubleAttribute("Y"));
  }
  finishIndexData();
}

// Points are looked up by name instead of copying the pointers, so the copy refers to whatever
// entities the registry now holds under those names. Since points_ is refilled in the same order,
// the triangle indices and own_point_count_ can be taken over unchanged. The material index is not
// carried over; the copy starts with -1.
BPBasedTriangleMeshRenderId::BPBasedTriangleMeshRenderId(const BPBasedTriangleMeshRenderId& other)
    : RenderId<TriangleMesh>(-1),
      Storable("", ""),
      triangles_(other.triangles_),
      extended_(other.extended_),
      texture_coordinates_(other.texture_coordinates_),
      own_point_count_(other.own_point_count_) {
  SaveRestoreRegistry& registry = SaveRestoreRegistry::getInstance();
  for (const BodyPoint* point : other.points_) {
    // An unnamed point is not registered (and the empty name would match any).
    BodyPoint* found =
        point->getName().empty() ? nullptr : registry.findEntity<BodyPoint>(point->getName());
    if (!found) {
      throw InnerModelException(__FILE__, __LINE__, InnerModelException::ELEMENT_NOT_FOUND,
                                point->getName());
    }
    points_.push_back(found);
  }
  // A parent that cannot be found is an error here, whereas the element constructor accepts a null
  // parent.
  if (other.parent_) {
    const std::string& name = other.parent_->getName();
    parent_ = name.empty() ? nullptr : registry.findEntity<SimpleBodyPart>(name);
    if (!parent_) {
      throw InnerModelException(__FILE__, __LINE__, InnerModelException::ELEMENT_NOT_FOUND,
                                other.parent_->getName());
    }
  }
}

// Rejects vertex indices outside points_, which get() relies on because it indexes without checks,
// then derives the number of drawn points.
void BPBasedTriangleMeshRenderId::finishIndexData() {
  const int count = static_cast<int>(points_.size());
  auto outside = [count](const TriangleInfo& t) {
    return std::min({t.vertex1, t.vertex2, t.vertex3}) < 0 ||
           std::max({t.vertex1, t.vertex2, t.vertex3}) >= count;
  };
  if (std::any_of(triangles_.begin(), triangles_.end(), outside) ||
      std::any_of(extended_.begin(), extended_.end(), outside)) {
    throw InnerModelException(__FILE__, __LINE__, InnerModelException::INVALID_OPERATION,
                              "vertex index outside the mesh's points");
  }
  // The count comes from the largest index, not from the number of points used: triangles (0,1,2)
  // and (2,1,4) give 5, so point 3 is part of the mesh too.
  int largest = 0;
  for (const TriangleInfo& t : triangles_) {
    largest = std::max({largest, t.vertex1, t.vertex2, t.vertex3});
  }
  own_point_count_ = largest + 1;
}

// Turns point pointers into indices, one pass per triangle list. Standard triangles (A,B,C) and
// (C,B,D) become (0,1,2) and (2,1,3), leaving next at 4; an extended triangle (D,B,E) then becomes
// (3,1,4), and E lies beyond the four drawn points.
void BPBasedTriangleMeshRenderId::insertTriangles(PointIndex& index, int& next,
                                                  const std::vector<TriangleData>& triangles,
                                                  const std::vector<Point2d>& texture_coordinates,
                                                  bool extended) {
  std::map<int, int> texture_index;  // source index -> new index, local to the pass
  auto vertex = [&](BodyPoint* point) {
    // emplace leaves an existing entry alone, so a repeated point gets its first index back and
    // points_ grows only for a new one. This keeps next equal to the size of points_.
    auto found = index.emplace(point, next);
    if (found.second) {
      points_.push_back(point);
      ++next;
    }
    return found.first->second;
  };
  auto texture = [&](int source) {
    // Extended triangles are not drawn and need no texture; a source index out of range is
    // likewise stored as -1.
    if (extended || source < 0 || source >= static_cast<int>(texture_coordinates.size())) {
      return -1;
    }
    // Renumbers in order of first use and copies only the coordinates in use: sources 7, 3, 7
    // become 0, 1, 0 with two entries stored.
    auto found = texture_index.emplace(source, static_cast<int>(texture_index.size()));
    if (found.second) texture_coordinates_.push_back(texture_coordinates[source]);
    return found.first->second;
  };
  for (const TriangleData& data : triangles) {
    TriangleInfo info;
    info.vertex1 = vertex(data.p1);
    info.texture1 = texture(data.texture1);
    info.vertex2 = vertex(data.p2);
    info.texture2 = texture(data.texture2);
    info.vertex3 = vertex(data.p3);
    info.texture3 = texture(data.texture3);
    (extended ? extended_ : triangles_).push_back(info);
  }
}

TriangleMesh BPBasedTriangleMeshRenderId::get() const {
  TriangleMesh mesh;
  // With no standard triangles finishIndexData() still yields 1, so the count is capped for an
  // empty point list.
  const int own = std::min(own_point_count_, static_cast<int>(points_.size()));
  mesh.triangles.reserve(triangles_.size());
  mesh.points.reserve(own);
  mesh.normals.reserve(own);
  mesh.textureCoordinates = texture_coordinates_;
  for (int i = 0; i < own; ++i) {
    mesh.points.push_back(points_[i]->getWorldCoordinates());
    mesh.normals.push_back(Vector3d(0, 0, 0));
  }
  const std::vector<Point3d>& p = mesh.points;
  for (const TriangleInfo& t : triangles_) {
    // The cross product is left unnormalized, so larger triangles weigh more in the sum. Its
    // operand order sets the side: corners (0,0,0), (1,0,0), (0,1,0) give (0,0,-1).
    const Vector3d n = (p[t.vertex3] - p[t.vertex1]) ^ (p[t.vertex2] - p[t.vertex1]);
    mesh.normals[t.vertex1] += n;
    mesh.normals[t.vertex2] += n;
    mesh.normals[t.vertex3] += n;
    mesh.triangles.push_back(t);
  }
  // Extended corners are read from points_, as they may lie beyond the points copied into the
  // mesh.
  for (const TriangleInfo& t : extended_) {
    const Point3d a = points_[t.vertex1]->getWorldCoordinates();
    const Point3d b = points_[t.vertex2]->getWorldCoordinates();
    const Point3d c = points_[t.vertex3]->getWorldCoordinates();
    const Vector3d n = (c - a) ^ (b - a);
    for (int v : {t.vertex1, t.vertex2, t.vertex3}) {
      // Only drawn points have a normal entry; for (3,1,4) with four of them, corners 3 and 1
      // receive the sum and 4 is skipped.
      if (v < own) mesh.normals[v] += n;
    }
  }
  // Has to wait until both loops have added their shares, since scaling earlier would distort the
  // weights.
  for (Vector3d& normal : mesh.normals) normal.normalize();
  return mesh;
}

const SimpleBodyPart& BPBasedTriangleMeshRenderId::getBodyPart() const {
  const SimpleBodyPart* part = parent_;
  // Without a parent, the first corner of the first standard triangle decides, so triangle order
  // matters here; extended triangles are not consulted.
  if (!part && !triangles_.empty()) part = points_[triangles_.front().vertex1]->getParentPtr();
  if (!part) {
    throw InnerModelException(__FILE__, __LINE__, InnerModelException::BODY_PART_UNDETERMINED, "");
  }
  return *part;
}

void BPBasedTriangleMeshRenderId::save(OModelNode& node, OModelNode::SaveType type,
                                       bool qualified) const {
  OModelNode own = node.createChild(getClassName(), type);
  bp_render_id_io::writeMaterialIndex(own, getMaterialIndex());
  if (parent_) own.setAttribute("Parent", bp_render_id_io::storedName(*parent_, qualified));
  for (const BodyPoint* point : points_) {
    own.createChild("Point", OModelNode::Member)
        .setAttribute("Name", bp_render_id_io::storedName(*point, qualified));
  }
  // Vertex indices are written as they are and stay valid because the points above were written in
  // list order.
  for (const TriangleInfo& t : triangles_) {
    OModelNode tri = own.createChild("StdTri", OModelNode::Member);
    writeVertices(tri, t);
    if (t.texture1 >= 0) tri.setAttribute("Tex1", t.texture1);
    if (t.texture2 >= 0) tri.setAttribute("Tex2", t.texture2);
    if (t.texture3 >= 0) tri.setAttribute("Tex3", t.texture3);
  }
  for (const TriangleInfo& t : extended_) {
    OModelNode tri = own.createChild("ExtTri", OModelNode::Member);
    writeVertices(tri, t);
  }
  for (const Point2d& tc : texture_coordinates_) {
    OModelNode coords = own.createChild("TexCoords", OModelNode::Member);
    coords.setAttribute("X", tc.x());
    coords.setAttribute("Y", tc.y());
  }
}

void BPBasedTriangleMeshRenderId::restore(const IModelNode&) {
  bp_render_id_io::refuseRestore(__FILE__, __LINE__);
}

Storable* BPBasedTriangleMeshRenderId::create(const IModelNode& node, const std::string& prefix) {
  return new BPBasedTriangleMeshRenderId(node, prefix);
}

}  // namespace NSModelFoundation
