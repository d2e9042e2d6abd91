// Driver of the QP solver: parameter check, cold and warm start, vertex
// builder, and the feasibility and optimality phases.
#include "base/qp.h"

#include <cmath>
#include <memory>

#include "base/iput.h"
#include "base/qp_internal.h"
#include "base/refroutines.h"
#include "base/wrunit.h"

// The solver's shared record and work storage, one of each per thread.  The
// work storage (some 470 kB) is on the heap: a thread's static storage is
// carved from its stack.
thread_local QpShare g_qpShare;

// Made at a thread's first call and freed when the thread ends. QPDIW fetches it without clearing
// it, so values of an earlier solve stay until they are overwritten.
QpWork& QpWorkStorage() {
  thread_local std::unique_ptr<QpWork> work(new QpWork());
  return *work;
}

namespace {

// The word must be six characters wide, as "  LP  " is: 23 before it and 20 behind make the 49 of
// the rows of equals signs.
void Banner(const char* word) {
  const std::string eq(49, '=');
  const std::string pad(15, ' ');
  wrunit::Line("");
  wrunit::Line(pad + eq);
  wrunit::Line(pad + eq);
  wrunit::Line(pad + "========      START  OF" + word + "PHASE       ========");
  wrunit::Line(pad + eq);
  wrunit::Line(pad + eq);
  wrunit::Line("");
}

void SizeReport(int n, int m) {
  wrunit::Line("");
  wrunit::Line("");
  wrunit::Line(" ERROR IN QP : PROBLEM SIZE IS TOO BIG.");
  wrunit::Line(" ROUTINE WAS CALLED WITH NUMBER OF VARIABLES, N = " + wrunit::FormatI(n, 5));
  wrunit::Line(" AND NUMBER OF GENERAL LINEAR CONSTRAINTS, M =" + wrunit::FormatI(m, 5));
  wrunit::Line(" THE MAXIMUM SIZE ALLOCATED IS FOR " + wrunit::FormatI(kQpMaxVariables, 5) +
               "AND " + wrunit::FormatI(kQpMaxConstraints, 5));
  wrunit::Line(" VARIABLES AND LINEAR CONSTRAINTS RESPECTIVIELY");
}

void ComputeAx(const QpProblem& pr, double* ax) { QpRowSums(pr.m, pr.n, pr.a, pr.lda, pr.x, ax); }

// The shared record is cleared by three small clearers: one integer, the
// four logicals, the eleven doubles.
void ClearFour(bool* a, bool* b, bool* c, bool* d) { *a = *b = *c = *d = false; }
void ClearDoubles(QpShare& s) {
  s.toleps = s.qpbig = s.nrmg = s.ztgnrm = s.nrmx = 0.0;
  s.tdmax = s.tdmin = s.condq = s.ddmax = s.ddmin = s.condzhz = 0.0;
}
// Leaves bland, level and unit alone; QPDIW assigns them itself right after this call.
void ClearShare(QpShare& s, i32* status) {
  QPCLRI(&s.nhess);
  ClearFour(&s.phase1, &s.vxmode, &s.hindef, &s.hflag2);
  ClearDoubles(s);
  *status = 0;
}

// Parameter check.  IERR 0; 1 BIGNO not positive; 2 a lower bound at
// +BIGNO; 3 an upper bound at -BIGNO; 4 crossed bounds; 5 a bound that is
// not a number; -1 a tolerance was raised.
void QpCkp(int level, int n, int m, const double* blow, const double* bupp, double bigno,
           double* featol, double* mult, i32* ierr) {
  const double toleps = QpShared().toleps;
  *ierr = 0;
  if (level >= 50) wrunit::Text("START OF QPCKP : CHECK PARAMETERS  ");
  // Written as a negation so that a BIGNO that is not a number is refused as well.
  if (!(bigno > 0.0)) {
    *ierr = 1;
    if (level >= 10) wrunit::Text("ERROR :- THE VALUE OF BIGNO WAS NON-POSITIVE");
  } else {
    // Indices 1 to n are the bounds on the variables, n + 1 to n + m those on the general
    // constraints. The same numbering runs through istate, featol, mult and the index lists.
    for (int j = 1; j <= n + m; ++j) {
      mult[j - 1] = 0.0;
      const double lo = blow[j - 1], up = bupp[j - 1];
      // Must come first: comparisons with NaN are false, so such a bound would pass the tests
      // below.
      if (std::isnan(lo) || std::isnan(up)) {
        *ierr = 5;
        if (level >= 10) wrunit::Int("ERROR :- BOUND IS NOT A NUMBER FOR", j, 5);
        break;
      }
      if (lo >= bigno) {
        *ierr = 2;
        if (level >= 10) wrunit::Int("ERROR :- LOWER BOUND IS SET TO +INFINITY", j, 5);
        break;
      }
      if (up <= -bigno) {
        *ierr = 3;
        if (level >= 10) wrunit::Int("ERROR :- UPPER BOUND IS SET TO -INFINITY", j, 5);
        break;
      }
      if (up < lo) {
        *ierr = 4;
        if (level >= 10) wrunit::Int("ERROR :- LOWER BOUND GREATER THAN UPPER FOR", j, 5);
        break;
      }
      // Raising a tolerance changes the caller's array and does not end the loop; a later real
      // error replaces the -1. QPDIW stops only on codes above 0, so -1 alone lets the solve go
      // on.
      if (!(featol[j - 1] >= toleps)) {  // a tolerance that is not a number is raised too
        featol[j - 1] = toleps;
        *ierr = -1;
        if (level >= 10) wrunit::Int("WARNING :- FEATOL RESET TO MIN VALUE FOR CONSTRAINT", j, 6);
      }
    }
  }
  if (level >= 50) wrunit::Text("END OF QPCKP :");
}

// Column i of T belongs to the constraint in kact[i - 1], so the normal goes in right after its
// index is put on that list and before Factorise runs.
void AppendNormalToT(const QpProblem& pr, int j, int column) {
  QpWork& wk = WorkOf(pr);
  QpNormal(j, pr.n, pr.lda, pr.a, &wk.t[static_cast<long>(column - 1) * kQpLdm]);
}

void Factorise(QpProblem& pr, i32* status) {
  QpShare& qs = ShareOf(pr);
  QpWork& wk = WorkOf(pr);
  const i32 ldm = kQpLdm;
  QPCALQ(&qs.level, &pr.n, &pr.m, &pr.nact, &pr.nfre, &ldm, wk.q, wk.t, wk.wrk1, wk.kact, wk.kfre,
         pr.istate, wk.iwrk1, wk.wrk2, wk.iwrk2, status);
}

// Cold start: states from the start point (which is not moved).
void QpSpc(QpProblem& pr, i32* ierr) {
  QpShare& qs = ShareOf(pr);
  QpWork& wk = WorkOf(pr);
  const int level = qs.level, n = pr.n, m = pr.m;
  const i32 cap = n + m;
  *ierr = 0;
  if (level >= 50) wrunit::Text("START OF QPSPC : SET PARAMETERS (COLD START) ");
  pr.nact = pr.nfre = pr.nvio = 0;
  ComputeAx(pr, wk.ax);
  qs.nrmx = QpNorm(n, pr.x);
  for (i32 j = 1; j <= n + m; ++j) {
    const double v = QpValue(j, n, pr.x, wk.ax);
    const double lo = pr.blow[j - 1], up = pr.bupp[j - 1], tol = pr.featol[j - 1];
    // States: 0 free, 1 at the lower bound, 2 at the upper, 3 an equality that is met, 4 a
    // temporary member of the working set; -1 below the lower bound, -2 above the upper, -3 an
    // equality that is not met.
    int s = 0;
    // A bound at or beyond BIGNO in size counts as infinite and is not tested. With lo = 0, no
    // upper bound and tol = 0.01, the value 0.005 gives 1, 0.5 gives 0 and -0.001 gives -1.
    if (lo > -pr.bigno) {
      if (v < lo) {
        s = -1;
      } else if (std::fabs(v - lo) < tol) {
        s = 1;
      }
    }
    if (up < pr.bigno) {
      if (v > up) {
        s = -2;
      } else if (std::fabs(up - v) < tol) {
        s = 2;
      }
    }
    // Bounds closer together than the tolerance make an equality and overrule the state found
    // above, so a value slightly outside but within tol of lo is still 3.
    if (std::fabs(up - lo) < tol) s = std::fabs(v - lo) < tol ? 3 : -3;
    // The working set holds at most n constraints; further ones that are met go on the free list
    // instead.
    if (pr.nact == n && s > 0) s = 0;
    i32 err = 0;
    if (s == 0) {
      IPUT(&cap, &pr.nfre, wk.kfre, &j, &err);
    } else if (s < 0) {
      IPUT(&cap, &pr.nvio, wk.kvio, &j, &err);
    } else {
      IPUT(&cap, &pr.nact, wk.kact, &j, &err);
      AppendNormalToT(pr, j, pr.nact);
    }
    pr.istate[j - 1] = s;
  }
  // Vertex mode fills the working set with free constraints in index order, but only up to n - 1:
  // with n = 3 and one active, one is added. For a QP, QpVer later adds what is lacking. The tests
  // for independence are left to the factorisation below.
  if (qs.vxmode) {
    for (i32 j = 1; j <= n + m && pr.nact < n - 1; ++j) {
      if (pr.istate[j - 1] != 0) continue;
      pr.istate[j - 1] = 4;
      i32 err = 0;
      IPUT(&cap, &pr.nact, wk.kact, &j, &err);
      // IGET wants a position, not a value, so j is looked up first. Moving it keeps each index on
      // just one of the lists kact, kfre and kvio.
      i32 pos = QPFIND(&cap, &pr.nfre, wk.kfre, &j);
      IGET(&cap, &pr.nfre, wk.kfre, &pos, &err);
      AppendNormalToT(pr, j, pr.nact);
    }
    qs.vxmode = false;
  }
  i32 status = 0;
  Factorise(pr, &status);
  if (status > 0) *ierr = 1;
  if (level >= 50) wrunit::Text("END OF QPSPC :");
}

// Warm start: the working set from ISTATE; X is moved onto it.
void QpSpw(QpProblem& pr, i32* ierr) {
  QpShare& qs = ShareOf(pr);
  QpWork& wk = WorkOf(pr);
  const int level = qs.level, n = pr.n, m = pr.m;
  const i32 cap = n + m;
  *ierr = 0;
  if (level >= 50) wrunit::Text("START OF QPSPW : SET PARAMETERS (WARM START) ");
  pr.nact = pr.nfre = pr.nvio = 0;
  if (level >= 80) wrunit::IntMat("ISTATE ARRAY :", 1, 1, n + m, pr.istate, 5);
  ComputeAx(pr, wk.ax);
  qs.nrmx = QpNorm(n, pr.x);
  int jlast = n + m;
  for (i32 j = 1; j <= n + m; ++j) {
    // A reference into the caller's array, so the corrections below are seen by the caller, also
    // after an error return.
    i32& s = pr.istate[j - 1];
    const double lo = pr.blow[j - 1], up = pr.bupp[j - 1], tol = pr.featol[j - 1];
    // A temporary state 4 left by an earlier solve is dropped, while bounds that nearly coincide
    // become an equality whatever state was given. The checks that follow rely on this order.
    if (s > 3) s = 0;
    if (std::fabs(lo - up) <= tol) s = 3;
    if (s == 1 && lo <= -pr.bigno) {
      *ierr = 1;
      if (level > 0) wrunit::Int("ERROR :- BOUND CAN'T BE ACTIVE AT -INFINITY", j, 5);
      return;
    }
    if (s == 2 && up >= pr.bigno) {
      *ierr = 2;
      if (level > 0) wrunit::Int("ERROR :- BOUND CAN'T BE ACTIVE AT +INFINITY", j, 5);
      return;
    }
    if (s == 3 && std::fabs(lo - up) > tol) {
      *ierr = 3;
      if (level > 0) wrunit::Int("ERROR :- BOUNDS NOT EQUAL FOR EQUALITY ", j, 5);
      return;
    }
    if (s > 0) {
      i32 err = 0;
      IPUT(&cap, &pr.nact, wk.kact, &j, &err);
      AppendNormalToT(pr, j, pr.nact);
    }
    // The working set is full. jlast marks the last index whose given state still counts; the
    // states behind it are worked out afresh from X at the end.
    if (pr.nact == n) {
      jlast = j;
      break;
    }
  }
  i32 status = 0;
  Factorise(pr, &status);
  if (status > 0) {
    *ierr = 4;
    return;
  }
  // The final loop builds the free list anew, so it starts empty here.
  pr.nfre = 0;
  // Move X onto the active constraints: Tᵀ·w = r, X += Qᵀ·w.
  double* w = wk.wrk1;
  // Forward substitution down the columns of T, where r is the distance from the constraint's
  // present value to its bound: w1 = r1 / T11, then w2 = (r2 - T12·w1) / T22. States 2 and 3 both
  // aim at the upper bound.
  for (int i = 1; i <= pr.nact; ++i) {
    const int j = wk.kact[i - 1];
    const double v = QpValue(j, n, pr.x, wk.ax);
    const double r = pr.istate[j - 1] == 1 ? pr.blow[j - 1] - v : pr.bupp[j - 1] - v;
    double s = r;
    for (int k = 1; k < i; ++k) s -= QpAt(wk.t, kQpLdm, k, i) * w[k - 1];
    w[i - 1] = s / QpAt(wk.t, kQpLdm, i, i);
  }
  // Zeros here mean that the rows of Q beyond the working set add nothing to the move, and the
  // sums below can run over all n entries.
  for (int i = pr.nact + 1; i <= n; ++i) w[i - 1] = 0.0;
  // Four columns of Q side by side, each sum in the order of k.
  int i = 1;
  // With n = 6 this loop handles 1 to 4 and the next one 5 and 6; i carries over between them.
  for (; i + 3 <= n; i += 4) {
    const double* q0 = wk.q + static_cast<long>(i - 1) * kQpLdm;
    const double* q1 = q0 + kQpLdm;
    const double* q2 = q1 + kQpLdm;
    const double* q3 = q2 + kQpLdm;
    double d0 = 0.0, d1 = 0.0, d2 = 0.0, d3 = 0.0;
    for (int k = 0; k < n; ++k) {
      d0 += q0[k] * w[k];
      d1 += q1[k] * w[k];
      d2 += q2[k] * w[k];
      d3 += q3[k] * w[k];
    }
    pr.x[i - 1] += d0;
    pr.x[i] += d1;
    pr.x[i + 1] += d2;
    pr.x[i + 2] += d3;
  }
  for (; i <= n; ++i) {
    double d = 0.0;
    for (int k = 1; k <= n; ++k) d += QpAt(wk.q, kQpLdm, k, i) * w[k - 1];
    pr.x[i - 1] += d;
  }
  // X has moved, so its norm and the row sums must be renewed before the constraints are judged
  // again.
  qs.nrmx = QpNorm(n, pr.x);
  ComputeAx(pr, wk.ax);
  for (i32 j = 1; j <= n + m; ++j) {
    // Active constraints keep their state, so rounding in the move cannot turn them into violated
    // ones. The others are judged without a tolerance: any amount outside a finite bound counts as
    // violated.
    if (j <= jlast && pr.istate[j - 1] > 0) continue;
    const double v = QpValue(j, n, pr.x, wk.ax);
    i32 s = 0;
    if (v < pr.blow[j - 1] && pr.blow[j - 1] > -pr.bigno) {
      s = -1;
    } else if (v > pr.bupp[j - 1] && pr.bupp[j - 1] < pr.bigno) {
      s = -2;
    }
    pr.istate[j - 1] = s;
    i32 err = 0;
    if (s < 0) {
      IPUT(&cap, &pr.nvio, wk.kvio, &j, &err);
    } else {
      IPUT(&cap, &pr.nfre, wk.kfre, &j, &err);
    }
  }
  if (level >= 80) wrunit::IntMat("(NEW) ISTATE ARRAY :", 1, 1, n + m, pr.istate, 5);
  if (level >= 50) wrunit::Text("END OF QPSPW :");
}

// Completes the working set to a vertex with temporary bounds.
void QpVer(QpProblem& pr, i32* ierr) {
  QpShare& qs = ShareOf(pr);
  QpWork& wk = WorkOf(pr);
  const int level = qs.level, n = pr.n, m = pr.m;
  const i32 cap = n + m, ldm = kQpLdm;
  *ierr = 0;
  if (level >= 50) wrunit::Text("START OF QPVER : GET A VERTIX ");
  // Stays false unless the working set really reaches n constraints.
  qs.vxmode = false;
  int needed = n - pr.nact;
  if (needed <= 0) {
    qs.vxmode = true;
    if (level >= 50) wrunit::Text("END OF QPVER :");
    return;
  }
  // Free constraints are tried in index order, variable bounds before general constraints. With n
  // = 5 and three active, the first two that the factorisation accepts complete the vertex.
  for (i32 j = 1; j <= n + m; ++j) {
    if (pr.istate[j - 1] != 0) continue;
    pr.istate[j - 1] = 4;
    i32 err = 0;
    IPUT(&cap, &pr.nact, wk.kact, &j, &err);
    i32 pos = QPFIND(&cap, &pr.nfre, wk.kfre, &j);
    IGET(&cap, &pr.nfre, wk.kfre, &pos, &err);
    QpNormal(j, n, pr.lda, pr.a, wk.wrk1);
    if (level >= 30) wrunit::DblMat("ADDING CONSTRAINT :", 1, 1, n, wk.wrk1, 12, 4);
    QPAQR(&qs.level, &pr.n, &pr.nact, &ldm, wk.q, wk.t, wk.wrk1, wk.wrk2, wk.ap, ierr);
    // The normal was not accepted: the index goes back to the end of the free list, the entry just
    // appended leaves kact, and the state returns to 0. The next candidate is then tried.
    if (*ierr == 1) {
      IPUT(&cap, &pr.nfre, wk.kfre, &j, &err);
      i32 last = pr.nact;
      IGET(&cap, &pr.nact, wk.kact, &last, &err);
      pr.istate[j - 1] = 0;
      continue;
    }
    if (--needed == 0) {
      qs.vxmode = true;
      *ierr = 0;
      if (level >= 50) wrunit::Text("END OF QPVER :");
      return;
    }
  }
  // The candidates ran out first. Those already added keep state 4 and their place in the working
  // set.
  if (level > 0) wrunit::Text("WARNING :- COULD NOT CREATE TEMPORARY VETRIX");
  *ierr = 1;
  if (level >= 50) wrunit::Text("END OF QPVER :");
}

// Whether every v(i) is finite: v·0 is 0 for a finite value and NaN for
// an infinite one or a NaN, and a sum of such terms is NaN exactly when
// one of them is, whatever their order, so the values go two at a time
// without a branch per value.
bool AllFinite(int count, const double* v) {
  // Aligned to 8 because the values are plain doubles that need not start on a 16-byte boundary;
  // the copy below makes no demand on alignment either.
  typedef double Pair __attribute__((vector_size(16), aligned(8)));
  Pair acc = {0.0, 0.0};
  int i = 0;
  for (; i + 2 <= count; i += 2) {
    Pair x;
    __builtin_memcpy(&x, v + i, sizeof(x));
    acc += x * 0.0;
  }
  double sum = acc[0] + acc[1];
  // The last value of an odd count. For 1, infinity, 2 the pair sums are 0 and NaN, so the result
  // is false; a count of 0 gives true. This relies on IEEE arithmetic: a build that assumes finite
  // math may fold the products to 0.
  if (i < count) sum += v[i] * 0.0;
  return sum == 0.0;
}

}  // namespace

