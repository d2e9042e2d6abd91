// Reading the type text of a typology information.
#ifndef KORVEL_NGKERNEL_INTERFACE_TYPOLOGY_TEXT_H
#define KORVEL_NGKERNEL_INTERFACE_TYPOLOGY_TEXT_H

#include <string>

namespace NSKorvel {
namespace NSInterface {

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
