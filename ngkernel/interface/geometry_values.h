// The object-interface facades of render information and geometric values:
// render-information containers and the inner model (non-owning), and the
// owning handles over coordinate systems, triangles and triangle meshes.
#ifndef KORVEL_NGKERNEL_INTERFACE_GEOMETRY_VALUES_H
#define KORVEL_NGKERNEL_INTERFACE_GEOMETRY_VALUES_H

#include <string>
#include <vector>

#include "base/vector.h"
#include "ngkernel/flat_interface/kvs_types.h"
#include "ngkernel/interface/facade.h"
#include "ngkernel/interface/i_const_line3d.h"
#include "ngkernel/model_foundation/base_mechanisms/math/coord_sys.h"
#include "ngkernel/model_foundation/base_mechanisms/render/render_geometry.h"
#include "ngkernel/model_foundation/base_mechanisms/render/render_info_container.h"

namespace NSModelFoundation {
class InnerModel;
}

namespace NSKorvel {
namespace NSInterface {

class BodyPart;
class IBodyPoint;
class IJoint;
class ITriangle3d;
class ITriangleMesh;

// Facade of a container of render information and materials.
class IRenderable {
 public:
  IRenderable(NSModelFoundation::RenderInfoContainer* container, bool undestroyable)
      : renderable_(container, undestroyable) {}
  IRenderable(const IRenderable&) = default;
  IRenderable& operator=(const IRenderable&) = default;
  virtual ~IRenderable() = default;

  NSModelFoundation::RenderInfoContainer* getObject() const { return renderable_.get(); }
  bool isValid() const { return renderable_.get() != nullptr; }

  // The index of the first material of that name, -1 when none has it.
  int getMaterialIndex(const std::string& name) const;
  // The material's name; empty for an index outside 0 .. numMaterials() - 1.
  const std::string& getMaterialName(int index) const;
  int numMaterials() const;

  // The attached object's name, "InnerModel" for an inner model, the
  // storable name of another named object, else empty.
  std::string getName() const;
  // Numbers of render ids per element type; 0 without that render info.
  int numPoints() const;
  int numLines() const;
  int numTriangles() const;
  int numTriangleMeshes() const;
  // The current elements, one entry per render id in every vector given:
  // the element, its body part (invalid when the render id is not body-
  // point based) and its material index (-1: none).  The vectors are
  // cleared first; null pointers are vectors not wanted.
  void getPoints(std::vector<Point3d>& points, std::vector<BodyPart>* parts = nullptr,
                 std::vector<int>* materials = nullptr) const;
  // As getPoints, with each body point's normal (zero when none).
  void getPointsAndNormals(std::vector<Point3d>& points, std::vector<Vector3d>& normals,
                           std::vector<BodyPart>* parts = nullptr,
                           std::vector<int>* materials = nullptr) const;
  void getLines(std::vector<IConstLine3d>& lines, std::vector<BodyPart>* parts = nullptr,
                std::vector<int>* materials = nullptr) const;
  // Each triangle and mesh is an owned copy.
  void getTriangles(std::vector<ITriangle3d>& triangles, std::vector<BodyPart>* parts = nullptr,
                    std::vector<int>* materials = nullptr) const;
  void getTriangleMeshes(std::vector<ITriangleMesh>& meshes, std::vector<BodyPart>* parts = nullptr,
                         std::vector<int>* materials = nullptr) const;
  // The body point behind render point `index`; 30011 without point render
  // info, for a render point without body point, and for an index outside
  // 0 .. numPoints() - 1 ("Render point index out of range").
  IBodyPoint getPoint(int index) const;
  // The index of the first render point on that body point; 30011 when
  // none is.
  int getPointIndex(const IBodyPoint& point) const;
  // Caller attributes "OOIf-" + name of an attached object or an inner
  // model (20003 for another renderable); a missing one gives 33.
  std::string getStringAttribute(const std::string& name) const;
  void setStringAttribute(const std::string& name, const std::string& value);

 private:
  FacadeRef<NSModelFoundation::RenderInfoContainer> renderable_;
};

// Facade of the inner kinematic model; its renderable level holds the
// model's render-information part (null over a null model).
class IInnerModel : public IRenderable {
 public:
  enum AxisType {
    GLOBAL_X = 0,
    GLOBAL_Y = 1,
    GLOBAL_Z = 2,
    LOCAL_LONGITUDINAL = 3,
    LOCAL_FRONTAL = 4,
    LOCAL_TRANSVERSAL = 5
  };

