// Base of the render information that a render information container keeps:
// one record per kind of drawable primitive (points, lines, triangles,
// triangle meshes), each a list of render ids.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_RENDER_ABSTRACT_RENDER_INFO_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_RENDER_ABSTRACT_RENDER_INFO_H

#include <typeinfo>

namespace NSModelFoundation {

class AbstractRenderInfo {
 public:
  AbstractRenderInfo() = default;
  virtual ~AbstractRenderInfo() = default;
  // The primitive type rendered (Point3d, Line3d, Triangle3d, TriangleMesh).
  virtual const std::type_info& getType() const = 0;
  // A new copy of the same concrete class, or null where copying is not
  // provided.
  virtual AbstractRenderInfo* clone() const = 0;

 protected:
  AbstractRenderInfo(const AbstractRenderInfo&) = default;
  AbstractRenderInfo& operator=(const AbstractRenderInfo&) = default;
};

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_RENDER_ABSTRACT_RENDER_INFO_H
