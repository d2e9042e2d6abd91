// Design parameters of a motion model: named measurements (an angle or a
// distance) between two scene objects that the model names by role.  A
// simulation task binds each role to a scene object; a restriction entry of
// the same name wins over the geometry binding.
#ifndef KORVEL_DBBMOTSIM_DESIGNPARAMETER_H
#define KORVEL_DBBMOTSIM_DESIGNPARAMETER_H

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/geomtypes.h"

namespace NS_XMLInputOutput {
class IModelNode;
}

namespace NSAnimCore {

using tEnvironmentMap = std::multimap<std::string, std::string>;
using tRestrictionMap = std::multimap<std::string, std::pair<std::string, bool>>;
using tDesignValues = std::map<std::string, double>;

class DesignParameter {
 public:
  // Reads ParameterName, ObjectName1, ObjectName2 and Formula (each
  // required; a missing one raises the XML layer's exception).
  explicit DesignParameter(const NS_XMLInputOutput::IModelNode& node);
  DesignParameter(const std::string& parameterName, const std::string& objectName1,
                  const std::string& objectName2, const std::string& formula);
  virtual ~DesignParameter();

  const std::string& getParameterName() const { return parameterName_; }
  const std::string& getObjectName1() const { return objectName1_; }
  const std::string& getObjectName2() const { return objectName2_; }
  const std::string& getFormula() const { return formula_; }

 private:
  std::string parameterName_;
  std::string objectName1_;
  std::string objectName2_;
  std::string formula_;
};

}  // namespace NSAnimCore

// The scene object bound to the role (restriction entry over geometry
// binding); true when it is not empty.
bool AC_ResolveTaskObjectName(const NSAnimCore::tRestrictionMap& restrictions,
                              const std::string& role, const NSAnimCore::tEnvironmentMap& geometry,
                              std::string& objectName);
// The position of the role's object; the resolved name into resolvedName
// when given.
bool AC_GetTaskObjectPosition(const std::string& role, const NSAnimCore::tEnvironmentMap& geometry,
                              const NSAnimCore::tRestrictionMap& restrictions, t3DPoint& position,
                              std::string* resolvedName = nullptr);
// The closest points of the two roles' objects.
bool AC_ComputeTaskObjectDistance(t3DPoint& point1, t3DPoint& point2, const std::string& role1,
                                  const std::string& role2,
                                  const NSAnimCore::tEnvironmentMap& geometry,
                                  const NSAnimCore::tRestrictionMap& restrictions);
// The angle (degrees, 0 to 90) of the two roles' objects.
bool AC_ComputeTaskObjectAngle(double& angle, const std::string& role1, const std::string& role2,
                               const NSAnimCore::tEnvironmentMap& geometry,
                               const NSAnimCore::tRestrictionMap& restrictions);
// Evaluates every parameter in list order into values (built anew): an
// ANGLE always stores (0 when it cannot be measured); a distance formula
// stores only when the distance can be computed; other formulas store
// nothing; a later parameter of the same name overwrites.
void AC_CalculateDesignParameters(
    NSAnimCore::tDesignValues& values, const NSAnimCore::tEnvironmentMap& geometry,
    const NSAnimCore::tRestrictionMap& restrictions,
    const std::vector<const NSAnimCore::DesignParameter*>& parameters);
// Evaluates all parameters and looks the name up (callers needing several
// values evaluate the map once instead).
bool AC_GetDesignParameterValue(const std::string& name,
                                const NSAnimCore::tEnvironmentMap& geometry,
                                const NSAnimCore::tRestrictionMap& restrictions,
                                const std::vector<const NSAnimCore::DesignParameter*>& parameters,
                                double& value);

#endif  // KORVEL_DBBMOTSIM_DESIGNPARAMETER_H
