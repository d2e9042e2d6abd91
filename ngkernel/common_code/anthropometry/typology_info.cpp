/*
 * Carries the record of a manikin's typology choice through storage, copying and change notices.
 * The registration ties the class name to create, which builds an object through restore, the
 * counterpart of save. Setters fill the fields until a matching change notice reaches invalidate,
 * which resets part of them through setType.
 */
#include "ngkernel/common_code/anthropometry/typology_info.h"

#include <typeinfo>

#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"

namespace NSKorvel {

namespace {
// Uses the same getClassName() as the element name in save, so stored data and factory lookup
// change together.
const NSModelFoundation::RegisterStorable kRegistration(Typology::TypologyInfo::getClassName(),
                                                        &Typology::TypologyInfo::create,
                                                        typeid(Typology::TypologyInfo));
}  // namespace

// A virtual call made during construction runs this class's restore, even if a derived class
// overrides it.
Typology::TypologyInfo::TypologyInfo(const IModelNode& node, const std::string& /*name*/) {
  restore(node);
}

NSModelFoundation::Storable* Typology::TypologyInfo::create(const IModelNode& node,
                                                            const std::string& name) {
  return new TypologyInfo(node, name);
}

// A new field must be added to this list, or clone() silently resets it to its default.
Typology::TypologyInfo::TypologyInfo(const TypologyInfo& other)
    : AddManikinInfo(other),
      gender_(other.gender_),
      nation_(other.nation_),
      ageGroup_(other.ageGroup_),
      accelerationYear_(other.accelerationYear_),
      type_(other.type_),
      bodyHeight_(other.bodyHeight_),
      waistCircumference_(other.waistCircumference_),
      sittingHeight_(other.sittingHeight_) {}

// The three doubles follow the order KPH, TU, STL; the compiler cannot catch a swap. With only KPH
// given as class 3, buildAdultInfo passes "3--".
void Typology::TypologyInfo::setType(const std::string& type, double body_height,
                                     double waist_circumference, double sitting_height) {
  type_ = type;
  bodyHeight_ = body_height;
  waistCircumference_ = waist_circumference;
  sittingHeight_ = sitting_height;
}

void Typology::TypologyInfo::save(OModelNode& node, OModelNode::SaveType type,
                                  bool /*qualified*/) const {
  OModelNode element = node.createChild(getClassName(), type);
  element.setAttribute("Gender", gender_);
  element.setAttribute("Nation", nation_);
  element.setAttribute("AgeGroup", ageGroup_);
  element.setAttribute("AccelerationYear", accelerationYear_);
  element.setAttribute("Type", type_);
  element.setAttribute("BodyHeight", bodyHeight_);
  element.setAttribute("SittingHeight", sittingHeight_);
  element.setAttribute("WaistCircumference", waistCircumference_);
}

// Reads from the element itself, not from the parent that save receives. If a getter throws, the
// fields above it already hold new values.
void Typology::TypologyInfo::restore(const IModelNode& node) {
  gender_ = node.getStringAttribute("Gender");
  nation_ = node.getStringAttribute("Nation");
  ageGroup_ = node.getStringAttribute("AgeGroup");
  accelerationYear_ = node.getIntAttribute("AccelerationYear");
  type_ = node.getStringAttribute("Type");
  bodyHeight_ = node.getDoubleAttribute("BodyHeight");
  waistCircumference_ = node.getDoubleAttribute("WaistCircumference");
  sittingHeight_ = node.getDoubleAttribute("SittingHeight");
}

void Typology::TypologyInfo::invalidate(const NSModelFoundation::ChangeSender& /*sender*/,
                                        const NSModelFoundation::Change& change) {
  // Other changes leave both the data and the registrations untouched.
  if (change != NSModelFoundation::Change(NSModelFoundation::BasicManikin::kAnthropometryChanged))
    return;
  // Gender, nation, age group and year stay. "---" also arises when all three measures are given
  // by value, so only the -1 values mark the reset.
  setType("---", -1.0, -1.0, -1.0);
  removeAsListener();
}

}  // namespace NSKorvel
