/*
 * Turns up to three coordinate texts into a bit mask and three numbers, and finds the matching
 * restriction in a mixed list. The mask and the values are filled in the constructor; the queries,
 * print and the search then read them. The mask decides whether a coordinate is prescribed,
 * because 0 is also a valid prescribed value.
 */
#include "dbbmotsim/ControlRestriction.h"

#include <cstdio>

namespace NSAnimCore {

ControlRestriction::ControlRestriction(const std::string& bodyPointName, const std::string& x,
                                       const std::string& y, const std::string& z,
                                       const std::string& keyFrameName)
    : Restriction(keyFrameName, true), bodyPointName_(bodyPointName) {
  const std::string* texts[3] = {&x, &y, &z};
  for (int i = 0; i < 3; ++i) {
    double value = 0.0;
    // Reading stops at the first character that cannot belong to the number, so "12.5mm" sets
    // 12.5, while "abc" leaves the bit clear.
    if (!texts[i]->empty() && std::sscanf(texts[i]->c_str(), "%lf", &value) == 1) {
      mask_.set(i);
      values_[i] = value;
    }
  }
}

ControlRestriction* ControlRestriction::clone() const { return new ControlRestriction(*this); }

int ControlRestriction::applyToManikin(int) const { return -1; }

bool ControlRestriction::hasCoordinate(int coordinate) const {
  return coordinate >= 0 && coordinate < 3 && mask_.test(coordinate);
}

bool ControlRestriction::getCoordinateValue(int coordinate, double& value) const {
  if (coordinate < 0 || coordinate >= 3) {
    value = 0.0;
    return false;
  }
  value = values_[coordinate];
  return mask_.test(coordinate);
}

std::ostream& ControlRestriction::print(std::ostream& out) const {
  out << "ControlRestriction: "
      << "BodyPointName=>" << bodyPointName_ << "< ";
  static const char* const names[3] = {", CoordinateX=>", ", CoordinateY=>", ", CoordinateZ=>"};
  for (int i = 0; i < 3; ++i)
    if (mask_.test(i)) out << names[i] << values_[i] << "< ";
  return Restriction::print(out);
}

}  // namespace NSAnimCore

const NSAnimCore::ControlRestriction* AC_FindControlRestriction(
    const std::list<const NSAnimCore::Restriction*>& restrictions, const std::string& bodyPointName,
    int coordinate, const std::string& keyFrameName) {
  if (bodyPointName.empty() || keyFrameName.empty()) return nullptr;
  for (const NSAnimCore::Restriction* restriction : restrictions) {
    const auto* control = dynamic_cast<const NSAnimCore::ControlRestriction*>(restriction);
    // The cast yields null for other kinds of restriction, so they are skipped. An entry with the
    // right names but without this coordinate is passed over too: if the first sets X and a second
    // sets Z, asking for 2 returns the second.
    if (control && control->getBodyPointName() == bodyPointName &&
        control->getKeyFrameName() == keyFrameName && control->hasCoordinate(coordinate))
      return control;
  }
  return nullptr;
}
