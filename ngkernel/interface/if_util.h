// Utilities that the flat interface and the object factory share: nations
// and age groups of the typology data, among others.
#ifndef KORVEL_NGKERNEL_INTERFACE_IF_UTIL_H
#define KORVEL_NGKERNEL_INTERFACE_IF_UTIL_H

#include <string>

#include "ngkernel/flat_interface/kvs_types.h"

namespace NSKorvel {
namespace NSInterface {

class IfUtil {
 public:
  // One age group of a nation and sex: its constant and its name as the
  // typology data spell it ("18-70", "18-29" ...).
  struct TAgeGroup {
    tTypologyAgeGroup ageGroup = AGE_UNKNOWN;
    std::string name;
  };
};

}  // namespace NSInterface
}  // namespace NSKorvel

#endif  // KORVEL_NGKERNEL_INTERFACE_IF_UTIL_H
