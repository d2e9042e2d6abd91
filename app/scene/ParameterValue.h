// The numbers of the parametric scene: a parameter of a parametric object
// (fixed, or following a named body measure), the definition of a measure
// (its limits and unit), and the process-wide current values of the
// measures the scene's objects follow.
//
// Failures are thrown as texts: the unknown-measure and missing-parameter
// texts as std::string, the unknown-type text of ParameterValue::eval as a
// plain character string.  GUI thread only.
//
// Parameters (fixed, or following a measure), measure definitions with their
// units and formats, the current measures.
#ifndef KORVEL_APP_SCENE_PARAMETERVALUE_H
#define KORVEL_APP_SCENE_PARAMETERVALUE_H

#include <map>
#include <set>
#include <string>
#include <vector>

// Current value of every measure the scene follows, by name.
using CurrentMeasures = std::map<std::string, double>;

struct ParameterValue {
  enum { kFixed = 1, kVariable = 2 };
  enum { kGlobal = 0, kAxisX = 1, kAxisY = 2, kAxisZ = 3 };

  std::string Name;
  int Type = kFixed;
  double FixedValue = 0.0;
  std::string MeasureName;
  std::string ReferenceObject;  // empty: none; "[global]" names no object
  int Component = kGlobal;

  ParameterValue() = default;
  // A fixed parameter of the value, measured along the component's axis.
  ParameterValue(std::string name, double value, int component = kGlobal)
      : Name(std::move(name)), FixedValue(value), Component(component) {}

  // Type 1: the fixed value; type 2: the measure's current value (0.0 when
  // the map has none); any other type throws "ParameterValue::eval():
  // Unknown Type".
  double eval(const CurrentMeasures& measures) const;
};

// "fixed", "variable" or "[unknown]".
const char* PV_TypeText(int type);
// The type of such a text (anything else: 0).
int PV_TypeOfText(const std::string& text);

// The parameters of one object, ordered by name.
using ParameterSet = std::map<std::string, ParameterValue>;

// The process-wide current measures.
CurrentMeasures& PV_CurrentMeasures();

// A copy of the named parameter; throws "Parameter Value '<name>' not
// found!".
ParameterValue getParameter(const ParameterSet& set, const std::string& name);
// The named parameter evaluated against the process-wide measures; throws
// "Parameter/Measure <name> not defined!".
double evalParameter(const ParameterSet& set, const std::string& name);
// The named parameter (which must exist) becomes fixed at the value.
void setFixedParameter(ParameterSet* set, const std::string& name, double value);
// Inserts each value; one already present is replaced only with `replace`.
void mergeParameters(ParameterSet* set, const std::vector<ParameterValue>& values, bool replace);
void mergeParameterSet(ParameterSet* set, const ParameterSet& values, bool replace);
// The measure names of the variable parameters.
std::set<std::string> getUsedMeasures(const ParameterSet& set);

struct MeasureDefinition {
  enum { kMillimetres = 1, kDegrees = 2, kNoUnit = 3 };

  std::string Name;
  std::string Definition = "-";
  std::string Remark = "-";
  double LowerLimit = -5000.0;
  double UpperLimit = 5000.0;
  int Unit = kMillimetres;

  MeasureDefinition() = default;
  explicit MeasureDefinition(std::string name) : Name(std::move(name)) {}
};
using MeasureDefinitions = std::vector<MeasureDefinition>;

// The unit's text in tables ("[mm]", "[°]" with the Latin-1 degree sign,
// "[]", empty) and in the scene file ("[mm]", "[deg]", "[]", empty); the
// unit of a file text (0 for an unknown one).
std::string PV_UnitTableText(int unit);
std::string PV_UnitFileText(int unit);
int PV_UnitOfFileText(const std::string& text);
// Decimals of the short format (limits in the current-measures table) and
// of the unit format (current values, edited limits).
int PV_ShortDecimals(int unit);
int PV_UnitDecimals(int unit);
// The value as text with the decimals (the base library's conversion).
std::string PV_FormatValue(double value, int decimals);

// A copy of the named definition; throws "Unknown Measure Name '<name>'!".
MeasureDefinition getMeasureDefinition(const MeasureDefinitions& definitions,
                                       const std::string& name);
// True when two definitions share a name.
bool hasDuplicateMeasures(const MeasureDefinitions& definitions);
// The current value raised to a new lower limit / lowered to a new upper
// limit when it lies beyond it (true then); throws "Unknown Measure: <name>".
bool raiseCurrentMeasure(CurrentMeasures* measures, const std::string& name, double lower);
bool lowerCurrentMeasure(CurrentMeasures* measures, const std::string& name, double upper);

#endif  // KORVEL_APP_SCENE_PARAMETERVALUE_H
