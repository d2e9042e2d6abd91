// The definition of one degree of freedom for objects built in code rather
// than read from a model file (test models, generated chains).
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_DOF_SPEC_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_DOF_SPEC_H

#include <string>
#include <vector>

#include "ngkernel/model_foundation/base_mechanisms/math/modifiable.h"

namespace NSModelFoundation {

struct DOFSpec {
  std::string name;
  DegreeOfFreedom::Type type = DegreeOfFreedom::kPosture;
  double lower = 0.0;
  double upper = 0.0;
  double current = 0.0;
};

// Gives degree of freedom i of `m` the name, type, limits and value of
// specs[i] (the value as given, not clamped).  `m` has specs.size() degrees
// of freedom.
inline void applyDOFSpecs(Modifiable& m, const std::vector<DOFSpec>& specs) {
  for (int i = 0; i < static_cast<int>(specs.size()); ++i) {
    m.setDOFName(i, specs[i].name);
    m.setDOFType(i, specs[i].type);
    m.Modifiable::setLimits(i, specs[i].lower, specs[i].upper);
    m.Modifiable::setCurrentValue(i, specs[i].current);
  }
}

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_DOF_SPEC_H
