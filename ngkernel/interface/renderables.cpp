// The render-data operations of renderables and triangle meshes: the
// current elements of each kind with their body parts and materials, the
// body points behind render points, caller attributes, and meshes built
// from plain triangle lists.
#include <memory>
#include <unordered_map>

#include "ngkernel/interface/body_part.h"
#include "ngkernel/interface/body_points.h"
#include "ngkernel/interface/geometry_values.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/attribute.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/base_mechanisms/render/bp_based_line_render_id.h"
#include "ngkernel/model_foundation/base_mechanisms/render/bp_based_point_render_id.h"
#include "ngkernel/model_foundation/base_mechanisms/render/bp_based_triangle_mesh_render_id.h"
#include "ngkernel/model_foundation/base_mechanisms/render/bp_based_triangle_render_id.h"
#include "ngkernel/model_foundation/inner_model/inner_model.h"
#include "ngkernel/model_foundation/manikin/attached_object.h"

namespace NSKorvel {
namespace NSInterface {

namespace {

using NSModelFoundation::AttachedObject;
using NSModelFoundation::AttrList;
using NSModelFoundation::BPBasedPointRenderId;
using NSModelFoundation::InnerModel;
using NSModelFoundation::Line3d;
using NSModelFoundation::RenderId;
using NSModelFoundation::RenderInfoContainer;
using NSModelFoundation::SimpleBodyPart;
using NSModelFoundation::Triangle3d;
using NSModelFoundation::TriangleMesh;

const char kCallerPrefix[] = "OOIf-";

// The body-point based render id class of each element type.
template <class T>
struct BPBased;
template <>
struct BPBased<Point3d> {
  using type = NSModelFoundation::BPBasedPointRenderId;
};
template <>
struct BPBased<Line3d> {
  using type = NSModelFoundation::BPBasedLineRenderId;
};
template <>
struct BPBased<Triangle3d> {
  using type = NSModelFoundation::BPBasedTriangleRenderId;
};
template <>
struct BPBased<TriangleMesh> {
  using type = NSModelFoundation::BPBasedTriangleMeshRenderId;
};

// The body part of a body-point based render id, else none.
template <class T>
BodyPart partOf(const RenderId<T>& id) {
  if (!dynamic_cast<const typename BPBased<T>::type*>(&id)) return BodyPart(nullptr, false);
  return BodyPart(const_cast<SimpleBodyPart*>(&id.getBodyPart()), false);
}

// The common scheme of the element lists: clears every vector given, then
// appends one entry per render id of type T to each (`append` the value).
template <class T, class Append>
void collect(const RenderInfoContainer& container, std::vector<BodyPart>* parts,
             std::vector<int>* materials, Append&& append) {
  if (parts) parts->clear();
  if (materials) materials->clear();
  const auto* info = container.findRenderInfo<T>();
  if (!info) return;
  const auto& ids = info->getRenderIds();
  if (parts) parts->reserve(ids.size());
  if (materials) materials->reserve(ids.size());
  for (const RenderId<T>* id : ids) {
    append(*id);
    if (parts) parts->push_back(partOf(*id));
    if (materials) materials->push_back(id->getMaterialIndex());
  }
}

template <class T>
int countOf(const RenderInfoContainer& container) {
  const auto* info = container.findRenderInfo<T>();
  return info ? static_cast<int>(info->getRenderIds().size()) : 0;
}

// The attribute list of an attached object or an inner model; 20003
// "Unknown type of renderable" for another renderable.
AttrList& attributesOf(RenderInfoContainer& container) {
  if (auto* object = dynamic_cast<AttachedObject*>(&container)) return object->getAttrList();
  if (auto* model = dynamic_cast<InnerModel*>(&container)) return model->getAttrList();
  throw InterfaceException(InterfaceException::UNCREATEABLE_OBJECT, "Unknown type of renderable");
}

[[noreturn]] void noPointRenderInfo(const char* text) {
  throw InterfaceException(InterfaceException::NO_POINT_RENDER_INFO, text);
}

}  // namespace

std::string IRenderable::getName() const {
  return guarded([&] {
    RenderInfoContainer* container = renderable_.get();
    if (auto* object = dynamic_cast<AttachedObject*>(container)) return object->getName();
    if (dynamic_cast<InnerModel*>(container))
      return std::string(NSModelFoundation::kInnerModelName);
    if (auto* named = dynamic_cast<NSModelFoundation::Storable*>(container))
      return named->getName();
    return std::string();
  });
}

int IRenderable::numPoints() const {
  return guarded([&] { return countOf<Point3d>(*renderable_.get()); });
}
int IRenderable::numLines() const {
  return guarded([&] { return countOf<Line3d>(*renderable_.get()); });
}
int IRenderable::numTriangles() const {
  return guarded([&] { return countOf<Triangle3d>(*renderable_.get()); });
}
int IRenderable::numTriangleMeshes() const {
  return guarded([&] { return countOf<TriangleMesh>(*renderable_.get()); });
}

void IRenderable::getPoints(std::vector<Point3d>& points, std::vector<BodyPart>* parts,
                            std::vector<int>* materials) const {
  guarded([&] {
    points.clear();
    collect<Point3d>(*renderable_.get(), parts, materials,
                     [&](const RenderId<Point3d>& id) { points.push_back(id.get()); });
  });
}

void IRenderable::getPointsAndNormals(std::vector<Point3d>& points, std::vector<Vector3d>& normals,
                                      std::vector<BodyPart>* parts,
                                      std::vector<int>* materials) const {
  guarded([&] {
    points.clear();
    normals.clear();
    collect<Point3d>(*renderable_.get(), parts, materials, [&](const RenderId<Point3d>& id) {
      points.push_back(id.get());
      const auto* based = dynamic_cast<const BPBasedPointRenderId*>(&id);
      normals.push_back(based ? based->getBodyPoint().getNormal() : Vector3d(0, 0, 0));
    });
  });
}

void IRenderable::getLines(std::vector<IConstLine3d>& lines, std::vector<BodyPart>* parts,
                           std::vector<int>* materials) const {
  guarded([&] {
    lines.clear();
    collect<Line3d>(*renderable_.get(), parts, materials,
                    [&](const RenderId<Line3d>& id) { lines.emplace_back(id.get()); });
  });
}

void IRenderable::getTriangles(std::vector<ITriangle3d>& triangles, std::vector<BodyPart>* parts,
                               std::vector<int>* materials) const {
  guarded([&] {
    triangles.clear();
    collect<Triangle3d>(*renderable_.get(), parts, materials, [&](const RenderId<Triangle3d>& id) {
      triangles.emplace_back(new Triangle3d(id.get()), true);
    });
  });
}

void IRenderable::getTriangleMeshes(std::vector<ITriangleMesh>& meshes,
                                    std::vector<BodyPart>* parts,
                                    std::vector<int>* materials) const {
  guarded([&] {
    meshes.clear();
    collect<TriangleMesh>(*renderable_.get(), parts, materials,
                          [&](const RenderId<TriangleMesh>& id) {
                            meshes.emplace_back(new TriangleMesh(id.get()), true);
                          });
  });
}

IBodyPoint IRenderable::getPoint(int index) const {
  return guarded([&] {
    const auto* info = renderable_.get()->findRenderInfo<Point3d>();
    if (!info) noPointRenderInfo("Render info for points not found");
    const auto& ids = info->getRenderIds();
    if (index < 0 || static_cast<std::size_t>(index) >= ids.size()) {
      noPointRenderInfo("Render point index out of range");
    }
    const auto* based = dynamic_cast<const BPBasedPointRenderId*>(ids[index]);
    if (!based) noPointRenderInfo("No bodypoint information for render point");
    return IBodyPoint(&based->getBodyPoint(), false);
  });
}

int IRenderable::getPointIndex(const IBodyPoint& point) const {
  return guarded([&] {
    const auto* info = renderable_.get()->findRenderInfo<Point3d>();
    if (!info) noPointRenderInfo("No point render information found");
    int index = 0;
    for (const RenderId<Point3d>* id : info->getRenderIds()) {
      const auto* based = dynamic_cast<const BPBasedPointRenderId*>(id);
      if (!based) noPointRenderInfo("No point render information found");
      if (&based->getBodyPoint() == point.getObject()) return index;
      ++index;
    }
    noPointRenderInfo("Bodypoint not found");
  });
}

std::string IRenderable::getStringAttribute(const std::string& name) const {
  return guarded([&] {
    const auto* attribute = dynamic_cast<const NSModelFoundation::StringAttr*>(
        attributesOf(*renderable_.get()).findAttribute(kCallerPrefix + name));
    if (!attribute) throw InterfaceException(InterfaceException::MB_ATTRIBUTE_MISSING, name);
    return attribute->get();
  });
}

void IRenderable::setStringAttribute(const std::string& name, const std::string& value) {
  guarded([&] {
    AttrList& list = attributesOf(*renderable_.get());
    auto attribute = std::make_unique<NSModelFoundation::StringAttr>(kCallerPrefix + name, value);
    list.addAttribute(attribute.get(), true);
    attribute.release();
  });
}

namespace {

// A new mesh from a plain triangle list (see ITriangleMesh).  A null list
// is an empty mesh; a negative count, a null triangle array or a null
// corner gives InterfaceException 90029 and builds nothing.
TriangleMesh* meshFromList(const tGeoTriangleList* list) {
  auto mesh = std::make_unique<TriangleMesh>();
  if (!list || list->numOfTriangles == 0) return mesh.release();
  if (list->numOfTriangles < 0 || !list->triangles) {
    throw InterfaceException(InterfaceException::NULL_POINTER, "Invalid triangle list");
  }
  std::unordered_map<const tShadingPointWithNormale*, int> numbers;
  auto number = [&](const tShadingPointWithNormale* corner) {
    if (!corner) {
      throw InterfaceException(InterfaceException::NULL_POINTER, "Triangle without corner");
    }
    const auto [it, added] = numbers.emplace(corner, static_cast<int>(mesh->points.size()));
    if (added) {
      mesh->points.emplace_back(corner->x, corner->y, corner->z);
      mesh->normals.emplace_back(corner->nx, corner->ny, corner->nz);
    }
    return it->second;
  };
  mesh->triangles.reserve(static_cast<std::size_t>(list->numOfTriangles));
  for (long i = 0; i < list->numOfTriangles; ++i) {
    const tGeoTriangle& triangle = list->triangles[i];
    TriangleMesh::TriangleInfo info;
    info.vertex1 = number(triangle.vertices[0]);
    info.vertex2 = number(triangle.vertices[1]);
    info.vertex3 = number(triangle.vertices[2]);
    mesh->triangles.push_back(info);
  }
  return mesh.release();
}

}  // namespace

ITriangleMesh::ITriangleMesh(const tGeoTriangleList* list) : mesh_(meshFromList(list), false) {}

int ITriangleMesh::getNumOfTriangles() const {
  return static_cast<int>(mesh_.get()->triangles.size());
}
int ITriangleMesh::getNumOfPoints() const { return static_cast<int>(mesh_.get()->points.size()); }
int ITriangleMesh::getNumOfTextureCoords() const {
  return static_cast<int>(mesh_.get()->textureCoordinates.size());
}
const std::vector<Point3d>& ITriangleMesh::getPoints() const { return mesh_.get()->points; }
const std::vector<Vector3d>& ITriangleMesh::getNormals() const { return mesh_.get()->normals; }
const std::vector<Point2d>& ITriangleMesh::getTextureCoords() const {
  return mesh_.get()->textureCoordinates;
}
const std::vector<ITriangleMesh::TriangleInfo> ITriangleMesh::getTriangles() const {
  return mesh_.get()->triangles;
}

}  // namespace NSInterface
}  // namespace NSKorvel
