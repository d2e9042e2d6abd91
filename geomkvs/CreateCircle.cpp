/*
 * Builds circles and arcs from quadratic rational segments: the ends of a segment lie on the
 * curve, and the control point between them sits where the two end tangents meet. One circle
 * builder places three 120 degree segments directly in space through SevenPointCircle. The other
 * lays four quarter segments flat around the origin, turns them with AlignmentRotation and only
 * then moves them to the centre. The arc is a single segment. In all three, the knot count equals
 * the number of control points plus the order.
 */
#include "geomkvs/CreateCircle.h"

#include <cmath>

#include "base/matfunc.h"
#include "geomkvs/circle_detail.h"
#include "geomkvs/gk_alloc.h"

namespace geomkvs {

// Each doubled inner knot makes the curve pass through a control point there: t = 1/3 gives point
// 2 and t = 2/3 gives point 4.
const double kSevenPointKnots[10] = {0.0,       0.0,       0.0, 1.0 / 3.0, 1.0 / 3.0,
                                     2.0 / 3.0, 2.0 / 3.0, 1.0, 1.0,       1.0};
// A tangent corner weighs the cosine of half its segment's angle: cos 60° = 0.5 for 120 degrees.
const double kSevenPointWeights[7] = {1.0, 0.5, 1.0, 0.5, 1.0, 0.5, 1.0};

void SevenPointCircle(const t3DPoint& centre, double r, const t3DVector& normal,
                      double fallbackSign, t3DPoint out[7]) {
  double n[3] = {normal.x, normal.y, normal.z};
  MAT_NormalizeVector(n);
  double v[3];
  if (std::fabs(n[0]) < 0.001 && std::fabs(n[1]) < 0.001) {
    v[0] = fallbackSign * r;
    v[1] = 0.0;
    v[2] = 0.0;
  } else {
    // Normal × z is (ny, -nx, 0), whose length is len, so dividing by it leaves v with length r. A
    // normal of (1, 0, 0) gives v = (0, -r, 0).
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1]);
    v[0] = r * n[1] / len;
    v[1] = -r * n[0] / len;
    v[2] = 0.0;
  }
  double r60[16], r120[16];
  MAT_MakeRot(r60, n, M_PI / 3.0);
  MAT_MakeRot(r120, n, 2.0 * M_PI / 3.0);
  // The first corner: v turned by 60 degrees, at r / sin(30°) = 2r.
  double w[3];
  MAT_MulMV(w, r60, v);
  MAT_NormalizeVector(w);
  MAT_ScalarTimesVector(w, 2.0 * r, w);
  double rel[7][3];
  for (int c = 0; c < 3; ++c) {
    rel[0][c] = v[c];
    rel[1][c] = w[c];
  }
  // Stepping by two keeps the chains apart: even entries stay on the circle at radius r, odd ones
  // are corners at 2r. Entry 6 is v after three turns, closing the circle up to rounding.
  for (int i = 2; i < 7; ++i) MAT_MulMV(rel[i], r120, rel[i - 2]);
  for (int i = 0; i < 7; ++i)
    out[i] = {centre.x + rel[i][0], centre.y + rel[i][1], centre.z + rel[i][2]};
}

// Turns the points in place about the origin, so callers must add any centre offset afterwards.
void AlignmentRotation(const t3DVector& a, const t3DVector& b, t3DPoint* pts, int count) {
  const double va[3] = {a.x, a.y, a.z}, vb[3] = {b.x, b.y, b.z};
  const double angle = MAT_Angle(va, vb);
  double axis[3];
  MAT_CrossProduct(axis, va, vb);
  MAT_NormalizeVector(axis);
  if (MAT_VectorLen(axis) < 1e-5) {
    axis[0] = 0.0;
    axis[1] = 0.0;
    axis[2] = 1.0;
  }
  double rot[16];
  MAT_MakeRot(rot, axis, angle);
  for (int i = 0; i < count; ++i) {
    double p[3] = {pts[i].x, pts[i].y, pts[i].z};
    MAT_MulMV(p, rot, p);
    pts[i] = {p[0], p[1], p[2]};
  }
}

}  // namespace geomkvs

