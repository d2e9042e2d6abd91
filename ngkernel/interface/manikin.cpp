#include "ngkernel/interface/manikin.h"

#include <memory>

#include "ngkernel/common_code/anthropometry/typology_info.h"
#include "ngkernel/interface/body_points.h"
#include "ngkernel/interface/typology_text.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/attribute.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/manikin/add_manikin_info.h"

namespace NSKorvel {
namespace NSInterface {

namespace {

// The caller string attribute of the role name.
const std::string kRoleNameAttribute = std::string("OOIf-") + NSModelFoundation::kAttrRoleName;

}  // namespace

const std::string& Manikin::getName() const {
  return guarded([&]() -> const std::string& { return manikin_.get()->getName(); });
}

std::string Manikin::getGender() {
  return guarded([&] { return manikin_.get()->getGender(); });
}

int Manikin::getChildAgeInMonth() const {
  return guarded([&] {
    const KorvelManikin& manikin = *manikin_.get();
    if (manikin.getGender() != "Child") {
      throw InterfaceException(InterfaceException::TYPOLOGY_NOT_VALID,
                               "Only children have a age in month");
    }
    return childAgeFromTypeText(typologyInfoOf(manikin).getType());
  });
}

std::string Manikin::getAgeGroup() const {
  return guarded([&] { return typologyInfoOf(*manikin_.get()).getAgeGroup(); });
}

std::string Manikin::getRoleName() const {
  return guarded([&] {
    const auto* attribute = dynamic_cast<const NSModelFoundation::StringAttr*>(
        manikin_.get()->getAttrList().findAttribute(kRoleNameAttribute));
    return attribute ? attribute->get() : std::string();
  });
}

void Manikin::setRoleName(const std::string& name) {
  guarded([&] {
    auto attribute = std::make_unique<NSModelFoundation::StringAttr>(kRoleNameAttribute, name);
    manikin_.get()->getAttrList().addAttribute(attribute.get(), true);
    attribute.release();
  });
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
