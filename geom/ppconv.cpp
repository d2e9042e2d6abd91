/*
 * Converts B-spline curves and surfaces to piecewise polynomials and back, with functions to free
 * the results and tests for weights that matter. Towards polynomials, the control points are
 * packed into one array, a library routine fills a large work array, and that is cut into one
 * tracked block per segment or patch. Towards B-splines, the pieces are copied into a curve
 * library object, raised to one common order, turned into Bezier form and chained by sharing end
 * points. Results are built in locals and handed to the caller once nothing more can fail.
 */
#include "geom/ppconv.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/bsconv.h"
#include "base/memory.h"
#include "geomkvs/cslib.h"
#include "platform/modeller/construct.h"

namespace {

// Gives null for a zero or negative count, so the callers' null check covers an empty array as
// well as a failed allocation. The tracker is told this source line for all blocks, not the
// caller's.
template <class T>
T* New(long long n) {
  if (n <= 0) return nullptr;
  return static_cast<T*>(MemAlloc0F2(static_cast<std::size_t>(n) * sizeof(T), __FILE__, __LINE__));
}

// Takes the pointer by reference and leaves it null, so freeing the same field twice does nothing
// the second time.
template <class T>
void Free(T*& p) {
  if (p != nullptr) MemFreeF2(&p, __FILE__, __LINE__);
  p = nullptr;
}

// n has to be the count the outer array was made with. Entries not filled yet must be null, since
// the cleanup of a half-built array walks all n of them.
void FreeCoefs(double**& coefs, long long n) {
  if (coefs == nullptr) return;
  for (long long i = 0; i < n; ++i) Free(coefs[i]);
  Free(coefs);
}

// Copies the power coefficients of the curve routine's work array (row
// b * order + m, column d) into one array per segment (d-major).
int CurveCoefficients(int dim, int nseg, int order, int ldcoef, const std::vector<double>& coef,
                      const std::vector<double>& brk, int* n, double** breaks, int** orders,
                      double*** coefs) {
  double* b = New<double>(nseg + 1);
  int* o = New<int>(nseg);
  double** c = New<double*>(nseg);
  bool ok = b != nullptr && o != nullptr && c != nullptr;
  for (int s = 0; ok && s < nseg; ++s) {
    // With order 4, ldcoef 100, s = 2, d = 1 and m = 1, the value is read from coef[100 + 8 + 1] =
    // coef[109] and lands in c[2][5].
    o[s] = order;
    c[s] = New<double>(static_cast<long long>(dim) * order);
    ok = c[s] != nullptr;
    for (int m = 0; ok && m < order; ++m)
      for (int d = 0; d < dim; ++d)
        c[s][d * order + m] = coef[static_cast<std::size_t>(d) * ldcoef + s * order + m];
  }
  // The outputs have not been touched at this point, so the caller keeps the nulls it set before
  // the call.
  if (!ok) {
    Free(b);
    Free(o);
    FreeCoefs(c, nseg);
    return 1;
  }
  // brk is sized for the largest possible segment count; the first nseg + 1 entries are the ones
  // in use.
  std::copy(brk.begin(), brk.begin() + nseg + 1, b);
  *n = nseg;
  *breaks = b;
  *orders = o;
  *coefs = c;
  return 0;
}

// Shared by the 3D and 2D curve conversions, which differ in dim and in the limits they pass.
// Outputs must be cleared beforehand, as the failure returns leave them alone.
int CurveToPP(int dim, int numKnots, int numCtrl, int order, const double* knots,
              const double* const* xyz, int kmax, int nmax, int ldcoef, int* n, double** breaks,
              int** orders, double*** coefs) {
  // The knot count must match exactly: 7 points of order 4 need 11 knots. This also guarantees at
  // least one span for the sizes computed below.
  if (order < 1 || numCtrl < order || numKnots != numCtrl + order) return 2;
  std::vector<double> cp(static_cast<std::size_t>(dim) * numCtrl);
  // Separate coordinate arrays become interleaved points: coordinate d of point i goes to cp[i *
  // dim + d].
  for (int i = 0; i < numCtrl; ++i)
    for (int d = 0; d < dim; ++d) cp[static_cast<std::size_t>(i) * dim + d] = xyz[d][i];
  std::vector<double> coef(static_cast<std::size_t>(ldcoef) * dim);
  std::vector<double> brk(static_cast<std::size_t>(numKnots - order + 2));
  const int32_t ndim = dim, km = kmax, nm = nmax, ld = ldcoef, ncp = numCtrl, k = order;
  int32_t nseg = 0, ifail = 0;
  bscvcn(&ndim, &km, &nm, &ld, &ncp, &k, knots, cp.data(), coef.data(), &nseg, brk.data(), &ifail);
  if (ifail != 0) return 2;
  return CurveCoefficients(dim, nseg, order, ldcoef, coef, brk, n, breaks, orders, coefs);
}

// A curve of the curve library from the segments: orders of at least 2
// (a curve of constant segments gets a zero linear term), raised to the
// highest, in Bezier form.
int BezierCurve(int n, const int* orders, const double* breaks, const double* const* coefs, int dim,
                VdaCurve* out) {
  // On success *out owns library memory that the caller releases with FreeVdaCurve; on failure
  // *out is not written.
  if (n < 1) return 2;
  int top = 0;
  for (int i = 0; i < n; ++i) {
    if (orders[i] < 1 || orders[i] > 16 || coefs[i] == nullptr) return 2;
    top = std::max(top, orders[i]);
  }
  std::vector<int> ords(orders, orders + n);
  // Raising the first segment is enough, because CurveMaxOrd then lifts the others to the same
  // order. Orders 1, 1, 1 become 2, 1, 1 here and 2, 2, 2 after it.
  if (top < 2) ords[0] = 2;
  VdaCurve c{};
  if (AllocCurve(&c, n, ords.data()) != CSLIB_OK) return 2;
  c.numSegments = n;
  std::copy(breaks, breaks + n + 1, c.params);
  // The target stride is the possibly raised order, the source stride the original one. A segment
  // going from order 1 to 2 has x, y, z at 0, 1, 2 in the source and at 0, 2, 4 in the target; the
  // slots between are not written and must be zero from AllocCurve.
  for (int i = 0; i < n; ++i) {
    c.segments[i].order = ords[i];
    for (int d = 0; d < dim; ++d)
      for (int m = 0; m < orders[i]; ++m)
        c.segments[i].coef[d * ords[i] + m] = coefs[i][d * orders[i] + m];
  }
  VdaCurve raised{};
  const int r = CurveMaxOrd(&c, &raised);
  // The unraised curve is no longer needed whatever the result, so it is released before the test
  // and both paths are covered.
  FreeVdaCurve(&c);
  if (r != CSLIB_OK) return 2;
  // Converts in place, so from here the coefficients are Bezier points, no longer powers of the
  // parameter.
  if (Curvem2b(&raised) != CSLIB_OK) {
    FreeVdaCurve(&raised);
    return 2;
  }
  *out = raised;
  return 0;
}

// The knot vector: order times the first, each inner breakpoint order - 1
// times, order times the last.
void Knots(int segments, int order, const double* breaks, double* knots) {
  // Two segments of order 4 with breaks 0, 1, 2 give 0 0 0 0 1 1 1 2 2 2 2. That is 11 knots,
  // matching (4 - 1) * 2 + 1 = 7 points plus the order, so callers must allocate exactly that
  // many.
  int k = 0;
  for (int i = 0; i < order; ++i) knots[k++] = breaks[0];
  for (int s = 1; s < segments; ++s)
    for (int i = 0; i < order - 1; ++i) knots[k++] = breaks[s];
  for (int i = 0; i < order; ++i) knots[k++] = breaks[segments];
}

}  // namespace

