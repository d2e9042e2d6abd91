/*
 * Computes the coordinates of a body point from formulas read from XML, each a sum of products.
 * The constructor files the terms by coordinate index and key-frame name. prepareEvaluation() then
 * stores object points and design values by name, and eval() adds up the terms, asking base() for
 * the number behind each factor. It has to run before eval() if a formula uses geometry, since
 * names not prepared count as 0.
 */
#include "dbbmotsim/ControlPoint.h"

#include <cmath>

#include "dbbmotsim/BaseException.h"
#include "dbbmotsim/MiscKGSFunctionality.h"
#include "misc/i_model_node.h"

namespace NSAnimCore {

namespace {

// The line comes from the caller because __LINE__ in here would always name this function. Since
// it never returns, the code after a failed lookup cannot reach an end iterator.
[[noreturn]] void Fail(int line, const std::string& message) {
  throw BaseException("ControlPoint", line, 70, message);
}

}  // namespace

int ControlPoint::coordinateName2Index(const std::string& name) {
  static const std::map<std::string, int> table = {{"X", 0}, {"Y", 1}, {"Z", 2}};
  const auto it = table.find(name);
  if (it == table.end()) Fail(__LINE__, "ControlPoint::coordinateName2Index");
  return it->second;
}

ControlPoint::ControlPoint(const NS_XMLInputOutput::IModelNode& node)
    : bodyPointName_(node.getStringAttribute("BodyPointName")) {
  for (const auto& coordinateNode : node.getNodes()) {
    const int coordinate = coordinateName2Index(coordinateNode.getStringAttribute("Coordinate"));
    std::map<std::string, std::list<Term>> byKeyFrame;
    for (const auto& keyFrameNode : coordinateNode.getNodes()) {
      // operator[] creates the list at first sight, so a key frame without terms is still known
      // and evaluates to 0. A repeated name appends its terms to the same list.
      std::list<Term>& terms = byKeyFrame[keyFrameNode.getStringAttribute("KeyFrameName")];
      for (const auto& termNode : keyFrameNode.getNodes()) {
        Term term;
        term.coefficient = termNode.getDoubleAttribute("Coefficient");
        for (const auto& factorNode : termNode.getNodes()) {
          Factor factor;
          const std::string element = factorNode.getNodeName();
          if (element == "MANIKIN_PARAMETER") {
            factor.kind = 0;
            factor.power = factorNode.getDoubleAttribute("Power");
            factor.parameter = factorNode.getStringAttribute("Parameter");
          } else if (element == "GEOMETRY_PARAMETER") {
            factor.kind = 1;
            factor.power = factorNode.getDoubleAttribute("Power");
            factor.objectName = factorNode.getStringAttribute("ObjectName");
            factor.coordinate = coordinateName2Index(factorNode.getStringAttribute("Coordinate"));
          } else {
            Fail(__LINE__, "ControlPoint: unknown factor element " + element);
          }
          term.factors.push_back(factor);
        }
        terms.push_back(term);
      }
    }
    // This replaces rather than merges: a second node for "X" discards the formulas of the first.
    formulas_[coordinate] = byKeyFrame;
  }
}

std::set<int> ControlPoint::getCoordinates() const {
  std::set<int> result;
  for (const auto& entry : formulas_) result.insert(entry.first);
  return result;
}

std::set<std::string> ControlPoint::getKeyFrameNames(int coordinate) const {
  const auto it = formulas_.find(coordinate);
  if (it == formulas_.end()) Fail(__LINE__, "ControlPoint::eval(), unknown coordinate index");
  std::set<std::string> result;
  for (const auto& entry : it->second) result.insert(entry.first);
  return result;
}

void ControlPoint::prepareEvaluation(const tEnvironmentMap& roles, const tEnvironmentMap& moreRoles,
                                     const tDesignValues& designValues) {
  // moreRoles comes second and so wins for a name in both maps. An object without a reference
  // point is skipped, which leaves any point already stored under that name. Nothing is cleared,
  // so entries of earlier calls remain until overwritten.
  for (const tEnvironmentMap* map : {&roles, &moreRoles})
    for (const auto& entry : *map) {
      t3DPoint point{0.0, 0.0, 0.0};
      if (AC_GetGeoObjectReferencePoint(entry.second, point) != 0) continue;
      preparedPoints_[entry.first] = {point.x, point.y, point.z};
    }
  for (const auto& entry : designValues) preparedValues_[entry.first] = entry.second;
}

double ControlPoint::base(int manikin, const Factor& factor) const {
  if (factor.kind == 0) {
    static const std::map<std::string, std::string> measures = {
        {"BODY_HEIGHT", "BODY_HEIGHT"},
        {"SITTING_HEIGHT", "SITTING_HEIGHT"},
        {"UPPER_ARM_LENGTH", "LOAL"},
        {"SHOULDER_WIDTH_DELTOIDAL", "LSBD"},
        {"LOWER_ARM_LENGTH_WITH_HAND", "LUALHD"}};
    const auto it = measures.find(factor.parameter);
    if (it == measures.end()) Fail(__LINE__, "");
    double value = 0.0;
    // A measure that cannot be obtained counts as 0.0, whereas a parameter name outside the table
    // throws.
    if (AC_GetBodyMeasure(manikin, it->second, value) != 0) return 0.0;
    return value;
  }
  const auto point = preparedPoints_.find(factor.objectName);
  // A point takes precedence over a design value of the same name. The factor's coordinate selects
  // a component of the point but has no effect on a design value.
  if (point != preparedPoints_.end()) return point->second[factor.coordinate];
  const auto value = preparedValues_.find(factor.objectName);
  if (value != preparedValues_.end()) return value->second;
  return 0.0;
}

double ControlPoint::eval(int manikin, int coordinate, const std::string& keyFrameName) const {
  const auto formulas = formulas_.find(coordinate);
  if (formulas == formulas_.end()) Fail(__LINE__, "ControlPoint::eval(), unknown coordinate index");
  const auto terms = formulas->second.find(keyFrameName);
  if (terms == formulas->second.end())
    Fail(__LINE__, "ControlPoint::eval(), unknown keyframe name" + keyFrameName);
  double sum = 0.0;
  for (const Term& term : terms->second) {
    // Starting at 1 lets a term without factors act as a constant. With bases 1800 and 2, powers 1
    // and 2 and coefficient 0.5, a term gives 0.5 * 1800 * 4 = 3600; a further factorless term of
    // 10 makes the sum 3610.
    double product = 1.0;
    for (const Factor& factor : term.factors)
      product *= std::pow(base(manikin, factor), factor.power);
    sum += term.coefficient * product;
  }
  return sum;
}

}  // namespace NSAnimCore
