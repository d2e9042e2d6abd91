#include "ngkernel/interface/body_points.h"

#include "ngkernel/interface/body_part.h"

namespace NSKorvel {
namespace NSInterface {

Point3d IBodyPoint::getWorldCoordinates() {
  return guarded([&] { return body_point_.get()->getWorldCoordinates(); });
}

Vector3d IBodyPoint::getNormal() {
  return guarded([&] { return body_point_.get()->getNormal(); });
}

const std::string& IBodyPoint::getName() const {
  return guarded([&]() -> const std::string& { return body_point_.get()->getName(); });
}

NSModelFoundation::Joint& IJoint::dof(int index) const {
  NSModelFoundation::Joint& joint = *joint_.get();
  if (index < 0 || index >= joint.getNumDOFs()) {
    throw InterfaceException(InterfaceException::INVALID_DOF, "invalid degree of freedom");
  }
  return joint;
}

void IJoint::setLimits(int index, double lower, double upper) {
  guarded([&] { dof(index).setLimits(index, lower, upper); });
}

void IJoint::getLimits(int index, double& lower, double& upper) const {
  guarded([&] { dof(index).getLimits(index, lower, upper); });
}

void IJoint::setCurrentValue(int index, double value) {
  guarded([&] { dof(index).setCurrentValue(index, value); });
}

double IJoint::getCurrentValue(int index) const {
  return guarded([&] { return dof(index).getCurrentValue(index); });
}

int IJoint::getNumDOFs() const {
  return guarded([&] { return joint_.get()->getNumDOFs(); });
}

const std::string& IJoint::getDOFName(int index) const {
  return guarded([&]() -> const std::string& { return dof(index).getDOFName(index); });
}

ICoordSys IJoint::getRotationCoordSys() {
  return guarded([&] {
    return ICoordSys(new NSModelFoundation::CoordSys(joint_.get()->getRotationCoordSys()), true);
  });
}

Vector3d IJoint::getTransformationAxis(int index) {
  return guarded([&] { return dof(index).getTransformationAxis(index); });
}

Matrix3d IJoint::getEntryPermutation() {
  return guarded([&] { return joint_.get()->getEntryPermutation(); });
}

Matrix3d IJoint::getExitPermutation() {
  return guarded([&] { return joint_.get()->getExitPermutation(); });
}

double ICenterOfGravity::getMass() const {
  return guarded([&] { return cog_.get()->getMass(); });
}

BodyPart IBodyPoint::getParent() {
  return guarded([&] { return BodyPart(body_point_.get()->getParentPtr(), false); });
}

IBodyPoint::Activity IBodyPoint::getActivity() const {
  return guarded([&] { return static_cast<Activity>(body_point_.get()->getActivity()); });
}

void IBodyPoint::setActivity(Activity activity) {
  guarded([&] { body_point_.get()->setActivity(activity); });
}

BodyPart IJoint::getSuccessorBodyPart() {
  return guarded([&] { return BodyPart(&joint_.get()->getSuccessorBodyPart(), false); });
}

}  // namespace NSInterface
}  // namespace NSKorvel
