/*
 * Fits a piecewise cubic curve through 3D points and reports position and heading on it for a
 * parameter, a distance or a percentage of the length. A query needs a successful initialize
 * first, which runs build for the cubic segments and then measure for a table of running lengths.
 * A percentage becomes a distance, a distance is searched in the table to get a parameter, and at
 * turns the parameter into position and direction. The curve and table are owned through raw
 * pointers and freed together by clearSpline, after which queries return HS_NO_SEGMENT and zeros.
 */
#include "misc/autonom/HermiteSpline.h"

#include <cmath>
#include <new>

// The spline's own point, vector and curve types (the base library has
// types of the same names).
using HSPoint = HSSupport::t3DPoint;
using HSVector = HSSupport::t3DVector;
using HSCurve = HSSupport::tPolyCurve;
using HSCurveSegment = HSSupport::tPolyCurveSegment;
using HSSupportPoint = HSSupport::tSupportPoint;

namespace {

// Rounds to 1/scale, with halves going up rather than away from zero: at scale 1, 2.5 gives 3 but
// -2.5 gives -2.
double Round(double v, double scale) { return std::floor(v * scale + 0.5) / scale; }

HSVector Sub(const HSPoint& a, const HSPoint& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Norm(const HSVector& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// s is local to the segment, 0 at its start and 1 at its end. Order counts the coefficients used,
// so order 1 yields the constant first one.
HSPoint Horner(const HSCurveSegment& seg, double s) {
  HSPoint p{0.0, 0.0, 0.0};
  for (int m = seg.order - 1; m >= 0; --m) {
    p.x = p.x * s + seg.coefficients[m].x;
    p.y = p.y * s + seg.coefficients[m].y;
    p.z = p.z * s + seg.coefficients[m].z;
  }
  return p;
}

}  // namespace

// Rounding comes before the cast because the cast truncates: a quotient of 99.9999999 would
// otherwise lose a whole step.
CHermiteSpline::CHermiteSpline() : steps_(static_cast<int>(Round(1.0 / step_, 1e4))) {}

CHermiteSpline::~CHermiteSpline() { clearSpline(); }

int CHermiteSpline::clearSpline() {
  delete curve_;
  curve_ = nullptr;
  delete[] table_;
  table_ = nullptr;
  length_ = 0.0;
  count_ = 0;
  table_size_ = 0;
  return 0;
}

HSReturnCode CHermiteSpline::initialize(const std::vector<double>& tangents,
                                        const std::vector<double>& points) {
  // Clearing precedes the size check, so even a rejected call discards the previous spline.
  clearSpline();
  if (tangents.size() != points.size()) return HS_LENGTH_MISMATCH;
  // Both arrays are flat x, y, z triples; one or two leftover numbers at the end are ignored.
  const size_t n = points.size() / 3;
  HSReturnCode result = HS_OK;
  try {
    std::vector<HSPoint> p(n);
    std::vector<HSSupportPoint> t(n);
    for (size_t i = 0; i < n; ++i) {
      p[i] = {points[3 * i], points[3 * i + 1], points[3 * i + 2]};
      t[i].tangent = {tangents[3 * i], tangents[3 * i + 1], tangents[3 * i + 2]};
      // An exactly zero tangent means "not given", so an inner or last point cannot be made to
      // stand still this way; build derives a tangent there instead.
      t[i].given = !(t[i].tangent.x == 0.0 && t[i].tangent.y == 0.0 && t[i].tangent.z == 0.0);
    }
    count_ = static_cast<int>(n);
    result = build(p, t);
    if (result == HS_OK) measure();
  } catch (const std::bad_alloc&) {
    result = HS_OUT_OF_MEMORY;
  }
  // measure reports a failed allocation only by leaving table_ null, so it is turned into an error
  // code here.
  if (result == HS_OK && table_ == nullptr) result = HS_OUT_OF_MEMORY;
  if (result != HS_OK) clearSpline();
  return result;
}

HSReturnCode CHermiteSpline::build(const std::vector<HSPoint>& p,
                                   const std::vector<HSSupportPoint>& given) {
  const int n = static_cast<int>(p.size());
  // Must stay ahead of the code below, which reads the last two points and knots.
  if (n < 2) return HS_TOO_FEW_POINTS;
  curve_ = new HSCurve;
  curve_->count = n - 1;
  curve_->knots.resize(static_cast<size_t>(n));
  // Knots are 1, 2, ..., n, so the parameter u equals the one-based number of the point it passes.
  for (int j = 0; j < n; ++j) curve_->knots[j] = j + 1.0;
  const std::vector<double>& k = curve_->knots;

  std::vector<HSVector> T(static_cast<size_t>(n));
  // Without a given tangent the curve leaves its first point with zero speed, whereas the last
  // point takes the slope of the final chord.
  T[0] = given[0].given ? given[0].tangent : HSVector{0.0, 0.0, 0.0};
  if (given[n - 1].given) {
    T[n - 1] = given[n - 1].tangent;
  } else {
    const HSVector d = Sub(p[n - 1], p[n - 2]);
    const double h = k[n - 1] - k[n - 2];
    T[n - 1] = {d.x / h, d.y / h, d.z / h};
  }
  for (int i = 1; i < n - 1; ++i) {
    if (given[i].given) {
      T[i] = given[i].tangent;
      continue;
    }
    // Weights the two neighbouring chords by knot spacing. With unit spacing both weights are 0.5:
    // x values 0, 2, 6 give the middle point a tangent of 0.5 * 4 + 0.5 * 2 = 3.
    const double r = (k[i] - k[i - 1]) / (k[i + 1] - k[i - 1]);
    const double a = r / (k[i + 1] - k[i]);
    const double b = (1.0 - r) / (k[i] - k[i - 1]);
    const HSVector f = Sub(p[i + 1], p[i]), g = Sub(p[i], p[i - 1]);
    T[i] = {a * f.x + b * g.x, a * f.y + b * g.y, a * f.z + b * g.z};
  }

  curve_->segments.resize(static_cast<size_t>(n - 1));
  for (int i = 0; i < n - 1; ++i) {
    HSCurveSegment& seg = curve_->segments[i];
    for (HSVector& c : seg.coefficients) c = {0.0, 0.0, 0.0};
    const HSPoint &a = p[i], &b = p[i + 1];
    const HSVector &ta = T[i], &tb = T[i + 1];
    seg.coefficients[0] = {a.x, a.y, a.z};
    // Coinciding ends with a negligible tangent at either one collapse to a fixed point. The
    // higher coefficients stay zero, which measure relies on when it evaluates them all.
    if (Norm(Sub(a, b)) < 1e-5 && (Norm(ta) < 1e-5 || Norm(tb) < 1e-5)) {
      seg.order = 1;
      continue;
    }
    const double h = k[i + 1] - k[i];
    seg.order = 4;
    // Hermite form in local s, hence tangents scaled by h. For a = 0, b = 2, ta = 0, tb = 3, h = 1
    // the coefficients are 0, 0, 3, -1: at s = 1 the value is 2 and the slope 6 - 3 = 3.
    seg.coefficients[1] = {h * ta.x, h * ta.y, h * ta.z};
    seg.coefficients[2] = {3 * b.x - 3 * a.x - h * (2 * ta.x + tb.x),
                           3 * b.y - 3 * a.y - h * (2 * ta.y + tb.y),
                           3 * b.z - 3 * a.z - h * (2 * ta.z + tb.z)};
    seg.coefficients[3] = {2 * a.x - 2 * b.x + h * (ta.x + tb.x),
                           2 * a.y - 2 * b.y + h * (ta.y + tb.y),
                           2 * a.z - 2 * b.z + h * (ta.z + tb.z)};
  }
  return HS_OK;
}

void CHermiteSpline::measure() {
  // Both ends of a segment are sampled, so 3 segments with steps_ 10 fill 33 entries. The first
  // sample of a segment adds no length, which repeats the running sum at each join.
  const int per_segment = steps_ + 1;
  const size_t size = static_cast<size_t>(per_segment) * static_cast<size_t>(curve_->count);
  table_ = new (std::nothrow) double[size];
  if (table_ == nullptr) return;
  table_size_ = static_cast<int>(size);
  double sum = 0.0;
  size_t index = 0;
  for (const HSCurveSegment& seg : curve_->segments) {
    // All four coefficients: the unused ones are zero.
    HSCurveSegment cubic = seg;
    cubic.order = 4;
    HSPoint previous = {seg.coefficients[0].x, seg.coefficients[0].y, seg.coefficients[0].z};
    double s = 0.0;
    for (int i = 0; i < per_segment; ++i) {
      const HSPoint q = Horner(cubic, s);
      sum += Norm(Sub(q, previous));
      table_[index++] = sum;
      previous = q;
      // Rounding keeps the error of repeated addition from building up in s.
      s = Round(s + step_, 1e6);
    }
  }
  length_ = sum;
}

HSPoint CHermiteSpline::evaluate(double u, int* code) const {
  const std::vector<double>& k = curve_->knots;
  if (u < k.front()) u = k.front();
  if (u > k.back()) u = k.back();
  for (int j = 0; j < curve_->count; ++j) {
    // A knot belongs to the segment that ends there: u = 2 is evaluated on the first segment at s
    // = 1. A NaN passes both clamps, matches no segment and gives HS_NO_SEGMENT.
    if (u <= k[j + 1]) {
      *code = HS_OK;
      return Horner(curve_->segments[j], (u - k[j]) / (k[j + 1] - k[j]));
    }
  }
  *code = HS_NO_SEGMENT;
  return {0.0, 0.0, 0.0};
}

HSReturnCode CHermiteSpline::at(double u, double& x, double& y, double& z, double& dx, double& dy,
                                double& dz, bool raw) const {
  x = y = z = dx = dy = dz = 0.0;
  if (curve_ == nullptr) return HS_NO_SEGMENT;
  if (u < curve_->knots.front()) u = curve_->knots.front();
  if (u > curve_->knots.back()) u = curve_->knots.back();
  int code = HS_OK;
  const HSPoint p = evaluate(u, &code);
  if (code != HS_OK) return static_cast<HSReturnCode>(code);
  HSVector d;
  // The direction is a difference over 0.001 in u. Near the end it is taken backwards, with the
  // operands swapped so that it still points forward. With raw set, this small difference is
  // returned unscaled.
  if (u + 0.001 <= curve_->knots.back()) {
    d = Sub(evaluate(u + 0.001, &code), p);
  } else {
    d = Sub(p, evaluate(u - 0.001, &code));
  }
  if (code != HS_OK) return static_cast<HSReturnCode>(code);
  if (!raw) {
    const double length = Norm(d);
    // A constant segment has no direction: zero rather than 0/0.
    if (length > 0.0)
      d = {Round(d.x / length, 1e3), Round(d.y / length, 1e3), Round(d.z / length, 1e3)};
    else
      d = {0.0, 0.0, 0.0};
  }
  x = p.x;
  y = p.y;
  z = p.z;
  dx = d.x;
  dy = d.y;
  dz = d.z;
  return HS_OK;
}

HSReturnCode CHermiteSpline::getPositionAt(double u, double& x, double& y, double& z, double& dx,
                                           double& dy, double& dz) const {
  return at(u, x, y, z, dx, dy, dz, false);
}

HSReturnCode CHermiteSpline::getPositionAtDistance(double d, double& x, double& y, double& z,
                                                   double& dx, double& dy, double& dz,
                                                   bool raw) const {
  if (curve_ == nullptr || table_size_ == 0) {
    x = y = z = dx = dy = dz = 0.0;
    return HS_NO_SEGMENT;
  }
  if (d < 0.0) d = 0.0;
  if (d > length_) d = length_;
  // Binary search over the non-decreasing running lengths. Without a match within 1e-9, mid keeps
  // the last index probed, which may lie on either side of d.
  int lo = 0, hi = table_size_ - 1, mid = 0;
  while (lo <= hi) {
    mid = lo + (hi - lo) / 2;
    const double entry = table_[mid];
    if (std::fabs(d - entry) < 1e-9) break;
    if (d < entry)
      hi = mid - 1;
    else
      lo = mid + 1;
  }
  const double u =
      Round(1.0 + static_cast<double>(mid) * (count_ - 1) / static_cast<double>(table_size_), 1e4);
  return at(u, x, y, z, dx, dy, dz, raw);
}

HSReturnCode CHermiteSpline::getPositionAtnPercent(double p, double& x, double& y, double& z,
                                                   double& dx, double& dy, double& dz) const {
  if (p < 0.0) p = 0.0;
  if (p > 100.0) p = 100.0;
  // For a length of 8, 25 percent asks for distance 2. With no spline length_ is 0, and the
  // distance query reports the missing curve.
  return getPositionAtDistance(p * (length_ / 100.0), x, y, z, dx, dy, dz, false);
}
