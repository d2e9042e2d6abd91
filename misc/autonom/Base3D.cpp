/*
 * Scales triples, checks key times before storing anything, and works out box containment, centre
 * and exit point one axis at a time.
 */
#include "misc/autonom/Base3D.h"

t3DVector operator*(double s, const t3DVector& v) { return t3DVector{s * v.x, s * v.y, s * v.z}; }

ErrorData CKey::setTimeIndex(double t) {
  if (!(t >= 0.0)) return ED_FALSE;
  time_index_ = t;
  return ED_TRUE;
}

ErrorData CBase3DKey::setKey(double time_index, const CBase3D& value) {
  if (setTimeIndex(time_index) != ED_TRUE) return ED_FALSE;
  value_ = value;
  return ED_TRUE;
}

bool CBoundingBox::in(const CBase3D& point) const {
  for (int k = 0; k < 3; ++k) {
    if (!(min_[k] <= point[k] && point[k] <= max_[k])) return false;
  }
  return true;
}

CBase3D CBoundingBox::getBoundingBoxCenter() {
  for (int k = 0; k < 3; ++k) center_[k] = min_[k] + (max_[k] - min_[k]) * 0.5;
  return center_;
}

bool CBoundingBox::intersect(const CBase3D& p, const CBase3D& q, CBase3D& out) const {
  if (!in(p) || in(q)) return false;
  CBase3D d;
  for (int k = 0; k < 3; ++k) d[k] = q[k] - p[k];
  // t ends as the smallest fraction of the way to q at which an axis reaches its bound: from x 0.5
  // to 2.5 with maximum 1 it is 0.25, so out.x is 1. An axis with d 0 yields infinity or NaN,
  // which the comparison below passes over.
  double t = 1.0;
  for (int k = 0; k < 3; ++k) {
    const double bound = d[k] >= 0.0 ? max_[k] : min_[k];
    const double tk = (bound - p[k]) / d[k];
    if (tk < t) t = tk;
  }
  for (int k = 0; k < 3; ++k) out[k] = p[k] + t * d[k];
  return true;
}
