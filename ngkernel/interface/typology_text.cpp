/*
 * Finds the typology record attached to a manikin and turns a child's type text into a number of
 * months. Both report failure by InterfaceException, so callers never get a null or a default age.
 */
#include "ngkernel/interface/typology_text.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "ngkernel/interface/interface_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/attribute.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/manikin/add_manikin_info.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"

namespace NSKorvel {
namespace NSInterface {

const Typology::TypologyInfo& typologyInfoOf(const NSModelFoundation::BasicManikin& manikin) {
  // A missing attribute, one of another class and one without typology data all end as a null
  // `info`, so a single check covers them.
  const auto* attribute = dynamic_cast<const NSModelFoundation::AddManikinInfoAttr*>(
      manikin.getAttrList().findAttribute(NSModelFoundation::kAttrTypologyInfo));
  const auto* info =
      attribute ? dynamic_cast<const Typology::TypologyInfo*>(attribute->get()) : nullptr;
  if (!info) {
    throw InterfaceException(InterfaceException::NO_TYPOLOGY_INFO,
                             "Manikin is missing its typology info");
  }
  return *info;
}

void throwInvalidTypeString() {
  throw InterfaceException(InterfaceException::NO_MAPPING, "Invalid type string");
}

int childAgeFromTypeText(const std::string& type) {
  // strtol would skip leading white space; the text must start with the number.
  if (type.empty() || !(type[0] == '-' || type[0] == '+' || (type[0] >= '0' && type[0] <= '9'))) {
    throwInvalidTypeString();
  }
  // strtol sets errno on overflow but never clears it, so an old ERANGE would reject a good
  // number.
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(type.c_str(), &end, 10);
  // The typology writes a child's age with its unit, "48 m".
  if (std::strcmp(end, " m") == 0) end += 2;
  // "48 m" has its unit skipped and ends at the terminator; "48 mm" does not. A lone "-" converts
  // nothing, leaving `end` at the start.
  if (end == type.c_str() || *end != '\0' || errno == ERANGE || value < INT_MIN ||
      value > INT_MAX) {
    throwInvalidTypeString();
  }
  return static_cast<int>(value);
}

}  // namespace NSInterface
}  // namespace NSKorvel
