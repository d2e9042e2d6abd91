// Calibration of one coordinate system against another.
#include "base/calib.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/c4tran.h"
#include "base/eulerquat.h"
#include "base/matfunc.h"
#include "base/matrix_NxM.h"
#include "base/memory.h"
#include "base/quasinewton.h"
#include "base/wrunit.h"

namespace {

using I32 = std::int32_t;

constexpr const char* kSource = "calib";
constexpr double kTwoPi = 6.283185307179586;

// State read by the minimiser's callbacks during one call.
struct CalibState {
  int n = 0;
  t3DPoint* p = nullptr;  // centred first set
  t3DPoint* q = nullptr;  // centred second set
  double s = 1.0;
} g_state;

double Dist(const t3DPoint& a, const t3DPoint& b) {
  const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void Sub(const t3DPoint& a, const t3DPoint& b, double* r) {
  r[0] = a.x - b.x;
  r[1] = a.y - b.y;
  r[2] = a.z - b.z;
}

double CrossNorm(const double* a, const double* b) {
  double c[3];
  MAT_CrossProduct(c, a, b);
  return MAT_VectorLen(c);
}

// Derivatives of the elementary rotations (4×4, row by row).
void DerRotx(double* m, double a) {
  for (int i = 0; i < 16; ++i) m[i] = 0.0;
  m[5] = -std::sin(a), m[6] = -std::cos(a);
  m[9] = std::cos(a), m[10] = -std::sin(a);
}
void DerRoty(double* m, double a) {
  for (int i = 0; i < 16; ++i) m[i] = 0.0;
  m[0] = -std::sin(a), m[2] = std::cos(a);
  m[8] = -std::cos(a), m[10] = -std::sin(a);
}
void DerRotz(double* m, double a) {
  for (int i = 0; i < 16; ++i) m[i] = 0.0;
  m[0] = -std::sin(a), m[1] = -std::cos(a);
  m[4] = std::cos(a), m[5] = -std::sin(a);
}

// R = Rz(γ)·Ry(β)·Rx(α), with any of the three factors replaced by its
// derivative (which = 0, 1, 2 for α, β, γ; -1 for none).
void Rotation(const double* angles, int which, double* r) {
  double rx[16], ry[16], rz[16];
  if (which == 0) {
    DerRotx(rx, angles[0]);
  } else {
    MAT_MakeRotx(rx, angles[0]);
  }
  if (which == 1) {
    DerRoty(ry, angles[1]);
  } else {
    MAT_MakeRoty(ry, angles[1]);
  }
  if (which == 2) {
    DerRotz(rz, angles[2]);
  } else {
    MAT_MakeRotz(rz, angles[2]);
  }
  MAT_CopyMatrix(r, rz);
  MAT_MulMat(r, ry);
  MAT_MulMat(r, rx);
}

// The 3×3 part of m applied to p.
void Apply(const double* m, const t3DPoint& p, double* r) {
  for (int i = 0; i < 3; ++i) r[i] = m[4 * i] * p.x + m[4 * i + 1] * p.y + m[4 * i + 2] * p.z;
}

// f = Σ |P'i − s·R·Q'i|².
void Objective(const I32*, const double* angles, double* f) {
  const CalibState& st = g_state;
  double r[16];
  Rotation(angles, -1, r);
  double sum = 0.0;
  for (int i = 0; i < st.n; ++i) {
    double rq[3];
    Apply(r, st.q[i], rq);
    const double d[3] = {st.p[i].x - st.s * rq[0], st.p[i].y - st.s * rq[1],
                         st.p[i].z - st.s * rq[2]};
    sum += d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  }
  *f = sum;
}

// ∂f/∂angle = 2·Σ (P'i − s·R·Q'i)·(−s·(∂R/∂angle)·Q'i).
void Gradient(const I32*, const I32*, const double* angles, double* g) {
  const CalibState& st = g_state;
  double r[16], dr[3][16];
  Rotation(angles, -1, r);
  for (int k = 0; k < 3; ++k) Rotation(angles, k, dr[k]);
  g[0] = g[1] = g[2] = 0.0;
  for (int i = 0; i < st.n; ++i) {
    double rq[3];
    Apply(r, st.q[i], rq);
    const double d[3] = {st.p[i].x - st.s * rq[0], st.p[i].y - st.s * rq[1],
                         st.p[i].z - st.s * rq[2]};
    for (int k = 0; k < 3; ++k) {
      double dq[3];
      Apply(dr[k], st.q[i], dq);
      g[k] += 2.0 * -st.s * (d[0] * dq[0] + d[1] * dq[1] + d[2] * dq[2]);
    }
  }
}

// Runs the minimiser on the angles within [lower, upper]; its status.
I32 FitAngles(double* angles, double* lower, double* upper) {
  I32 nvar = 3, maxit = 100, mode = 1, nfrei = 0, nakut = 0, nakob = 0, ifail = 0;
  I32 ifrei[3], iakut[3], iakob[3];
  double btol = 1e-6, eps = 0.001, epsls = 0.0001, fmin = 0.0;
  double g[3], gfr[3], h[9], p[3];
  CallFortran(reinterpret_cast<void*>(&qnalg), CTOF_INT, &nvar, CTOF_INT, &nvar, CTOF_INT, &maxit,
              CTOF_INT, &mode, CTOF_INT, reinterpret_cast<void*>(&Objective), CTOF_INT,
              reinterpret_cast<void*>(&Gradient), CTOF_DOUBLE, lower, CTOF_DOUBLE, upper,
              CTOF_DOUBLE, &btol, CTOF_DOUBLE, angles, CTOF_DOUBLE, &fmin, CTOF_DOUBLE, g,
              CTOF_DOUBLE, gfr, CTOF_DOUBLE, h, CTOF_DOUBLE, p, CTOF_INT, &nfrei, CTOF_INT, ifrei,
              CTOF_INT, &nakut, CTOF_INT, iakut, CTOF_INT, &nakob, CTOF_INT, iakob, CTOF_DOUBLE,
              &eps, CTOF_DOUBLE, &epsls, CTOF_INT, &ifail, CTOF_END);
  return ifail;
}

// Frame e1, e2, e3 from the pair (i, j) about point 0; false when e2 vanishes.
bool Frame(const t3DPoint* x, int i, int j, double* e1, double* e2, double* e3) {
  Sub(x[i], x[0], e1);
  MAT_NormalizeVector(e1);
  Sub(x[j], x[0], e2);
  const double c = MAT_ScalarProduct(e2, e1);
  for (int k = 0; k < 3; ++k) e2[k] -= c * e1[k];
  if (MAT_VectorLen(e2) < 1e-6) return false;
  MAT_NormalizeVector(e2);
  MAT_CrossProduct(e3, e1, e2);
  return true;
}

int Calibrate(int n, bool directions, const t3DPoint* P, const t3DPoint* Q, double tol, double* M,
              double* scale) {
  CalibState& st = g_state;
  st.n = n;
  if (n < 3) return 7;

  // Distance tables.
  tMatrixNxM* dp = MAT_AllocMatrixNxM(n, n);
  tMatrixNxM* dq = MAT_AllocMatrixNxM(n, n);
  auto freeTables = [&]() {
    MAT_FreeMatrixNxM(dp);
    MAT_FreeMatrixNxM(dq);
    dp = dq = nullptr;
  };
  if (!dp || !dq) {
    freeTables();
    return 1;
  }
  if (!directions) {
    for (int i = 0; i < n; ++i) {
      for (int j = i + 1; j < n; ++j) {
        const double a = Dist(P[i], P[j]), b = Dist(Q[i], Q[j]);
        if (a < 1e-6 || b < 1e-6) {
          freeTables();
          return 5;
        }
        dp->a[i][j] = dp->a[j][i] = a;
        dq->a[i][j] = dq->a[j][i] = b;
      }
    }
  }

  // Reference pair: the largest angle at P0.
  int ri = -1, rj = -1;
  double best = -1.0;
  for (int i = 1; i < n && !(directions && ri >= 0); ++i) {
    for (int j = 1; j < n; ++j) {
      if (i == j) continue;
      double a[3], b[3];
      Sub(P[i], P[0], a);
      Sub(P[j], P[0], b);
      const double cross = CrossNorm(a, b);
      if (directions) {
        if (cross != 0.0) {
          ri = i, rj = j;
          break;
        }
        continue;
      }
      const double sine = cross / (dp->a[i][0] * dp->a[j][0]);
      if (sine > best) {
        best = sine;
        ri = i, rj = j;
      }
    }
  }
  if (directions ? ri < 0 : best < 1e-5) {
    freeTables();
    return 8;
  }

  // Scale.
  double s = 1.0;
  if (!directions) {
    double sum = 0.0;
    int pairs = 0;
    for (int i = 0; i < n; ++i)
      for (int j = i + 1; j < n; ++j) sum += dp->a[i][j] / dq->a[i][j], ++pairs;
    s = sum / pairs;
    bool scaled = false;
    for (int i = 0; i < n; ++i) {
      for (int j = i + 1; j < n; ++j) {
        const double a = dp->a[i][j], b = dq->a[i][j];
        if (std::fabs(a - b) > tol * b) {
          scaled = true;
          if (std::fabs(a - s * b) > tol * s * b) {
            freeTables();
            return 9;
          }
        }
      }
    }
    if (!scaled) s = 1.0;
  }
  freeTables();
  st.s = s;

  // Centred copies.
  double cp[3] = {0, 0, 0}, cq[3] = {0, 0, 0};
  if (!directions) {
    for (int i = 0; i < n; ++i) {
      cp[0] += P[i].x, cp[1] += P[i].y, cp[2] += P[i].z;
      cq[0] += Q[i].x, cq[1] += Q[i].y, cq[2] += Q[i].z;
    }
    for (int k = 0; k < 3; ++k) cp[k] *= 1.0 / n, cq[k] *= 1.0 / n;
  }
  st.p = static_cast<t3DPoint*>(MemAllocF2(sizeof(t3DPoint) * n, kSource, __LINE__));
  st.q = static_cast<t3DPoint*>(MemAllocF2(sizeof(t3DPoint) * n, kSource, __LINE__));
  auto freeCentred = [&]() {
    if (st.p) MemFreeF2(&st.p, kSource, __LINE__);
    if (st.q) MemFreeF2(&st.q, kSource, __LINE__);
  };
  if (!st.p || !st.q) {
    freeCentred();
    return 1;
  }
  for (int i = 0; i < n; ++i) {
    st.p[i] = {P[i].x - cp[0], P[i].y - cp[1], P[i].z - cp[2]};
    st.q[i] = {Q[i].x - cq[0], Q[i].y - cq[1], Q[i].z - cq[2]};
  }

  // Start rotation between the two reference frames.
  double p1[3], p2[3], p3[3], q1[3], q2[3], q3[3];
  if (!Frame(P, ri, rj, p1, p2, p3) || !Frame(Q, ri, rj, q1, q2, q3)) {
    freeCentred();
    return 10;
  }
  double fp[16], fq[16], fqt[16];
  MAT_FillMatrixByColumns(fp, p1, p2, p3, nullptr);
  MAT_FillMatrixByColumns(fq, q1, q2, q3, nullptr);
  MAT_Transpose(fqt, fq);
  double r0[16];
  MAT_CopyMatrix(r0, fp);
  MAT_MulMat(r0, fqt);
  double angles[3];
  if (!MAT_RotMat2EulerAngle(r0, angles, MAT_EULER_SMALLEST)) {
    freeCentred();
    return 11;
  }

  // Fit of the three angles, with the trace of the numeric routines silent.
  WRUNIT_SetMessageLevel(0);
  double lower[3], upper[3];
  for (int k = 0; k < 3; ++k) lower[k] = -kTwoPi, upper[k] = kTwoPi;
  I32 status = FitAngles(angles, lower, upper);
  // The line search resolves steps down to about 1e-4 of the distance to
  // the box, so in the box ±2π a run ends with "step no longer significant"
  // some 1e-4 rad short of the optimum (tens of micrometres on a set of a few
  // hundred millimetres).  Such a run is refined in boxes ten times narrower
  // around its result, which stay far wider than the error left.
  double width = kTwoPi;
  for (int refine = 0; refine < 12 && status == 6; ++refine) {
    bool onEdge = false;
    for (int k = 0; k < 3; ++k)
      onEdge |= (angles[k] - lower[k] <= 1e-6 && lower[k] > -kTwoPi) ||
                (upper[k] - angles[k] <= 1e-6 && upper[k] < kTwoPi);
    if (!onEdge) width *= 0.1;
    for (int k = 0; k < 3; ++k) {
      lower[k] = std::max(-kTwoPi, angles[k] - width);
      upper[k] = std::min(kTwoPi, angles[k] + width);
    }
    status = FitAngles(angles, lower, upper);
  }
  freeCentred();
  // Code 1 (the quasi-Newton direction vanished) means a start at the
  // optimum, as for a set that differs from the other by a uniform scale.
  if (status != 0 && status != 1 && status != 6) return 11;

  // Result: rotation, scale, translation.
  double m[16];
  Rotation(angles, -1, m);
  if (s != 1.0) MAT_ScaleSubMatrix(m, s);
  if (!directions) {
    double mc[3], t[3], tm[16];
    Apply(m, t3DPoint{cq[0], cq[1], cq[2]}, mc);
    for (int k = 0; k < 3; ++k) t[k] = cp[k] - mc[k];
    MAT_MakeTranslation(tm, t);
    MAT_MulMat(tm, m);
    MAT_CopyMatrix(m, tm);
  }
  MAT_CopyMatrix(M, m);
  *scale = s;
  return 0;
}

}  // namespace

extern "C" int MAT_CalcCalibration(int n, int directionMode, const t3DPoint* P, const t3DPoint* Q,
                                   double tol, double* M, double* scale) {
  const int result = Calibrate(n, directionMode != 0, P, Q, tol, M, scale);
  g_state = CalibState();
  return result;
}
