// Quasi-Newton minimisation under simple bounds and the BFGS update of its
// factor.
#include "base/quasinewton.h"

#include <cblas.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "base/bounds.h"
#include "base/cholesky.h"
#include "base/iput.h"
#include "base/qp.h"
#include "base/refroutines.h"
#include "base/wrunit.h"

namespace {

using I32 = std::int32_t;
constexpr int kCap = QN_MAX_VARIABLES;

// Work state of QNALG, kept between runs (a warm start continues from it).
struct QnWork {
  // Function value before the last step, for the first criterion of QNABBR. The whole struct is
  // one instance shared by QNALG and QNCHCK, so one run must end before another begins, and func
  // and grad must not start a run of their own.
  double fprev = 0.0;
  // Length of the last step, t times the norm of p. A cold start sets it to 0, which a warm start
  // does not.
  double step = 0.0;
  double t = 0.0;
  // Free gradient before the step, packed in the order ifrei has after QNCHCK.
  double gfrold[kCap] = {};
  // Search direction in full variable order. The same storage is handed to CHZ03 as a work vector
  // and to QNBFGS as y, so the direction is gone after the update.
  double pfull[kCap] = {};
  double xlok[kCap] = {};
  double wa[kCap] = {};
  double wb[kCap] = {};
} g_work;

bool ReadLevel(I32* level) {
  I32 status = 0;
  INQMSL(level, &status);
  return status == 0;
}

// Fortran-style access: i and j count from 1 and columns are stored one after another, ld apart.
// With ld = 4, element (2, 3) is h[1 + 2 * 4] = h[9].
inline double& H(double* h, int ld, int i, int j) {
  return h[(i - 1) + static_cast<std::ptrdiff_t>(j - 1) * ld];
}

void D13(const std::string& text, double v) { wrunit::Dbl(text, v, 13, 6); }
void I5(const std::string& text, int v) { wrunit::Int(text, v, 5); }
void Vec(const std::string& text, const double* v, int n) {
  if (n > 0) wrunit::DblMat(text, 1, 1, n, v, 13, 6);
}
void IVec(const std::string& text, const I32* v, int n) {
  if (n > 0) wrunit::IntMat(text, 1, 1, n, v, 5);
}
// Takes a Fortran-style logical: the callers pass -1 for true and 0 for false.
void Logical(const std::string& text, I32 v) {
  I32 st = 0, w = 1;
  wrlogw(text.data(), static_cast<ftnlen>(text.size()), &v, &w, &st);
}
void Banner(const char* const* lines, int count) {
  for (int i = 0; i < count; ++i) wrunit::Text(lines[i]);
}

// An empty vector has norm 0 without a BLAS call. QNALG relies on this when every variable sits on
// a bound and the free gradient has no entries.
double Norm(int n, const double* v) { return n > 0 ? cblas_dnrm2(n, v, 1) : 0.0; }
double Dot(int n, const double* a, const double* b) {
  return n > 0 ? cblas_ddot(n, a, 1, b, 1) : 0.0;
}

void Sets(const I32* nfrei, const I32* ifrei, const I32* nakut, const I32* iakut, const I32* nakob,
          const I32* iakob) {
  I5(" ANZAHL FREIE INDIZES", *nfrei);
  IVec(" DIE FREIEN INDICES:", ifrei, *nfrei);
  I5(" ANZAHL AKTIVE(UNTEN) INDIZES", *nakut);
  IVec(" DIE AKTIVEN INDICES:", iakut, *nakut);
  I5(" ANZAHL AKTIVE(OBEN) INDIZES", *nakob);
  IVec(" DIE AKTIVEN INDICES:", iakob, *nakob);
}

}  // namespace

