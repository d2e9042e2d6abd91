// Piecewise polynomial curves and surfaces in the segment form of VDA-FS
// (one polynomial per parameter interval, one patch per parameter
// rectangle), worked on in Bezier form: evaluation with derivatives, the
// nearest curve parameter to a point, subdivision, reversal, raising all
// segments to one order, deep copy, and monomial to Bezier conversion.
//
// Inside segment i a curve is a polynomial of u = (t - t_i)/(t_(i+1) - t_i)
// in [0, 1].  A record holds monomial coefficients or Bezier control points;
// only its user knows which: CurveMaxOrd, SurfMaxOrd, Curvem2b and Surfm2b
// expect monomial form, the evaluation, subdivision and reversal functions
// Bezier form.  Coefficient arrays are component-major: the k x values, then
// the k y values, then the k z values.  Derivatives are taken with respect
// to the local parameters and are not rescaled.
//
// Result codes: 0 success, 1 out of memory, 2 parameter outside its
// interval, 3 derivative order outside 0 ... 3.  Range errors are found
// before anything is written (except by BezierCurZerl, which clears its
// outputs first).  Arrays come from the tracked allocator; destination
// records are allocated by the functions and released by the caller with
// FreeVdaCurve / FreeVdaSurf.  Counts and orders are not checked for
// consistency: pass records built by AllocCurve / AllocSurf and filled.
// No shared state; every function is reentrant.
#ifndef KORVEL_GEOMKVS_CSLIB_H
#define KORVEL_GEOMKVS_CSLIB_H

#ifdef __cplusplus
extern "C" {
#endif

enum { CSLIB_OK = 0, CSLIB_NO_MEMORY = 1, CSLIB_PARAM_RANGE = 2, CSLIB_DERIV_RANGE = 3 };

typedef struct VdaCurveSegment {
  int order;     // k: number of coefficients (degree + 1)
  double* coef;  // 3k doubles, component-major
} VdaCurveSegment;

typedef struct VdaCurve {
  int numSegments;            // n
  double* params;             // n + 1 breakpoints
  VdaCurveSegment* segments;  // n
} VdaCurve;

// Coefficient (i, j) of component c is coef[(c × ordV + j) × ordU + i].
typedef struct VdaSurfPatch {
  int ordU;
  int ordV;
  double* coef;  // 3 × ordU × ordV
} VdaSurfPatch;

typedef struct VdaSurf {
  int numPatchesU;        // nu
  int numPatchesV;        // nv
  double* params;         // nu + 1 breakpoints in u, then nv + 1 in v
  VdaSurfPatch* patches;  // nu × nv, patch (iu, iv) at iv × nu + iu
} VdaSurf;

// Allocates n + 1 breakpoints, n segments and 3 × orders[i] coefficients per
// segment (zero-filled).  numSegments and the segments' orders are left to
// the caller.  1 (nothing kept, pointers null) when an allocation fails,
// which includes n = 0 and an order of 0.
int AllocCurve(VdaCurve* curve, int n, const int* orders);
// dims = {nu, nv}; orders = nu × nv pairs (ordU, ordV) in patch order.
int AllocSurf(VdaSurf* surf, const int* dims, const int* orders);
void FreeVdaCurve(VdaCurve* curve);
void FreeVdaSurf(VdaSurf* surf);

int CurveCopy(const VdaCurve* src, VdaCurve* dst);
// Every segment (patch) raised to the largest order by zero coefficients:
// for monomial form only.
int CurveMaxOrd(const VdaCurve* src, VdaCurve* dst);
int SurfMaxOrd(const VdaSurf* src, VdaSurf* dst);
// Monomial coefficients to Bezier control points, in place.
int Curvem2b(VdaCurve* curve);
int Surfm2b(VdaSurf* surf);

// Point (d = 0) or d-th derivative (d = 1 ... 3) of one Bezier segment of
// order k at u in [0, 1]; the zero vector when d >= k.
int BezierSegData(int k, const double* ctrl, double u, int d, double* result);
// The same on a curve at t in [t0, tn]; an inner breakpoint belongs to the
// segment that starts there.
int BezierCurData(const VdaCurve* curve, double t, int d, double* result);
// Parameter of the curve nearest to `point`: a coarse search over 2k samples
// per segment, then up to 15 Newton steps on the best segment (stopping at
// 0.001 distance or tangent length, or 0.01 degrees from a right angle).
// A curve without segments leaves *param untouched.
int BezierCurPar(const VdaCurve* curve, const double* point, double* param);
// Splits one segment at u in [0, 1] into a left and a right segment of the
// same order, each over its own [0, 1].
int BezierCurSegZerl(int k, const double* ctrl, double u, double* left, double* right);
// Splits a curve at t strictly inside its range (more than 1e-5 from either
// end); within 1e-5 above an inner breakpoint the split falls on it.  The
// right curve's breakpoints start at 0.
int BezierCurZerl(const VdaCurve* curve, double t, VdaCurve* left, VdaCurve* right);
// The curve run backwards over the same range.
int BezierCurDir(const VdaCurve* src, VdaCurve* dst);
// Patch value (d = 0, into resultU only) or the pure d-th derivatives along
// u (resultU) and along v (resultV) at local (u, v); no mixed derivative.
int BezierPatchData(int ordU, int ordV, const double* ctrl, double u, double v, int d,
                    double* resultU, double* resultV);
int BezierSurfData(const VdaSurf* surf, double u, double v, int d, double* resultU,
                   double* resultV);

#ifdef __cplusplus
}
#endif

#endif  // KORVEL_GEOMKVS_CSLIB_H