// Counts, order and range keep their old values; the null pointers are what shows that the record
// is empty.
void FreeBSCurveRec(BSCurveRec* rec) {
  if (rec == nullptr) return;
  Free(rec->knots);
  Free(rec->x);
  Free(rec->y);
  Free(rec->z);
  Free(rec->weights);
}

void FreeBSSurfaceRec(BSSurfaceRec* rec) {
  if (rec == nullptr) return;
  Free(rec->knotsU);
  Free(rec->knotsV);
  Free(rec->x);
  Free(rec->y);
  Free(rec->z);
  Free(rec->weights);
}

void FreePPCurve(PPCurve* pp) {
  if (pp == nullptr) return;
  // The coefficient arrays go first because their number comes from n, which is reset at the end.
  FreeCoefs(pp->coefs, pp->n);
  Free(pp->breaks);
  Free(pp->orders);
  pp->n = 0;
}

void FreePPSurface(PPSurface* pp) {
  if (pp == nullptr) return;
  // The patch count is multiplied in 64 bits, as the product of two ints may not fit in one.
  FreeCoefs(pp->coefs, static_cast<long long>(pp->nu) * pp->nv);
  Free(pp->breaksU);
  Free(pp->breaksV);
  Free(pp->ordersU);
  Free(pp->ordersV);
  pp->nu = pp->nv = 0;
}

