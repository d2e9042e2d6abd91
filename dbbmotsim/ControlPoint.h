// The target value of a body point's X, Y or Z coordinate at named key
// frames, as a sum of terms, each a coefficient times powers of body
// measures of the manikin and of coordinates of task objects or design
// parameter values.
#ifndef KORVEL_DBBMOTSIM_CONTROLPOINT_H
#define KORVEL_DBBMOTSIM_CONTROLPOINT_H

#include <array>
#include <list>
#include <map>
#include <set>
#include <string>

#include "dbbmotsim/DesignParameter.h"

namespace NS_XMLInputOutput {
class IModelNode;
}

namespace NSAnimCore {

class ControlPoint {
 public:
  struct Factor {
    int kind = 0;  // 0 a body measure, 1 a task object coordinate or design value
    double power = 0.0;
    std::string parameter;   // body measure (kind 0)
    std::string objectName;  // role or design parameter (kind 1)
    int coordinate = 0;      // 0 X, 1 Y, 2 Z (kind 1)
  };
  struct Term {
    double coefficient = 0.0;
    std::list<Factor> factors;
  };
  using tFormulas = std::map<int, std::map<std::string, std::list<Term>>>;

  // From CONTROL_POINT; BaseException 70 for an unknown coordinate letter or
  // a factor element other than MANIKIN_PARAMETER or GEOMETRY_PARAMETER.
  explicit ControlPoint(const NS_XMLInputOutput::IModelNode& node);

  std::string getBodyPointName() const { return bodyPointName_; }
  static int coordinateName2Index(const std::string& name);
  std::set<int> getCoordinates() const;
  std::set<std::string> getKeyFrameNames(int coordinate) const;

  // The reference point of every role's object (the origin projected onto
  // lines and planes; a role whose object cannot be read stores nothing),
  // then the design values.  Entries are added or overwritten.
  void prepareEvaluation(const tEnvironmentMap& roles, const tEnvironmentMap& moreRoles,
                         const tDesignValues& designValues);
  double eval(int manikin, int coordinate, const std::string& keyFrameName) const;

  const tFormulas& getFormulas() const { return formulas_; }

 private:
  double base(int manikin, const Factor& factor) const;

  std::string bodyPointName_;
  tFormulas formulas_;
  std::map<std::string, std::array<double, 3>> preparedPoints_;
  std::map<std::string, double> preparedValues_;
};

}  // namespace NSAnimCore

#endif  // KORVEL_DBBMOTSIM_CONTROLPOINT_H
