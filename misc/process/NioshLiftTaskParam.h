// One lifting task of the NIOSH analysis: loads, frequency, duration,
// control, coupling and the hand locations at both ends, with the valid
// range of every value and checks that name the nearest valid value.
#ifndef KORVEL_MISC_PROCESS_NIOSHLIFTTASKPARAM_H
#define KORVEL_MISC_PROCESS_NIOSHLIFTTASKPARAM_H

#include "misc/process/nioshkernel.h"

// Holds the input of one lift as plain values and publishes the limits those values have to
// respect. The inline setters store whatever they are given, so code that takes input from outside
// runs the static checks first and stores afterwards. Those checks work on their arguments alone,
// which lets a caller test a value before a task object exists. The record constructor and
// toRecord connect the class with tNioshLiftTaskParam. The upper frequency limit is no constant:
// it follows from the duration and the hand height.
class NioshLiftTaskParam {
 public:
  NioshLiftTaskParam() = default;
  // Explicit, so that a record does not turn into a task silently where a NioshLiftTaskParam is
  // expected.
  explicit NioshLiftTaskParam(const tNioshLiftTaskParam& record);
  NioshLiftTaskParam(const NioshLiftTaskParam&) = default;
  NioshLiftTaskParam& operator=(const NioshLiftTaskParam&) = default;
  ~NioshLiftTaskParam() = default;

  tNioshLiftTaskParam toRecord() const;

  unsigned int getId() const { return id; }
  double getAverageWeight() const { return averageWeight; }
  double getMaxWeight() const { return maxWeight; }
  double getFrequency() const { return frequency; }
  tNioshLiftDuration getLiftDuration() const { return liftDuration; }
  tNioshLiftSignCntrl getControl() const { return control; }
  tNioshLiftCoupling getCouplingClass() const { return couplingClass; }
  double getHorizontalStartLocation() const { return horizontalStartLocation; }
  double getVerticalStartLocation() const { return verticalStartLocation; }
  double getAsymmetryStartAngle() const { return asymmetryStartAngle; }
  double getHorizontalEndLocation() const { return horizontalEndLocation; }
  double getVerticalEndLocation() const { return verticalEndLocation; }
  double getAsymmetryEndAngle() const { return asymmetryEndAngle; }
  tNioshLiftLocation getStartLocation() const;
  tNioshLiftLocation getEndLocation() const;

  // None of these inline setters checks or corrects its argument: setFrequency(0.1) stores 0.1
  // although the minimum is 0.2.
  void setId(unsigned int v) { id = v; }
  void setAverageWeight(double v) { averageWeight = v; }
  void setMaxWeight(double v) { maxWeight = v; }
  void setFrequency(double v) { frequency = v; }
  void setLiftDuration(tNioshLiftDuration v) { liftDuration = v; }
  void setControl(tNioshLiftSignCntrl v) { control = v; }
  void setCouplingClass(tNioshLiftCoupling v) { couplingClass = v; }
  // There is no setter for a single coordinate. To change one, get the location, alter it and set
  // it back.
  void setStartLocation(const tNioshLiftLocation& l);
  void setEndLocation(const tNioshLiftLocation& l);

  // The maximum frequency of the task's duration at the vertical location
  // of that end (ProcessError 5 for another location).
  double getMaxFrequency(tNioshLocation location) const;
  // Static form for values that are not in a task yet, such as a new duration tried against a
  // given hand height.
  static double getMaxFrequency(tNioshLiftDuration duration, double vertical);

  static double getMinWeight() { return 0.0; }
  // These are the metric limits of the NIOSH lifting equation: locations in centimetres, angles in
  // degrees. NioshManUtil delivers millimetres and radians, so its results need converting first;
  // 400 mm is 40 here and lies inside 25 to 63.
  static double getMinHorizontalLocation() { return 25.0; }
  static double getMaxHorizontalLocation() { return 63.0; }
  static double getMinVerticalLocation() { return 0.0; }
  static double getMaxVerticalLocation() { return 175.0; }
  static double getMinAsymmetryAngle() { return 0.0; }
  static double getMaxAsymmetryAngle() { return 135.0; }
  static double getMinFrequency() { return 0.2; }

  // True when valid; `nearest` receives the nearest valid value of an
  // invalid one, `lower` and `upper` always the bounds.  A value that is
  // not a number is invalid.
  static bool checkInterval(double value, double lower, double upper, double& nearest);
  // Takes no upper bound, so it suits a quantity that is limited from below alone.
  static bool checkRightOpenInterval(double value, double lower, double& nearest);
  static bool checkWeight(double w);
  static bool checkWeight(double w, double& nearest);
  static bool checkWeight(double w, double& nearest, double& lower);
  static bool checkMaxWeight(double w);
  static bool checkMaxWeight(double w, double& nearest);
  // The average is judged against the maximum weight, so a changed maximum calls for a new check
  // of the average.
  static bool checkAverageWeight(double average, double maximum);
  static bool checkAverageWeight(double average, double maximum, double& nearest);
  static bool checkAverageWeight(double average, double maximum, double& nearest, double& lower,
                                 double& upper);
  static bool checkHorizontalLocation(double h);
  static bool checkHorizontalLocation(double h, double& nearest);
  static bool checkHorizontalLocation(double h, double& nearest, double& lower, double& upper);
  static bool checkVerticalLocation(double v);
  static bool checkVerticalLocation(double v, double& nearest);
  static bool checkVerticalLocation(double v, double& nearest, double& lower, double& upper);
  static bool checkAsymmetryAngle(double a);
  static bool checkAsymmetryAngle(double a, double& nearest);
  static bool checkAsymmetryAngle(double a, double& nearest, double& lower, double& upper);
  // Compares with 0 only: a nonzero value passes even if it matches no enumerator. The next two
  // checks work the same way.
  static bool checkLiftDuration(tNioshLiftDuration d) { return d != 0; }
  static bool checkControl(tNioshLiftSignCntrl c) { return c != 0; }
  static bool checkCouplingClass(tNioshLiftCoupling c) { return c != 0; }
  // Needs both hand heights because the highest allowed frequency depends on the vertical
  // location. Changing the duration or either height can make a stored frequency invalid.
  static bool checkFrequency(double f, tNioshLiftDuration d, double vStart, double vEnd);
  static bool checkFrequency(double f, tNioshLiftDuration d, double vStart, double vEnd,
                             double& nearest);
  static bool checkFrequency(double f, tNioshLiftDuration d, double vStart, double vEnd,
                             double& nearest, double& lower, double& upper);
  static bool checkFrequency(double f, tNioshLiftDuration d, double vStart, double vEnd,
                             double& nearest, double& lower, double& upper, bool& outStart,
                             bool& outEnd);

 private:
  unsigned int id = 0;
  double averageWeight = 0.0;
  double maxWeight = 0.0;
  // Starts below the minimum of 0.2, so a default-built task still needs a frequency.
  double frequency = 0.0;
  tNioshLiftDuration liftDuration = NLD_NOT_SET;
  tNioshLiftSignCntrl control = NLC_NOT_SET;
  tNioshLiftCoupling couplingClass = NLCP_NOT_SET;
  double horizontalStartLocation = 0.0;
  double verticalStartLocation = 0.0;
  double asymmetryStartAngle = 0.0;
  double horizontalEndLocation = 0.0;
  double verticalEndLocation = 0.0;
  double asymmetryEndAngle = 0.0;
};

#endif  // KORVEL_MISC_PROCESS_NIOSHLIFTTASKPARAM_H
