#include "ngkernel/interface/geometry_values.h"

#include "ngkernel/interface/body_part.h"
#include "ngkernel/interface/body_points.h"
#include "ngkernel/model_foundation/inner_model/inner_model.h"

namespace NSKorvel {
namespace NSInterface {

int IRenderable::getMaterialIndex(const std::string& name) const {
  return guarded([&] { return renderable_.get()->getMaterialIndex(name); });
}

const std::string& IRenderable::getMaterialName(int index) const {
  return guarded([&]() -> const std::string& { return renderable_.get()->getMaterialName(index); });
}

int IRenderable::numMaterials() const {
  return guarded([&] { return renderable_.get()->numMaterials(); });
}

IInnerModel::IInnerModel(NSModelFoundation::InnerModel* model, bool undestroyable)
    : IRenderable(model, false), inner_model_(model, undestroyable) {}

void IInnerModel::translate(const Vector3d& offset) {
  guarded([&] { inner_model_.get()->translate(offset); });
}

bool IInnerModel::isPartOfMoveableChain(IJoint& joint, IBodyPoint& point) const {
  return guarded([&] {
    if (!joint.getObject() || !point.getObject()) {
      throw InterfaceException(InterfaceException::INVALID_BODYPOINT, "invalid body point");
    }
    return inner_model_.get()->isPartOfMoveableChain(*joint.getObject(), *point.getObject());
  });
}

Point3d ICoordSys::getOrigin() {
  return guarded([&] { return coord_sys_.get()->getOrigin(); });
}
Vector3d ICoordSys::getXAxis() {
  return guarded([&] { return coord_sys_.get()->getXAxis(); });
}
Vector3d ICoordSys::getYAxis() {
  return guarded([&] { return coord_sys_.get()->getYAxis(); });
}
Vector3d ICoordSys::getZAxis() {
  return guarded([&] { return coord_sys_.get()->getZAxis(); });
}

const Point3d& ITriangle3d::getPoint1() const { return triangle_.get()->p1; }
const Point3d& ITriangle3d::getPoint2() const { return triangle_.get()->p2; }
const Point3d& ITriangle3d::getPoint3() const { return triangle_.get()->p3; }

BodyPart IInnerModel::findBodyPart(const std::string& name) const {
  return guarded([&] {
    return BodyPart(inner_model_.get()->find<NSModelFoundation::SimpleBodyPart>(name), false);
  });
}

IBodyPoint IInnerModel::findBodyPoint(const std::string& name) const {
  return guarded([&] {
    return IBodyPoint(inner_model_.get()->find<NSModelFoundation::BodyPoint>(name), false);
  });
}

IJoint IInnerModel::findJoint(const std::string& name) const {
  return guarded(
      [&] { return IJoint(inner_model_.get()->find<NSModelFoundation::Joint>(name), false); });
}

void IInnerModel::rotate(AxisType axis, double angle) {
  guarded([&] {
    inner_model_.get()->rotate(static_cast<NSModelFoundation::InnerModel::AxisType>(axis), angle);
  });
}

}  // namespace NSInterface
}  // namespace NSKorvel