extern "C" {

int KGSU_CreateCircle(const t3DPoint* centre, double radius, const t3DVector* normal,
                      tBSplineCurve* curve) {
  // Written as a negated comparison so that a NaN radius is refused too.
  if (!(radius > 0.0)) return -1;
  curve->bspType = BT_RATIONAL;
  curve->order = 3;
  curve->numOfKnots = 10;
  curve->knots = GK_NEW(double, 10);
  for (int i = 0; i < 10; ++i) curve->knots[i] = geomkvs::kSevenPointKnots[i];
  curve->numOfControlPts = 7;
  curve->weights = GK_NEW(double, 7);
  for (int i = 0; i < 7; ++i) curve->weights[i] = geomkvs::kSevenPointWeights[i];
  curve->tmin = 0.0;
  curve->tmax = 1.0;
  curve->controlPts = GK_NEW(t3DPoint, 7);
  geomkvs::SevenPointCircle(*centre, radius, *normal, -1.0, curve->controlPts);
  return 0;
}

int KGSU_CreateCircle2(const t3DPoint* centre, double radius, const t3DVector* normal,
                       const t3DVector* direction, tBSplineCurve* curve) {
  if (!(radius > 0.0)) return -1;
  if (direction) {
    const double d[3] = {direction->x, direction->y, direction->z};
    if (MAT_VectorLen(d) <= 1e-7) return -1;
  }
  curve->bspType = BT_RATIONAL;
  curve->order = 3;
  curve->numOfKnots = 12;
  curve->knots = GK_NEW(double, 12);
  // Parameter and swept angle agree at the knots but not throughout a span: t = π/8 (22.5 degrees)
  // lies about 21.6 degrees along the circle.
  const double knots[12] = {0.0,  0.0,          0.0,          M_PI / 2, M_PI / 2, M_PI,
                            M_PI, 3 * M_PI / 2, 3 * M_PI / 2, 2 * M_PI, 2 * M_PI, 2 * M_PI};
  for (int i = 0; i < 12; ++i) curve->knots[i] = knots[i];
  curve->tmin = 0.0;
  curve->tmax = 2.0 * M_PI;
  curve->numOfControlPts = 9;
  t3DPoint* p = GK_NEW(t3DPoint, 9);
  const double r = radius;
  const double square[9][2] = {{r, 0},  {r, -r}, {0, -r}, {-r, -r}, {-r, 0},
                               {-r, r}, {0, r},  {r, r},  {r, 0}};
  for (int i = 0; i < 9; ++i) p[i] = {square[i][0], square[i][1], 0.0};
  // The start point lies opposite (-1, 0, 0), so it ends up on the side away from the direction:
  // (0, 1, 0) moves it from (r, 0, 0) to (0, -r, 0), before the normal's turn.
  if (direction) geomkvs::AlignmentRotation({-1.0, 0.0, 0.0}, *direction, p, 9);
  if (normal) geomkvs::AlignmentRotation({0.0, 0.0, 1.0}, *normal, p, 9);
  for (int i = 0; i < 9; ++i) {
    p[i].x += centre->x;
    p[i].y += centre->y;
    p[i].z += centre->z;
  }
  curve->controlPts = p;
  curve->weights = GK_NEW(double, 9);
  // Only weight ratios shape the curve: 0.5 / (1/√2) = cos 45°, as a quarter circle needs.
  for (int i = 0; i < 9; ++i) curve->weights[i] = (i % 2 == 0) ? M_SQRT1_2 : 0.5;
  return 0;
}

int KGSU_CreateArc(const t3DPoint* centre, const t3DPoint* start, const t3DPoint* end,
                   tBSplineCurve* curve) {
  curve->bspType = BT_RATIONAL;
  curve->order = 3;
  curve->numOfKnots = 6;
  curve->knots = GK_NEW(double, 6);
  const double knots[6] = {0, 0, 0, 1, 1, 1};
  for (int i = 0; i < 6; ++i) curve->knots[i] = knots[i];
  curve->tmin = 0.0;
  curve->tmax = 1.0;
  double a[3], b[3];
  // Passing the address of x as a vector relies on x, y and z being adjacent doubles.
  MAT_VectorFromPoints(a, &centre->x, &start->x);
  MAT_VectorFromPoints(b, &centre->x, &end->x);
  const double radius = 0.5 * (MAT_VectorLen(a) + MAT_VectorLen(b));
  const double theta = MAT_Angle(a, b);
  double m[3];
  MAT_VecAdd(m, a, b);
  MAT_ScalarTimesVector(m, 0.5, m);
  MAT_NormalizeVector(m);
  // Serves as both the middle weight and the divisor that pushes the middle point out to the
  // tangents' intersection. For 90 degrees c is about 0.707, putting that point about 1.414 radii
  // from the centre.
  const double c = std::cos(theta / 2.0);
  curve->numOfControlPts = 3;
  curve->controlPts = GK_NEW(t3DPoint, 3);
  curve->controlPts[0] = *start;
  curve->controlPts[1] = {centre->x + m[0] * radius / c, centre->y + m[1] * radius / c,
                          centre->z + m[2] * radius / c};
  curve->controlPts[2] = *end;
  curve->weights = GK_NEW(double, 3);
  curve->weights[0] = 1.0;
  curve->weights[1] = c;
  curve->weights[2] = 1.0;
  return 0;
}

}  // extern "C"
