/* Small geometry shared by the display modules: vectors, polynomials,
 * polylines and their boxes, the tessellation of arcs and the planar
 * projector.  Results are KDS_ result codes unless a function says it
 * returns a value. */
#ifndef KORVEL_GRAPHIC_KDSMATH_H
#define KORVEL_GRAPHIC_KDSMATH_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct KDS_Float3 {
  float x, y, z;
} KDS_Float3;

typedef struct KDS_Polyline {
  int32_t count;
  KDS_Float3* points;
} KDS_Polyline;

/* xmin, xmax, ymin, ymax, zmin, zmax; empty with the minima 1.0e20 and the
 * maxima -1.0e20. */
typedef struct KDS_MinMaxBox {
  float xmin, xmax, ymin, ymax, zmin, zmax;
} KDS_MinMaxBox;

/* A circular arc in space: radius, start and end angle (radians), centre and
 * two axes of its plane (need not be unit vectors). */
typedef struct KDS_CircleDef {
  double radius;
  double start;
  double end;
  double centre[3];
  double axis1[3];
  double axis2[3];
} KDS_CircleDef;

/* Projects along D onto the plane through O perpendicular to D.  Matrices are
 * row-major and act on column vectors. */
typedef struct KDS_Projector {
  double origin[3];
  double direction[3];
  double up[3];
  double side[3];
  double values[4]; /* the caller's four values: fourth, third, first, second */
  int32_t flag;     /* kept for the caller */
  double view[16];
  double inverseView[16];
  double projection[16];
} KDS_Projector;

/* Length below 1e-6: 29, unchanged; length outside [0.999999, 1.000001]:
 * divided by it; 0. */
int32_t KDS_Normalize_Vector3D(float* v);
int32_t KDS_Normalize_Vector2D(float* v);
/* r = a × b; 0. */
int32_t KDS_CrossProduct(const float* a, const float* b, float* r);
double KDS_VectorNorm_2D(const float* v);
double KDS_VectorNorm_3D(const float* v);
/* c[0] + c[1]·x + ... + c[n]·x^n by Horner's scheme. */
double KDS_Polynomauswert_Horner(uint32_t n, const double* c, double x);
/* Sum of the segment lengths (accumulated in float); 0 below 2 points. */
float KDS_Laenge_Polygonzug(const KDS_Polyline* line);
/* The box of the points; 1 when there are none. */
int32_t KDS_MinMaxBox_Polygonzug(const KDS_Polyline* line, float* xmin, float* xmax, float* ymin,
                                 float* ymax, float* zmin, float* zmax);
/* The largest coordinate extent of the points; 0 when there are none. */
float KDS_MaxKoordDiff_Polygonzug(const KDS_Polyline* line);
/* Widens the box by every point; 0. */
int32_t KDS_IntUtil_ExtendMinMaxBox(KDS_MinMaxBox* box, const KDS_Polyline* line);
/* Number of points that draw the arc (13 .. 121 by radius and sweep). */
int32_t KDS_IntUtil_NumPointsOfCircle(const KDS_CircleDef* circle);
/* The arc's n points; n = 0: 0 with nothing written; n < 0: 42; an axis
 * shorter than 1e-6: 29. */
int32_t KDS_IntUtil_CirclePoints(const KDS_CircleDef* circle, int32_t n, KDS_Float3* points);
/* Number of polyline points (6 .. 76) for a curve of length L whose largest
 * coordinate extent is d. */
int32_t KDS_IntUtil_NumPointsOfCurve(float length, float extent);
/* Fills the projector from origin, direction and up (double triples), the
 * caller's four values and flag.  The up vector is made perpendicular to the
 * direction.  29 when direction or up is degenerate or they are parallel,
 * else 0. */
int32_t KDS_IntUtil_ProjectionSetup(KDS_Projector* projector, const double* origin,
                                    const double* direction, const double* up, double first,
                                    double second, double third, double fourth, int32_t flag);
/* Samples the store's B-spline curve `curve` at line->count equally spaced
 * parameters from t0 to t1 into line->points (the last one at t1 itself).
 * A failed evaluation gives (0, 0, 0) for the first point and repeats the
 * previous point for the others.  Nothing is written for a null line or a
 * count below 1.  0. */
int32_t KDS_IntUtil_SampleBSplineCurve(KDS_Polyline* line, unsigned long curve, double t0,
                                       double t1);

#ifdef __cplusplus
}

/* Calls visit(i, t) at the n equally spaced parameters t from a to b: the
 * first at a, the last at b itself (the steps between are accumulated).
 * Nothing for n below 1; a alone for n 1. */
template <class Visit>
inline void KDS_IntUtil_ForEachParameter(int32_t n, double a, double b, Visit visit) {
  if (n < 1) return;
  visit(0, a);
  if (n == 1) return;
  const double step = (b - a) / (n - 1);
  double t = a;
  for (int32_t i = 1; i < n - 1; ++i) {
    t += step;
    visit(i, t);
  }
  visit(n - 1, b);
}
#endif

#endif /* KORVEL_GRAPHIC_KDSMATH_H */
