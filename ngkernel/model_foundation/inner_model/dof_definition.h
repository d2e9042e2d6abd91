// The definition of one degree of freedom for objects built in code rather
// than read from a model file (test models, generated chains).
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_DOF_DEFINITION_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_DOF_DEFINITION_H

#include <string>
#include <vector>

#include "ngkernel/model_foundation/base_mechanisms/math/modifiable.h"

namespace NSModelFoundation {

struct DOFDefinition {
  std::string name;
  DegreeOfFreedom::Type type = DegreeOfFreedom::kPosture;
  double lower = 0.0;
  double upper = 0.0;
  double current = 0.0;
};

// Gives degree of freedom i of `m` the name, type, limits and value of
// definitions[i] (the value as given, not clamped).  `m` has definitions.size() degrees
// of freedom.
inline void applyDOFDefinitions(Modifiable& m, const std::vector<DOFDefinition>& definitions) {
  for (int i = 0; i < static_cast<int>(definitions.size()); ++i) {
    m.setDOFName(i, definitions[i].name);
    m.setDOFType(i, definitions[i].type);
    m.Modifiable::setLimits(i, definitions[i].lower, definitions[i].upper);
    m.Modifiable::setCurrentValue(i, definitions[i].current);
  }
}

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_DOF_DEFINITION_H