// The outputs are cleared before the inputs are checked, so a failure past the first test leaves
// them null and zero. Arrays they pointed to earlier are not freed.
int bspline2ppCurve(int numKnots, int numCtrl, int order, const double* knots, const double* x,
                    const double* y, const double* z, int* n, double** breaks, int** orders,
                    double*** coefs) {
  if (n == nullptr || breaks == nullptr || orders == nullptr || coefs == nullptr) return 3;
  *n = 0;
  *breaks = nullptr;
  *orders = nullptr;
  *coefs = nullptr;
  if (knots == nullptr || x == nullptr || y == nullptr || z == nullptr) return 3;
  if (numCtrl < 1 || numCtrl > 200000 || order < 1) return 2;
  const double* xyz[3] = {x, y, z};
  // 100 points of order 16 give nmax 232, so twice that is 464 rows, but 85 possible segments of
  // 16 rows need 1360, and the larger value wins. For 7 points of order 4 it is 92 against 16.
  const int nmax = 2 * numCtrl + 32;
  // Room for every segment of the curve's order, at least the routine's
  // usual twice the point bound.
  const int ldcoef = std::max(2 * nmax, (numCtrl - order + 1) * order);
  return CurveToPP(3, numKnots, numCtrl, order, knots, xyz, 16, nmax, ldcoef, n, breaks, orders,
                   coefs);
}

int bspline2pp2DCurve(int numKnots, int numCtrl, int order, const double* knots, const double* u,
                      const double* v, int* n, int** orders, double** breaks, double*** coefs) {
  if (n == nullptr || breaks == nullptr || orders == nullptr || coefs == nullptr) return 3;
  *n = 0;
  *breaks = nullptr;
  *orders = nullptr;
  *coefs = nullptr;
  if (knots == nullptr || u == nullptr || v == nullptr) return 3;
  if (numCtrl < 1 || numCtrl > 200000 || order < 1 || order > 16) return 2;
  const double* uv[2] = {u, v};
  // numKnots * order rows are enough: CurveToPP insists on numKnots = numCtrl + order, while a
  // curve has at most numCtrl - order + 1 segments of order rows.
  return CurveToPP(2, numKnots, numCtrl, order, knots, uv, order, numCtrl, numKnots * order, n,
                   breaks, orders, coefs);
}

