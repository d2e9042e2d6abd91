// One iteration of the active-set QP method: a step along a descent
// direction of the null space (adding the constraint that blocks it) or, at
// a stationary point of the subspace, the multipliers and the deletion of
// one active constraint.  Also the evaluation of the objective and the
// two-pass ratio test.
#include <cmath>

#include "base/iput.h"
#include "base/qp_internal.h"
#include "base/wrunit.h"

namespace {

// Search direction pa from L·D·Lᵀ·pa = −ga (all ones for a linear problem).
// Returns true when a pivot of D was negligible and its component replaced
// by the steepest-descent one (the direction then has no curvature to scale
// its length by).
bool QpGpg(int level, int n, int nact, const double* l, const double* ga, bool lpflag, double* pa) {
  bool replaced = false;
  const int k = n - nact;
  if (level >= 50) wrunit::Text("START QPGPG : AUXILARY SEARCH DIRECTION, LDL**T PA=-GA");
  if (lpflag) {
    for (int i = 0; i < k; ++i) pa[i] = 1.0;
  } else {
    double* y = pa;  // forward values, replaced from the back
    // By columns of L: each y(i) takes its terms in the order of mm, as
    // the row-wise sums do, so the values are the same to the bit.
    for (int i = 0; i < k; ++i) y[i] = -ga[i];
    for (int mm = 1; mm < k; ++mm) {
      const double* column = l + static_cast<long>(mm - 1) * kQpLdm;
      const double ym = y[mm - 1];
      for (int i = mm; i < k; ++i) y[i] -= column[i] * ym;
    }
    for (int i = k; i >= 1; --i) {
      const double d = QpAt(l, kQpLdm, i, i);
      if (std::fabs(d) <= 1e-7) {
        replaced = true;
        pa[i - 1] = -ga[i - 1];
        if (level > 0) {
          wrunit::Text("WARNUNG: DIAGONALELEMENT VON D =0");
          wrunit::Text("KOMPONENTE VON PA AUF -GA GESETZT");
        }
        continue;
      }
      double s = y[i - 1];
      for (int mm = i + 1; mm <= k; ++mm) s -= QpAt(l, kQpLdm, mm, i) * d * pa[mm - 1];
      pa[i - 1] = s / d;
    }
  }
  if (level >= 30) {
    if (k == 0) {
      wrunit::Text("ZERO SEARCH DIRECTION");
    } else {
      wrunit::DblMat("AUXILARY SEARCH DIRECTION P :", 1, 1, k, pa, 12, 4);
    }
  }
  if (level >= 50) wrunit::Text("END OF QPGPG :");
  return replaced;
}

// Search direction along the last null-space direction: Lᵀ·pa = −eₖ.
void QpLpe(int level, int n, int nact, const double* l, bool lpflag, double* pa) {
  const int k = n - nact;
  if (level >= 50) wrunit::Text("START QPLPE : AUXILARY SEARCH DIRECTION,  L PA = -E ");
  if (lpflag) {
    for (int i = 0; i < k; ++i) pa[i] = 1.0;
  } else if (k >= 1) {
    pa[k - 1] = -1.0;
    for (int i = k - 1; i >= 1; --i) {
      double s = 0.0;
      for (int mm = i + 1; mm <= k; ++mm) s -= QpAt(l, kQpLdm, mm, i) * pa[mm - 1];
      pa[i - 1] = s;
    }
  }
  if (level >= 30) {
    if (k == 0) {
      wrunit::Text("ZERO AUXILARY SEARCH DIRECTION");
    } else {
      wrunit::DblMat("AUXILARY SEARCH DIRECTION P : ", 1, 1, k, pa, 12, 4);
    }
  }
  if (level >= 50) wrunit::Text("END OF QPLPAE :");
}

// p = Z·pa turned into a descent direction; DSLOPE = gᵀp, PLEN = ‖p‖.
void QpSer(int level, int n, int nact, const double* q, const double* g, const double* pa,
           double* p, double* dslope, double* plen) {
  const int k = n - nact;
  if (level >= 50) wrunit::Text("START OF QPSER : SEARCH DIRECTION FOR QP");
  if (level >= 80) wrunit::Text("PERMULTIPY VECTOR PA BY MATIX Z ");
  // p(i) = Σ Q(n+1−mm, i)·pa(mm) in the order of mm; four columns side by
  // side, so that their sums do not wait on each other.
  int i = 1;
  for (; i + 3 <= n; i += 4) {
    const double* c0 = q + static_cast<long>(i - 1) * kQpLdm + n;  // past row n of column i
    const double* c1 = c0 + kQpLdm;
    const double* c2 = c1 + kQpLdm;
    const double* c3 = c2 + kQpLdm;
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
    for (int mm = 1; mm <= k; ++mm) {
      const double a = pa[mm - 1];
      s0 += c0[-mm] * a;
      s1 += c1[-mm] * a;
      s2 += c2[-mm] * a;
      s3 += c3[-mm] * a;
    }
    p[i - 1] = s0;
    p[i] = s1;
    p[i + 1] = s2;
    p[i + 2] = s3;
  }
  for (; i <= n; ++i) {
    double s = 0.0;
    for (int mm = 1; mm <= k; ++mm) s += QpAt(q, kQpLdm, n + 1 - mm, i) * pa[mm - 1];
    p[i - 1] = s;
  }
  double slope = 0.0;
  for (int i = 0; i < n; ++i) slope += p[i] * g[i];
  *plen = QpNorm(n, p);
  const bool flipped = slope >= 0.0;
  if (flipped) {
    for (int i = 0; i < n; ++i) p[i] = -p[i];
    slope = -slope;
  }
  *dslope = slope;
  if (level >= 20) {
    wrunit::DblMat("ACTUAL SEARCH DIRECTION", 1, 1, n, p, 12, 4);
    if (flipped) wrunit::Text("USING NEGATIVE STEP DIRECTION");
  }
  if (level >= 50) wrunit::Text("END OF QPSER :");
}

// Multipliers of the active set: T·AMULT = (Q·g)(1..NACT).
void QpRpq(int level, int n, int nact, const double* q, const double* t, const double* g,
           const i32* kact, double* amult, double* mult) {
  if (level >= 50) wrunit::Text("START OF QPRPQ : SOLVE FOR MULTIPLIERS");
  QpRowSums(nact, n, q, kQpLdm, g, mult);
  for (int i = nact; i >= 1; --i) {
    double s = mult[i - 1];
    for (int mm = i + 1; mm <= nact; ++mm) s -= QpAt(t, kQpLdm, i, mm) * mult[mm - 1];
    mult[i - 1] = s / QpAt(t, kQpLdm, i, i);
  }
  for (int i = 0; i < nact; ++i) amult[i] = mult[i];
  for (int i = 0; i < nact; ++i) mult[i] = 0.0;
  for (int i = 0; i < nact; ++i) mult[kact[i] - 1] = amult[i];
  if (level >= 50) wrunit::Text("END OF QPRQG :");
}

// Direction, ratio test, step and addition.  SSTAT: 0, -1/-2 warnings,
// 1 unbounded (or a zero pivot in the update of L and D), 2 rejected.
void QpStep(QpProblem& pr, bool lpflag, const double* clin, double* step, i32* jadd, i32* sstat) {
  QpShare& sh = ShareOf(pr);
  QpWork& wk = WorkOf(pr);
  const int level = sh.level, n = pr.n, m = pr.m;
  *sstat = 0;
  *jadd = 0;
  if (level >= 50) wrunit::Text("START OF QPSTEP : RETURNS DIRECTION AND STEP LENGTH");
  bool replaced = false;
  if (!sh.vxmode) {
    replaced = QpGpg(level, n, pr.nact, wk.l, wk.ga, lpflag, wk.pa);
  } else {
    QpLpe(level, n, pr.nact, wk.l, lpflag, wk.pa);
  }
  double dslope = 0.0, plen = 0.0;
  QpSer(level, n, pr.nact, wk.q, wk.g, wk.pa, wk.p, &dslope, &plen);
  if (sh.vxmode && !lpflag && !sh.hindef && -dslope <= sh.toleps * plen * sh.ztgnrm) {
    // The last null-space direction is orthogonal to the projected gradient
    // (to rounding): it gives a zero step however often it is tried, so the
    // search leaves vertex mode for the Newton direction of the subspace.
    sh.vxmode = false;
    replaced = QpGpg(level, n, pr.nact, wk.l, wk.ga, lpflag, wk.pa);
    QpSer(level, n, pr.nact, wk.q, wk.g, wk.pa, wk.p, &dslope, &plen);
  }
  if (std::fabs(dslope) < std::fabs(pr.obj) * std::sqrt(sh.toleps)) {
    *sstat = -1;
    if (level >= 10) wrunit::Text("/QPSTEP/ G**T P IS SMALL, ");
  }
  if (plen < sh.nrmx * sh.toleps) {
    *sstat = -2;
    if (level >= 10) wrunit::Text("/QPSTEP/ NORM OF DIRECTION P IS SMALL");
  }
  QpRowSums(m, n, pr.a, pr.lda, wk.p, wk.ap);
  double stpmax = 0.0, dpiv = 0.0;
  i32 atlowr = kQpFalse, infstp = 0;
  const i32 nearv = kQpFalse;
  QPCON(&sh.level, &pr.n, &pr.m, &pr.nfre, &pr.nvio, wk.kfre, wk.kvio, pr.istate, pr.blow, pr.bupp,
        pr.featol, &pr.bigno, pr.x, wk.ax, wk.ap, wk.p, &nearv, &stpmax, &dpiv, &atlowr, jadd,
        &sh.qpbig, &sh.toleps, &infstp);
  if (!sh.phase1) {
    // A linear objective keeps falling along a descent direction: its step
    // runs to the constraint that blocks it, and without one the problem is
    // unbounded below.  (A direction of no measurable slope keeps the short
    // trial step -gᵀp.)
    const bool descent = -dslope > sh.toleps * plen * sh.ztgnrm;
    if (lpflag && descent && infstp != 0) {
      if (level > 0) wrunit::Text("UNBOUNDED STEP");
      *sstat = 1;
      if (level >= 50) wrunit::Text("END OF QPSTEP :");
      return;
    }
    // Along a direction without positive curvature (a projected Hessian
    // that is singular or indefinite) the objective keeps falling: the
    // step runs to the blocking constraint, and without one the problem is
    // unbounded.  (The Newton step of 1 along the steepest-descent
    // components that replace zero pivots crept on by rounding-sized steps
    // until the iteration limit.)
    bool flat = sh.hindef;
    double curvature = 0.0;
    if (!lpflag && !sh.hindef && replaced) {
      // Components with negligible pivots took the steepest-descent
      // direction: the curvature along p decides the step (one product).
      const i32 k0 = 0;
      pr.hessfn(&pr.n, pr.p7, pr.p8, &k0, pr.p9, wk.p, wk.wrk2);
      ++sh.nhess;
      for (int i = 0; i < n; ++i) curvature += wk.p[i] * wk.wrk2[i];
      flat = curvature <= sh.toleps * plen * plen * std::fmax(1.0, std::fabs(sh.ddmax));
    }
    if (!lpflag && flat && descent && infstp != 0) {
      if (level > 0) wrunit::Text("UNBOUNDED STEP");
      *sstat = 1;
      if (level >= 50) wrunit::Text("END OF QPSTEP :");
      return;
    }
    double trial;
    if ((lpflag || flat) && descent) {
      trial = stpmax;
    } else if (!lpflag && replaced && !flat) {
      trial = -dslope / curvature;  // the minimum along p
    } else if (!sh.vxmode) {
      trial = 1.0;
    } else if (lpflag) {
      trial = -dslope;
    } else if (sh.hindef) {
      trial = stpmax;
    } else {
      const int k = n - pr.nact;
      trial = k >= 1 ? -dslope / QpAt(wk.l, kQpLdm, k, k) : 0.0;
    }
    if (trial < stpmax) {
      *step = trial;
      *jadd = 0;
    } else if (stpmax >= sh.qpbig) {
      if (level > 0) wrunit::Text("UNBOUNDED STEP");
      *sstat = 1;
      if (level >= 50) wrunit::Text("END OF QPSTEP :");
      return;
    } else {
      *step = stpmax;
    }
  } else if (stpmax < pr.bigno) {
    *step = stpmax;
  } else {
    *step = 1.0;
    if (level > 0) {
      wrunit::Text("WARNING IN QPSTEP");
      wrunit::Text("ALPHA SET TO 1 INSTEAD OF BIGNO");
    }
  }
  if (level >= 40) {
    wrunit::Dbl("STEP LENGTH IS : ", *step, 15, 9);
    wrunit::Dbl("STEP TO CONSTRAINT IS : ", stpmax, 15, 9);
  }
  if (std::fabs(*step) * plen <= sh.toleps * sh.toleps * sh.nrmx) {
    *step = 0.0;
    if (level >= 80) wrunit::Text("ZERO STEP TAKEN");
  } else if (level >= 41) {
    wrunit::Text("MOVING TO NEW POINT");
  }
  if (*jadd != 0) {
    const i32 j = *jadd;
    const i32 cap = n + m;
    i32 err = 0;
    if (pr.istate[j - 1] < 0) {
      i32 pos = QPFIND(&cap, &pr.nvio, wk.kvio, &j);
      IGET(&cap, &pr.nvio, wk.kvio, &pos, &err);
    } else {
      i32 pos = QPFIND(&cap, &pr.nfre, wk.kfre, &j);
      IGET(&cap, &pr.nfre, wk.kfre, &pos, &err);
    }
    IPUT(&cap, &pr.nact, wk.kact, &j, &err);
    if (pr.blow[j - 1] == pr.bupp[j - 1]) {
      pr.istate[j - 1] = 3;
    } else {
      pr.istate[j - 1] = QpTrue(&atlowr) ? 1 : 2;
    }
    QpNormal(j, n, pr.lda, pr.a, wk.wrk1);
    if (level >= 20) wrunit::DblMat("ADDING CONSTRAINT :", 1, 1, n, wk.wrk1, 12, 4);
    const i32 ldm = kQpLdm;
    i32 status = 0;
    QPAQR(&sh.level, &pr.n, &pr.nact, &ldm, wk.q, wk.t, wk.wrk1, wk.wrk2, wk.ap, &status);
    if (status == 1) {
      if (level >= 10) wrunit::Int("REJECTED CONSTRAINT J = ", j, 7);
      pr.istate[j - 1] = 0;
      IPUT(&cap, &pr.nfre, wk.kfre, &j, &err);
      i32 last = pr.nact;
      IGET(&cap, &pr.nact, wk.kact, &last, &err);
      *sstat = 2;
      *jadd = 0;
    } else if (!lpflag && !sh.phase1) {
      QPALD(&sh.level, &pr.n, &pr.nact, &ldm, wk.l, wk.q, wk.ap, pr.p7, pr.p8, pr.p9, pr.hessfn,
            wk.w4, wk.wrk1, sstat);
    }
  }
  QpFunc(pr, lpflag, const_cast<double*>(clin), *step, 1);
  if (sh.ztgnrm < sh.toleps || pr.nact >= n - 1) sh.vxmode = true;
  if (level >= 50) wrunit::Text("END OF QPSTEP :");
}

}  // namespace

