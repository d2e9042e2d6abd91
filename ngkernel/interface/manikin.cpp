#include "ngkernel/interface/manikin.h"

#include "ngkernel/interface/body_points.h"

namespace NSKorvel {
namespace NSInterface {

const std::string& Manikin::getName() const {
  return guarded([&]() -> const std::string& { return manikin_.get()->getName(); });
}

std::string Manikin::getGender() {
  return guarded([&] { return manikin_.get()->getGender(); });
}

std::string Manikin::getSeat() {
  return guarded([&] { return manikin_.get()->getSeat(); });
}

std::string Manikin::getFlexibility() {
  return guarded([&] { return manikin_.get()->getFlexibility(); });
}

void Manikin::setFlexibility(const std::string& name) {
  guarded([&] { manikin_.get()->setFlexibility(name); });
}

std::string Manikin::getShoeModel() {
  return guarded([&] { return manikin_.get()->getShoeModel(); });
}

void Manikin::removeShoes(bool take_off_offsets) {
  guarded([&] { manikin_.get()->removeShoes(take_off_offsets); });
}

void Manikin::setUserdefName(const std::string& generic_name, const std::string& user_name) {
  guarded([&] { manikin_.get()->setUserDefName(generic_name, user_name); });
}

void Manikin::removeUserdefName(const std::string& name) {
  guarded([&] { manikin_.get()->removeUserDefName(name); });
}

std::string Manikin::mapNameToGenName(const std::string& name) const {
  return guarded([&] { return manikin_.get()->mapNameToGenName(name); });
}

void Manikin::mapNameToGenName(const std::string& name, std::string& owner,
                               std::string& local) const {
  guarded([&] { manikin_.get()->splitQualifiedName(name, owner, local); });
}

std::string Manikin::getGenName(const IBodyPoint& point) {
  if (!point.isValid()) {
    throw InterfaceException(InterfaceException::INVALID_BODYPOINT, "invalid body point");
  }
  return guarded([&] { return manikin_.get()->getGenName(*point.getObject()); });
}

Point3d Manikin::getWorldCoordinates(const std::string& name) {
  return guarded([&] { return manikin_.get()->getWorldCoordinates(name); });
}

}  // namespace NSInterface
}  // namespace NSKorvel
