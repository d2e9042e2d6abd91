// Conversion between B-spline curves and surfaces and the piecewise
// polynomials of VDA-FS form.
//
// A piecewise-polynomial curve of n segments has n + 1 increasing
// breakpoints, one order k (degree + 1) per segment and per segment 3k
// coefficients: the k of x (constant term first), then y, then z, of the
// polynomial in the segment's own parameter s = (t - t_i) / (t_(i+1) - t_i)
// in [0, 1].  A parameter-plane curve has 2k (u, then v).  A surface has
// nu x nv patches, patch p in u-column p mod nu and v-row p div nu; its
// 3 ku kv coefficients are the x block, then y, then z, the coefficient of
// s^ju r^jv at jv ku + ju.
//
// Results: 0 success, 1 memory, 2 the conversion failed (orders of 17 and
// above, 200,001 points and more, unusable knots), 3 a required pointer is
// null.  Every output array comes from the tracked allocator (MemAllocF2);
// the caller frees it with MemFreeF2.  On a failure no output is left.
#ifndef KORVEL_GEOM_PPCONV_H
#define KORVEL_GEOM_PPCONV_H

struct TecAttr;
struct bs3_curve_def;
struct bs3_surface_def;
struct bs2_curve_def;

// A piecewise-polynomial curve (3D) as the VDA-FS conversion stages it.
struct PPCurve {
  int n;           // segments
  double* breaks;  // n + 1
  int* orders;     // n
  double** coefs;  // n arrays of 3 orders[i]
};

// A piecewise-polynomial surface.
struct PPSurface {
  int nu, nv;
  double* breaksU;  // nu + 1
  double* breaksV;  // nv + 1
  int* ordersU;     // nu nv
  int* ordersV;     // nu nv
  double** coefs;   // nu nv arrays of 3 ku kv
};

// A B-spline curve of one order.
struct BSCurveRec {
  TecAttr* attr;  // set by the caller, kept
  int numKnots;   // numCtrl + order
  int numCtrl;
  int order;
  int rational;  // 0
  double t0, tn;
  double* knots;
  double *x, *y, *z;
  double* weights;  // numCtrl ones
};

// A B-spline surface; control point (iu, iv) at iu numCtrlV + iv.
struct BSSurfaceRec {
  TecAttr* attr;
  int numKnotsU, numKnotsV;
  int numCtrlU, numCtrlV;
  int orderU, orderV;
  int rational;  // 0
  double u0, u1, v0, v1;
  double *knotsU, *knotsV;
  double *x, *y, *z;
  double* weights;
};

// Frees the arrays of a record filled below (the attribute pointer stays).
void FreeBSCurveRec(BSCurveRec* rec);
void FreeBSSurfaceRec(BSSurfaceRec* rec);
// Frees the arrays of a piecewise-polynomial result (count and pointers 0).
void FreePPCurve(PPCurve* pp);
void FreePPSurface(PPSurface* pp);

// B-spline to piecewise polynomial.  Every segment has the curve's order.
int bspline2ppCurve(int numKnots, int numCtrl, int order, const double* knots, const double* x,
                    const double* y, const double* z, int* n, double** breaks, int** orders,
                    double*** coefs);
// The 2D form (orders before breakpoints).
int bspline2pp2DCurve(int numKnots, int numCtrl, int order, const double* knots, const double* u,
                      const double* v, int* n, int** orders, double** breaks, double*** coefs);
// Control nets x[iu][iv] (one row per u index).
int bspline2ppSurface(int numCtrlU, int numCtrlV, int orderU, int orderV, const double* knotsU,
                      const double* knotsV, const double* const* x, const double* const* y,
                      const double* const* z, PPSurface* out);

// Piecewise polynomial to B-spline: all segments raised to the highest
// order, each segment's Bezier points, interior breakpoints of multiplicity
// order - 1.
int pp2bsplineCurve(const PPCurve* pp, BSCurveRec* out);
int pp2bsplineSurface(const PPSurface* pp, BSSurfaceRec* out);
int pp2bspline2DCurve(int n, const int* orders, const double* breaks, const double* const* coefs,
                      int* numKnots, int* numCtrl, int* order, double* t0, double* tn,
                      double** knots, double** u, double** v);

// True when any of the weights differs from 1.0 exactly (false for no
// weights).
bool isReallyRational(int count, const double* weights);
// The same for the modeller's B-splines: false unless rational; *count (when
// given) receives the number of weights of the 2D curve, 0 unless rational.
bool isReallyRational(bs3_surface_def* surface);
bool isReallyRational(bs3_curve_def* curve);
bool isReallyRational(bs2_curve_def* curve, int* count = nullptr);

#endif  // KORVEL_GEOM_PPCONV_H