void QpNormal(int j, int n, int lda, const double* a, double* v) {
  if (j <= n) {
    for (int i = 0; i < n; ++i) v[i] = 0.0;
    v[j - 1] = 1.0;
  } else {
    for (int k = 1; k <= n; ++k) v[k - 1] = QpAt(a, lda, j - n, k);
  }
}

void QpFunc(QpProblem& pr, bool lpflag, double* clin, double step, int mode) {
  QpShare& sh = ShareOf(pr);
  QpWork& wk = WorkOf(pr);
  const int level = sh.level, n = pr.n, m = pr.m;
  if (level >= 50) wrunit::Text("START OF QPFUNC : RECALCULATE FUNCTION VALUE");
  if (mode != 2) {
    pr.obj = 0.0;
    if (step != 0.0) {
      for (int i = 0; i < n; ++i) pr.x[i] += step * wk.p[i];
      sh.nrmx = QpNorm(n, pr.x);
    }
    QpRowSums(m, n, pr.a, pr.lda, pr.x, wk.ax);
    const bool quadratic = !sh.phase1 && !lpflag;
    if (!sh.phase1) {
      if (quadratic) {
        const i32 k0 = 0;
        pr.hessfn(&pr.n, pr.p7, pr.p8, &k0, pr.p9, pr.x, wk.g);
        ++sh.nhess;
        for (int i = 0; i < n; ++i) pr.obj += (clin[i] + 0.5 * wk.g[i]) * pr.x[i];
      } else {
        for (int i = 0; i < n; ++i) pr.obj += clin[i] * pr.x[i];
      }
    } else {
      for (int i = 0; i < n; ++i) clin[i] = 0.0;
      const i32 cap = n + m;
      for (i32 j = 1; j <= n + m; ++j) {
        if (pr.istate[j - 1] >= 0) continue;
        const double v = QpValue(j, n, pr.x, wk.ax);
        const double t = pr.featol[j - 1];
        i32 s = 0;
        if (pr.blow[j - 1] > -pr.bigno && pr.blow[j - 1] - v > t) s = -1;
        if (pr.bupp[j - 1] < pr.bigno && v - pr.bupp[j - 1] > t) s = -2;
        pr.istate[j - 1] = s;
        if (s == 0) {
          i32 err = 0;
          i32 pos = QPFIND(&cap, &pr.nvio, wk.kvio, &j);
          if (pos > 0) IGET(&cap, &pr.nvio, wk.kvio, &pos, &err);
          IPUT(&cap, &pr.nfre, wk.kfre, &j, &err);
        } else {
          const double sign = s == -1 ? -1.0 : 1.0;
          pr.obj += s == -1 ? pr.blow[j - 1] - v : v - pr.bupp[j - 1];
          if (j <= n) {
            clin[j - 1] += sign;
          } else {
            for (int k = 1; k <= n; ++k) clin[k - 1] += sign * QpAt(pr.a, pr.lda, j - n, k);
          }
        }
      }
    }
    if (quadratic) {
      for (int i = 0; i < n; ++i) wk.g[i] += clin[i];
    } else {
      for (int i = 0; i < n; ++i) wk.g[i] = clin[i];
    }
    sh.nrmg = QpNorm(n, wk.g);
  }
  const int nz = n - pr.nact;
  // Zᵀg: rows NACT+1..N of Q, the last first.
  double ztg[kQpLdm];
  QpRowSums(nz, n, wk.q + pr.nact, kQpLdm, wk.g, ztg);
  for (int t = 0; t < nz; ++t) wk.ga[nz - 1 - t] = ztg[t];
  sh.ztgnrm = QpNorm(nz, wk.ga);
  if (level >= 50) wrunit::Text("END OF QPFUNC :");
}

