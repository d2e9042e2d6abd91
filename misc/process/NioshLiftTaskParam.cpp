/*
 * Holds one lifting task, copies it to and from its flat record, and supplies the range checks for
 * its values. The constructor and the setters take values unchecked; callers run the static
 * checks, whose shorter overloads pass on to a fuller one. A failed check returns false and can
 * give the nearest allowed value, so the caller may either refuse or correct. The frequency limit
 * depends on the duration and on both vertical locations and comes from NioshLiftCalc.
 */
#include "misc/process/NioshLiftTaskParam.h"

#include <algorithm>

#include "misc/process/NioshLiftCalc.h"
#include "misc/process/errors.h"

// The fields are copied as they are, enumerations included, so the record must have passed
// NioshLiftParam::checkParameters first.
NioshLiftTaskParam::NioshLiftTaskParam(const tNioshLiftTaskParam& r)
    : id(r.id),
      averageWeight(r.averageWeight),
      maxWeight(r.maxWeight),
      frequency(r.frequency),
      liftDuration(r.liftDuration),
      control(r.control),
      couplingClass(r.couplingClass),
      horizontalStartLocation(r.horizontalStartLocation),
      verticalStartLocation(r.verticalStartLocation),
      asymmetryStartAngle(r.asymmetryStartAngle),
      horizontalEndLocation(r.horizontalEndLocation),
      verticalEndLocation(r.verticalEndLocation),
      asymmetryEndAngle(r.asymmetryEndAngle) {}

// The counterpart of the constructor: a new field must be added to both, or it is lost on the way.
tNioshLiftTaskParam NioshLiftTaskParam::toRecord() const {
  tNioshLiftTaskParam r{};
  r.id = id;
  r.averageWeight = averageWeight;
  r.maxWeight = maxWeight;
  r.frequency = frequency;
  r.liftDuration = liftDuration;
  r.control = control;
  r.couplingClass = couplingClass;
  r.horizontalStartLocation = horizontalStartLocation;
  r.verticalStartLocation = verticalStartLocation;
  r.asymmetryStartAngle = asymmetryStartAngle;
  r.horizontalEndLocation = horizontalEndLocation;
  r.verticalEndLocation = verticalEndLocation;
  r.asymmetryEndAngle = asymmetryEndAngle;
  return r;
}

tNioshLiftLocation NioshLiftTaskParam::getStartLocation() const {
  // Filled by position, so the order must follow the members of tNioshLiftLocation: horizontal,
  // vertical, asymmetry.
  return {horizontalStartLocation, verticalStartLocation, asymmetryStartAngle};
}

tNioshLiftLocation NioshLiftTaskParam::getEndLocation() const {
  return {horizontalEndLocation, verticalEndLocation, asymmetryEndAngle};
}

void NioshLiftTaskParam::setStartLocation(const tNioshLiftLocation& l) {
  horizontalStartLocation = l.horizontal;
  verticalStartLocation = l.vertical;
  asymmetryStartAngle = l.asymmetry;
}

void NioshLiftTaskParam::setEndLocation(const tNioshLiftLocation& l) {
  horizontalEndLocation = l.horizontal;
  verticalEndLocation = l.vertical;
  asymmetryEndAngle = l.asymmetry;
}

// Uses the stored vertical location of the end asked for, so the start and end of one task can
// have different limits. Another location value throws.
double NioshLiftTaskParam::getMaxFrequency(tNioshLocation location) const {
  if (location == NL_START) return getMaxFrequency(liftDuration, verticalStartLocation);
  if (location == NL_END) return getMaxFrequency(liftDuration, verticalEndLocation);
  throw ProcessError(PROCERR_INVALID_VALUE, "NioshLiftTaskParam", __LINE__);
}

double NioshLiftTaskParam::getMaxFrequency(tNioshLiftDuration duration, double vertical) {
  return NioshLiftCalc::getMaxFrequency(duration, vertical);
}

bool NioshLiftTaskParam::checkInterval(double value, double lower, double upper, double& nearest) {
  // Both bounds belong to the range. nearest is left alone on success, which lets callers pass the
  // variable under test. With bounds 10 and 20, a value of 25 gives 20 and a value of 5 gives 10.
  if (lower <= value && value <= upper) return true;
  // Below, and not a number, name the lower bound.
  nearest = value > upper ? upper : lower;
  return false;
}

bool NioshLiftTaskParam::checkRightOpenInterval(double value, double lower, double& nearest) {
  // There is no upper limit. A NaN fails this comparison and so gets the lower bound.
  if (value >= lower) return true;
  nearest = lower;
  return false;
}

