// A prescribed value for some of the coordinates X, Y, Z of a body point.
// Never defined in the kernel: the run reads its values.
#ifndef KORVEL_DBBMOTSIM_CONTROLRESTRICTION_H
#define KORVEL_DBBMOTSIM_CONTROLRESTRICTION_H

#include <bitset>
#include <list>

#include "dbbmotsim/Restriction.h"

namespace NSAnimCore {

class ControlRestriction : public Restriction {
 public:
  // Each text that holds a number sets its coordinate; an empty or
  // unreadable text leaves it unset (value 0).
  ControlRestriction(const std::string& bodyPointName, const std::string& x, const std::string& y,
                     const std::string& z, const std::string& keyFrameName);
  ControlRestriction(const ControlRestriction&) = default;
  ControlRestriction* clone() const override;
  // Defines nothing: -1.
  int applyToManikin(int manikin) const override;
  std::ostream& print(std::ostream& out) const override;

  const std::string& getBodyPointName() const { return bodyPointName_; }
  // coordinate 0 X, 1 Y, 2 Z; false for any other.
  bool hasCoordinate(int coordinate) const;
  // The value (0 when unset) into value; whether it is set.
  bool getCoordinateValue(int coordinate, double& value) const;

 private:
  std::string bodyPointName_;
  std::bitset<3> mask_;
  tVector3 values_{0.0, 0.0, 0.0};
};

}  // namespace NSAnimCore

// The first control restriction of the list with that body point and key
// frame and a value for the coordinate; null when there is none or a name
// is empty.
const NSAnimCore::ControlRestriction* AC_FindControlRestriction(
    const std::list<const NSAnimCore::Restriction*>& restrictions, const std::string& bodyPointName,
    int coordinate, const std::string& keyFrameName);

#endif  // KORVEL_DBBMOTSIM_CONTROLRESTRICTION_H