// A wrong-sign multiplier above this is deleted; one at or below it is
// rounding noise of a weak (degenerate) stationary point.  The multipliers
// scale with the gradient, so the threshold does too.  (A fixed 1e-7^½
// accepted wrong-sign multipliers of 3e-4 as optimal, and in the
// feasibility phase declared feasible problems infeasible with a remaining
// violation of that order.)
double DeletionThreshold(const QpShare& sh) { return sh.toleps * std::fmax(1.0, sh.nrmg); }

void QpIter(QpProblem& pr, bool lpflag, const double* clin, i32* jadd, double* step, i32* result) {
  QpShare& sh = ShareOf(pr);
  QpWork& wk = WorkOf(pr);
  const int level = sh.level, n = pr.n, m = pr.m;
  *result = 0;
  *step = 0.0;
  if (level >= 50) wrunit::Text("START OF QPITER : ONE ITERATION OF QP/LP");
  if (level >= 20) {
    wrunit::DblMat("GRADIENT OF PROBLEM :", 1, 1, n, wk.g, 12, 4);
    if (pr.nact == n) {
      wrunit::Text("ZERO PROJECTED GRADIENT");
    } else {
      wrunit::DblMat("GRADIENT OF AUXILARY PROBLEM :", 1, 1, n - pr.nact, wk.ga, 12, 4);
      wrunit::Dbl("WITH A NORM SQUARED OF :", sh.ztgnrm * sh.ztgnrm, 12, 4);
    }
  }
  // Stationary in the subspace when the projected gradient is negligible
  // beside the objective or beside the gradient itself (its full value and
  // its linear term, the scale of its rounding errors).  The gradient terms
  // keep the test meaningful at a solution with a vanishing objective, such
  // as the zero step of a subproblem solved at its optimum.
  const double scale = std::fmax(std::fabs(pr.obj), std::fmax(sh.nrmg, QpNorm(n, clin)));
  const bool small = sh.ztgnrm <= scale * sh.toleps;
  if (level >= 15) {
    if (small) wrunit::Text("PROJECTED GRADIENT IS SMALL");
    if (sh.hindef) wrunit::Text("PROJECTED HESSIAN IS INDEFINITE");
  }
  // A projected Hessian that is only singular (its last pivot zero to
  // rounding, as for a convex problem with directions of zero curvature)
  // offers no descent at a stationary point: the point is stationary and
  // the multipliers decide.  Only real negative curvature calls for a step
  // there.  (Taking it ran an infinite step along a flat direction.)
  const bool flat = sh.hindef && small && !lpflag && pr.nact < n &&
                    QpAt(wk.l, kQpLdm, n - pr.nact, n - pr.nact) >
                        -sh.toleps * std::fmax(1.0, std::fabs(sh.ddmax));
  if ((sh.hindef && !flat) || !small) {
    i32 sstat = 0;
    QpStep(pr, lpflag, clin, step, jadd, &sstat);
    *result = sstat == 1 ? 2 : (*jadd != 0 ? -6 : -4);
  } else {
    QpRpq(level, n, pr.nact, wk.q, wk.t, wk.g, wk.kact, wk.wrk1, pr.mult);
    if (level >= 20) {
      if (pr.nact == 0) {
        wrunit::Text("NO LAGRANGE MULTIPLIERS FOR EMPTY ACTIVE SET");
      } else {
        wrunit::IntMat("ACTIVE SET :", 1, 1, pr.nact, wk.kact, 5);
        wrunit::DblMat("LAGRANGE MULTIPLIERS FOR ACTIVE SET :", 1, 1, pr.nact, wk.wrk1, 12, 4);
      }
    }
    double best = -sh.toleps;
    i32 kdel = 0;
    const double threshold = DeletionThreshold(sh);
    i32 jsmallest = 0;
    for (int i = 1; i <= pr.nact; ++i) {
      const int j = wk.kact[i - 1];
      const int s = pr.istate[j - 1];
      if (s == 3) continue;
      const double am = wk.wrk1[i - 1];
      const double measure = s == 2 ? am : (s == 4 ? std::fabs(am) : -am);
      if (sh.bland) {
        // Stalled: the deletable constraint of smallest number.
        const bool deletable = measure > threshold || (s == 4 && am != 0.0);
        if (deletable && (jsmallest == 0 || j < jsmallest)) {
          jsmallest = j;
          best = s == 4 ? 1.0 : measure;
          kdel = i;
        } else if (jsmallest == 0 && best <= measure) {
          best = measure;
          kdel = i;
        }
        continue;
      }
      if (best <= measure) {
        best = measure;
        kdel = i;
      }
    }
    if (kdel > 0 && pr.istate[wk.kact[kdel - 1] - 1] == 4 && best != 0.0)
      best = best > 0 ? 1.0 : -1.0;
    if (best <= -sh.toleps) {
      *result = -1;
    } else if (best <= threshold) {
      *result = -2;
    } else {
      const i32 j = wk.kact[kdel - 1];
      const i32 cap = n + m;
      *jadd = j;
      pr.mult[j - 1] = 0.0;
      if (level >= 20) wrunit::Int("DELETING CONSTRAINT FROM BASIS = ", j, 5);
      i32 err = 0;
      IGET(&cap, &pr.nact, wk.kact, &kdel, &err);
      IPUT(&cap, &pr.nfre, wk.kfre, &j, &err);
      pr.istate[j - 1] = 0;
      const i32 ldm = kQpLdm;
      i32 status = 0;
      QPDQR(&sh.level, &pr.n, &pr.nact, &ldm, wk.q, wk.t, &kdel, &status);
      if (!lpflag) {
        QPDLD(&sh.level, &pr.n, &pr.nact, &ldm, wk.q, wk.l, pr.p7, pr.p8, pr.p9, pr.hessfn, wk.wrk1,
              wk.wrk2, &status);
      }
      QpFunc(pr, lpflag, const_cast<double*>(clin), 0.0, 2);
      *result = -5;
    }
  }
  if (level >= 50) wrunit::Text("END OF QPITER :");
}