bool NioshLiftTaskParam::checkWeight(double w) {
  double n = 0;
  return checkWeight(w, n);
}
bool NioshLiftTaskParam::checkWeight(double w, double& nearest) {
  return checkRightOpenInterval(w, getMinWeight(), nearest);
}
bool NioshLiftTaskParam::checkWeight(double w, double& nearest, double& lower) {
  lower = getMinWeight();
  return checkWeight(w, nearest);
}
bool NioshLiftTaskParam::checkMaxWeight(double w) { return checkWeight(w); }
bool NioshLiftTaskParam::checkMaxWeight(double w, double& nearest) {
  return checkWeight(w, nearest);
}

bool NioshLiftTaskParam::checkAverageWeight(double average, double maximum) {
  double n = 0;
  return checkAverageWeight(average, maximum, n);
}
// maximum is used as it stands, so it must be checked or corrected before this call.
bool NioshLiftTaskParam::checkAverageWeight(double average, double maximum, double& nearest) {
  return checkInterval(average, getMinWeight(), maximum, nearest);
}
bool NioshLiftTaskParam::checkAverageWeight(double average, double maximum, double& nearest,
                                            double& lower, double& upper) {
  lower = getMinWeight();
  upper = maximum;
  return checkAverageWeight(average, maximum, nearest);
}

// Defines three overloads for a value with fixed bounds. The one-argument and four-argument forms
// both call the two-argument form, which does the comparison. Lo and Hi are names of functions,
// called at each use.
#define KORVEL_NIOSH_RANGE_CHECK(Name, Lo, Hi)                                             \
  bool NioshLiftTaskParam::Name(double v) {                                                \
    double n = 0;                                                                          \
    return Name(v, n);                                                                     \
  }                                                                                        \
  bool NioshLiftTaskParam::Name(double v, double& nearest) {                               \
    return checkInterval(v, Lo(), Hi(), nearest);                                          \
  }                                                                                        \
  bool NioshLiftTaskParam::Name(double v, double& nearest, double& lower, double& upper) { \
    lower = Lo();                                                                          \
    upper = Hi();                                                                          \
    return Name(v, nearest);                                                               \
  }

KORVEL_NIOSH_RANGE_CHECK(checkHorizontalLocation, getMinHorizontalLocation,
                         getMaxHorizontalLocation)
KORVEL_NIOSH_RANGE_CHECK(checkVerticalLocation, getMinVerticalLocation, getMaxVerticalLocation)
KORVEL_NIOSH_RANGE_CHECK(checkAsymmetryAngle, getMinAsymmetryAngle, getMaxAsymmetryAngle)
#undef KORVEL_NIOSH_RANGE_CHECK

bool NioshLiftTaskParam::checkFrequency(double f, tNioshLiftDuration d, double vStart,
                                        double vEnd) {
  // The shorter forms supply outputs that are thrown away and pass on, step by step, to the
  // longest one, which holds the rule.
  double n = 0;
  return checkFrequency(f, d, vStart, vEnd, n);
}
bool NioshLiftTaskParam::checkFrequency(double f, tNioshLiftDuration d, double vStart, double vEnd,
                                        double& nearest) {
  double lo = 0, hi = 0;
  return checkFrequency(f, d, vStart, vEnd, nearest, lo, hi);
}
bool NioshLiftTaskParam::checkFrequency(double f, tNioshLiftDuration d, double vStart, double vEnd,
                                        double& nearest, double& lower, double& upper) {
  bool s = false, e = false;
  return checkFrequency(f, d, vStart, vEnd, nearest, lower, upper, s, e);
}
bool NioshLiftTaskParam::checkFrequency(double f, tNioshLiftDuration d, double vStart, double vEnd,
                                        double& nearest, double& lower, double& upper,
                                        bool& outStart, bool& outEnd) {
  const double maxStart = getMaxFrequency(d, vStart);
  const double maxEnd = getMaxFrequency(d, vEnd);
  const double minF = getMinFrequency();
  lower = minF;
  // A frequency must suit both ends, so the lower of the two limits is reported.
  upper = std::min(maxStart, maxEnd);
  // Written as a negated range test so that a NaN counts as outside.
  outStart = !(minF <= f && f <= maxStart);
  outEnd = !(minF <= f && f <= maxEnd);
  // Both start from f, since checkInterval leaves its output alone when the value fits.
  double nStart = f, nEnd = f;
  checkInterval(f, minF, maxStart, nStart);
  checkInterval(f, minF, maxEnd, nEnd);
  if (outStart && outEnd) {
    // With both ends out, the smaller suggestion is taken: a frequency of 10 with limits 8 and 6
    // gives 6. With limits 12 and 8 only the end is out, and 8 is given. If both ends fit, nearest
    // is not written.
    nearest = std::min(nStart, nEnd);
  } else if (outStart) {
    nearest = nStart;
  } else if (outEnd) {
    nearest = nEnd;
  }
  return !outStart && !outEnd;
}
