// Small vector arithmetic shared by the landmark and frame modules of the
// landmark-based creation (points and vectors are t3DPoint).
#ifndef KORVEL_MISC_ANTHRO_LBMC_LBMC_VEC_H
#define KORVEL_MISC_ANTHRO_LBMC_LBMC_VEC_H

#include <cmath>

#include "base/geomtypes.h"
#include "base/matfunc.h"

namespace lbmc {

inline t3DPoint add(const t3DPoint& a, const t3DPoint& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline t3DPoint sub(const t3DPoint& a, const t3DPoint& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline t3DPoint scale(const t3DPoint& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline t3DPoint neg(const t3DPoint& a) { return {-a.x, -a.y, -a.z}; }
inline double dot(const t3DPoint& a, const t3DPoint& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline t3DPoint cross(const t3DPoint& a, const t3DPoint& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double length(const t3DPoint& a) { return std::sqrt(dot(a, a)); }
// a / |a|; a zero vector stays zero.
inline t3DPoint unit(const t3DPoint& a) {
  const double l = length(a);
  return l == 0.0 ? a : scale(a, 1.0 / l);
}
// a + (b − a) · 0.5.
inline t3DPoint mid(const t3DPoint& a, const t3DPoint& b) { return add(a, scale(sub(b, a), 0.5)); }
inline double distance(const t3DPoint& a, const t3DPoint& b) { return length(sub(a, b)); }
// Arc cosine of the normalised dot product, clamped to [-1, 1].
inline double angle(const t3DPoint& a, const t3DPoint& b) { return MAT_Angle(&a.x, &b.x); }

}  // namespace lbmc

#endif  // KORVEL_MISC_ANTHRO_LBMC_LBMC_VEC_H