int bspline2ppSurface(int numCtrlU, int numCtrlV, int orderU, int orderV, const double* knotsU,
                      const double* knotsV, const double* const* x, const double* const* y,
                      const double* const* z, PPSurface* out) {
  if (out == nullptr) return 3;
  std::memset(out, 0, sizeof *out);
  if (knotsU == nullptr || knotsV == nullptr || x == nullptr || y == nullptr || z == nullptr)
    return 3;
  if (orderU < 1 || orderV < 1 || orderU > 16 || orderV > 16 || numCtrlU < orderU ||
      numCtrlV < orderV || numCtrlU > 100000 || numCtrlV > 100000)
    return 2;
  // The point array is padded to the larger of the two counts, which serves as its stride from one
  // u index to the next.
  const int nmax = std::max(numCtrlU, numCtrlV);
  // Largest possible span counts, reached when no inner knot repeats. A 7 by 7 net of order 4 both
  // ways has at most 4 * 4 patches of 16 coefficients, so ld = 256. The product is formed in 64
  // bits and capped before it is narrowed to int32_t.
  const long long su = numCtrlU - orderU + 1, sv = numCtrlV - orderV + 1;
  const long long ld = su * sv * orderU * orderV;
  if (ld > 50000000LL) return 1;
  std::vector<double> cp(3ULL * nmax * numCtrlU);
  const double* const* net[3] = {x, y, z};
  // The v index runs fastest. In a 4 by 7 net nmax is 7, and y of point (2, 3) goes to 1 + 3 * (3
  // + 7 * 2) = 52.
  for (int iu = 0; iu < numCtrlU; ++iu)
    for (int iv = 0; iv < numCtrlV; ++iv)
      for (int d = 0; d < 3; ++d)
        cp[static_cast<std::size_t>(d) + 3 * (iv + static_cast<std::size_t>(nmax) * iu)] =
            net[d][iu][iv];
  std::vector<double> coef(static_cast<std::size_t>(ld) * 3);
  std::vector<double> ub(static_cast<std::size_t>(su + 1)), vb(static_cast<std::size_t>(sv + 1));
  std::vector<int32_t> ka(static_cast<std::size_t>(su * sv)), kb(static_cast<std::size_t>(su * sv));
  const int32_t ndim = 3, kmax = 16, nm = nmax, ldc = static_cast<int32_t>(ld), ku = orderU,
                kv = orderV, nu = numCtrlU, nv = numCtrlV;
  int32_t nsu = 0, nsv = 0, ncoef = 0, ifail = 0;
  bssucn(&ndim, &kmax, &nm, &ldc, &ku, &kv, &nu, &nv, knotsU, knotsV, cp.data(), &nsu, &nsv,
         ub.data(), vb.data(), ka.data(), kb.data(), &ncoef, coef.data(), &ifail);
  if (ifail != 0) return 2;
  const long long np = static_cast<long long>(nsu) * nsv;
  // Filled locally so that *out stays zeroed on failure. Setting nu and nv before the arrays lets
  // FreePPSurface clean up at any stage.
  PPSurface r{};
  r.nu = nsu;
  r.nv = nsv;
  r.breaksU = New<double>(nsu + 1);
  r.breaksV = New<double>(nsv + 1);
  r.ordersU = New<int>(np);
  r.ordersV = New<int>(np);
  r.coefs = New<double*>(np);
  bool ok = r.breaksU && r.breaksV && r.ordersU && r.ordersV && r.coefs;
  // Patches lie one after another in the work array, so row grows by each patch's own a * b.
  // Coordinate d of the current patch starts at d * ld + row.
  long long row = 0;
  for (long long p = 0; ok && p < np; ++p) {
    const int a = ka[static_cast<std::size_t>(p)], b = kb[static_cast<std::size_t>(p)];
    r.ordersU[p] = a;
    r.ordersV[p] = b;
    r.coefs[p] = New<double>(3LL * a * b);
    ok = r.coefs[p] != nullptr;
    for (long long j = 0; ok && j < static_cast<long long>(a) * b; ++j)
      for (int d = 0; d < 3; ++d)
        r.coefs[p][d * a * b + j] = coef[static_cast<std::size_t>(d * ld + row + j)];
    row += static_cast<long long>(a) * b;
  }
  if (!ok) {
    FreePPSurface(&r);
    return 1;
  }
  std::copy(ub.begin(), ub.begin() + nsu + 1, r.breaksU);
  std::copy(vb.begin(), vb.begin() + nsv + 1, r.breaksV);
  *out = r;
  return 0;
}