namespace {

thread_local i32 g_find_last = 0;  // position found by the last QPFIND

}  // namespace

extern "C" {

void QPCONP(const i32* level, const i32* n, const i32* m, const i32* nfre, const i32* nvio,
            const i32* kfre, const i32* kvio, const i32* istate, const double* blow,
            const double* bupp, const double* featol, const double* bigno, const double* x,
            const double* ax, const double* ap, const double* p, const i32* nearv,
            const i32* negstp, double* stpf1, double* stpv1, i32* jfr1, i32* jvi1,
            const double* infval, const double* tolpiv) {
  (void)m;
  const int nn = *n;
  const double inf = *infval, big = *bigno;
  const bool near = QpTrue(nearv), neg = QpTrue(negstp);
  if (*level >= 50) wrunit::Text("START OF QPCONP : DISTANCE TO PERPUATED CONSTRAINTS");
  *stpf1 = inf;
  *jfr1 = *jvi1 = 0;
  *stpv1 = near ? inf : 0.0;
  auto dir = [&](int j) {
    const double d = j <= nn ? p[j - 1] : ap[j - nn - 1];
    return neg ? -d : d;
  };
  // Constraint j limits the step at the bound the step moves towards.  A
  // violated one (`violated`) does so only when the step satisfies it: it
  // then limits the step at its opposite bound like a free one, so the step
  // never carries it across its band (at once for an equality, whose band
  // has no width).
  auto limit_at_bound = [&](int j, bool violated) {
    const double v = QpValue(j, nn, x, ax), d = dir(j);
    double r, q;
    if (d >= 0.0 && (!violated || istate[j - 1] == -1) && bupp[j - 1] < big) {
      r = bupp[j - 1] - v + featol[j - 1];
      q = d;
    } else if (d < 0.0 && (!violated || istate[j - 1] == -2) && blow[j - 1] > -big) {
      r = v - blow[j - 1] + featol[j - 1];
      q = -d;
    } else {
      return;
    }
    if (q < *tolpiv) return;
    if (std::fabs(r) < q * inf && r < q * *stpf1) {
      *stpf1 = r / q;
      *jfr1 = j;
    }
  };
  for (int i = 0; i < *nfre; ++i) limit_at_bound(kfre[i], false);
  for (int i = 0; i < *nvio; ++i) limit_at_bound(kvio[i], true);
  for (int i = 0; i < *nvio; ++i) {
    const int j = kvio[i];
    const double v = QpValue(j, nn, x, ax), d = dir(j);
    double r, q;
    if (d >= 0.0 && istate[j - 1] == -1) {
      r = blow[j - 1] - v - featol[j - 1];
      q = d;
    } else if (d < 0.0 && istate[j - 1] == -2) {
      r = v - bupp[j - 1] - featol[j - 1];
      q = -d;
    } else {
      continue;
    }
    if (q < *tolpiv) continue;
    if (std::fabs(r) < q * inf && ((!near && r > q * *stpv1) || (near && r < q * *stpv1))) {
      *stpv1 = r / q;
      *jvi1 = j;
    }
  }
  if (*level >= 50) wrunit::Text("END OF QPCONP : ");
}

void QPCON(const i32* level, const i32* n, const i32* m, const i32* nfre, const i32* nvio,
           const i32* kfre, const i32* kvio, const i32* istate, const double* blow,
           const double* bupp, const double* featol, const double* bigno, const double* x,
           const double* ax, const double* ap, const double* p, const i32* nearv, double* stpmax,
           double* dpiv, i32* atlowr, i32* jadd, const double* infval, const double* tolpiv,
           i32* infstp) {
  const int nn = *n, lv = *level;
  const double big = *bigno;
  if (lv >= 50) wrunit::Text("START OF QPCON : DISTANCE TO ACTUAL CONSTRAINTS");
  // Pivots are rates of change along P: the least one is relative to |P|.
  const double pivtol = *tolpiv * QpNorm(nn, p);
  // Relaxed distances of the first pass.
  const i32 no = kQpFalse;
  double stpf1 = 0.0, stpv1 = 0.0;
  i32 jfr1 = 0, jvi1 = 0;
  QPCONP(level, n, m, nfre, nvio, kfre, kvio, istate, blow, bupp, featol, bigno, x, ax, ap, p,
         nearv, &no, &stpf1, &stpv1, &jfr1, &jvi1, infval, &pivtol);
  if (lv >= 60) {
    wrunit::Int("FREE CONSTRAINT SELECTED IS : ", jfr1, 6);
    if (*nvio > 0) wrunit::Int("VIOLATED CONSTRAINT SELECTED IS : ", jvi1, 6);
  }
  auto dir = [&](int j) { return j <= nn ? p[j - 1] : ap[j - nn - 1]; };
  // Free constraints at exact distances, largest pivot among those the
  // relaxed pass lets through; violated ones at their opposite bounds join
  // them (as in the relaxed pass) without counting towards the pivot bound.
  double stpf = *infval, qf = 0.0, pivmxf = 0.0, dpf = 0.0;
  bool lowf = false;
  i32 jf = jfr1;
  auto free_candidate = [&](int j, bool violated) {
    const double v = QpValue(j, nn, x, ax), d = dir(j);
    double r, q;
    if (d >= 0.0 && (!violated || istate[j - 1] == -1) && bupp[j - 1] < big) {
      r = bupp[j - 1] - v;
      q = d;
    } else if (d < 0.0 && (!violated || istate[j - 1] == -2) && blow[j - 1] > -big) {
      r = v - blow[j - 1];
      q = -d;
    } else {
      return;
    }
    if (!violated) pivmxf = std::fmax(pivmxf, q);
    if (q < pivtol) return;
    if ((j == jfr1 || r <= q * stpf1) && q > qf) {
      qf = q;
      stpf = r / q;
      dpf = d;
      lowf = d < 0.0;
      jf = j;
    }
  };
  for (int i = 0; i < *nfre; ++i) free_candidate(kfre[i], false);
  for (int i = 0; i < *nvio; ++i) free_candidate(kvio[i], true);
  // Violated constraints.
  double stpv = 0.0, qv = 0.0, pivmxv = 0.0, dpv = 0.0;
  bool lowv = false;
  i32 jv = jvi1;
  for (int i = 0; i < *nvio; ++i) {
    const int j = kvio[i];
    const double v = QpValue(j, nn, x, ax), d = dir(j);
    double r, q;
    if (d >= 0.0 && istate[j - 1] == -1) {
      r = blow[j - 1] - v;
      q = d;
    } else if (d < 0.0 && istate[j - 1] == -2) {
      r = v - bupp[j - 1];
      q = -d;
    } else {
      continue;
    }
    pivmxv = std::fmax(pivmxv, q);
    if (q < pivtol) continue;
    if ((j == jvi1 || q * stpv1 <= r) && q > qv) {
      qv = q;
      stpv = r / q;
      dpv = d;
      lowv = d >= 0.0;
      jv = j;
    }
  }
  if (*nvio >= 1 && jv != 0 && (stpv < stpf || (qv >= qf && stpv <= stpf1))) {
    *stpmax = stpv;
    *dpiv = dpv;
    *atlowr = lowv ? kQpTrue : kQpFalse;
    *jadd = jv;
  } else {
    *stpmax = stpf;
    *dpiv = dpf;
    *atlowr = lowf ? kQpTrue : kQpFalse;
    *jadd = jf;
    if (stpf < 0.0) {
      // Already beyond its bound within its tolerance: step back no further
      // than the relaxed distance in the opposite direction.
      const i32 yes = kQpTrue;
      double backf1 = 0.0, backv1 = 0.0;
      i32 backjf = 0, backjv = 0;
      QPCONP(level, n, m, nfre, nvio, kfre, kvio, istate, blow, bupp, featol, bigno, x, ax, ap, p,
             nearv, &yes, &backf1, &backv1, &backjf, &backjv, infval, &pivtol);
      *stpmax = -std::fmin(std::fabs(stpf), backf1);
    }
  }
  if (std::fmax(pivmxf, pivmxv) < pivtol) *jadd = 0;
  if (*jadd == 0) {
    *infstp = 1;
    *stpmax = big;
    if (lv >= 30) wrunit::Text("/QPCON/ INFINITE STEP RETURNED ");
  }
  if (lv >= 50) wrunit::Text("END OF QPCON : ");
}

i32 QPFIND(const i32* nmax, const i32* n, const i32* list, const i32* k) {
  (void)nmax;
  if (*n < 1) return 0;
  if (g_find_last >= 1 && g_find_last <= *n && list[g_find_last - 1] == *k) return g_find_last;
  i32 pos = 0;
  for (int i = 1; i <= *n; ++i) {
    if (list[i - 1] == *k) pos = i;
  }
  g_find_last = pos;
  return pos;
}

}  // extern "C"