  IInnerModel(NSModelFoundation::InnerModel* model, bool undestroyable);
  IInnerModel(const IInnerModel&) = default;
  IInnerModel& operator=(const IInnerModel&) = default;
  ~IInnerModel() override = default;

  NSModelFoundation::InnerModel* getObject() const { return inner_model_.get(); }
  bool isValid() const { return inner_model_.get() != nullptr; }

  // Moves the whole manikin by `offset`.
  void translate(const Vector3d& offset);
  // Whether `joint` lies between the holder of `point` and the start body
  // part.  A handle holding no object gives InterfaceException 90011.
  bool isPartOfMoveableChain(IJoint& joint, IBodyPoint& point) const;
  // Lookups of the inner model; an unknown name gives an invalid facade.
  BodyPart findBodyPart(const std::string& name) const;
  IBodyPoint findBodyPoint(const std::string& name) const;
  IJoint findJoint(const std::string& name) const;
  // Turns the whole manikin about a global axis (0-2) or one of its own
  // (3-5) by `angle` (radians).
  void rotate(AxisType axis, double angle);

 private:
  FacadeRef<NSModelFoundation::InnerModel> inner_model_;
};

// Owning handle of a coordinate system (columns: x, y, z axis, origin).
class ICoordSys {
 public:
  ICoordSys(NSModelFoundation::CoordSys* coord_sys, bool owns) : coord_sys_(coord_sys, owns) {}
  ICoordSys(const ICoordSys&) = default;
  ICoordSys& operator=(const ICoordSys&) = default;
  virtual ~ICoordSys() = default;

  NSModelFoundation::CoordSys* getObject() const { return coord_sys_.get(); }
  bool isValid() const { return coord_sys_.get() != nullptr; }

  Point3d getOrigin();
  Vector3d getXAxis();
  Vector3d getYAxis();
  Vector3d getZAxis();

 private:
  OwningFacadeRef<NSModelFoundation::CoordSys> coord_sys_;
};

// Owning handle of a triangle.
class ITriangle3d {
 public:
  ITriangle3d(NSModelFoundation::Triangle3d* triangle, bool owns) : triangle_(triangle, owns) {}
  ITriangle3d(const ITriangle3d&) = default;
  ITriangle3d& operator=(const ITriangle3d&) = default;
  virtual ~ITriangle3d() = default;

  NSModelFoundation::Triangle3d* getObject() const { return triangle_.get(); }
  bool isValid() const { return triangle_.get() != nullptr; }

  // The corners; the references live as long as the triangle.
  const Point3d& getPoint1() const;
  const Point3d& getPoint2() const;
  const Point3d& getPoint3() const;

 private:
  OwningFacadeRef<NSModelFoundation::Triangle3d> triangle_;
};

// Owning handle of a triangle mesh; copies copy its four lists.
class ITriangleMesh {
 public:
  using TriangleInfo = NSModelFoundation::TriangleMesh::TriangleInfo;

  ITriangleMesh(NSModelFoundation::TriangleMesh* mesh, bool owns) : mesh_(mesh, owns) {}
  // A new kernel mesh from a plain triangle list: one point per distinct
  // vertex record (numbered in order of first use), no texture
  // coordinates.  The facade and its copies do not own the mesh: whoever
  // keeps it (a collision test, a grasp) frees it through getObject().
  explicit ITriangleMesh(const tGeoTriangleList* list);
  ITriangleMesh(const ITriangleMesh&) = default;
  ITriangleMesh& operator=(const ITriangleMesh&) = default;
  virtual ~ITriangleMesh() = default;

  NSModelFoundation::TriangleMesh* getObject() const { return mesh_.get(); }
  bool isValid() const { return mesh_.get() != nullptr; }

  int getNumOfTriangles() const;
  int getNumOfPoints() const;
  int getNumOfTextureCoords() const;
  // The mesh's own lists.
  const std::vector<Point3d>& getPoints() const;
  const std::vector<Vector3d>& getNormals() const;
  const std::vector<Point2d>& getTextureCoords() const;
  const std::vector<TriangleInfo> getTriangles() const;

 private:
  OwningFacadeRef<NSModelFoundation::TriangleMesh> mesh_;
};

}  // namespace NSInterface
}  // namespace NSKorvel

#endif  // KORVEL_NGKERNEL_INTERFACE_GEOMETRY_VALUES_H
