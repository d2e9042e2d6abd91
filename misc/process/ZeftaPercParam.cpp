/*
 * Holds the values of one record, where -9999.0 marks each value that is not set. The constructor
 * fills in that mark, and the checks here compare with it exactly.
 */
#include "misc/process/ZeftaPercParam.h"

#include "misc/autonom/proc_base.h"

namespace {

[[noreturn]] void invalid(int line) { throw ProcessError(PROCERR_INVALID_VALUE, __FILE__, line); }

}  // namespace

ZeftaPercParam::ZeftaPercParam() : percentile_(getNotSetValue()) {
  for (double& a : angles_) a = getNotSetValue();
  for (t3DPoint& p : points_) p = getNotSetPoint();
}

const t3DPoint& ZeftaPercParam::getNotSetPoint() {
  static const t3DPoint point{getNotSetValue(), getNotSetValue(), getNotSetValue()};
  return point;
}

double ZeftaPercParam::getAngle(AngleType type) const {
  // An enumeration variable can hold a cast number outside its names, so the range is checked
  // before the value indexes the array.
  if (type < ANGLE_0 || type > ANGLE_2) invalid(__LINE__);
  return angles_[type];
}

void ZeftaPercParam::setAngle(AngleType type, double angle) {
  if (type < ANGLE_0 || type > ANGLE_2) invalid(__LINE__);
  angles_[type] = angle;
}

const t3DPoint& ZeftaPercParam::getPoint(PointType type) const {
  if (type < GHZ_POINT || type > GAUM_POINT) invalid(__LINE__);
  return points_[type];
}

void ZeftaPercParam::setPoint(PointType type, const t3DPoint& point) {
  if (type < GHZ_POINT || type > GAUM_POINT) invalid(__LINE__);
  points_[type] = point;
}

bool ZeftaPercParam::isOneSet(const t3DPoint& point) {
  return isSet(point.x) || isSet(point.y) || isSet(point.z);
}

bool ZeftaPercParam::isFullSet(const t3DPoint& point, bool withY) {
  return isSet(point.x) && isSet(point.z) && (!withY || isSet(point.y));
}

// The angles do not count: a record whose angle 1 is -9999.0 can still be fully defined. The loop
// relies on points 0 to 6 being numbered without gaps.
bool ZeftaPercParam::isFullDefined() const {
  if (!isSet(percentile_)) return false;
  for (int k = GHZ_POINT; k <= LEFT_GRASP_POINT; ++k)
    if (!isFullSet(points_[k], true)) return false;
  return isFullSet(points_[GAUM_POINT], false);
}
