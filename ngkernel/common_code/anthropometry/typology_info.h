// How a manikin's anthropometry was produced from the typology data: gender,
// nation, age group, acceleration year, the typology type and the values of
// the three leading measures.  A manikin keeps a copy in its attribute
// "TypologyInfo", registered for "The anthropometry has changed": the first
// such change drops the type and the values (type "---", values -1) and ends
// the registrations, so the information reacts once.
//
// Stored as the element "Typology::TypologyInfo" with the attributes Gender,
// Nation, AgeGroup, AccelerationYear, Type, BodyHeight, SittingHeight and
// WaistCircumference; all eight are required on reading.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_ANTHROPOMETRY_TYPOLOGY_INFO_H
#define KORVEL_NGKERNEL_COMMON_CODE_ANTHROPOMETRY_TYPOLOGY_INFO_H

#include <string>

#include "ngkernel/common_code/anthropometry/typology.h"
#include "ngkernel/model_foundation/manikin/add_manikin_info.h"

namespace NSKorvel {

class Typology::TypologyInfo : public NSModelFoundation::AddManikinInfo {
 public:
  using IModelNode = NSModelFoundation::IModelNode;
  using OModelNode = NSModelFoundation::OModelNode;

  // Empty texts, year 0, no values (-1), no registrations.
  TypologyInfo() = default;
  // Reads the information from `node`; the name is not used.
  TypologyInfo(const IModelNode& node, const std::string& name);
  static NSModelFoundation::Storable* create(const IModelNode& node, const std::string& name);
  // Copies the eight fields; the copy listens to nothing.
  TypologyInfo(const TypologyInfo& other);
  TypologyInfo* clone() const override { return new TypologyInfo(*this); }

  static std::string getClassName() { return "Typology::TypologyInfo"; }
  std::string getClassNameForObject() const override { return getClassName(); }
  void save(OModelNode& node, OModelNode::SaveType type, bool qualified) const override;
  void restore(const IModelNode& node) override;

  const std::string& getGender() const { return gender_; }
  const std::string& getNation() const { return nation_; }
  const std::string& getAgeGroup() const { return ageGroup_; }
  const std::string& getType() const { return type_; }
  int getAccelerationYear() const { return accelerationYear_; }
  double getBodyHeight() const { return bodyHeight_; }
  double getWaistCircumference() const { return waistCircumference_; }
  double getSittingHeight() const { return sittingHeight_; }

  void setGender(const std::string& gender) { gender_ = gender; }
  void setNation(const std::string& nation) { nation_ = nation; }
  void setAgeGroup(const std::string& age_group) { ageGroup_ = age_group; }
  void setAccelerationYear(int year) { accelerationYear_ = year; }
  void setType(const std::string& type, double body_height, double waist_circumference,
               double sitting_height);

 private:
  // "The anthropometry has changed": drop type and values, stop listening.
  void invalidate(const NSModelFoundation::ChangeSender& sender,
                  const NSModelFoundation::Change& change) override;

  std::string gender_;
  std::string nation_;
  std::string ageGroup_;
  int accelerationYear_ = 0;
  std::string type_;
  double bodyHeight_ = -1.0;  // -1: no value
  double waistCircumference_ = -1.0;
  double sittingHeight_ = -1.0;
};

}  // namespace NSKorvel

#endif  // KORVEL_NGKERNEL_COMMON_CODE_ANTHROPOMETRY_TYPOLOGY_INFO_H
