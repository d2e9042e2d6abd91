#include "ngkernel/interface/surfaces.h"

#include "ngkernel/common_code/skin/skin_slice_point.h"

namespace NSKorvel {
namespace NSInterface {

NSCommonCode::NSSkin::SkinSlice& ISkinSlice::dof(int index) const {
  NSCommonCode::NSSkin::SkinSlice& slice = *skin_slice_.get();
  if (index < 0 || index >= slice.getNumDOFs()) {
    throw InterfaceException(InterfaceException::INVALID_DOF, "invalid degree of freedom");
  }
  return slice;
}

void ISkinSlice::setCurrentValue(int index, double value) {
  guarded([&] { dof(index).setCurrentValue(index, value); });
}

double ISkinSlice::getCurrentValue(int index) const {
  return guarded([&] { return dof(index).getCurrentValue(index); });
}

void ISkinSlice::getLimits(int index, double& lower, double& upper) const {
  guarded([&] { dof(index).getLimits(index, lower, upper); });
}

int ISkinSlice::getNumDOFs() const {
  return guarded([&] { return skin_slice_.get()->getNumDOFs(); });
}

const std::string& ISkinSlice::getDOFName(int index) const {
  return guarded([&]() -> const std::string& { return dof(index).getDOFName(index); });
}

const std::string& ISkinSlice::getName() const {
  return guarded([&]() -> const std::string& { return skin_slice_.get()->getName(); });
}

void IBSplineSurface::getLimits(double& u_min, double& u_max, double& v_min, double& v_max) const {
  guarded([&] { surface_.get()->getLimits(u_min, u_max, v_min, v_max); });
}

const std::vector<double>& IBSplineSurface::getUKnots() const {
  return guarded([&]() -> const std::vector<double>& { return surface_.get()->getUKnots(); });
}

const std::vector<double>& IBSplineSurface::getVKnots() const {
  return guarded([&]() -> const std::vector<double>& { return surface_.get()->getVKnots(); });
}

std::vector<std::vector<Point3d>> IBSplineSurface::getCtrlPoints() const {
  return guarded([&] { return surface_.get()->getCtrlPoints(); });
}

int IBSplineSurface::getUOrder() const {
  return guarded([&] { return surface_.get()->getUOrder(); });
}

int IBSplineSurface::getVOrder() const {
  return guarded([&] { return surface_.get()->getVOrder(); });
}

BodyPart IManSurf::getParent() {
  return guarded([&] { return BodyPart(man_surf_.get()->getParent(), false); });
}

const std::string& IManSurf::getName() const {
  return guarded([&]() -> const std::string& { return man_surf_.get()->getName(); });
}

BodyPart ISkinSlice::getBodyPart() {
  return guarded([&] { return BodyPart(skin_slice_.get()->getBodyPart(), false); });
}

long ISkinSlice::getNumOfSkinPoints() const {
  return guarded([&] { return static_cast<long>(skin_slice_.get()->getNumOfSkinPoints()); });
}

long ISkinSlice::getListOfSkinPoints(std::vector<ISkinPoint>& out) const {
  return guarded([&] {
    const auto& points = skin_slice_.get()->getPoints();
    out.reserve(out.size() + points.size());
    for (auto* point : points) out.emplace_back(point, false);
    return static_cast<long>(out.size());
  });
}

}  // namespace NSInterface
}  // namespace NSKorvel
