// Reading a manikin's typology information and its type text.
#ifndef KORVEL_NGKERNEL_INTERFACE_TYPOLOGY_TEXT_H
#define KORVEL_NGKERNEL_INTERFACE_TYPOLOGY_TEXT_H

#include <string>

#include "ngkernel/common_code/anthropometry/typology_info.h"

namespace NSModelFoundation {
class BasicManikin;
}  // namespace NSModelFoundation

namespace NSKorvel {
namespace NSInterface {

// The manikin's typology information (attribute "TypologyInfo");
// InterfaceException 90074 "Manikin is missing its typology info" without
// one.
const Typology::TypologyInfo& typologyInfoOf(const NSModelFoundation::BasicManikin& manikin);

// A child's type text, the age in months, as a decimal integer (the whole
// text, optional sign, within int), also with the unit the typology writes
// after it ("48 m").  InterfaceException 90070 "Invalid type string"
// otherwise.
int childAgeFromTypeText(const std::string& type);

// InterfaceException 90070 "Invalid type string".
[[noreturn]] void throwInvalidTypeString();

}  // namespace NSInterface
}  // namespace NSKorvel

#endif  // KORVEL_NGKERNEL_INTERFACE_TYPOLOGY_TEXT_H