int pp2bsplineCurve(const PPCurve* pp, BSCurveRec* out) {
  if (pp == nullptr || out == nullptr || pp->breaks == nullptr || pp->orders == nullptr ||
      pp->coefs == nullptr)
    return 2;
  VdaCurve c{};
  if (int r = BezierCurve(pp->n, pp->orders, pp->breaks, pp->coefs, 3, &c)) return r;
  // All segments now share one order, so the first one's stands for the curve. Neighbours share an
  // end point: two cubics (k = 4) give 3 * 2 + 1 = 7 points.
  const int n = pp->n, k = c.segments[0].order;
  const int ncp = (k - 1) * n + 1;
  // Starts from the caller's record to carry attr over. The old array pointers are overwritten
  // without being freed, so release them beforehand if they are owned.
  BSCurveRec r = *out;
  r.numCtrl = ncp;
  r.numKnots = ncp + k;
  r.order = k;
  r.rational = 0;
  r.t0 = c.params[0];
  r.tn = c.params[n];
  r.knots = New<double>(r.numKnots);
  r.x = New<double>(ncp);
  r.y = New<double>(ncp);
  r.z = New<double>(ncp);
  r.weights = New<double>(ncp);
  // All five pointers have been replaced by now, so the cleanup touches blocks made here and not
  // the caller's old ones.
  if (!r.knots || !r.x || !r.y || !r.z || !r.weights) {
    FreeBSCurveRec(&r);
    FreeVdaCurve(&c);
    return 1;
  }
  Knots(n, k, c.params, r.knots);
  double* xyz[3] = {r.x, r.y, r.z};
  int p = 0;
  // Later segments skip their first point, since the previous segment's last one stands for it.
  // The pieces therefore have to meet at the breakpoints; a gap would be dropped silently.
  for (int s = 0; s < n; ++s)
    for (int m = s == 0 ? 0 : 1; m < k; ++m, ++p)
      for (int d = 0; d < 3; ++d) xyz[d][p] = c.segments[s].coef[d * k + m];
  for (int i = 0; i < ncp; ++i) r.weights[i] = 1.0;
  FreeVdaCurve(&c);
  *out = r;
  return 0;
}

int pp2bspline2DCurve(int n, const int* orders, const double* breaks, const double* const* coefs,
                      int* numKnots, int* numCtrl, int* order, double* t0, double* tn,
                      double** knots, double** u, double** v) {
  if (orders == nullptr || breaks == nullptr || coefs == nullptr || numKnots == nullptr ||
      numCtrl == nullptr || order == nullptr || t0 == nullptr || tn == nullptr ||
      knots == nullptr || u == nullptr || v == nullptr)
    return 2;
  // The third coordinate is 0 in the library curve.
  std::vector<std::vector<double>> xyz(static_cast<std::size_t>(std::max(n, 0)));
  std::vector<const double*> ptrs(xyz.size());
  for (int s = 0; s < n; ++s) {
    if (orders[s] < 1 || coefs[s] == nullptr) return 2;
    // The block is zeroed at three coordinates and the 2 * order input values fill the u and v
    // parts, so the last third stays 0.
    xyz[s].assign(3 * static_cast<std::size_t>(orders[s]), 0.0);
    std::copy(coefs[s], coefs[s] + 2 * orders[s], xyz[s].begin());
    ptrs[s] = xyz[s].data();
  }
  VdaCurve c{};
  if (int r = BezierCurve(n, orders, breaks, ptrs.data(), 3, &c)) return r;
  const int k = c.segments[0].order, ncp = (k - 1) * n + 1;
  double* kn = New<double>(ncp + k);
  double* pu = New<double>(ncp);
  double* pv = New<double>(ncp);
  if (!kn || !pu || !pv) {
    Free(kn);
    Free(pu);
    Free(pv);
    FreeVdaCurve(&c);
    return 1;
  }
  Knots(n, k, c.params, kn);
  int p = 0;
  for (int s = 0; s < n; ++s)
    for (int m = s == 0 ? 0 : 1; m < k; ++m, ++p) {
      // Blocks of k values follow each other: u starts at 0, v at k. The zero third block is not
      // read.
      pu[p] = c.segments[s].coef[m];
      pv[p] = c.segments[s].coef[k + m];
    }
  *numKnots = ncp + k;
  *numCtrl = ncp;
  *order = k;
  *t0 = c.params[0];
  *tn = c.params[n];
  *knots = kn;
  *u = pu;
  *v = pv;
  FreeVdaCurve(&c);
  return 0;
}

