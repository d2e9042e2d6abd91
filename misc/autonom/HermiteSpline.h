// A walking path through way points: a piecewise cubic Hermite curve over
// the knots 1, 2, ..., n, measured once by fine sampling and then queried by
// curve parameter, travelled distance or percentage of the path.
#ifndef KORVEL_MISC_AUTONOM_HERMITESPLINE_H
#define KORVEL_MISC_AUTONOM_HERMITESPLINE_H

#include <vector>

namespace HSSupport {

struct t3DPoint {
  double x;
  double y;
  double z;
};
struct t3DVector {
  double x;
  double y;
  double z;
};
struct tSupportPoint {
  t3DVector tangent;
  bool given;
};
struct tTrajectory {
  int count;
  tSupportPoint* points;
};
// Coefficients c0 ... c3 of s^0 ... s^3; those beyond `order` are zero.
struct tPolyCurveSegment {
  int order;  // 4 for a cubic segment, 1 for a constant one
  t3DVector coefficients[4];
};
struct tPolyCurve {
  int count;
  std::vector<tPolyCurveSegment> segments;
  std::vector<double> knots;  // one per point
};

}  // namespace HSSupport

enum HSReturnCode {
  HS_OK = 0,
  HS_LENGTH_MISMATCH = 1,
  HS_OUT_OF_MEMORY = 2,
  HS_TOO_FEW_POINTS = 3,
  HS_NO_SEGMENT = 4
};

class CHermiteSpline {
 public:
  CHermiteSpline();
  ~CHermiteSpline();
  CHermiteSpline(const CHermiteSpline&) = delete;
  CHermiteSpline& operator=(const CHermiteSpline&) = delete;

  // Both lists hold x, y, z per way point, tangents first; a tangent
  // (0, 0, 0) counts as not given.  1 for lists of different lengths, 3 for
  // fewer than two points, 2 when memory runs out; the spline is empty
  // after any failure.
  HSReturnCode initialize(const std::vector<double>& tangents, const std::vector<double>& points);
  // Position and unit direction (rounded to three decimals) at the curve
  // parameter, clamped to [1, n]; at the end the direction is taken
  // backwards.
  HSReturnCode getPositionAt(double u, double& x, double& y, double& z, double& dx, double& dy,
                             double& dz) const;
  // After the travelled distance, clamped to [0, length]; with `raw` the
  // direction is the unnormalised difference over 0.001 of the parameter.
  HSReturnCode getPositionAtDistance(double d, double& x, double& y, double& z, double& dx,
                                     double& dy, double& dz, bool raw = false) const;
  // At p percent of the length, p clamped to [0, 100].
  HSReturnCode getPositionAtnPercent(double p, double& x, double& y, double& z, double& dx,
                                     double& dy, double& dz) const;
  int clearSpline();

  // The measured length of the path.
  double getSplineLength() const { return length_; }
  int getPointCount() const { return count_; }
  const HSSupport::tPolyCurve* getCurve() const { return curve_; }

 private:
  HSReturnCode build(const std::vector<HSSupport::t3DPoint>& points,
                     const std::vector<HSSupport::tSupportPoint>& tangents);
  void measure();
  HSSupport::t3DPoint evaluate(double u, int* code) const;
  HSReturnCode at(double u, double& x, double& y, double& z, double& dx, double& dy, double& dz,
                  bool raw) const;

  HSSupport::tPolyCurve* curve_ = nullptr;
  double length_ = 0.0;
  double* table_ = nullptr;
  int count_ = 0;
  int table_size_ = 0;
  const double step_ = 1e-5;
  int steps_;
};

#endif  // KORVEL_MISC_AUTONOM_HERMITESPLINE_H
