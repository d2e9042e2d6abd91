/*
 * Measures angles and distances between scene objects that are named by role. Each measurement
 * first resolves its roles to object names through the restriction and geometry maps, then asks
 * the geometry functions, and writes its outputs after success. The calculation over a parameter
 * list builds on these helpers and gathers the results by parameter name, and the single lookup
 * runs that whole calculation.
 */
#include "dbbmotsim/DesignParameter.h"

#include <cmath>

#include "dbbmotsim/MiscKGSFunctionality.h"
#include "misc/i_model_node.h"

namespace NSAnimCore {

DesignParameter::DesignParameter(const NS_XMLInputOutput::IModelNode& node) {
  parameterName_ = node.getStringAttribute("ParameterName");
  objectName1_ = node.getStringAttribute("ObjectName1");
  objectName2_ = node.getStringAttribute("ObjectName2");
  formula_ = node.getStringAttribute("Formula");
}

DesignParameter::DesignParameter(const std::string& parameterName, const std::string& objectName1,
                                 const std::string& objectName2, const std::string& formula)
    : parameterName_(parameterName),
      objectName1_(objectName1),
      objectName2_(objectName2),
      formula_(formula) {}

DesignParameter::~DesignParameter() = default;

}  // namespace NSAnimCore

bool AC_ResolveTaskObjectName(const NSAnimCore::tRestrictionMap& restrictions,
                              const std::string& role, const NSAnimCore::tEnvironmentMap& geometry,
                              std::string& objectName) {
  // Cleared first, so a role found in neither map gives an empty name and false, whatever the
  // caller passed in.
  objectName.clear();
  // Both maps are multimaps, and find may return any entry among equal keys, so the result is
  // predictable just for a role that is bound once in each map.
  const auto g = geometry.find(role);
  if (g != geometry.end()) objectName = g->second;
  const auto r = restrictions.find(role);
  // The restriction replaces the geometry binding even when its own name is empty; the role then
  // counts as unresolved. The bool of the pair plays no part here.
  if (r != restrictions.end()) objectName = r->second.first;
  return !objectName.empty();
}

bool AC_GetTaskObjectPosition(const std::string& role, const NSAnimCore::tEnvironmentMap& geometry,
                              const NSAnimCore::tRestrictionMap& restrictions, t3DPoint& position,
                              std::string* resolvedName) {
  std::string name;
  if (!AC_ResolveTaskObjectName(restrictions, role, geometry, name)) return false;
  long g = 0, l = 0, k = 0;
  bool valid = false;
  t3DPoint p{};
  // Both the return value and the valid flag must agree before the point is used. The call fills
  // locals, so position and resolvedName keep their old contents on failure.
  if (!AC_GetGeoObjectPosition(name, g, l, k, p, valid) || !valid) return false;
  position = p;
  if (resolvedName) *resolvedName = name;
  return true;
}

bool AC_ComputeTaskObjectDistance(t3DPoint& point1, t3DPoint& point2, const std::string& role1,
                                  const std::string& role2,
                                  const NSAnimCore::tEnvironmentMap& geometry,
                                  const NSAnimCore::tRestrictionMap& restrictions) {
  std::string name1, name2;
  if (!AC_ResolveTaskObjectName(restrictions, role1, geometry, name1) ||
      !AC_ResolveTaskObjectName(restrictions, role2, geometry, name2))
    return false;
  double distance = 0, dx = 0, dy = 0, dz = 0;
  t3DPoint p1{}, p2{};
  // A result of 0 means success. The distance and its components are dropped, because callers of
  // this function work from the two points.
  if (AC_ComputeObjectDistance(name1, name2, distance, dx, dy, dz, p1, p2) != 0) return false;
  point1 = p1;
  point2 = p2;
  return true;
}

bool AC_ComputeTaskObjectAngle(double& angle, const std::string& role1, const std::string& role2,
                               const NSAnimCore::tEnvironmentMap& geometry,
                               const NSAnimCore::tRestrictionMap& restrictions) {
  std::string name1, name2;
  if (!AC_ResolveTaskObjectName(restrictions, role1, geometry, name1) ||
      !AC_ResolveTaskObjectName(restrictions, role2, geometry, name2))
    return false;
  double a = 0;
  // As with the distance, 0 means success, and angle is left untouched otherwise.
  if (AC_ComputeObjectAngle(name1, name2, a) != 0) return false;
  angle = a;
  return true;
}

void AC_CalculateDesignParameters(
    NSAnimCore::tDesignValues& values, const NSAnimCore::tEnvironmentMap& geometry,
    const NSAnimCore::tRestrictionMap& restrictions,
    const std::vector<const NSAnimCore::DesignParameter*>& parameters) {
  values.clear();
  for (const NSAnimCore::DesignParameter* parameter : parameters) {
    if (!parameter) continue;
    const std::string& formula = parameter->getFormula();
    // Formula names are compared exactly, including case. A failed angle is stored as 0 and so
    // cannot be told from a measured 0; it also overwrites an earlier value of the same name,
    // whereas a failed distance leaves that value in place.
    if (formula == "ANGLE") {
      double angle = 0;
      if (!AC_ComputeTaskObjectAngle(angle, parameter->getObjectName1(),
                                     parameter->getObjectName2(), geometry, restrictions))
        angle = 0;
      values[parameter->getParameterName()] = angle;
      continue;
    }
    // Nothing is stored on failure, so a missing name in values tells the caller that the distance
    // could not be measured.
    t3DPoint p1{}, p2{};
    if (!AC_ComputeTaskObjectDistance(p1, p2, parameter->getObjectName1(),
                                      parameter->getObjectName2(), geometry, restrictions))
      continue;
    // The formulas all use this one pair of closest points, so DIST_X is the X gap between those
    // points, not the smallest gap along X. For (1, 2, 3) and (4, 6, 3) the differences are -3, -4
    // and 0: DIST gives 5, DIST_X 3, DIST_XY 5, DIST_XZ 3 and DIST_YZ 4. The signs drop out, so
    // results are not negative.
    const double dx = p1.x - p2.x, dy = p1.y - p2.y, dz = p1.z - p2.z;
    double value = 0;
    if (formula == "DIST")
      value = std::sqrt(dx * dx + dy * dy + dz * dz);
    else if (formula == "DIST_X")
      value = std::fabs(dx);
    else if (formula == "DIST_Y")
      value = std::fabs(dy);
    else if (formula == "DIST_Z")
      value = std::fabs(dz);
    else if (formula == "DIST_XY")
      value = std::sqrt(dy * dy + dx * dx);
    else if (formula == "DIST_XZ")
      value = std::sqrt(dz * dz + dx * dx);
    else if (formula == "DIST_YZ")
      value = std::sqrt(dz * dz + dy * dy);
    else
      continue;
    values[parameter->getParameterName()] = value;
  }
}

bool AC_GetDesignParameterValue(const std::string& name,
                                const NSAnimCore::tEnvironmentMap& geometry,
                                const NSAnimCore::tRestrictionMap& restrictions,
                                const std::vector<const NSAnimCore::DesignParameter*>& parameters,
                                double& value) {
  NSAnimCore::tDesignValues values;
  AC_CalculateDesignParameters(values, geometry, restrictions, parameters);
  // With several parameters of this name the last one that stored a value is found. When none did,
  // value keeps what the caller put there.
  const auto it = values.find(name);
  if (it == values.end()) return false;
  value = it->second;
  return true;
}