int pp2bsplineSurface(const PPSurface* pp, BSSurfaceRec* out) {
  if (pp == nullptr || out == nullptr || pp->nu < 1 || pp->nv < 1 || pp->breaksU == nullptr ||
      pp->breaksV == nullptr || pp->ordersU == nullptr || pp->ordersV == nullptr ||
      pp->coefs == nullptr)
    return 2;
  const int nu = pp->nu, nv = pp->nv;
  const long long np = static_cast<long long>(nu) * nv;
  int topU = 0, topV = 0;
  for (long long p = 0; p < np; ++p) {
    if (pp->ordersU[p] < 1 || pp->ordersV[p] < 1 || pp->ordersU[p] > 16 || pp->ordersV[p] > 16 ||
        pp->coefs[p] == nullptr)
      return 2;
    topU = std::max(topU, pp->ordersU[p]);
    topV = std::max(topV, pp->ordersV[p]);
  }
  // Orders of at least 2 in each direction (zero terms added).
  std::vector<int> pairs(static_cast<std::size_t>(2 * np));
  for (long long p = 0; p < np; ++p) {
    // Each direction is decided separately, and raising patch 0 is enough because SurfMaxOrd
    // brings the rest up. With u orders all 1 and v orders up to 4, patch 0 gets 2 in u and keeps
    // its v order.
    pairs[2 * p] = p == 0 && topU < 2 ? 2 : pp->ordersU[p];
    pairs[2 * p + 1] = p == 0 && topV < 2 ? 2 : pp->ordersV[p];
  }
  VdaSurf s{};
  const int dims[2] = {nu, nv};
  if (AllocSurf(&s, dims, pairs.data()) != CSLIB_OK) return 2;
  s.numPatchesU = nu;
  s.numPatchesV = nv;
  // Both breakpoint lists share one array: nu + 1 values for u, directly followed by nv + 1 for v.
  // The reads from raised.params below use the same offsets.
  std::copy(pp->breaksU, pp->breaksU + nu + 1, s.params);
  std::copy(pp->breaksV, pp->breaksV + nv + 1, s.params + nu + 1);
  for (long long p = 0; p < np; ++p) {
    VdaSurfPatch& patch = s.patches[p];
    patch.ordU = pairs[2 * p];
    patch.ordV = pairs[2 * p + 1];
    const int a = pp->ordersU[p], b = pp->ordersV[p];
    // Moves coefficients from the original strides a, b to the patch's own. With a = 1, b = 2 and
    // ordU raised to 2, the y value at j = 1 goes from slot 3 to slot 6. The skipped slots must be
    // zero from AllocSurf.
    for (int d = 0; d < 3; ++d)
      for (int j = 0; j < b; ++j)
        for (int i = 0; i < a; ++i)
          patch.coef[(d * patch.ordV + j) * patch.ordU + i] = pp->coefs[p][d * a * b + j * a + i];
  }
  VdaSurf raised{};
  const int rr = SurfMaxOrd(&s, &raised);
  FreeVdaSurf(&s);
  if (rr != CSLIB_OK) return 2;
  if (Surfm2b(&raised) != CSLIB_OK) {
    FreeVdaSurf(&raised);
    return 2;
  }
  const int ku = raised.patches[0].ordU, kv = raised.patches[0].ordV;
  // Kept in 64 bits because mu * mv sizes the arrays below and may exceed an int.
  const long long mu = static_cast<long long>(ku - 1) * nu + 1;
  const long long mv = static_cast<long long>(kv - 1) * nv + 1;
  BSSurfaceRec r = *out;
  r.numCtrlU = static_cast<int>(mu);
  r.numCtrlV = static_cast<int>(mv);
  r.numKnotsU = static_cast<int>(mu) + ku;
  r.numKnotsV = static_cast<int>(mv) + kv;
  r.orderU = ku;
  r.orderV = kv;
  r.rational = 0;
  r.u0 = raised.params[0];
  r.u1 = raised.params[nu];
  r.v0 = raised.params[nu + 1];
  r.v1 = raised.params[nu + 1 + nv];
  r.knotsU = New<double>(r.numKnotsU);
  r.knotsV = New<double>(r.numKnotsV);
  r.x = New<double>(mu * mv);
  r.y = New<double>(mu * mv);
  r.z = New<double>(mu * mv);
  r.weights = New<double>(mu * mv);
  if (!r.knotsU || !r.knotsV || !r.x || !r.y || !r.z || !r.weights) {
    FreeBSSurfaceRec(&r);
    FreeVdaSurf(&raised);
    return 1;
  }
  Knots(nu, ku, raised.params, r.knotsU);
  Knots(nv, kv, raised.params + nu + 1, r.knotsV);
  double* xyz[3] = {r.x, r.y, r.z};
  // Patches store u fastest, the record v fastest, so the net is transposed on the way. Border
  // points are written by each patch that touches them and the last write stays: with ku = 4,
  // column 0 at i = 3 and column 1 at i = 0 both give iu = 3. Adjacent patches have to agree
  // there.
  for (int row = 0; row < nv; ++row)
    for (int col = 0; col < nu; ++col) {
      const VdaSurfPatch& patch = raised.patches[static_cast<long long>(row) * nu + col];
      for (int j = 0; j < kv; ++j)
        for (int i = 0; i < ku; ++i) {
          const long long iu = static_cast<long long>(ku - 1) * col + i;
          const long long iv = static_cast<long long>(kv - 1) * row + j;
          for (int d = 0; d < 3; ++d) xyz[d][iu * mv + iv] = patch.coef[(d * kv + j) * ku + i];
        }
    }
  for (long long i = 0; i < mu * mv; ++i) r.weights[i] = 1.0;
  FreeVdaSurf(&raised);
  *out = r;
  return 0;
}

