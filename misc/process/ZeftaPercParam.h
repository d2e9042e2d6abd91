// One record of a ZEFTA percentile data file: the percentile, three angles
// and the eight reference positions that place a manikin in the record's
// posture.  Every value starts not set (-9999.0).
#ifndef KORVEL_MISC_PROCESS_ZEFTAPERCPARAM_H
#define KORVEL_MISC_PROCESS_ZEFTAPERCPARAM_H

#include "base/geomtypes.h"

class ZeftaPercParam {
 public:
  enum AngleType : int { ANGLE_0 = 0, ANGLE_1 = 1, ANGLE_2 = 2 };
  enum PointType : int {
    GHZ_POINT = 0,          // the hip centre; its y is also GAUM's
    RIGHT_HEEL_POINT = 1,   // and the first point of the right ball-of-foot line
    LEFT_HEEL_POINT = 2,    // the same on the left
    RIGHT_BOF_POINT = 3,    // second point of the right ball-of-foot line
    LEFT_BOF_POINT = 4,     // the same on the left
    RIGHT_GRASP_POINT = 5,  // the right grasp centre
    LEFT_GRASP_POINT = 6,   // the left grasp centre
    GAUM_POINT = 7          // the middle eye point: only x and z are given
  };

  ZeftaPercParam();
  ZeftaPercParam(const ZeftaPercParam&) = default;
  ZeftaPercParam& operator=(const ZeftaPercParam&) = default;

  double getPercentile() const { return percentile_; }
  void setPercentile(double percentile) { percentile_ = percentile; }
  // ProcessError 5 for a type outside the enumeration.
  double getAngle(AngleType type) const;
  void setAngle(AngleType type, double angle);
  const t3DPoint& getPoint(PointType type) const;
  void setPoint(PointType type, const t3DPoint& point);

  // The percentile, all of points 0 to 6 and x and z of point 7 are set.
  bool isFullDefined() const;

  static double getNotSetValue() { return -9999.0; }
  static const t3DPoint& getNotSetPoint();
  static bool isSet(double value) { return value != getNotSetValue(); }
  static bool isOneSet(const t3DPoint& point);
  // x and z set, and y when withY.
  static bool isFullSet(const t3DPoint& point, bool withY);

 private:
  double percentile_;
  double angles_[3];
  t3DPoint points_[8];
};

#endif  // KORVEL_MISC_PROCESS_ZEFTAPERCPARAM_H
