// Line searches: step limit, golden-section bracketing, Brent's method and
// their scalar forms.
#include "base/linesearch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "base/brent_detail.h"
#include "base/wrunit.h"

namespace {

using I32 = std::int32_t;

// This is (3 − √5)/2. Cutting that share from each end leaves the surviving inner point at the
// golden position of the narrowed interval, so a narrowing costs one new evaluation.
constexpr double kGoldBracket = 0.381966011;
constexpr double kGoldBrent = 0.381966;
constexpr double kAbsTol = 1e-10;
constexpr int kBracketEvals = 150;
constexpr int kBrentIterations = 100;
constexpr double kBigStep = 1e10;

// The bracket of BNDLSE between its calls of the three routines.
struct Bracket {
  // BNDLSE passes pointers into this record to its helpers, so a func given to BNDLSE must not
  // call BNDLSE itself: the inner run would overwrite the bracket in use.
  double at = 0, bt = 0, ct = 0, fat = 0, fbt = 0, fct = 0;
  I32 flag1 = 0;
} g_bracket;

// Iterations of the last LSBRET run.
I32 g_lsbretIterations = 0;

bool ReadLevel(I32* level) {
  I32 status = 0;
  INQMSL(level, &status);
  return status == 0;
}

// Drops the status, so routines that ask here carry on when the inquiry fails. BNDBRT and LSBRET
// use ReadLevel and give up with flag 99 instead.
I32 Level() {
  I32 level = 0;
  ReadLevel(&level);
  return level;
}

void D15(const std::string& text, double v) { wrunit::Dbl(text, v, 15, 7); }
void D13(const std::string& text, double v) { wrunit::Dbl(text, v, 13, 6); }

// Zero counts as positive, so a zero s gives +magnitude.
inline double SignOf(double magnitude, double s) { return s >= 0 ? magnitude : -magnitude; }

// Golden-section bracketing shared by BNDGBL and LSGABL.  `compareV0` adds
// the test against the value at the A passed in (BNDGBL); `firstLeft`
// decides which bracket test comes first.  Returns the flag.
template <class Phi>
I32 Bracketing(Phi phi, double eps, double* a, double* b, double* c, double* fa, double* fb,
               double* fc, bool bnd, const char* name, int level, int* passes) {
  const std::string nm(name);
  I32 flag = 0;
  // Fixed from the width on entry, so eps is a relative tolerance. With eps = 0.01 and a width
  // shrinking by 0.618 a pass, the limit is met in pass 10 (0.618^10 is about 0.0081).
  const double tolx = eps * std::fabs(*c - *a);
  if (level >= 30) wrunit::Text(" START " + nm);
  *fa = phi(*a);
  // Kept apart from *fa, which changes with the swap and with each narrowing.
  const double v0 = *fa;
  *fc = phi(*c);
  bool swapped = false;
  // After this *fa ≥ *fc holds, and the loop keeps it so: a always closes in on the lower end c.
  // The search is thereby written for one direction only.
  if (*fc > *fa) {
    if (level >= 30) wrunit::Text(" " + nm + " : INTERVALLGRENZEN GETAUSCHT ");
    std::swap(*a, *c);
    std::swap(*fa, *fc);
    swapped = true;
  }
  // r is negative when the ends were swapped, and the same formulas still put both points inside.
  // For a = 0 and c = 1 they are 0.381966 and 0.618034.
  const double r = kGoldBracket * (*c - *a);
  double x1 = *a + r, x2 = *c - r;
  double f1 = phi(x1), f2 = phi(x2);
  int count = kBracketEvals;
  *passes = 0;
  for (;;) {
    ++*passes;
    // bnd sets both the order of the tests and the comparison with v0. When both inner points
    // would do, BNDGBL thus takes the lower one that is also no worse than its starting value. In
    // both branches a bracket needs a middle value below its outer neighbours, or at least not
    // above the inner one.
    if (bnd) {
      if (f2 < *fc && f2 <= v0 && f2 < f1) {
        *a = x1, *fa = f1, *b = x2, *fb = f2;
        break;
      }
      if (f1 < f2 && f1 <= v0 && f1 < *fa) {
        *b = x1, *fb = f1, *c = x2, *fc = f2;
        break;
      }
    } else {
      if (f1 < f2 && f1 < *fa) {
        *b = x1, *fb = f1, *c = x2, *fc = f2;
        break;
      }
      if (f2 < *fc) {
        *a = x1, *fa = f1, *b = x2, *fb = f2;
        break;
      }
    }
    *a = x1, *fa = f1;
    // No bracket was found and the interval has shrunk onto c, so the minimum is at that end. c is
    // the caller's left end if the ends were swapped (flag 1), else the right end (flag 2). *b and
    // *fb are not set with these flags.
    if (std::fabs(*c - *a) < tolx) {
      flag = swapped ? 1 : 2;
      break;
    }
    // The old x2 serves as the new x1. From 0 and 1, a moves to 0.381966, x1 to 0.618034, and the
    // one new point is 1 − 0.381966·0.618034 = 0.763932.
    x1 = x2, f1 = f2;
    x2 = *c - kGoldBracket * (*c - *a);
    f2 = phi(x2);
    if (--count < 1) {
      wrunit::Text(" FEHLER IN " + nm);
      wrunit::Text(" MIN-SUCHE (" + nm + ") ABGEBROCHEN ");
      wrunit::Int(" MAXIMALE ANZAHL DER FKT-AUSW. ERREICHT =", kBracketEvals, 6);
      flag = 3;
      break;
    }
  }
  // Each way out of the loop passes here, so the caller gets a and c back in the order it gave
  // them. With flag 1 the minimum is then in *a, with flag 2 in *c.
  if (swapped) {
    if (level >= 30) wrunit::Text(" INTERVALLGRENZEN RUECKGETAUSCHT || ");
    std::swap(*a, *c);
    std::swap(*fa, *fc);
  }
  if (level >= 30) {
    if (!bnd) wrunit::Int("NO OF ITERATIONS =", *passes, 5);
    wrunit::Text(" ERMITTELTES ERGEBNIS IN " + nm + " : ");
    D15(" A =", *a);
    D15(" FA =", *fa);
    D15(" B =", *b);
    D15(" FB =", *fb);
    D15(" C =", *c);
    D15(" FC =", *fc);
    wrunit::Text(" ENDE " + nm);
  }
  return flag;
}

// Brent's method in the bracket (a, c) from x = bx with fx = fbx.  Returns 0
// on convergence (tmin, fmin set through `converge`), 1 after 100 iterations,
// or the value a stop hook set.  `iterations` counts loop passes, `parabolic`
// the accepted parabolic steps.
template <class Phi, class Stop, class Converge>
I32 Brent(Phi phi, double ax, double bx, double cx, double fbx, double eps, Stop stop,
          Converge converge, int* iterations, int* parabolic) {
  // The bracket may come in either direction; from here on a < b is assumed.
  double a = std::min(ax, cx), b = std::max(ax, cx);
  double d = 0.0, e = 0.0;
  double x = bx, w = bx, v = bx;
  double fx = fbx, fw = fbx, fv = fbx;
  *iterations = 0;
  *parabolic = 0;
  for (int iter = 1; iter <= kBrentIterations; ++iter) {
    *iterations = iter;
    const double xm = 0.5 * (a + b);
    // The absolute part keeps the tolerance above zero when x is at or near 0.
    const double tol1 = eps * std::fabs(x) + kAbsTol;
    const double tol2 = 2.0 * tol1;
    // Equivalent to saying that the farther end of (a, b) lies no more than tol2 from x.
    if (std::fabs(x - xm) <= tol2 - 0.5 * (b - a)) {
      converge(x);
      return 0;
    }
    if (brent_detail::ParabolicStep(a, b, x, w, v, fx, fw, fv, xm, tol1, tol2, SignOf, &d, &e)) {
      ++*parabolic;
    } else {
      // The golden step goes into the longer side of x. With a = 0, b = 1 and x = 0.7, e is −0.7
      // and d about −0.267, so the trial is near 0.433.
      e = (x >= xm) ? a - x : b - x;
      d = kGoldBrent * e;
    }
    // A trial closer to x than tol1 would tell nothing new, so short steps are stretched to tol1
    // in their own direction.
    const double u = std::fabs(d) >= tol1 ? x + d : x + SignOf(tol1, d);
    const double fu = phi(u);
    I32 hookFlag = 0;
    // The hook runs before TakeTrial, so fx still belongs to the best point before this trial. A
    // stop skips converge, so the hook itself must store the results.
    if (stop(u, fu, fx, &hookFlag)) return hookFlag;
    brent_detail::TakeTrial(u, fu, &a, &b, &x, &w, &v, &fx, &fw, &fv);
  }
  // converge has not run here, so the caller's result variables keep their old contents.
  return 1;
}

// Stop hook of Brent: called with each trial point u, f(u) and f(x);
// returning true stops the search with the flag it stored.
struct NeverStop {
  bool operator()(double, double, double, I32*) const { return false; }
};

}  // namespace

