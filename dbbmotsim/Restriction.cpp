/*
 * Supplies the key frame text and the body that a pure virtual destructor still needs.
 */
#include "dbbmotsim/Restriction.h"

namespace NSAnimCore {

Restriction::~Restriction() = default;

std::ostream& Restriction::print(std::ostream& out) const {
  return out << "KeyFrameName=>" << keyFrameName_ << "< ";
}

}  // namespace NSAnimCore
