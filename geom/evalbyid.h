/* Evaluation of store curves and surfaces by identifier: points, arc
 * lengths and arc-length parameters of B-spline curves; points, normals and
 * parameter estimates of B-spline surfaces; the parameter-space and space
 * points of curves on surfaces.  A plain C header (C11 or C++).
 *
 * Parameters are the modeller's own parameters of the object's curve or
 * surface (no normalisation).  Results: 0 success; 3002 a parameter outside
 * the object's range (outputs untouched); for the curve-on-surface
 * functions 1 when the object is no curve on surface with a parameter-space
 * curve.  The B-spline functions answer 3012 for an identifier that names
 * no object and 3006 for an object of another kind (outputs untouched), and
 * 2401 when the modeller fails.  Outputs are not checked.  One thread. */
#ifndef KORVEL_GEOM_EVALBYID_H
#define KORVEL_GEOM_EVALBYID_H

#include "base/baseutils.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The B-spline curve's point at t; 3002 when t lies outside its range (the
 * ends included). */
int EvalBSplineCurveById(unsigned long id, double t, t3DPoint* point);
/* The arc length from t1 to t2 (negative when t2 < t1); 3002 unless both
 * lie within the range. */
int LengthBSplineCurveById(unsigned long id, double t1, double t2, double* length);
/* The parameter reached from t0 after the signed arc length; 3002 when t0
 * lies outside the range or the length leads beyond an end of it. */
int LengthParamBSplineCurveById(unsigned long id, double t0, double length, double* t);
/* The B-spline surface's point at (u, v); 3002 when u or v lies outside its
 * range. */
int EvalBSplineSurfaceById(unsigned long id, double u, double v, t3DPoint* point);
/* The unit normal du x dv of the surface's B-spline form at (u, v) (a
 * reversal of the surface entity is not applied); 3002 as above. */
int GetBSplineSurfaceNormalById(unsigned long id, double u, double v, t3DVector* normal);
/* (u, v) of the surface point nearest to (x, y, z); no range check. */
int EstimateBSplineSurfaceParameterById(unsigned long id, double x, double y, double z, double* u,
                                        double* v);
/* The parameter-space point of the curve on surface at t, without the
 * curve's fixed parameter offset; t is not checked against a range. */
int EvalConS2DById(unsigned long id, double t, double* u, double* v);
/* The space point of the curve on surface at t: its parameter-space point
 * (offset included) on its surface. */
int EvalConS3DById(unsigned long id, double t, t3DPoint* point);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_GEOM_EVALBYID_H */