// The comparison has no tolerance: 1.0000001 counts as rational, and so does a NaN.
bool isReallyRational(int count, const double* weights) {
  if (count <= 0 || weights == nullptr) return false;
  for (int i = 0; i < count; ++i)
    if (weights[i] != 1.0) return true;
  return false;
}

// Being rational in one direction is enough to look at the weights; otherwise they are not
// fetched.
bool isReallyRational(bs3_surface_def* surface) {
  if (!bs3_surface_rational_u(surface) && !bs3_surface_rational_v(surface)) return false;
  const std::vector<double> w = bs3_surface_weights(surface);
  return isReallyRational(static_cast<int>(w.size()), w.data());
}

bool isReallyRational(bs3_curve_def* curve) {
  if (!bs3_curve_rational(curve)) return false;
  const std::vector<double> w = bs3_curve_weights(curve);
  return isReallyRational(static_cast<int>(w.size()), w.data());
}

// The count is reported even when the answer is false, so false with a nonzero count means a curve
// marked rational whose weights are all exactly 1.0.
bool isReallyRational(bs2_curve_def* curve, int* count) {
  if (count != nullptr) *count = 0;
  if (!bs2_curve_rational(curve)) return false;
  const std::vector<double> w = bs2_curve_weights(curve);
  if (count != nullptr) *count = static_cast<int>(w.size());
  return isReallyRational(static_cast<int>(w.size()), w.data());
}