extern "C" {

// Evaluates func at x + t·p. The point is built in xlok, which therefore holds the latest trial
// after each call, while x stays unchanged.
double BND001(const I32* n, const double* x, const double* p, QnFunc func, const double* t,
              double* xlok) {
  const I32 level = Level();
  if (level >= 30) wrunit::Text(" START BND001");
  for (int i = 0; i < *n; ++i) xlok[i] = x[i] + *t * p[i];
  if (level >= 40) {
    wrunit::Text(" DER LOKALE AUSWERTUNGSVEKTOR");
    if (*n > 0) wrunit::DblMat("  XLOK(*)", 1, 1, *n, xlok, 13, 6);
  }
  double f = 0.0;
  func(n, xlok, &f);
  if (level >= 30) wrunit::Text(" ENDE BND001");
  return f;
}

void BNDGRZ(const I32* n, const double* x, const double* p, const double* u, const double* o,
            const double* tol, double* tmax, I32* flag) {
  *flag = 0;
  const I32 level = Level();
  if (level >= 40) wrunit::Text(" START BNDGRZ");
  const double tl = *tol;
  for (int i = 0; i < *n; ++i) {
    // A component may lie outside its bounds by up to tol; beyond that the search is refused with
    // flag 10, and the message is printed at any level.
    if (u[i] - x[i] > tl || o[i] - x[i] < -tl) {
      wrunit::Text(" FEHLER IN BNDGRZ");
      wrunit::Text(" X-VEKTOR NICHT IM INTERVALL (U,O)");
      wrunit::Int(" KOMPONENTE =", i + 1, 5);
      wrunit::Text(" DIE WERTE ");
      D15(" UNTERE SCHRANKE: ", u[i]);
      D15(" OBERE SCHRANKE:  ", o[i]);
      D15(" X-WERT:          ", x[i]);
      *flag = 10;
      return;
    }
    double cand;
    // Each component gives the step at which it meets the bound it moves towards. x = 1, o = 3, p
    // = 0.5 gives 4; x = 1, u = 0, p = −2 gives 0.5; the smallest, 0.5, becomes *tmax.
    if (p[i] > tl) {
      cand = (o[i] - x[i]) / p[i];
    } else if (p[i] < -tl) {
      cand = (u[i] - x[i]) / p[i];
    } else if (p[i] > 0.0) {
      // For a direction no larger than tol the division is by tol instead of p, and the step is
      // capped at 1e10. Flag 1 merely records that such a component, or a zero one, occurred;
      // BNDLSE goes on with it.
      cand = std::min(o[i] - x[i], kBigStep * tl) / tl;
      *flag = 1;
    } else if (p[i] < 0.0) {
      cand = std::min(x[i] - u[i], kBigStep * tl) / tl;
      *flag = 1;
    } else {
      cand = kBigStep;
      *flag = 1;
    }
    // The first component sets *tmax, so its value on entry does not matter; with *n zero it is
    // left alone.
    if (i == 0 || cand < *tmax) *tmax = cand;
  }
  if (level >= 40) {
    wrunit::Text(" ERGEBNIS VON BNDGRZ");
    D15(" OBERE SCHRANKE ", *tmax);
    wrunit::Text(" ENDE BNDGRZ");
  }
}

void BNDGBL(const I32* n, const double* x, const double* p, QnFunc func, const double* epsls,
            double* a, double* b, double* c, double* fa, double* fb, double* fc, double* xlok,
            I32* flag) {
  auto phi = [&](double t) { return BND001(n, x, p, func, &t, xlok); };
  int passes = 0;
  *flag = Bracketing(phi, *epsls, a, b, c, fa, fb, fc, true, "BNDGBL", Level(), &passes);
}

void BNDBRT(const I32* n, const double* x, const double* p, QnFunc func, const double* at,
            const double* bt, const double* ct, const double* epsls, double* tmin, double* fmin,
            double* xlok, I32* flag) {
  I32 level = 0;
  if (!ReadLevel(&level)) {
    *flag = 99;
    return;
  }
  if (level >= 30) wrunit::Text(" START BNDBRT");
  auto phi = [&](double t) { return BND001(n, x, p, func, &t, xlok); };
  // Evaluating once more at the result also leaves xlok at the minimum point instead of at the
  // last trial.
  auto converge = [&](double t) {
    *tmin = t;
    *fmin = phi(t);
    if (level >= 30) {
      wrunit::Text(" ABBRUCHBEDINGUNGEN ERFUELLT");
      D13("  AN T = ", *tmin);
      D13(" MIT FUNKTIONSWERT", *fmin);
    }
  };
  int iterations = 0, parabolic = 0;
  *flag =
      Brent(phi, *at, *bt, *ct, phi(*bt), *epsls, NeverStop(), converge, &iterations, &parabolic);
  if (level >= 30) wrunit::Text(" ENDE BNDBRT");
}

// Minimises func along p from x in three stages: BNDGRZ finds the largest step within the bounds,
// BNDGBL looks for a bracket between 0 and that step, and BNDBRT refines it. *ierr tells which
// stage failed: 3 bounds, 1 bracket, 2 refinement. With 3 and 1, *t and *fmin are not set.
void BNDLSE(const I32* n, const double* x, const double* p, QnFunc func, const double* u,
            const double* o, double* t, double* fmin, const double* epsls, const double* tol,
            double* xlok, I32* ierr) {
  *ierr = 0;
  const I32 level = Level();
  if (level >= 30) wrunit::Text(" START BNDLSE");
  Bracket& br = g_bracket;
  br.at = 0.0;
  BNDGRZ(n, x, p, u, o, tol, &br.ct, &br.flag1);
  if (level >= 30) {
    wrunit::Text(" ERGEBNIS VON BNDGRZ :");
    D15("   CT = ", br.ct);
    wrunit::Int(" FLAG1= ", br.flag1, 6);
  }
  // Flag 1 from BNDGRZ is a valid limit, so just larger values stop here. BNDGBL then reuses flag1
  // for its own result.
  if (br.flag1 > 1) {
    *ierr = 3;
  } else {
    BNDGBL(n, x, p, func, epsls, &br.at, &br.bt, &br.ct, &br.fat, &br.fbt, &br.fct, xlok,
           &br.flag1);
    // Flags 1 and 2 are results, not errors: the minimum is at an end of the step range and needs
    // no refinement. xlok then holds the last trial, which need not be the point of *t.
    if (br.flag1 == 1) {
      *t = br.at;
      *fmin = br.fat;
      if (level >= 30) {
        wrunit::Text(" ERGEBNIS VON BNDGBL :");
        wrunit::Text(" MINIMUM AN LINKER INTERVALLGRENZE");
      }
    } else if (br.flag1 == 2) {
      *t = br.ct;
      *fmin = br.fct;
      if (level >= 30) {
        wrunit::Text(" ERGEBNIS VON BNDGBL :");
        wrunit::Text(" MINIMUM AN RECHTER INTERVALLGRENZE");
      }
    } else if (br.flag1 != 0) {
      wrunit::Text(" FEHLER IN BNDGBL ");
      wrunit::Int(" FEHLERFLAG ", br.flag1, 6);
      *ierr = 1;
    } else {
      if (level >= 30) {
        wrunit::Text(" ERGEBNIS VON BNDGBL :");
        wrunit::Text(" GABEL AT,BT,CT GEFUNDEN MIT :");
        D15("   AT  =", br.at);
        D15("   BT  =", br.bt);
        D15("   CT  =", br.ct);
        D15(" F(AT) =", br.fat);
        D15(" F(BT) =", br.fbt);
        D15(" F(CT) =", br.fct);
        wrunit::Int(" FLAG1 =", br.flag1, 6);
      }
      BNDBRT(n, x, p, func, &br.at, &br.bt, &br.ct, epsls, t, fmin, xlok, &br.flag1);
      if (level >= 30) {
        wrunit::Text(" ERGEBNIS VON BNDBRT :");
        D15(" DAS MINIMUM WIRD ANGENOMMEN AN", *t);
        D15(" DER FUNKTIONSWERT :", *fmin);
      }
      // Covers both running out of iterations (1) and an unreadable message level (99).
      if (br.flag1 != 0) {
        wrunit::Text(" FEHLER NACH BNDBRT");
        wrunit::Int(" FEHLERFLAG", br.flag1, 3);
        *ierr = 2;
      }
    }
  }
  if (level >= 30) wrunit::Text(" ENDE BNDLSE");
}

void LSGABL(LsFunc f, const double* eps, double* a, double* b, double* c, double* fa, double* fb,
            double* fc, I32* flag) {
  // Same bracketing as BNDGBL, but on a scalar function and without the comparison with the value
  // at the starting A.
  auto phi = [&](double t) { return f(&t); };
  int passes = 0;
  *flag = Bracketing(phi, *eps, a, b, c, fa, fb, fc, false, "LSGABL", Level(), &passes);
}

void LSBRET(LsFunc f, const double* ax, const double* bx, const double* cx, const double* tol,
            double* xmin, double* fmin, I32* flag) {
  I32 level = 0;
  // Returns before f is called, so *xmin and *fmin stay unset.
  if (!ReadLevel(&level)) {
    *flag = 99;
    return;
  }
  if (level >= 30) wrunit::Text(" START LSBRET");
  auto phi = [&](double t) { return f(&t); };
  auto converge = [&](double t) {
    *xmin = t;
    *fmin = phi(t);
    if (level >= 30) {
      wrunit::Text(" ABBRUCHBEDINGUNGEN ERFUELLT");
      D13("  AN T = ", *xmin);
      D13(" MIT FUNKTIONSWERT", *fmin);
    }
  };
  int iterations = 0, parabolic = 0;
  *flag = Brent(phi, *ax, *bx, *cx, phi(*bx), *tol, NeverStop(), converge, &iterations, &parabolic);
  g_lsbretIterations = iterations;
  if (level >= 30) {
    wrunit::Int(" NUMBER OF ITERATIONS NEEDED = ", g_lsbretIterations, 5);
    wrunit::Text(" ENDE LSBRET");
  }
}

void LSBRTA(LsFuncAux f, const double* ax, const double* bx, const double* cx, const double* fb,
            const double* tol, double* xmin, double* fmin, I32* niter, I32* npar, const double* f0,
            const double* cd, const double* auxmin, I32* flag) {
  *niter = 0;
  *npar = 0;
  // If bx already lowers f0 by at least cd·bx, it is accepted without any evaluation. f0 = 10, fb
  // = 8, cd = 0.1 and bx = 5 give a drop of 2 against the required 0.5, so the flag is −1.
  if (!(*f0 - *fb < *cd * *bx)) {
    *xmin = *bx;
    *fmin = *fb;
    *flag = -1;
    return;
  }
  // Used for the final evaluation; its second output goes to a local and is dropped. That
  // evaluation is not part of *niter.
  auto phi = [&](double t) {
    double aux = 0.0;
    return f(&t, &aux);
  };
  double lastAux = 0.0;
  // Leaves the second output of f in lastAux, where stop reads it right after the same trial.
  // Brent starts from *fb, so bx is not evaluated again.
  auto phiAux = [&](double t) { return f(&t, &lastAux); };
  auto stop = [&](double u, double fu, double fx, I32* hook) {
    I32 code = 0;
    // The order sets the priority: the auxiliary limit wins over a change too small to matter, and
    // that over a sufficient decrease. Any of them returns the trial u itself, even where f(x) is
    // lower.
    if (lastAux <= *auxmin) {
      code = -2;
    } else if (std::fabs(fx - fu) < (std::fabs(fu) + 1.0) * *tol) {
      code = -3;
    } else if (fu <= fx && *f0 - fu >= *cd * u) {
      code = -1;
    }
    if (code == 0) return false;
    *xmin = u;
    *fmin = fu;
    *hook = code;
    return true;
  };
  auto converge = [&](double t) {
    *xmin = t;
    *fmin = phi(t);
  };
  int iterations = 0, parabolic = 0;
  *flag = Brent(phiAux, *ax, *bx, *cx, *fb, *tol, stop, converge, &iterations, &parabolic);
  *niter = iterations;
  *npar = parabolic;
}

void LSGABA(LsFuncAux f, const double* eps, double* a, double* b, double* c, double* fa, double* fb,
            double* fc, const double* factor, const double* auxmin, I32* neval, I32* flag) {
  *flag = 0;
  *neval = 0;
  // Unlike LSGABL, this takes *fa and *fc as inputs and does not evaluate the ends, so the caller
  // must have filled them.
  const double tolx = *eps * std::fabs(*c - *a);
  double aux = 0.0;
  bool auxStop = false;
  auto phi = [&](double t) {
    ++*neval;
    const double v = f(&t, &aux);
    // Once set, the mark stays; the code looks at it after each evaluation and ends with flag −1,
    // the trial being returned in *b and *fb.
    if (aux <= *auxmin) auxStop = true;
    return v;
  };
  bool swapped = false;
  if (*fc > *fa) {
    std::swap(*a, *c);
    std::swap(*fa, *fc);
    swapped = true;
  }
  // Has to run on every way out after the swap, the early returns included, or the caller would
  // get a and c exchanged.
  auto finish = [&]() {
    if (swapped) {
      std::swap(*a, *c);
      std::swap(*fa, *fc);
    }
  };
  const double r = kGoldBracket * (*c - *a);
  double x1 = *a + r, x2 = *c - r;
  double f1 = phi(x1);
  if (auxStop) {
    *b = x1, *fb = f1, *flag = -1;
    return finish();
  }
  double f2 = phi(x2);
  if (auxStop) {
    *b = x2, *fb = f2, *flag = -1;
    return finish();
  }
  // Scales the later steps; a factor of 1 gives the golden section. With a factor of 0.5 on 0 to
  // 1, the first new point is 1 − 0.190983·0.618034 = 0.881966 instead of 0.763932, so the search
  // moves towards c faster.
  const double later = *factor * kGoldBracket;
  int count = kBracketEvals;
  for (;;) {
    if (f1 < f2 && f1 < *fa) {
      *b = x1, *fb = f1, *c = x2, *fc = f2;
      break;
    }
    if (f2 < *fc) {
      *a = x1, *fa = f1, *b = x2, *fb = f2;
      break;
    }
    *a = x1, *fa = f1;
    // Same end flags as in Bracketing: the minimum is at the caller's left end (1) or right end
    // (2).
    if (std::fabs(*c - *a) < tolx) {
      *flag = swapped ? 1 : 2;
      break;
    }
    x1 = x2, f1 = f2;
    x2 = *c - later * (*c - *a);
    f2 = phi(x2);
    if (auxStop) {
      *b = x2, *fb = f2, *flag = -1;
      break;
    }
    if (--count < 1) {
      *flag = 3;
      break;
    }
  }
  finish();
}

// Returns the 1-based number of the knot with the lowest value. t[0] is read without a check, so
// *n must be at least 1, and the last knot is not evaluated.
I32 LSCPST(const I32* n, const double* t, LsFunc f) {
  const I32 level = Level();
  if (level >= 30) wrunit::Text("START LSCPST");
  I32 best = 1;
  double fbest = std::max(f(&t[0]), 0.0);
  for (int i = 2; i <= *n - 1; ++i) {
    // Of a run of equal knots just the last is evaluated here, which saves calls of f. t[i] stays
    // in range because i ends at *n − 1.
    if (t[i - 1] == t[i]) continue;
    const double fi = f(&t[i - 1]);
    // On a tie the later knot wins.
    if (fi <= fbest) {
      fbest = fi;
      best = i;
    }
  }
  if (level >= 30) {
    wrunit::Int(" KNOT POINT WITH MINIMUN VALUE IS", best, 5);
    D13(" AND WITH FUNCTION VALUE OF ", fbest);
    wrunit::Text(" END LSCPST");
  }
  return best;
}

}  // extern "C"
