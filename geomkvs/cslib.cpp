/*
 * Builds, converts, evaluates and splits piecewise polynomials. The copying functions collect the
 * orders first, let AllocCurve or AllocSurf size the arrays, then set counts and orders
 * themselves, because the release functions walk by those counts. Monomial records go through
 * order raising and then the basis change before the Bezier functions can use them. Evaluation
 * finds the segment with FindInterval, maps the parameter to [0, 1] with Local and ends in
 * BezierSegData; patches are reduced to curves and end there too. Splitting runs the same de
 * Casteljau scheme but keeps its intermediate points.
 */
#include "geomkvs/cslib.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "geomkvs/gk_alloc.h"
#include "geomkvs/vdamatrix.h"

namespace {

using geomkvs::FreeArray;

double* NewCoef(long long n) { return GK_NEW0(double, n); }

bool DerivOk(int d) { return d >= 0 && d <= 3; }

// C(m, j) in double precision: C(m, 0) = 1, C(m, j) = C(m, j - 1)(m - j + 1)/j.
double Binomial(int m, int j) {
  double c = 1.0;
  // Multiplying before dividing keeps each intermediate value a whole number: C(5, 2) runs 1, 5,
  // 20/2 = 10.
  for (int i = 1; i <= j; ++i) c = c * (m - i + 1) / i;
  return c;
}

// M[i][j] = C(i, j)/C(k - 1, j) for j <= i, the basis change from monomial
// coefficients to Bezier control points of order k, into the upper left k × k
// corner of m (whose other elements stay zero).
void FillM2B(VdaMatrix* m, int k) {
  // For k = 3 the rows are (1, 0, 0), (1, 1/2, 0) and (1, 1, 1), so the monomial coefficients 1,
  // 2, 0 of 1 + 2u become the control points 1, 2, 3.
  for (int i = 0; i < k; ++i)
    for (int j = 0; j <= i; ++j) {
      double* e = nullptr;
      if (VdaMatElem(m, i, j, &e) == 0) *e = Binomial(i, j) / Binomial(k - 1, j);
    }
}

// Index of the segment that holds t: the first i with t < p[i + 1], else the
// last one.
int FindInterval(const double* p, int n, double t) {
  // The strict comparison gives a breakpoint to the segment that starts there and skips empty
  // intervals: with p = 0, 1, 1, 2 and t = 1 the result is 2. The end of the range fails every
  // test and falls to the last segment, where Local yields 1. Callers check the range beforehand.
  for (int i = 0; i < n; ++i)
    if (t < p[i + 1]) return i;
  return n - 1;
}

double Local(const double* p, int i, double t) {
  const double len = p[i + 1] - p[i];
  // An interval of zero length maps to its start instead of dividing by zero.
  return len > 0.0 ? (t - p[i]) / len : 0.0;
}

// The target's coefficient array must already hold 3 × from.order values; the callers ensure this
// by passing the source orders to AllocCurve.
void CopySegment(const VdaCurveSegment& from, VdaCurveSegment* to) {
  to->order = from.order;
  std::memcpy(to->coef, from.coef, sizeof(double) * 3 * static_cast<std::size_t>(from.order));
}

double Dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

}  // namespace

