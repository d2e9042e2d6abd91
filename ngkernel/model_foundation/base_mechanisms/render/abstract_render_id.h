// Identifies one renderable primitive that follows a body part: its geometry
// is not stored but computed on request from the current world coordinates
// of body points, so drawing follows every posture change.  The typed
// subclass RenderId<T> adds `get`, which computes the primitive.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_RENDER_ABSTRACT_RENDER_ID_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_RENDER_ABSTRACT_RENDER_ID_H

#include <typeinfo>

namespace NSModelFoundation {

class SimpleBodyPart;

class AbstractRenderId {
 public:
  virtual ~AbstractRenderId() = 0;
  // The body part whose coordinate system the primitive follows.
  virtual const SimpleBodyPart& getBodyPart() const = 0;
  // The primitive type.
  virtual const std::type_info& getType() const = 0;
  // Index into the owning container's material names; -1 for none.
  int getMaterialIndex() const { return material_index_; }

 protected:
  explicit AbstractRenderId(int material_index) : material_index_(material_index) {}

 private:
  int material_index_;
};

inline AbstractRenderId::~AbstractRenderId() = default;

// A render id of the primitive type T (Point3d, Line3d, Triangle3d,
// TriangleMesh).
template <class T>
class RenderId : public AbstractRenderId {
 public:
  const std::type_info& getType() const override { return typeid(T); }
  // The primitive in world coordinates, computed anew on every call.
  virtual T get() const = 0;

 protected:
  explicit RenderId(int material_index) : AbstractRenderId(material_index) {}
};

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_RENDER_ABSTRACT_RENDER_ID_H
