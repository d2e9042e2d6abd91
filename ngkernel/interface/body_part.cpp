#include "ngkernel/interface/body_part.h"

#include <algorithm>

#include "ngkernel/interface/body_points.h"
#include "ngkernel/model_foundation/inner_model/joint.h"

namespace NSKorvel {
namespace NSInterface {

NSModelFoundation::SimpleBodyPart& BodyPart::dof(int index) const {
  NSModelFoundation::SimpleBodyPart& part = *body_part_.get();
  if (index < 0 || index >= part.getNumDOFs()) {
    throw InterfaceException(InterfaceException::INVALID_DOF, "invalid degree of freedom");
  }
  return part;
}

const std::string& BodyPart::getName() const {
  return guarded([&]() -> const std::string& { return body_part_.get()->getName(); });
}

int BodyPart::getNumDOFs() const {
  return guarded([&] { return body_part_.get()->getNumDOFs(); });
}

const std::string& BodyPart::getDOFName(int index) const {
  return guarded([&]() -> const std::string& { return dof(index).getDOFName(index); });
}

void BodyPart::getLimits(int index, double& lower, double& upper) const {
  guarded([&] { dof(index).getLimits(index, lower, upper); });
}

double BodyPart::getCurrentValue(int index) const {
  return guarded([&] { return dof(index).getCurrentValue(index); });
}

void BodyPart::setCurrentValue(int index, double value) {
  guarded([&] { dof(index).setCurrentValue(index, value); });
}

Matrix3d BodyPart::getScalingTrafo() const {
  return guarded([&] { return body_part_.get()->getScalingTrafo(); });
}

BodyPart BodyPart::getPredecessor() {
  return guarded([&] { return BodyPart(body_part_.get()->getPredecessor(), false); });
}

IJoint BodyPart::getStartJoint() {
  return guarded([&] { return IJoint(body_part_.get()->getStartJoint(), false); });
}

namespace {

// The facades of `parts` ordered by name.
std::vector<BodyPart> ByName(std::vector<NSModelFoundation::SimpleBodyPart*> parts) {
  std::sort(parts.begin(), parts.end(),
            [](const auto* a, const auto* b) { return a->getName() < b->getName(); });
  std::vector<BodyPart> facades;
  facades.reserve(parts.size());
  for (auto* part : parts) facades.emplace_back(part, false);
  return facades;
}

}  // namespace

std::vector<BodyPart> BodyPart::getSuccessors() const {
  return guarded([&] {
    // The kernel's set is ordered by address; the facade orders by name.
    const auto kernel = body_part_.get()->getSuccessors();
    return ByName({kernel.begin(), kernel.end()});
  });
}

std::vector<BodyPart> BodyPart::getDirectSuccessors() const {
  return guarded([&] {
    NSModelFoundation::SimpleBodyPart* self = body_part_.get();
    std::vector<NSModelFoundation::SimpleBodyPart*> parts;
    for (NSModelFoundation::BodyPoint* point : self->getBodyPoints()) {
      auto* joint = dynamic_cast<NSModelFoundation::Joint*>(point);
      NSModelFoundation::SimpleBodyPart* next = joint ? joint->getSuccessorPtr() : nullptr;
      if (next && next->getPredecessor() == self &&
          std::find(parts.begin(), parts.end(), next) == parts.end())
        parts.push_back(next);
    }
    return ByName(std::move(parts));
  });
}

ICoordSys BodyPart::getCoordSys() {
  return guarded([&] {
    return ICoordSys(new NSModelFoundation::CoordSys(body_part_.get()->getCoordSys()), true);
  });
}

}  // namespace NSInterface
}  // namespace NSKorvel