extern "C" {

// This fills the shared qpbig. Which bounds count as infinite is decided by the caller's BIGNO
// instead.
double qpInfinity(void) { return 1e38; }

void QPCLRI(std::int32_t* value) { *value = 0; }

// Removes the entry at a position counted from 1 and closes the gap, keeping the order: 5 7 9 2
// with position 2 becomes 5 9 2. A position outside 1 to nmax gives 2, one behind the last entry
// 3, and then the list stays as it was.
void IGET(const std::int32_t* nmax, std::int32_t* n, std::int32_t* list, const std::int32_t* pos,
          std::int32_t* ierr) {
  if (*pos <= 0 || *pos > *nmax) {
    *ierr = 2;
    return;
  }
  if (*pos > *n) {
    *ierr = 3;
    return;
  }
  for (int i = *pos; i < *n; ++i) list[i - 1] = list[i];
  --*n;
  *ierr = 0;
}

// Product with a Hessian stored as a full matrix: p9 points to its entries, p7 to its leading
// dimension. k below 1 gives H·v; k from 1 up gives column k alone, without reading v. The
// pointers are untyped because QPDIW only hands them through to whichever hessfn it is given.
void QPHPRD(const std::int32_t* n, void* p7, void* p8, const std::int32_t* k, void* p9,
            const double* v, double* hv) {
  (void)p8;
  const int nn = *n, ld = *static_cast<const std::int32_t*>(p7);
  const double* h = static_cast<const double*>(p9);
  if (*k < 1) {
    for (int i = 1; i <= nn; ++i) {
      double s = 0.0;
      for (int j = 1; j <= nn; ++j) s += QpAt(h, ld, i, j) * v[j - 1];
      hv[i - 1] = s;
    }
  } else {
    for (int i = 1; i <= nn; ++i) hv[i - 1] = QpAt(h, ld, i, *k);
  }
}

// Checks the data, sets up the working set, removes violations in phase 1, factorises the Hessian
// for a QP, then optimises. flag: 0 or -1 as the optimality phase ended (result -1 or -2), -2
// unbounded, -4 and -7 cycling, -5 and -8 iteration limit, -6 infeasible, 1 size, 2 data or
// parameters, 3 start, 4 no vertex, 5 passes used up or no Cholesky factor.
void QPDIW(const std::int32_t* maxitn, const std::int32_t* n, const std::int32_t* m,
           const std::int32_t* lda, const double* a, const double* clin, void* p7, void* p8,
           void* p9, QpHessFn hessfn, const double* blow, const double* bupp, const double* bigno,
           double* featol, std::int32_t* istate, const std::int32_t* cold,
           const std::int32_t* lpflag, const std::int32_t* vertex, double* x, double* obj,
           double* mult, std::int32_t* itn, double* nrmg, double* ztgnrm, std::int32_t* flag) {
  *flag = 99;
  QpShare& sh = QpShared();
  QpWork& wk = QpWorkStorage();
  i32 level = 0, unit = 6, status = 0;
  INQMSL(&level, &status);
  INQWRU(&unit, &status);
  // Must come before the assignments below, since it zeroes toleps and qpbig.
  ClearShare(sh, &status);
  sh.bland = false;
  sh.level = level;
  sh.unit = unit;
  sh.toleps = std::sqrt(epsmch());
  sh.qpbig = qpInfinity();
  const bool lp = QpTrue(lpflag);
  // The per-pass reports write nothing below level 5; skipping their calls
  // saves most of the overhead of a small problem's passes.
  const bool traced = level >= 5;
  if (level >= 50) wrunit::Text("START OF QPDIW : DRIVER FOR QP ROUTINE");

  QpProblem pr;
  pr.n = *n;
  pr.m = *m;
  pr.lda = *lda;
  pr.a = a;
  pr.blow = blow;
  pr.bupp = bupp;
  pr.featol = featol;
  pr.bigno = *bigno;
  pr.p7 = p7;
  pr.p8 = p8;
  pr.p9 = p9;
  pr.hessfn = hessfn;
  pr.istate = istate;
  pr.x = x;
  pr.mult = mult;
  pr.share = &sh;
  pr.work = &wk;
  const int maxit = *maxitn;
  // Passes without a step mostly do not count as iterations, so they get a limit of their own: 100
  // iterations allow 5100 passes.
  const long passes = 51L * maxit;
  int zero_steps = 0;
  // After kStallSteps passes without a step the working set is changed by
  // Bland's smallest-index rule, which cannot cycle; a degenerate vertex
  // with many redundant constraints may need one zero step per constraint
  // to leave, so cycling is reported only after that many more.
  const int cycle_limit = kStallSteps + 2 * (pr.n + pr.m);

  auto finish = [&]() {
    // Smallest-index mode must not outlast the solve; stop goes through here too.
    sh.bland = false;
    *obj = pr.obj;
    *nrmg = sh.nrmg;
    *ztgnrm = sh.ztgnrm;
    if (level >= 50) wrunit::Text("END OF QPDIW :");
  };
  // Ends with `code`, telling `message` first from trace level `min_level` on.
  auto stop = [&](i32 code, const char* message = nullptr, int min_level = 1) {
    *flag = code;
    if (message != nullptr && level >= min_level) wrunit::Text(message);
    finish();
  };
  // The trace of one pass of the feasibility (`in_lp`) or the main phase.
  auto trace_pass = [&](long pass, bool in_lp, i32 jadd, double step, i32 result) {
    QpOutQ(pr, *itn, 1);
    QpOutA(pr, in_lp);
    QpOutV(pr, static_cast<int>(pass), *itn, jadd, step, in_lp, result);
  };

  // Tested before anything is written to the work arrays, which have a fixed size. This exit
  // leaves obj and itn unwritten.
  if (pr.n > kQpMaxVariables || pr.m > kQpMaxConstraints || pr.n < 1 || pr.m < 0) {
    SizeReport(pr.n, pr.m);
    *flag = 1;
    *nrmg = sh.nrmg;
    *ztgnrm = sh.ztgnrm;
    if (level >= 50) wrunit::Text("END OF QPDIW :");
    return;
  }
  sh.phase1 = true;
  sh.vxmode = QpTrue(vertex);
  sh.hindef = sh.hflag2 = false;
  sh.nhess = 0;
  sh.condq = sh.condzhz = 0.0;
  // Keeps the caller's request, because QpSpc and QpVer change sh.vxmode.
  const bool vertex_copy = QpTrue(vertex);
  *flag = 0;
  *itn = 0;

  // The matrix, the linear term and the start point must be numbers, and
  // A must be addressable with its leading dimension.
  bool data_ok = pr.lda >= (pr.m > 0 ? pr.m : 1) && AllFinite(pr.n, clin) && AllFinite(pr.n, x) &&
                 (lp || hessfn != nullptr);
  // A is checked column by column, only the first m entries of each. This runs only once the
  // leading dimension has passed, and k - 1L makes the offset a long.
  for (int k = 1; data_ok && k <= pr.n && pr.m > 0; ++k)
    data_ok = AllFinite(pr.m, &a[(k - 1L) * pr.lda]);
  i32 ierr = 0;
  if (!data_ok) {
    ierr = 6;
    if (level >= 10)
      wrunit::Text("ERROR :- PROBLEM DATA NOT USABLE (LDA, NON-FINITE A, CLIN OR X)");
  } else {
    QpCkp(level, pr.n, pr.m, blow, bupp, pr.bigno, featol, mult, &ierr);
  }
  if (ierr > 0) {
    if (level > 0) wrunit::Int("ERROR IN QPCKP, CALLED FROM QPDIW, FLAG =", ierr, 5);
    stop(2);
    return;
  }
  if (QpTrue(cold)) {
    QpSpc(pr, &ierr);
    if (ierr > 0 && level > 0) wrunit::Int("ERROR IN QPSPC, CALLED FROM QPDIW, FLAG=", ierr, 5);
  } else {
    QpSpw(pr, &ierr);
    if (ierr > 0 && level > 0) wrunit::Int("ERROR IN QPSPW, CALLED FROM QPDIW, FLAG=", ierr, 5);
  }
  if (ierr > 0) {
    stop(3);
    return;
  }
  if (traced) QpOutI(pr, clin, QpTrue(cold), lp);

  i32 result = 0, jadd = 0;
  double step = 0.0;
  // Phase 1 is skipped when the start point violates nothing. It runs as a linear program on its
  // own linear term, wk.clin1, even when the problem itself is quadratic.
  if (pr.nvio > 0) {
    if (level > 0) Banner("  LP  ");
    step = 0.0;
    result = 0;
    *itn = 0;
    QpFunc(pr, true, wk.clin1, 0.0, 1);
    bool left = false;
    for (long pass = 1; pass <= passes; ++pass) {
      if (level >= 15) wrunit::Int("NUMBER OF VIOLATED CONSTRAINTS : ", pr.nvio, 5);
      if (traced) {
        trace_pass(pass, true, jadd, step, result);
      }
      // Tested before the iteration, so a point that has just become feasible ends the phase
      // without another move.
      if (pr.nvio == 0) {
        left = true;
        break;
      }
      QpIter(pr, true, wk.clin1, &jadd, &step, &result);
      if (level >= 20) wrunit::Int("RESULT OF QPITER FOR LP :::", result, 4);
      // The iteration found nothing left to improve while constraints are still violated, so no
      // feasible point can be reached.
      if ((result == -1 || result == -2) && pr.nvio > 0) {
        stop(-6, "PROBLEM IS INFEASIBILE");
        return;
      }
      // Any step other than exactly 0 starts the count again and so also switches the
      // smallest-index rule off. With n = 10 and m = 5, cycling is reported 30 passes after that
      // rule came on.
      zero_steps = step == 0.0 ? zero_steps + 1 : 0;
      sh.bland = zero_steps >= kStallSteps;
      if (zero_steps >= cycle_limit) {
        stop(-7, "ERROR : CYCLING IN PHASE 1 LP ");
        return;
      }
      if (result == 2) {
        stop(-6, "PROBLEM IS INFEASIBILE");
        return;
      }
      if (result == -6 || step > 0.0) ++*itn;
      if (*itn == maxit) {
        stop(-8);
        return;
      }
    }
    if (!left) {
      stop(5, "ERROR :- /QPDIW/ FATEL ERROR IN ROUTINE", 0);
      return;
    }
  }

  const i32 ldm = kQpLdm;
  if (!lp) {
    result = 0;
    i32 st = 0;
    if (!vertex_copy) {
      QPCALL(&sh.level, &pr.n, &pr.nact, &ldm, wk.q, wk.l, wk.w4, wk.wrk1, wk.wrk2, p7, p8, p9,
             hessfn, &st);
    }
    // When the Hessian cannot be factorised on the present working set, it is completed to a
    // vertex, which leaves no free directions, and the factorisation is tried once more. A
    // requested vertex skips the first try.
    if (vertex_copy || st == 1) {
      QpVer(pr, &ierr);
      if (ierr > 0) {
        if (level > 0) wrunit::Int("ERROR IN QPVER, CALLED FROM QPDIW, FLAG=", ierr, 5);
        stop(4);
        return;
      }
      // QpVer has changed Q and nact, so the factor must be computed for the new working set.
      QPCALL(&sh.level, &pr.n, &pr.nact, &ldm, wk.q, wk.l, wk.w4, wk.wrk1, wk.wrk2, p7, p8, p9,
             hessfn, &st);
      if (st == 1) {
        stop(5, "ERROR : CAN NOT GET CHOLESKY OF INDEFINITE MATRIX");
        return;
      }
    }
  }

  if (level > 0) Banner("  QP  ");
  // The counters start again, so the itn returned after this point covers the optimality phase
  // only.
  step = 0.0;
  *itn = 0;
  sh.phase1 = false;
  result = 0;
  jadd = 0;
  // Set again from the caller's request, since the start and vertex routines have changed it.
  sh.vxmode = QpTrue(vertex);
  // The caller's linear term is only read outside the feasibility phase.
  double* clin_rw = const_cast<double*>(clin);
  QpFunc(pr, lp, clin_rw, 0.0, 1);
  for (long pass = 1; pass <= passes; ++pass) {
    if (traced) {
      trace_pass(pass, lp, jadd, step, result);
    }
    QpIter(pr, lp, clin_rw, &jadd, &step, &result);
    if (level >= 20) wrunit::Int("RESULT OF QPITER :::", result, 4);
    if (result == -1 || result == -2) {
      *flag = result == -1 ? 0 : -1;
      if (level > 0 && level != 5) QpOutQ(pr, *itn, 2);
      finish();
      return;
    }
    if (result == 2) {
      stop(-2, "QP/LP  PROBLEM IS UNBOUNDED");
      return;
    }
    zero_steps = step == 0.0 ? zero_steps + 1 : 0;
    sh.bland = zero_steps >= kStallSteps;
    if (zero_steps >= cycle_limit) {
      stop(-4, "ERROR : CYCLING IN PHASE 2 QP/LP ");
      return;
    }
    if (result == -6 || step > 0.0) ++*itn;
    if (*itn == maxit) {
      stop(-5);
      return;
    }
  }
  // Reached only when the pass limit runs out before any of the exits above.
  stop(5, "ERROR :- /QPDIW/ FATEL ERROR IN ROUTINE", 0);
}

}  // extern "C"