extern "C" {

int AllocCurve(VdaCurve* c, int n, const int* orders) {
  c->params = nullptr;
  c->segments = nullptr;
  double* params = GK_NEW0(double, n + 1LL);
  // Zero filling matters for the cleanup below: segments not reached before a failure have a null
  // coef, which FreeArray skips.
  VdaCurveSegment* segs = GK_NEW0(VdaCurveSegment, n);
  bool ok = params && segs;
  for (int i = 0; ok && i < n; ++i) {
    segs[i].coef = NewCoef(3LL * orders[i]);
    ok = segs[i].coef != nullptr;
  }
  if (!ok) {
    if (segs)
      for (int i = 0; i < n; ++i) FreeArray(&segs[i].coef);
    FreeArray(&segs);
    FreeArray(&params);
    return CSLIB_NO_MEMORY;
  }
  // The record receives its arrays only after all allocations succeeded. The caller must still set
  // numSegments before FreeVdaCurve, which uses it to find the coefficient arrays.
  c->params = params;
  c->segments = segs;
  return CSLIB_OK;
}

int AllocSurf(VdaSurf* s, const int* dims, const int* orders) {
  s->params = nullptr;
  s->patches = nullptr;
  const long long np = static_cast<long long>(dims[0]) * dims[1];
  double* params = GK_NEW0(double, dims[0] + 1LL + dims[1] + 1LL);
  // Each dimension is tested by itself because two negative ones would give a positive product.
  VdaSurfPatch* patches = (dims[0] > 0 && dims[1] > 0) ? GK_NEW0(VdaSurfPatch, np) : nullptr;
  bool ok = params && patches;
  for (long long p = 0; ok && p < np; ++p) {
    patches[p].coef = NewCoef(3LL * orders[2 * p] * orders[2 * p + 1]);
    ok = patches[p].coef != nullptr;
  }
  if (!ok) {
    if (patches)
      for (long long p = 0; p < np; ++p) FreeArray(&patches[p].coef);
    FreeArray(&patches);
    FreeArray(&params);
    return CSLIB_NO_MEMORY;
  }
  s->params = params;
  s->patches = patches;
  return CSLIB_OK;
}

void FreeVdaCurve(VdaCurve* c) {
  if (c->segments)
    for (int i = 0; i < c->numSegments; ++i) FreeArray(&c->segments[i].coef);
  // The coefficient arrays go first, since their addresses are held in the segment array released
  // here.
  FreeArray(&c->segments);
  FreeArray(&c->params);
}

void FreeVdaSurf(VdaSurf* s) {
  const long long np = static_cast<long long>(s->numPatchesU) * s->numPatchesV;
  if (s->patches)
    for (long long p = 0; p < np; ++p) FreeArray(&s->patches[p].coef);
  FreeArray(&s->patches);
  FreeArray(&s->params);
}

int CurveCopy(const VdaCurve* src, VdaCurve* dst) {
  const int n = src->numSegments;
  std::vector<int> orders(std::max(n, 0));
  for (int i = 0; i < n; ++i) orders[i] = src->segments[i].order;
  if (AllocCurve(dst, n, orders.data()) != 0) return CSLIB_NO_MEMORY;
  dst->numSegments = n;
  std::memcpy(dst->params, src->params, sizeof(double) * (n + 1));
  for (int i = 0; i < n; ++i) CopySegment(src->segments[i], &dst->segments[i]);
  return CSLIB_OK;
}

int CurveMaxOrd(const VdaCurve* src, VdaCurve* dst) {
  const int n = src->numSegments;
  int kmax = 0;
  // The largest order becomes the common one; padding with zero coefficients only adds absent
  // higher powers, so 1 + 2u raised to order 4 is stored as 1, 2, 0, 0.
  for (int i = 0; i < n; ++i) kmax = std::max(kmax, src->segments[i].order);
  std::vector<int> orders(std::max(n, 0), kmax);
  if (AllocCurve(dst, n, orders.data()) != 0) return CSLIB_NO_MEMORY;
  dst->numSegments = n;
  std::memcpy(dst->params, src->params, sizeof(double) * (n + 1));
  for (int i = 0; i < n; ++i) {
    const VdaCurveSegment& s = src->segments[i];
    VdaCurveSegment& d = dst->segments[i];
    d.order = kmax;
    // The components must be moved one by one because their spacing changes with the order: going
    // from order 2 to 4, the y values start at 4 instead of 2.
    for (int c = 0; c < 3; ++c)
      for (int j = 0; j < kmax; ++j)
        d.coef[c * kmax + j] = j < s.order ? s.coef[c * s.order + j] : 0.0;
  }
  return CSLIB_OK;
}

int SurfMaxOrd(const VdaSurf* src, VdaSurf* dst) {
  const int nu = src->numPatchesU, nv = src->numPatchesV;
  const long long np = static_cast<long long>(nu) * nv;
  int ku = 0, kv = 0;
  for (long long p = 0; p < np; ++p) {
    ku = std::max(ku, src->patches[p].ordU);
    kv = std::max(kv, src->patches[p].ordV);
  }
  std::vector<int> orders(2 * std::max(np, 0LL));
  for (long long p = 0; p < np; ++p) {
    orders[2 * p] = ku;
    orders[2 * p + 1] = kv;
  }
  const int dims[2] = {nu, nv};
  if (AllocSurf(dst, dims, orders.data()) != 0) return CSLIB_NO_MEMORY;
  dst->numPatchesU = nu;
  dst->numPatchesV = nv;
  std::memcpy(dst->params, src->params, sizeof(double) * (nu + 1 + nv + 1));
  for (long long p = 0; p < np; ++p) {
    const VdaSurfPatch& s = src->patches[p];
    VdaSurfPatch& d = dst->patches[p];
    d.ordU = ku;
    d.ordV = kv;
    // Both strides change, so each element is placed anew: in a 2 × 2 patch raised to 4 × 4, the x
    // coefficient (1, 1) moves from index 3 to index 5.
    for (int c = 0; c < 3; ++c)
      for (int j = 0; j < kv; ++j)
        for (int i = 0; i < ku; ++i)
          d.coef[(c * kv + j) * ku + i] =
              (i < s.ordU && j < s.ordV) ? s.coef[(c * s.ordV + j) * s.ordU + i] : 0.0;
  }
  return CSLIB_OK;
}

// Each segment is converted through its own matrices and written back only when they were all
// obtained. After a failure the earlier segments are already in Bezier form and the later ones
// still monomial, so the caller has to discard the curve.
int Curvem2b(VdaCurve* curve) {
  for (int s = 0; s < curve->numSegments; ++s) {
    VdaCurveSegment& seg = curve->segments[s];
    const int k = seg.order;
    double* scratch = GK_NEW(double, 3LL * k);
    // The empty initialisation is needed because all three matrices are released below even when
    // the allocation chain stopped at an earlier one.
    VdaMatrix m{}, a{}, b{};
    bool ok = scratch && VdaMatAlloc(&m, k, k) == 0 && VdaMatAlloc(&a, k, 3) == 0 &&
              VdaMatAlloc(&b, k, 3) == 0;
    if (ok) {
      FillM2B(&m, k);
      // One column per component.
      for (int c = 0; c < 3; ++c)
        for (int i = 0; i < k; ++i) a.data[i * 3 + c] = seg.coef[c * k + i];
      VdaMatMul(&m, &a, &b);
      for (int c = 0; c < 3; ++c)
        for (int i = 0; i < k; ++i) scratch[c * k + i] = b.data[i * 3 + c];
      std::memcpy(seg.coef, scratch, sizeof(double) * 3 * k);
    }
    VdaMatFree(&m);
    VdaMatFree(&a);
    VdaMatFree(&b);
    FreeArray(&scratch);
    if (!ok) return CSLIB_NO_MEMORY;
  }
  return CSLIB_OK;
}

int Surfm2b(VdaSurf* surf) {
  const long long np = static_cast<long long>(surf->numPatchesU) * surf->numPatchesV;
  for (long long p = 0; p < np; ++p) {
    VdaSurfPatch& patch = surf->patches[p];
    // Square matrices of the larger order serve both directions; a patch of orders 2 and 4 uses 4
    // × 4 matrices with its data in the first two rows.
    const int ku = patch.ordU, kv = patch.ordV, size = std::max(ku, kv);
    double* scratch = GK_NEW(double, 3LL * ku * kv);
    VdaMatrix mu{}, mvt{}, a{}, t{}, r{};
    bool ok = scratch && VdaMatAlloc(&mu, size, size) == 0 && VdaMatAlloc(&mvt, size, size) == 0 &&
              VdaMatAlloc(&a, size, size) == 0 && VdaMatAlloc(&t, size, size) == 0 &&
              VdaMatAlloc(&r, size, size) == 0;
    if (ok) {
      FillM2B(&mu, ku);
      VdaMatrix mv{};
      ok = VdaMatAlloc(&mv, size, size) == 0;
      if (ok) {
        FillM2B(&mv, kv);
        // The v conversion acts on the columns of the coefficient matrix, so it is applied from
        // the right and must be transposed.
        for (int i = 0; i < size; ++i)
          for (int j = 0; j < size; ++j) mvt.data[i * size + j] = mv.data[j * size + i];
      }
      VdaMatFree(&mv);
    }
    if (ok) {
      for (int c = 0; c < 3; ++c) {
        // A: the u index as row, the v index as column; control points
        // Mu × A × Mvᵀ.
        VdaMatZero(&a);
        for (int j = 0; j < kv; ++j)
          for (int i = 0; i < ku; ++i) a.data[i * size + j] = patch.coef[(c * kv + j) * ku + i];
        VdaMatMul(&mu, &a, &t);
        VdaMatMul(&t, &mvt, &r);
        // Results are gathered in scratch and copied once all three components are done, as the
        // patch is still the source for the next component.
        for (int j = 0; j < kv; ++j)
          for (int i = 0; i < ku; ++i) scratch[(c * kv + j) * ku + i] = r.data[i * size + j];
      }
      std::memcpy(patch.coef, scratch, sizeof(double) * 3 * ku * kv);
    }
    VdaMatFree(&mu);
    VdaMatFree(&mvt);
    VdaMatFree(&a);
    VdaMatFree(&t);
    VdaMatFree(&r);
    FreeArray(&scratch);
    if (!ok) return CSLIB_NO_MEMORY;
  }
  return CSLIB_OK;
}

int BezierSegData(int k, const double* ctrl, double u, int d, double* result) {
  // Written as a negated range test so that a NaN parameter is rejected as well.
  if (!(u >= 0.0 && u <= 1.0)) return CSLIB_PARAM_RANGE;
  if (!DerivOk(d)) return CSLIB_DERIV_RANGE;
  double* b = GK_NEW(double, 3LL * k);
  if (!b) return CSLIB_NO_MEMORY;
  // The reduction overwrites its points, so it works on a copy and leaves the caller's control
  // points alone.
  std::memcpy(b, ctrl, sizeof(double) * 3 * k);
  const double km1 = k - 1.0;
  for (int c = 0; c < 3; ++c) {
    double* x = b + c * k;
    // Stopping here also keeps the differences below inside the component: with k = 2 and d = 3,
    // x[3] would belong to the next one.
    if (d >= k) {  // a derivative beyond the degree
      result[c] = 0.0;
      continue;
    }
    // k - 1 - d de Casteljau steps leave the reduced segment of degree d.
    for (int r = 1; r <= k - 1 - d; ++r)
      for (int j = 0; j <= k - 1 - r; ++j) x[j] = (1.0 - u) * x[j] + u * x[j + 1];
    // The remaining d + 1 points are differenced and scaled by the falling product of the degree.
    // For control points 0, 1, 4 at u = 0.5 and d = 1, one step leaves 0.5 and 2.5, giving 2 × 2 =
    // 4.
    switch (d) {
      case 0:
        result[c] = x[0];
        break;
      case 1:
        result[c] = km1 * (x[1] - x[0]);
        break;
      case 2:
        result[c] = km1 * (k - 2.0) * (x[2] - 2.0 * x[1] + x[0]);
        break;
      default:
        result[c] = km1 * (k - 2.0) * (k - 3.0) * (x[3] - 3.0 * x[2] + 3.0 * x[1] - x[0]);
        break;
    }
  }
  FreeArray(&b);
  return CSLIB_OK;
}

int BezierCurData(const VdaCurve* curve, double t, int d, double* result) {
  const int n = curve->numSegments;
  const double* p = curve->params;
  if (n <= 0 || !(t >= p[0] && t <= p[n])) return CSLIB_PARAM_RANGE;
  if (!DerivOk(d)) return CSLIB_DERIV_RANGE;
  const int i = FindInterval(p, n, t);
  const VdaCurveSegment& s = curve->segments[i];
  // The derivative is by the local parameter; a caller wanting it by t divides by the interval
  // length d times, so 6 on an interval of length 2 means 3 for d = 1.
  return BezierSegData(s.order, s.coef, Local(p, i, t), d, result);
}

int BezierCurPar(const VdaCurve* curve, const double* point, double* param) {
  const int n = curve->numSegments;
  if (n <= 0) return CSLIB_OK;
  const double* p = curve->params;
  double best = 0.0;
  int bestSeg = 0;
  bool first = true;
  for (int i = 0; i < n; ++i) {
    const VdaCurveSegment& s = curve->segments[i];
    // Both segment ends are among the samples: order 4 gives eight of them at u = j/7.
    const int samples = 2 * s.order;
    const double len = p[i + 1] - p[i];
    for (int j = 0; j < samples; ++j) {
      const double u = samples > 1 ? static_cast<double>(j) / (samples - 1) : 0.0;
      double q[3];
      const int rc = BezierSegData(s.order, s.coef, u, 0, q);
      if (rc) return rc;
      const double e[3] = {point[0] - q[0], point[1] - q[1], point[2] - q[2]};
      const double dist = std::sqrt(Dot(e, e));
      if (first || dist < best) {  // ties keep the earlier sample
        best = dist;
        bestSeg = i;
        *param = p[i] + u * len;
        first = false;
      }
    }
  }
  // A sample this close is accepted as it stands, without refinement.
  if (best < 0.001) return CSLIB_OK;
  const VdaCurveSegment& s = curve->segments[bestSeg];
  const double t0 = p[bestSeg], t1 = p[bestSeg + 1], len = t1 - t0;
  double u = len > 0.0 ? (*param - t0) / len : 0.0;
  for (int it = 0; it < 15; ++it) {
    double q[3], dq[3];
    int rc = BezierSegData(s.order, s.coef, u, 0, q);
    if (!rc) rc = BezierSegData(s.order, s.coef, u, 1, dq);
    if (rc) return rc;
    const double e[3] = {point[0] - q[0], point[1] - q[1], point[2] - q[2]};
    const double dn = std::sqrt(Dot(dq, dq)), en = std::sqrt(Dot(e, e));
    if (dn < 0.001 || en < 0.001) return CSLIB_OK;
    // Rounding can push the quotient slightly past 1 or -1, where acos would return NaN.
    const double cosang = std::clamp(Dot(dq, e) / (dn * en), -1.0, 1.0);
    const double angle = std::acos(cosang) * 180.0 / M_PI;
    if (std::fabs(angle - 90.0) < 0.01) return CSLIB_OK;
    *param = t0 + u * len;
    // Projects the remaining distance onto the tangent. On a straight segment from 0 to 10 along x
    // with the point (3, 4, 0), the best sample u = 1/3 moves by -3.33/100 to 0.3, and the next
    // pass stops at the right angle.
    u += Dot(dq, e) / (dn * dn);
    // A step that leaves the segment ends the search at that segment's end; the neighbouring
    // segment is not tried.
    if (u < 0.0) {
      *param = t0;
      return CSLIB_OK;
    }
    if (u > 1.0) {
      *param = t1;
      return CSLIB_OK;
    }
    *param = t0 + u * len;
  }
  return CSLIB_OK;
}

int BezierCurSegZerl(int k, const double* ctrl, double u, double* left, double* right) {
  if (!(u >= 0.0 && u <= 1.0)) return CSLIB_PARAM_RANGE;
  double* b = GK_NEW(double, 3LL * k);
  if (!b) return CSLIB_NO_MEMORY;
  std::memcpy(b, ctrl, sizeof(double) * 3 * k);
  for (int c = 0; c < 3; ++c) {
    double* x = b + c * k;
    double* l = left + c * k;
    double* r = right + c * k;
    // The first point of each reduction level goes to the left half, the last to the right half.
    // Control points 0, 1, 4 at u = 0.5 reduce to 0.5, 2.5 and then 1.5, so left is 0, 0.5, 1.5
    // and right is 1.5, 2.5, 4, sharing the split point.
    l[0] = x[0];
    r[k - 1] = x[k - 1];
    for (int j = 1; j <= k - 1; ++j) {
      for (int m = 0; m <= k - 1 - j; ++m) x[m] = (1.0 - u) * x[m] + u * x[m + 1];
      l[j] = x[0];
      r[k - 1 - j] = x[k - 1 - j];
    }
  }
  FreeArray(&b);
  return CSLIB_OK;
}

int BezierCurZerl(const VdaCurve* curve, double t, VdaCurve* left, VdaCurve* right) {
  *left = VdaCurve{};
  *right = VdaCurve{};
  const int n = curve->numSegments;
  const double* p = curve->params;
  if (n <= 0 || t < p[0] || t > p[n] || std::fabs(t - p[0]) < 1e-5 || std::fabs(t - p[n]) < 1e-5)
    return CSLIB_PARAM_RANGE;
  const int i = FindInterval(p, n, t);
  // Only the breakpoint at or below t is compared. This cannot be true for i = 0, because t is at
  // least 1e-5 past the start, so the left curve has at least one segment.
  const bool onBreak = std::fabs(t - p[i]) < 1e-5;
  // A split inside a segment puts a part of it on both sides. With breakpoints 0, 1, 2, 3, t = 1.5
  // gives two segments each, while t = 2 gives two and one.
  const int nl = onBreak ? i : i + 1;
  const int nr = n - i;
  std::vector<int> orders(n);
  for (int j = 0; j < n; ++j) orders[j] = curve->segments[j].order;
  if (AllocCurve(left, nl, orders.data()) != 0) return CSLIB_NO_MEMORY;
  if (AllocCurve(right, nr, orders.data() + i) != 0) {
    // The count is set just for the release, which would otherwise miss the coefficient arrays.
    left->numSegments = nl;
    FreeVdaCurve(left);
    left->numSegments = 0;
    return CSLIB_NO_MEMORY;
  }
  left->numSegments = nl;
  right->numSegments = nr;
  for (int j = 0; j < i; ++j) {
    left->params[j] = p[j];
    CopySegment(curve->segments[j], &left->segments[j]);
  }
  if (onBreak) {
    left->params[i] = p[i];
    for (int j = 0; j < nr; ++j) CopySegment(curve->segments[i + j], &right->segments[j]);
    // Rebased on the breakpoint rather than on t, so the first value is exactly 0 and the interval
    // lengths are kept.
    for (int j = 0; j <= nr; ++j) right->params[j] = p[i + j] - p[i];
    return CSLIB_OK;
  }
  const VdaCurveSegment& s = curve->segments[i];
  // The split routine fills only coefficients, and AllocCurve leaves the orders unset.
  left->segments[i].order = s.order;
  right->segments[0].order = s.order;
  const int rc = BezierCurSegZerl(s.order, s.coef, Local(p, i, t), left->segments[i].coef,
                                  right->segments[0].coef);
  if (rc) {
    FreeVdaCurve(left);
    FreeVdaCurve(right);
    *left = VdaCurve{};
    *right = VdaCurve{};
    return rc;
  }
  left->params[i] = p[i];
  left->params[i + 1] = t;
  right->params[0] = 0.0;
  for (int j = 1; j <= nr; ++j) right->params[j] = p[i + j] - t;
  for (int j = 1; j < nr; ++j) CopySegment(curve->segments[i + j], &right->segments[j]);
  return CSLIB_OK;
}

int BezierCurDir(const VdaCurve* src, VdaCurve* dst) {
  const int n = src->numSegments;
  std::vector<int> orders(std::max(n, 0));
  for (int j = 0; j < n; ++j) orders[j] = src->segments[n - 1 - j].order;
  if (AllocCurve(dst, n, orders.data()) != 0) return CSLIB_NO_MEMORY;
  dst->numSegments = n;
  const double* p = src->params;
  // Mirrors the breakpoints within the same range: 5, 6, 8 becomes 5, 7, 8.
  for (int j = 0; j <= n; ++j) dst->params[j] = p[n] - p[n - j] + p[0];
  for (int j = 0; j < n; ++j) {
    const VdaCurveSegment& s = src->segments[n - 1 - j];
    VdaCurveSegment& d = dst->segments[j];
    const int k = s.order;
    d.order = k;
    // Reversing the point order within each component reverses a Bezier segment; monomial
    // coefficients would not allow this.
    for (int c = 0; c < 3; ++c)
      for (int m = 0; m < k; ++m) d.coef[c * k + m] = s.coef[c * k + (k - 1 - m)];
  }
  return CSLIB_OK;
}

int BezierPatchData(int ordU, int ordV, const double* ctrl, double u, double v, int d,
                    double* resultU, double* resultV) {
  if (!(u >= 0.0 && u <= 1.0) || !(v >= 0.0 && v <= 1.0)) return CSLIB_PARAM_RANGE;
  if (!DerivOk(d)) return CSLIB_DERIV_RANGE;
  double* su = GK_NEW(double, 3LL * ordU);
  double* sv = GK_NEW(double, 3LL * ordV);
  int rc = (su && sv) ? CSLIB_OK : CSLIB_NO_MEMORY;
  // Every row evaluated along u at u: a Bezier curve in v.
  for (int j = 0; rc == 0 && j < ordV; ++j) {
    for (int c = 0; c < 3; ++c)
      for (int i = 0; i < ordU; ++i) su[c * ordU + i] = ctrl[(c * ordV + j) * ordU + i];
    double q[3];
    rc = BezierSegData(ordU, su, u, 0, q);
    for (int c = 0; rc == 0 && c < 3; ++c) sv[c * ordV + j] = q[c];
  }
  if (rc == 0 && d == 0) {
    rc = BezierSegData(ordV, sv, v, 0, resultU);
  } else if (rc == 0) {
    // The v derivative has to be taken now, because the loop below refills sv with columns of the
    // patch.
    rc = BezierSegData(ordV, sv, v, d, resultV);
    // Every column evaluated along v at v: a Bezier curve in u.
    for (int i = 0; rc == 0 && i < ordU; ++i) {
      for (int c = 0; c < 3; ++c)
        for (int j = 0; j < ordV; ++j) sv[c * ordV + j] = ctrl[(c * ordV + j) * ordU + i];
      double q[3];
      rc = BezierSegData(ordV, sv, v, 0, q);
      for (int c = 0; rc == 0 && c < 3; ++c) su[c * ordU + i] = q[c];
    }
    if (rc == 0) rc = BezierSegData(ordU, su, u, d, resultU);
  }
  FreeArray(&su);
  FreeArray(&sv);
  return rc;
}

int BezierSurfData(const VdaSurf* surf, double u, double v, int d, double* resultU,
                   double* resultV) {
  const int nu = surf->numPatchesU, nv = surf->numPatchesV;
  if (nu <= 0 || nv <= 0) return CSLIB_PARAM_RANGE;
  const double* pu = surf->params;
  // The v breakpoints follow the nu + 1 values for u in the same array.
  const double* pv = surf->params + nu + 1;
  if (!(u >= pu[0] && u <= pu[nu]) || !(v >= pv[0] && v <= pv[nv])) return CSLIB_PARAM_RANGE;
  if (!DerivOk(d)) return CSLIB_DERIV_RANGE;
  const int iu = FindInterval(pu, nu, u), iv = FindInterval(pv, nv, v);
  // Patches are stored with u running fastest: with nu = 3, patch (1, 2) is at index 7.
  const VdaSurfPatch& patch = surf->patches[static_cast<long long>(iv) * nu + iu];
  return BezierPatchData(patch.ordU, patch.ordV, patch.coef, Local(pu, iu, u), Local(pv, iv, v), d,
                         resultU, resultV);
}

}  // extern "C"
