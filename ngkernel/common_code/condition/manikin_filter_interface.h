// The view of one manikin that manikin filters are evaluated against: each
// operation answers one property that a condition can test.  Unknown numbers
// are answered with -1, unknown texts with the empty string.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_CONDITION_MANIKIN_FILTER_INTERFACE_H
#define KORVEL_NGKERNEL_COMMON_CODE_CONDITION_MANIKIN_FILTER_INTERFACE_H

#include <string>

namespace NSCommonCode {

class IManikinFilterInterface {
 public:
  virtual std::string Age() = 0;
  virtual std::string Agegroup() = 0;
  virtual std::string Role() = 0;
  virtual std::string Gender() = 0;
  virtual std::string Nation() = 0;
  // The body dimension of that name.
  virtual double Dim(const std::string& name) = 0;
  // The mass of the body part of that name.
  virtual double Weight(const std::string& part) = 0;
  virtual std::string ManikinID() = 0;
  virtual std::string Shoe() = 0;

 protected:
  // Views are not deleted through this interface.
  ~IManikinFilterInterface() = default;
};

}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_CONDITION_MANIKIN_FILTER_INTERFACE_H
