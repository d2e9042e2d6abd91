// How a manikin's anthropometry was produced from the typology data: gender,
// nation, age group, acceleration year, the typology type and the values of
// the three leading measures.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_ANTHROPOMETRY_TYPOLOGY_INFO_H
#define KORVEL_NGKERNEL_COMMON_CODE_ANTHROPOMETRY_TYPOLOGY_INFO_H

#include <string>

#include "ngkernel/common_code/anthropometry/typology.h"

namespace NSKorvel {

class Typology::TypologyInfo {
 public:
  TypologyInfo() = default;
  TypologyInfo(const TypologyInfo& other) = default;
  virtual ~TypologyInfo() = default;
  virtual TypologyInfo* clone() const { return new TypologyInfo(*this); }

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
               double sitting_height) {
    type_ = type;
    bodyHeight_ = body_height;
    waistCircumference_ = waist_circumference;
    sittingHeight_ = sitting_height;
  }

 private:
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
