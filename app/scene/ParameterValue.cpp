/*
 * Evaluates parameters that are either a fixed number or the name of a measure, and converts
 * types, units and values to and from text. PV_CurrentMeasures() is the one shared state:
 * evalParameter reads it, so a changed measure must be stored there before parameters are
 * evaluated. Failed lookups by name throw a std::string, while an unknown parameter type throws a
 * literal, so callers have to catch both.
 */
#include "app/scene/ParameterValue.h"

#include "base/str.h"

double ParameterValue::eval(const CurrentMeasures& measures) const {
  if (Type == kFixed) return FixedValue;
  if (Type == kVariable) {
    auto it = measures.find(MeasureName);
    // A measure without a current value counts as 0 and does not throw.
    return it == measures.end() ? 0.0 : it->second;
  }
  throw "ParameterValue::eval(): Unknown Type";
}

const char* PV_TypeText(int type) {
  return type == ParameterValue::kFixed      ? "fixed"
         : type == ParameterValue::kVariable ? "variable"
                                             : "[unknown]";
}

// The match is exact: "Fixed" gives 0, as does the "[unknown]" of PV_TypeText.
int PV_TypeOfText(const std::string& text) {
  return text == "fixed"      ? ParameterValue::kFixed
         : text == "variable" ? ParameterValue::kVariable
                              : 0;
}

CurrentMeasures& PV_CurrentMeasures() {
  // Built on the first call, so it is ready even for code that runs during static initialisation.
  static CurrentMeasures measures;
  return measures;
}

// Returns a copy; changing it does not alter the set.
ParameterValue getParameter(const ParameterSet& set, const std::string& name) {
  auto it = set.find(name);
  if (it == set.end()) throw std::string("Parameter Value '") + name + "' not found!";
  return it->second;
}

double evalParameter(const ParameterSet& set, const std::string& name) {
  auto it = set.find(name);
  if (it == set.end()) throw std::string("Parameter/Measure ") + name + " not defined!";
  return it->second.eval(PV_CurrentMeasures());
}

void setFixedParameter(ParameterSet* set, const std::string& name, double value) {
  auto it = set->find(name);
  if (it == set->end()) throw std::string("Parameter Value '") + name + "' not found!";
  // The type must change along with the number, because eval ignores FixedValue for a variable
  // parameter. MeasureName is left as it was.
  it->second.Type = ParameterValue::kFixed;
  it->second.FixedValue = value;
}

// Without replace, the first entry of a name wins, including one already in the set; with it, the
// last wins. Values 1 and 2 for a new name give 1 or 2 accordingly.
void mergeParameters(ParameterSet* set, const std::vector<ParameterValue>& values, bool replace) {
  for (const ParameterValue& v : values) {
    if (replace)
      (*set)[v.Name] = v;
    else
      set->emplace(v.Name, v);
  }
}

void mergeParameterSet(ParameterSet* set, const ParameterSet& values, bool replace) {
  for (const auto& [name, v] : values) {
    if (replace)
      (*set)[name] = v;
    else
      set->emplace(name, v);
  }
}

std::set<std::string> getUsedMeasures(const ParameterSet& set) {
  std::set<std::string> used;
  // The type decides, so a measure name left in a fixed parameter is not counted.
  for (const auto& [name, v] : set)
    if (v.Type == ParameterValue::kVariable) used.insert(v.MeasureName);
  return used;
}

std::string PV_UnitTableText(int unit) {
  switch (unit) {
    case MeasureDefinition::kMillimetres:
      return "[mm]";
    case MeasureDefinition::kDegrees:
      // One byte, the degree sign in Latin-1; the file form uses plain "[deg]" instead.
      return "[\xB0]";
    case MeasureDefinition::kNoUnit:
      return "[]";
    default:
      return std::string();
  }
}

std::string PV_UnitFileText(int unit) {
  switch (unit) {
    case MeasureDefinition::kMillimetres:
      return "[mm]";
    case MeasureDefinition::kDegrees:
      return "[deg]";
    case MeasureDefinition::kNoUnit:
      return "[]";
    default:
      return std::string();
  }
}

// Reverses PV_UnitFileText. The table's degree text is not recognised and gives 0, like any
// unknown text.
int PV_UnitOfFileText(const std::string& text) {
  if (text == "[mm]") return MeasureDefinition::kMillimetres;
  if (text == "[deg]") return MeasureDefinition::kDegrees;
  if (text == "[]") return MeasureDefinition::kNoUnit;
  return 0;
}

// Differs from PV_UnitDecimals for measures without a unit, which get one decimal here and three
// there.
int PV_ShortDecimals(int unit) { return unit == MeasureDefinition::kDegrees ? 2 : 1; }

int PV_UnitDecimals(int unit) {
  switch (unit) {
    case MeasureDefinition::kMillimetres:
      return 1;
    case MeasureDefinition::kDegrees:
      return 2;
    case MeasureDefinition::kNoUnit:
      return 3;
    default:
      return 0;
  }
}

std::string PV_FormatValue(double value, int decimals) {
  char text[64];
  // A failed conversion gives an empty text.
  if (StrFromDoubleDP(text, sizeof text, value, decimals) != 0) return std::string();
  return text;
}

MeasureDefinition getMeasureDefinition(const MeasureDefinitions& definitions,
                                       const std::string& name) {
  for (const MeasureDefinition& d : definitions)
    if (d.Name == name) return d;
  throw std::string("Unknown Measure Name '") + name + "'!";
}

bool hasDuplicateMeasures(const MeasureDefinitions& definitions) {
  std::set<std::string> names;
  for (const MeasureDefinition& d : definitions) names.insert(d.Name);
  // Repeated names collapse in the set: A, B, A leaves 2 of 3. Two unnamed definitions count as
  // duplicates too.
  return names.size() < definitions.size();
}

// Moves the value only upwards and tells whether it moved: 12 with a lower limit of 15 becomes 15,
// while 15 stays and gives false.
bool raiseCurrentMeasure(CurrentMeasures* measures, const std::string& name, double lower) {
  auto it = measures->find(name);
  if (it == measures->end()) throw std::string("Unknown Measure: ") + name;
  if (it->second >= lower) return false;
  it->second = lower;
  return true;
}

bool lowerCurrentMeasure(CurrentMeasures* measures, const std::string& name, double upper) {
  auto it = measures->find(name);
  if (it == measures->end()) throw std::string("Unknown Measure: ") + name;
  // A value equal to the limit stays; 30 with an upper limit of 25 becomes 25.
  if (it->second <= upper) return false;
  it->second = upper;
  return true;
}