extern "C" {

// Convergence test of QNALG: returns -1 to stop and 0 to go on. Past the early return it also
// stores f in fprev, so a call changes what the next one compares with.
I32 QNABBR(const double* eps, const double* xnorm, const double* step, const double* f,
           double* fprev, const double* gfrnorm, const double* gnorm) {
  I32 level = 0;
  ReadLevel(&level);
  const double e = epsmch();
  if (level > 10) {
    wrunit::Text(" #################################");
    wrunit::Text(" EINGABEGROESSEN IN QNABBR ");
    D13(" EPSILON: ", *eps);
    D13(" NORM VON X(K) ", *xnorm);
    D13(" SCHRITTWEITE ", *step);
    D13(" FUNKTIONSWERT ", *f);
    D13(" VORGAENGERFUNKTIONSWERT ", *fprev);
    D13(" NORM DES FREIEN GRADIENTEN ", *gfrnorm);
    D13(" NORM DES GRADIENTEN", *gnorm);
    wrunit::Text(" #################################");
  }
  // A vanishing free gradient stops at once, whatever the other criteria say and with fprev left
  // alone. An empty free set, with norm 0, ends here too.
  if (*gfrnorm < e) {
    if (level >= 5) wrunit::Text(" NGFR KLEINER ALS EPSMCH ");
    return -1;
  }
  // The added 1 makes the bound absolute for small values and relative for large ones: with eps =
  // 1e-6 and f = 9 the change must stay below 1e-5.
  const bool c1 = std::fabs(*fprev - *f) < *eps * (1.0 + std::fabs(*f));
  const bool c2 = *step < std::sqrt(*eps) * (1.0 + *xnorm);
  // Cube root of eps, taken through the logarithm, so eps must be positive; 1e-6 gives about 0.01.
  const double third = std::exp(0.333333 * std::log(*eps));
  // When bound variables contribute to the gradient, the free part is measured against the full
  // norm. When both norms agree that would compare a number with a fraction of itself, so the
  // function value sets the scale instead.
  const bool c3 = std::fabs(*gfrnorm - *gnorm) > e ? *gfrnorm <= third * *gnorm
                                                   : *gfrnorm <= third * (1.0 + std::fabs(*f));
  if (level >= 5) {
    wrunit::Text(" DIAGNOSE AUS QNABBR");
    Logical("  1. KRITERIUM : ", c1 ? -1 : 0);
    Logical("  2. KRITERIUM : ", c2 ? -1 : 0);
    Logical("  3. KRITERIUM : ", c3 ? -1 : 0);
  }
  *fprev = *f;
  // All three criteria must hold together. As fprev now equals f, a repeated call at the same
  // point finds the first one met for a positive eps.
  return (c1 && c2 && c3) ? -1 : 0;
}

// Frees variables held at a bound when moving inward would lower the function. The index lists,
// their counts and the factor h change together; gfr does not, so QNALG packs it again afterwards.
void QNSIV(const I32* ndim, const I32* n, double* h, const double* g, I32* nfrei, I32* ifrei,
           I32* nakob, I32* iakob, I32* nakut, I32* iakut, const double* tol, I32* ierr) {
  *ierr = 0;
  I32 level = 0;
  if (!ReadLevel(&level)) {
    *ierr = 99;
    return;
  }
  if (level >= 40) {
    wrunit::Text(" START QNSIV");
    wrunit::Text(" DIE EINGABEGROESSEN");
    D13(" DIE NULL-TOLERANZ: ", *tol);
    Sets(nfrei, ifrei, nakut, iakut, nakob, iakob);
  }
  const int ld = *ndim;
  // Walks one bound set as it was on entry and releases the variables whose
  // gradient component points into the box.
  auto release = [&](I32* count, I32* list, bool lower, I32 getErr, I32 putErr) {
    // The loop runs over a copy because IGET takes entries out of the list itself.
    const std::vector<I32> copy(list, list + *count);
    int released = 0;
    for (int j = 1; j <= static_cast<int>(copy.size()); ++j) {
      const I32 i = copy[j - 1];
      const double gi = g[i - 1];
      // At a lower bound x can only grow, which helps when the gradient is below -tol; at an upper
      // bound it must exceed tol. The negated form keeps a variable bound when its gradient is
      // NaN.
      if (lower ? !(gi < -*tol) : !(gi > *tol)) continue;
      // Each removal moves the later entries up one place. If the first and third entries of a
      // list are released, the third is found at position 3 - 1 = 2.
      I32 pos = j - released, ie = 0;
      IGET(n, count, list, &pos, &ie);
      if (ie != 0) {
        *ierr = getErr;
        wrunit::Text(" FEHLER IN QNSIV NACH IGET");
        I5(" FEHLERFLAG VON IGET", ie);
        return false;
      }
      IPUT(n, nfrei, ifrei, &i, &ie);
      if (ie != 0) {
        *ierr = putErr;
        wrunit::Text(" FEHLER IN QNSIV NACH IPUT");
        I5(" FEHLERFLAG VON IPUT", ie);
        return false;
      }
      // The released variable is last in the free list, so the factor gains a last row: 1 on the
      // diagonal and 0 before it, which gives unit curvature and no coupling to the others.
      const int m = *nfrei;
      H(h, ld, m, m) = 1.0;
      for (int k = 1; k < m; ++k) H(h, ld, m, k) = 0.0;
      ++released;
    }
    return true;
  };
  // The upper set is visited only if the lower one went through, so ierr tells them apart: 3 and 4
  // come from the lower set, 1 and 2 from the upper.
  if (release(nakut, iakut, true, 3, 4) && release(nakob, iakob, false, 1, 2) && level >= 40) {
    wrunit::Text(" ENDE QNSIV");
    wrunit::Text(" DIE RUECKGABEGROESSEN");
    Sets(nfrei, ifrei, nakut, iakut, nakob, iakob);
  }
}

// Moves free variables that have reached a bound into the active lists after a step. Each one also
// leaves the factor h and the packed vectors p and gfr, so that position k means the same variable
// in all of them.
void QNCHCK(const I32* ndim, const I32* n, double* x, const double* u, const double* o,
            const double* tol, double* h, double* p, double* gfr, I32* nakut, I32* iakut,
            I32* nakob, I32* iakob, I32* nfrei, I32* ifrei, I32* ierr) {
  *ierr = 0;
  I32 level = 0;
  if (!ReadLevel(&level)) {
    *ierr = 99;
    return;
  }
  if (level >= 30) {
    wrunit::Text(" START QNCHCK");
    wrunit::Text(" DIE EINGABEGROESSEN");
    Vec(" X:", x, *n);
    Vec(" U:", u, *n);
    Vec(" O:", o, *n);
    I5(" ANZAHL FREIE VARIABLE", *nfrei);
    I5(" ANZAHL OBEN AKTIVE VARIABLE", *nakob);
    I5(" ANZAHL UNTEN AKTIVE VARIABLE", *nakut);
  }
  if (*nfrei == 0) return;
  const std::vector<I32> copy(ifrei, ifrei + *nfrei);
  int fixed = 0;
  const double tl = *tol;
  for (int j = 1; j <= static_cast<int>(copy.size()); ++j) {
    const I32 i = copy[j - 1];
    double& xi = x[i - 1];
    const double ui = u[i - 1], oi = o[i - 1];
    bool lower;
    // Within tol the variable becomes active but keeps its value; only one further outside is set
    // onto the bound. The lower bound is tested first, so it wins when both are within tol.
    if (std::fabs(ui - xi) <= tl) {
      lower = true;
    } else if (ui - xi > tl) {
      xi = ui;
      lower = true;
    } else if (std::fabs(xi - oi) <= tl) {
      lower = false;
    } else if (xi - oi > tl) {
      xi = oi;
      lower = false;
    } else {
      continue;
    }
    I32 q = j - fixed;
    if (level >= 30) {
      I5(" INDEX NR. ", i);
      wrunit::Text(lower ? " WIRD AN DER UNTEREN GRENZE AKTIV"
                         : " WIRD AN DER OBEREN GRENZE AKTIV");
    }
    // IGET shortens the free list, but CHUP03 and the shift of p and gfr below still need the size
    // from before the removal.
    const I32 oldFree = *nfrei;
    I32 ie = 0;
    IGET(n, nfrei, ifrei, &q, &ie);
    if (ie > 1) {
      *ierr = 1;
      wrunit::Text(" FEHLER IN QNCHCK NACH IGET");
      I5(" FEHLERFLAG VON IGET", ie);
      return;
    }
    if (lower) {
      IPUT(n, nakut, iakut, &i, &ie);
    } else {
      IPUT(n, nakob, iakob, &i, &ie);
    }
    if (ie != 0) {
      *ierr = 2;
      wrunit::Text(" FEHLER IN QNCHCK NACH IPUT");
      I5(" FEHLERFLAG VON IPUT", ie);
      return;
    }
    CHUP03(ndim, &oldFree, h, &q, g_work.wa, g_work.wb, &ie);
    if (ie != 0) {
      *ierr = 3;
      wrunit::Text(" FEHLER IN QNCHCK, MATRIX-UPDATE");
      I5(" NACH STREICHEN DER ZEILE/SPALTE", j);
      return;
    }
    // Closes the gap at q as IGET did in ifrei: with 4 free variables and q = 2, entries 3 and 4
    // move to places 2 and 3.
    for (int k = q; k <= oldFree - 1; ++k) {
      p[k - 1] = p[k];
      gfr[k - 1] = gfr[k];
    }
    ++fixed;
  }
  if (level >= 30) wrunit::Text(" ENDE QNCHCK");
}

// Prints the closing report from QNALG's final values and changes nothing. The gradient is shown
// as the multipliers, since at a solution its entries for the active bounds are just that.
void QNDIAG(const I32* ifail, const I32* n, const I32* iter, const double* x, const double* g,
            const double* f) {
  const std::string stars(37, '*');
  wrunit::Text(stars);
  wrunit::Text(stars);
  wrunit::Text("*      ERGEBNIS DER ROUTINE QNALG   *");
  wrunit::Text(stars);
  wrunit::Text(stars);
  switch (*ifail) {
    case 0:
      wrunit::Text("ALGORITHMUS WURDE FEHLERFREI BEENDET");
      break;
    case 2:
      wrunit::Text("FEHLER : MAX. ITERATIONSANZAHL ERREICHT");
      break;
    case 3:
      wrunit::Text("FEHLER BEI INDEXVERWALTUNG IN SCHRITT 4");
      break;
    case 4:
      wrunit::Text("FEHLER : LINE-SEARCH FEHLGESCHLAGEN");
      break;
    case 5:
      wrunit::Text("FEHLER : SCHRANKENUEBERPRUEFUNG");
      break;
    case 6:
      wrunit::Text("FEHLER : X-VEKTOR INVARIABEL, DA T=0");
      break;
    case 7:
      wrunit::Text("FEHLER : MATRIX-UPDATE FEHLGESCHLAGEN");
      break;
    case 11:
      // The common cause of 11: the start vector lay outside its bounds.
      wrunit::Text("WARNUNG: X-VEKTOR AUSSERHALB DER GRENZEN");
      break;
    case 12:
      wrunit::Text("FEHLER : PACKEN VON GFR WAEHREND ");
      wrunit::Text(" DER ITERATION FEHLGESCHLAGEN");
      break;
    case 31:
      wrunit::Text("FEHLER : INITIALISIERUNG DER INDEXMENGEN");
      break;
    // QNALG can also end with 1, 8, 9, 10 or 99, which get no line here; for the first four it
    // prints its own text at the point of failure.
    default:
      break;
  }
  I5("ANZAHL DER DURCHGEFUEHRTEN ITERATIONEN =", *iter);
  Vec("X-VEKTOR        =", x, *n);
  Vec("MULTIPLIKATOREN =", g, *n);
  D13("FUNKTIONSWERT   =", *f);
  wrunit::Text(stars);
  wrunit::Text(stars);
  wrunit::Text("*       ENDE DIAGNOSE QNALG         *");
  wrunit::Text(stars);
  wrunit::Text(stars);
}

// Adds the two rank-one terms of the BFGS formula to the factor one after the other, each as an
// update or a downdate by the sign of its divisor. ierr 3 and 4 mean a term was left out, -1 that
// the factor was reset, 1 and 2 that an update failed.
void QNBFGS(const I32* ndim, const I32* nfrei, double* h, const double* gfr, const double* gfrold,
            const double* t, const double* p, double* y, double* wa, double* wb, I32* ierr) {
  *ierr = 0;
  I32 ie = 0;
  const double tiny = 2.0 * epsmch() * epsmch();
  I32 level = 0;
  if (!ReadLevel(&level)) *ierr = 99;
  const int nf = *nfrei, ld = *ndim;
  if (level >= 10) {
    wrunit::Text(" START QNBFGS");
    if (nf > 0) wrunit::DblMat(" DIE EINGABEMATRIX", ld, nf, nf, h, 13, 6);
  }
  auto warn = [&](const char* what, double value) {
    if (level < 1) return;
    wrunit::Text(" WARNUNG IN QNBFGS");
    wrunit::Text(what);
    D13(" ", value);
    wrunit::Text(" dimension des freien gradienten ");
    wrunit::Int(" ifrei :", nf, 8);
  };
  auto failure = [&](const char* what) {
    if (level < 1) return;
    wrunit::Text(" FEHLER IN QNBFGS");
    wrunit::Text(what);
    wrunit::Int(" FLAG :", ie, 3);
    wrunit::Text(" ABBRUCH DER ROUTINE");
  };
  // Applies ±z·zᵀ to the factor.
  auto apply = [&](bool down) {
    if (down) {
      CHUP02(ndim, nfrei, h, y, wb, wa, &ie);
    } else {
      CHUP01(ndim, nfrei, h, y, wa, &ie);
    }
  };
  for (int i = 0; i < nf; ++i) y[i] = gfr[i] - gfrold[i];
  // The step taken is t times p, so this is the product of gradient change and step that divides
  // the first term.
  const double ys = *t * Dot(nf, y, p);
  bool second = true;
  // Too small a divisor leaves out the first term only; the second is still tried, and its own
  // warning 4 would replace this 3.
  if (std::fabs(ys) <= tiny) {
    *ierr = 3;
    warn(" FAKTOR BEI ERSTEM UPDATE ZU GROSS", ys);
  } else {
    // The sign goes into the choice of routine because only its magnitude has a root. For ys = -4,
    // y is divided by 2 and its outer product subtracted.
    const bool down = ys < 0.0;
    const double s = std::sqrt(std::fabs(ys));
    for (int i = 0; i < nf; ++i) y[i] /= s;
    apply(down);
    if (ie < 0) {
      second = false;
    } else if (ie > 0) {
      failure(down ? " FEHLER NACH CHUP02 " : " FEHLER BEI CHUP01 ");
      *ierr = 1;
      second = false;
    }
  }
  if (second) {
    // With B the matrix behind the factor, p solves B·p = -gfrold if no variable was dropped
    // since. The second term then reduces to gfrold·gfroldᵀ / (gfrold·p), without a product with
    // B, and t cancels. Along a descent direction the divisor is negative, so the term is
    // subtracted.
    const double gp = Dot(nf, gfrold, p);
    if (std::fabs(gp) <= tiny) {
      *ierr = 4;
      warn(" FAKTOR BEI ZWEITEM UPDATE ZU GROSS", gp);
    } else {
      const bool down = gp < 0.0;
      const double s = 1.0 / std::sqrt(std::fabs(gp));
      const int one = 1;
      dscalcopy(&nf, &s, gfrold, &one, y, &one);
      apply(down);
      if (ie > 0) {
        failure(down ? " FEHLER NACH CHUP02 " : " FEHLER NACH CHUP01 ");
        *ierr = 2;
      }
    }
  }
  // A negative flag from either term discards the factor, and the identity makes the next
  // direction steepest descent. Columns are cleared over the full leading dimension, not just the
  // free rows.
  if (ie < 0) {
    for (int j = 1; j <= nf; ++j) {
      for (int i = 1; i <= ld; ++i) H(h, ld, i, j) = 0.0;
      H(h, ld, j, j) = 1.0;
    }
    *ierr = -1;
  }
  if (level >= 10) {
    if (nf > 0) wrunit::DblMat(" DIE ERGEBNISMATRIX", ld, nf, nf, h, 13, 6);
    wrunit::Text(" ENDE QNBFGS");
  }
}

// Active-set loop: test for convergence and free bound variables, solve for a direction, search
// along it, fix variables that hit a bound, then update the factor. f, g, h and the index lists
// carry the state between iterations. maxit is input and output: a converged run returns the
// number of completed iterations in it.
void QNALG(const I32* ndim, const I32* n, I32* maxit, const I32* mode, QnFunc func, QnGrad grad,
           const double* u, const double* o, const double* tol, double* x, double* f, double* g,
           double* gfr, double* h, double* p, I32* nfrei, I32* ifrei, I32* nakut, I32* iakut,
           I32* nakob, I32* iakob, const double* eps, const double* epsls, I32* ifail) {
  static const char* const kStart[] = {" ***********************", " *     START QNALG     *",
                                       " ***********************"};
  static const char* const kEnd[] = {" ***********************", " *      ENDE QNALG     *",
                                     " ***********************"};
  QnWork& wk = g_work;
  const I32 zero = 0;
  const int nn = *n, ld = *ndim;
  I32 level = 0, ie = 0;
  *ifail = 0;
  // The exits go through here, so that the report appears at message level 1 and above, with ifail
  // and maxit as they were set just before.
  auto end = [&]() {
    if (level >= 1) {
      QNDIAG(ifail, n, maxit, x, g, f);
      Banner(kEnd, 3);
    }
  };
  if (!ReadLevel(&level)) {
    *ifail = 99;
    return end();
  }
  // The work vectors hold 120 entries, H and the lists N: any other size
  // would overrun them.
  if (ld > kCap || nn < 1 || nn > ld) {
    wrunit::Text(" WORKSPACE ZU KLEIN");
    wrunit::Int(" MINDESTGROESSE ", ld > kCap ? ld : nn, 3);
    *ifail = 10;
    return end();
  }
  // Bit 0 of mode asks for a cold start, so 1 and 3 are cold, 0 and 2 warm. A warm start computes
  // neither g nor the factor nor the index lists: they must still hold what the previous run left,
  // as must g_work.
  const bool cold = (*mode & 1) != 0;
  if (level >= 1) {
    Banner(kStart, 3);
    if (!cold) wrunit::Text("   WARMSTART");
    wrunit::Text(" ");
    I5(" MESSAGE-LEVEL ", level);
    wrunit::Text(" ");
    D13(" ABBRUCHGENAUIGKEIT ", *eps);
    D13(" GENAUIGKEIT BEI DER LINE SEARCH", *epsls);
    D13(" TOLERANZ FUER SCHRANKEN ", *tol);
    wrunit::Text(" ");
    Vec(" STARTVEKTOR ", x, nn);
  }
  if (cold) {
    wk.step = 0.0;
    wk.fprev = 0.0;
    // A flag of 1 becomes the warning 11, but the run goes on. If it converges, ifail is still 11
    // rather than 0.
    BNDIZL(n, x, u, o, tol, &ie);
    *ifail = ie == 1 ? 11 : 0;
    BNDAKT(n, x, u, o, tol, nakut, iakut, nakob, iakob, nfrei, ifrei, &ie);
    if (ie != 0) {
      *ifail = 31;
      return end();
    }
    // The identity on the free block makes the first direction the negative free gradient.
    for (int j = 1; j <= *nfrei; ++j)
      for (int i = 1; i <= *nfrei; ++i) H(h, ld, i, j) = i == j ? 1.0 : 0.0;
    grad(&zero, n, x, g);
  }
  BNDPAK(n, nfrei, ifrei, g, gfr, &ie);
  if (ie != 0) {
    if (level >= 1) {
      wrunit::Text(" FEHLER IN INITIALISIERUNG");
      wrunit::Int(" FEHLERFLAG BNDPAK", ie, 3);
    }
    *ifail = 11;
    return end();
  }
  func(n, x, f);
  // Two-thirds power of the machine precision; an epsmch() of 1e-15 would give about 1e-10.
  const double shortDirection = std::exp(0.6666666 * std::log(epsmch()));
  for (int k = 1; k <= *maxit; ++k) {
    if (level >= 5) {
      const std::string stars(39, '*');
      wrunit::Text(stars);
      wrunit::Text(stars);
      I5("QNALG : ITERATION K =", k);
      wrunit::Text(stars);
      wrunit::Text(stars);
      Vec(" X-VEKTOR = ", x, nn);
      Vec(" GRADIENT = ", g, nn);
      D13(" DER FUNKTIONSWERT AN DER STELLE X", *f);
    }
    int exchanges = 0;
    for (;;) {
      // True when neither active set holds a variable that should be released. Without it small
      // steps and a small free gradient do not end the run, as leaving a bound could still lower
      // f.
      const bool sign = BNDVZU(nakut, g, iakut, tol) != 0 && BNDVZO(nakob, g, iakob, tol) != 0;
      const double gfrnorm = Norm(*nfrei, gfr);
      if (level >= 5) {
        wrunit::Text(" **************************");
        wrunit::Text(" *     ABBRUCHPRUEFUNG    *");
        wrunit::Text(" **************************");
        D13(" NORM(GFR)", gfrnorm);
        Logical(" DIE VORZEICHENBEDINGUNGEN IST", sign ? -1 : 0);
      }
      const double xnorm = Norm(nn, x), gnorm = Norm(nn, g);
      const bool stop = QNABBR(eps, &xnorm, &wk.step, f, &wk.fprev, &gfrnorm, &gnorm) != 0;
      if (stop && sign) {
        *maxit = k - 1;
        return end();
      }
      if (sign) break;
      QNSIV(ndim, n, h, g, nfrei, ifrei, nakob, iakob, nakut, iakut, tol, &ie);
      if (ie != 0) {
        *ifail = 3;
        if (level >= 1) {
          wrunit::Text(" FEHLER IN QNSIV");
          I5(" FLAG :", ie);
        }
        return end();
      }
      if (level >= 10) {
        wrunit::Text(" **************************************");
        wrunit::Text(" *     AUSTAUSCHSCHRITT DURCHLAUFEN   *");
        wrunit::Text(" **************************************");
      }
      BNDPAK(n, nfrei, ifrei, g, gfr, &ie);
      // Releasing variables must settle the sign conditions within ten rounds; the eleventh ends
      // the run, since gradients that keep changing sides suggest an error in grad.
      if (++exchanges > 10) {
        *ifail = 9;
        if (level >= 1) {
          wrunit::Text(" *************************************");
          wrunit::Text(" *  INTERNER FEHLER IN SCHRITT 4     *");
          wrunit::Text(" *  BITTE GRADIENTEN UEBERPRUEFEN !  *");
          wrunit::Text(" *************************************");
        }
        *maxit = k - 1;
        return end();
      }
    }
    // Search direction: L·D·Lᵀ·P = GFR, then P = -P.
    if (level >= 10) {
      wrunit::Text(" ********************************");
      wrunit::Text(" *  BESTIMMUNG DER SUCHRICHTUNG *");
      wrunit::Text(" ********************************");
    }
    if (level >= 15) {
      wrunit::Text(" DIE INDEXMENGEN :");
      IVec(" IFREI =", ifrei, *nfrei);
      IVec(" IAKUT =", iakut, *nakut);
      IVec(" IAKOB =", iakob, *nakob);
    }
    CHZ03(ndim, nfrei, h, gfr, p, wk.pfull, &ie);
    if (ie != 0) {
      *ifail = 8;
      if (level >= 1) {
        wrunit::Text(" FEHLER BEI DER BESTIMMUNG DER SUCHRICHTUNG");
        wrunit::Int(" IN ITERATION", k, 3);
        wrunit::Int(" FEHLERFLAG CHZ03 :", ie, 3);
      }
      return end();
    }
    // Kept because QNCHCK can shrink nfrei later in the iteration, while p and the step belong to
    // the set as it is now.
    const int nf = *nfrei;
    const double pnorm = Norm(nf, p);
    if (pnorm < shortDirection) {
      *ifail = 1;
      if (level >= 1) {
        wrunit::Text(" DIE SUCHRICHTUNG WIRD ZU KLEIN |");
        D13(" DIE L2-NORM DES FREIEN ANTEILS:", pnorm);
        wrunit::Text(" DIE BERECHNETE LOESUNG IST EVENTUELL ");
        wrunit::Text(" SEHR NAHE AM GESUCHTEN MINIMUM.");
        wrunit::Text(" ***********************************");
        wrunit::Text(" * ABBRUCHGENAUIGKEIT UEBERPRUEFEN *");
        wrunit::Text(" ***********************************");
        D13(" DER BENUTZTE WERT :", *eps);
      }
      *maxit = k - 1;
      return end();
    }
    for (int i = 0; i < nf; ++i) p[i] = -p[i];
    // Spreads the packed direction over all variables. Those on a bound get 0, so the line search
    // cannot move them.
    for (int i = 0; i < nf; ++i) wk.pfull[ifrei[i] - 1] = p[i];
    for (int j = 0; j < *nakut; ++j) wk.pfull[iakut[j] - 1] = 0.0;
    for (int j = 0; j < *nakob; ++j) wk.pfull[iakob[j] - 1] = 0.0;
    if (level >= 10) {
      wrunit::Text(" DIE SUCHRICHTUNG");
      Vec("P(*) =", wk.pfull, nn);
    }
    double fnew = 0.0;
    BNDLSE(n, x, wk.pfull, func, u, o, &wk.t, &fnew, epsls, tol, wk.xlok, &ie);
    if (ie != 0) {
      if (level >= 1) {
        wrunit::Text(" FEHLER NACH BNDLSE");
        wrunit::Int("FLAG1= ", ie, 5);
      }
      *ifail = 4;
      return end();
    }
    // The old value must be saved before f is replaced, or the first criterion of QNABBR would
    // compare f with itself.
    wk.fprev = *f;
    *f = fnew;
    if (level >= 10) {
      wrunit::Text(" **************************************");
      wrunit::Text(" *  EINDIMENSIONALE SUCHE DURCHLAUFEN *");
      wrunit::Text(" **************************************");
    }
    for (int i = 0; i < nf; ++i) x[ifrei[i] - 1] += wk.t * wk.pfull[ifrei[i] - 1];
    wk.step = wk.t * pnorm;
    // A step this small relative to x no longer changes it noticeably in double precision, so the
    // run ends instead of repeating the same point.
    if (wk.step < epsmch() * (Norm(nn, x) + 1.0)) {
      *ifail = 6;
      if (level >= 1) {
        wrunit::Text(" **************************************");
        wrunit::Text("  ABBRUCH IN QNALG");
        wrunit::Text("  SCHRITT NICHT MEHR SIGNIFIKANT");
        wrunit::Text(" **************************************");
      }
      *maxit = k - 1;
      return end();
    }
    // Must come before the new gradient is packed: dropping a variable shortens gfr, p and the
    // factor together while gfr still holds the old gradient.
    QNCHCK(ndim, n, x, u, o, tol, h, p, gfr, nakut, iakut, nakob, iakob, nfrei, ifrei, &ie);
    if (ie != 0) {
      wrunit::Int("FLAG1 AUS QNCHCK =", ie, 5);
      *ifail = 5;
      return end();
    }
    if (level >= 10) {
      wrunit::Text(" **************************************");
      wrunit::Text(" *  PRUEFUNG AUF GRENZEN DURCHLAUFEN  *");
      wrunit::Text(" **************************************");
    }
    // Copied only after QNCHCK, so the old gradient has the same length and order as the new one
    // that QNBFGS subtracts it from.
    for (int i = 0; i < *nfrei; ++i) wk.gfrold[i] = gfr[i];
    grad(&zero, n, x, g);
    BNDPAK(n, nfrei, ifrei, g, gfr, &ie);
    if (ie != 0) {
      if (level >= 1) {
        wrunit::Text(" FEHLER BEIM PACKEN VON GFR");
        wrunit::Int(" FEHLERFLAG BNDPAK", ie, 3);
      }
      *ifail = 12;
      return end();
    }
    QNBFGS(ndim, nfrei, h, gfr, wk.gfrold, &wk.t, p, wk.pfull, wk.wa, wk.wb, &ie);
    // 3, 4 and -1 do not end the run: a term was left out or the factor is the identity, and the
    // next iteration can work with either.
    if (ie == 3 || ie == 4) {
      if (level >= 1) {
        wrunit::Text(" WARNUNG NACH BFGS-UPDATE");
        wrunit::Text(ie == 3 ? " ZU KLEINER FAKTOR BEI 1. SUMMAND"
                             : " ZU KLEINER FAKTOR BEI 2. SUMMAND");
        wrunit::Text(" MATRIX WIRD OHNE MODIFIKATION VERWENDET");
      }
    } else if (ie == -1) {
      if (level >= 1) {
        wrunit::Text(" MATRIX WIRD AUF ID GESETZT");
        wrunit::Int(" FEHLERFLAG QNBFGS", ie, 3);
      }
    } else if (ie != 0) {
      if (level >= 1) {
        wrunit::Text(" FEHLER BEIM BFGS-UPDATE");
        wrunit::Int(" FEHLERFLAG QNBFGS", ie, 3);
      }
      *ifail = 7;
      return end();
    }
    if (level >= 10) {
      wrunit::Text(" *****************************");
      wrunit::Text(" *  BFGS-UPDATE DURCHLAUFEN  *");
      wrunit::Text(" *****************************");
    }
  }

  *ifail = 2;
  // Convergence is tested at the top of the loop, so the point reached by the last permitted step
  // ends here with 2 without being tested; maxit keeps the caller's limit.
  end();
}

// The same routine under a lower-case name. C linkage keeps both names unmangled, so callers can
// link to either spelling.
void qnalg(const I32* ndim, const I32* n, I32* maxit, const I32* mode, QnFunc func, QnGrad grad,
           const double* u, const double* o, const double* tol, double* x, double* f, double* g,
           double* gfr, double* h, double* p, I32* nfrei, I32* ifrei, I32* nakut, I32* iakut,
           I32* nakob, I32* iakob, const double* eps, const double* epsls, I32* ifail) {
  QNALG(ndim, n, maxit, mode, func, grad, u, o, tol, x, f, g, gfr, h, p, nfrei, ifrei, nakut, iakut,
        nakob, iakob, eps, epsls, ifail);
}

}  // extern "C"
