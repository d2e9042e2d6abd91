// Trace reports of the QP solver: the problem at the start, the state of
// every constraint, the factor matrices, and the iteration log.
#include <cmath>
#include <string>

#include "base/qp_internal.h"
#include "base/wrunit.h"

namespace {

using wrunit::FormatF;
using wrunit::FormatI;

// The count must not be negative: std::string takes an unsigned length, so a negative one would
// turn into a huge size and throw.
std::string Pad(int n) { return std::string(n, ' '); }

// Codes have at most two characters, and an unknown state gives an empty string, so the padding to
// three that QpOutQ computes from the length stays positive.
const char* StateCode(int s) {
  switch (s) {
    case -2:
      return "++";
    case -1:
      return "--";
    case 0:
      return "FR";
    case 1:
      return "LB";
    case 2:
      return "UB";
    case 3:
      return "EQ";
    case 4:
      return "AU";
    default:
      return "";
  }
}

// The text for an absent bound has twelve characters, the width asked of FormatF, so the columns
// of QpOutQ stay aligned. A bound counts as absent from bigno on in either direction, whichever
// side it belongs to.
std::string BoundField(double b, double bigno) {
  if (b <= -bigno || b >= bigno) return " NONE       ";
  return FormatF(b, 12, 4);
}

// Where a constraint lies: E equal bounds, L/U within its tolerance of the
// lower/upper bound, A elsewhere.
char Letter(const QpProblem& pr, int j) {
  // j counts from 1, variables first and then the general constraints, hence j - 1 in the arrays.
  // The value comes from QpValue with the stored ax, not from a fresh product as in QpOutQ.
  const double v = QpValue(j, pr.n, pr.x, QpWorkStorage().ax);
  const double lo = pr.blow[j - 1], up = pr.bupp[j - 1], tol = pr.featol[j - 1];
  // Equality is tested first and exactly, so such a constraint gives E wherever its value lies. If
  // both bounds are within the tolerance, L wins over U. With bounds 0 and 1 and tolerance 0.001,
  // a value of 0.9995 gives U and 0.5 gives A.
  if (lo == up) return 'E';
  if (std::fabs(v - lo) <= tol) return 'L';
  if (std::fabs(up - v) <= tol) return 'U';
  return 'A';
}

}  // namespace

// Output grows with the level: the problem itself from 12, the states from 30 on a warm start, the
// banners from 50, and the Hessian of a QP from 80. That last part calls the user's hessfn and
// overwrites wrk1 and wrk2.
void QpOutI(const QpProblem& pr, const double* clin, bool cold, bool lpflag) {
  const int level = QpShared().level, n = pr.n, m = pr.m;
  if (level >= 50) wrunit::Text("START OF QPOUTI : OUTPUT INITIAL PROBLEM INFOMATION");
  if (level < 12) return;
  const std::string eq(48, '=');
  wrunit::Line(Pad(15) + eq);
  wrunit::Line(Pad(15) + eq);
  wrunit::Line(Pad(15) + "===========  PROBLEM  INFORMATION   ============");
  wrunit::Line(Pad(15) + eq);
  wrunit::Line(Pad(15) + eq);
  wrunit::Line("");
  wrunit::Line(Pad(10) + "PROBLEM SIZE IS : ");
  wrunit::Line(Pad(15) + "NUMBER OF VARIABLES = " + FormatI(n, 4));
  wrunit::Line(Pad(15) + "NUMBER OF GENERAL LINEAR CONSTRAINTS = " + FormatI(m, 4));
  wrunit::Line(Pad(15) + "PROBLEM IS A  " + (lpflag ? "LP" : "QP") + "  WITH A  " +
               (cold ? "COLD" : "WARM") + "  START.");
  wrunit::Line("");
  wrunit::DblMat("CONSTANT VECTOR :", 1, 1, n, clin, 9, 2);
  wrunit::DblMat("A MATRIX :", pr.lda, m, n, pr.a, 9, 2);
  // The bound arrays hold n + m entries, the variables' bounds first and the constraints' after
  // them; a vector is printed as a matrix of one row.
  wrunit::DblMat("LOWER BOUNDS :", 1, 1, n + m, pr.blow, 9, 2);
  wrunit::DblMat("UPPER BOUNDS :", 1, 1, n + m, pr.bupp, 9, 2);
  wrunit::DblMat("INITIAL X VECTOR :", 1, 1, n, pr.x, 9, 2);
  if (!cold && level >= 30) wrunit::IntMat("ISTATE VECTOR :", 1, 1, n + m, pr.istate, 4);
  if (!lpflag && level >= 80) {
    QpWork& wk = QpWorkStorage();
    wrunit::Text("HESSIAN MATRIX (TRANSPOSED)");
    for (i32 i = 1; i <= n; ++i) {
      // wrk1 becomes the i-th unit vector, so the product in wrk2 is column i of the Hessian. It
      // is printed as a row, which is why the title says transposed.
      for (int k = 0; k < n; ++k) wk.wrk1[k] = k == i - 1 ? 1.0 : 0.0;
      pr.hessfn(&pr.n, pr.p7, pr.p8, &i, pr.p9, wk.wrk1, wk.wrk2);
      std::string line;
      for (int k = 0; k < n; ++k) {
        line += " " + FormatF(wk.wrk2[k], 12, 5);
        // A line ends after six values or at the last one: with n = 8 each column takes a line of
        // six and a line of two.
        if ((k + 1) % 6 == 0 || k == n - 1) {
          wrunit::Line(line);
          line.clear();
        }
      }
    }
  }
  if (level >= 50) wrunit::Text("END OF QPOUTI :");
}

void QpOutQ(const QpProblem& pr, int itn, int mode) {
  const QpShare& sh = QpShared();
  QpWork& wk = QpWorkStorage();
  const int level = sh.level, n = pr.n, m = pr.m;
  if (level >= 50) wrunit::Text("START OF QPOUTQ : OUTPUT INTERMIDATE RESULTS FOR QP");
  int eff = level;
  // The final report is raised to 20, so a run at level 5 still gets the whole solution table at
  // its end. Only eff is raised; the banners keep testing the real level.
  if (mode == 2 && level >= 5 && level <= 19) eff = 20;
  if (eff >= 15) {
    wrunit::Line(" ");
    wrunit::Text(mode == 2 ? "......FINAL SOLUTION......"
                           : "......INTERMEDIATE INFORMATION...... ");
    wrunit::Int("ITERATION NUMBER : ", itn, 6);
    wrunit::Int("NUMBER OF ACTIVE : ", pr.nact, 6);
    wrunit::Int("NUMBER OF FREE   : ", pr.nfre, 6);
    wrunit::Int("NUMBER OF VIOL   : ", pr.nvio, 6);
    wrunit::Dbl("FUNCTION VALUE :", pr.obj, 12, 6);
  }
  if (eff >= 20) {
    wrunit::Line("");
    wrunit::Line(
        " VARIABLE  STATE   VALUE    LOWER BOUND  UPPER BOUND  LAGR MULTIPLIER   RESIDUAL");
    for (int j = 1; j <= n + m; ++j) {
      if (j == n + 1) {
        wrunit::Line("");
        wrunit::Line("");
        wrunit::Line(
            " LIN CON   STATE   VALUE   LOWER BOUND   UPPER BOUND  LAGR MULTIPLIER   RESIDUAL");
      }
      double v;
      if (j <= n) {
        v = pr.x[j - 1];
      } else {
        v = 0.0;
        // The constraint's value is row j - n of A times x, computed anew here, so the table does
        // not depend on the stored ax.
        for (int k = 1; k <= n; ++k) v += QpAt(pr.a, pr.lda, j - n, k) * pr.x[k - 1];
      }
      const int s = pr.istate[j - 1];
      const double lo = pr.blow[j - 1], up = pr.bupp[j - 1];
      // For states below 1, free or violated, the multiplier entry is not read and zero is shown.
      const double mult = s >= 1 ? pr.mult[j - 1] : 0.0;
      // The distance to the nearer bound, negative when the value lies outside: a value of 3
      // between 0 and 2 gives min(3, -1) = -1.
      const double resid = std::fmin(v - lo, up - v);
      std::string code = StateCode(s);
      wrunit::Line(std::string(" ") + (j <= n ? "VARBL" : "LNCON") + " " +
                   FormatI(j <= n ? j : j - n, 2) + " " + Pad(3 - static_cast<int>(code.size())) +
                   code + " " + FormatF(v, 11, 4) + " " + BoundField(lo, pr.bigno) + " " +
                   BoundField(up, pr.bigno) + " " + FormatF(mult, 14, 4) + " " +
                   FormatF(resid, 12, 4));
    }
    if (pr.nact > 0) {
      wrunit::IntMat("ACTIVE SET :", 1, 1, pr.nact, wk.kact, 5);
    } else {
      wrunit::Text("ACTIVE SET IS EMPTY");
    }
    if (pr.nfre > 0) {
      wrunit::IntMat("FREE SET :", 1, 1, pr.nfre, wk.kfre, 5);
    } else {
      wrunit::Text("FREE SET IS EMPTY");
    }
    if (pr.nvio != 0) wrunit::IntMat("VIOLATED SET :", 1, 1, pr.nvio, wk.kvio, 5);
    wrunit::IntMat("ISTATE :", 1, 1, n + m, pr.istate, 5);
  }
  if (level >= 50) wrunit::Text("END  OF  QPOUTQ :");
}

// The computed matrices rebuild the factors from their definitions so that they can be compared
// with the stored ones. They all share the scratch matrix w4, so each must be printed before the
// next is formed.
void QpOutA(const QpProblem& pr, bool lpflag) {
  QpShare& sh = QpShared();
  QpWork& wk = QpWorkStorage();
  const int level = sh.level, n = pr.n, nact = pr.nact, nz = n - nact;
  if (level >= 50) wrunit::Text("START OF QPOUTA : OUTPUT MATRICES");
  if (level >= 40) {
    wrunit::DblMat("Q MATRIX :", kQpLdm, n, n, wk.q, 12, 4);
    if (nact == 0) {
      wrunit::Text("R MATRIX IS EMPTY ");
    } else {
      wrunit::DblMat("R MATRIX :", kQpLdm, nact, nact, wk.t, 12, 4);
    }
  }
  if (level >= 15) wrunit::Dbl("CONDITION OF QR FACTORISATION IS :", sh.condq, 14, 7);
  if (level >= 45) {
    if (nact == 0) {
      wrunit::Text("A MATRIX IS EMPTY");
    } else {
      for (int i = 1; i <= nact; ++i)
        for (int c = 1; c <= n; ++c) {
          double s = 0.0;
          // The rows of Q are the orthogonal vectors and R is upper triangular, so row i of the
          // active constraints is the sum over k up to i of R(k,i) times row k of Q.
          for (int k = 1; k <= i; ++k) s += QpAt(wk.t, kQpLdm, k, i) * QpAt(wk.q, kQpLdm, k, c);
          QpAt(wk.w4, kQpLdm, i, c) = s;
        }
      wrunit::DblMat("COMPUTED MATRIX A :", kQpLdm, nact, n, wk.w4, 9, 3);
    }
  }
  if (level >= 80 && nact > 0) {
    for (int c = 1; c <= nact; ++c) {
      // The reverse check: Q times the normal of the c-th active constraint gives column c of R.
      // All n rows are kept, so what remains below the triangle shows up too.
      QpNormal(wk.kact[c - 1], n, pr.lda, pr.a, wk.wrk1);
      for (int i = 1; i <= n; ++i) {
        double s = 0.0;
        for (int k = 1; k <= n; ++k) s += QpAt(wk.q, kQpLdm, i, k) * wk.wrk1[k - 1];
        QpAt(wk.w4, kQpLdm, i, c) = s;
      }
    }
    wrunit::DblMat("COMPUTED MATRIX R :", kQpLdm, n, nact, wk.w4, 12, 4);
  }
  // The projected Hessian belongs to the QP phase only; in phase 1 or for an LP nothing below
  // applies.
  if (!sh.phase1 && !lpflag) {
    if (level >= 15) wrunit::Dbl("CONDITION OF PROJECTED HESSIAN IS :", sh.condzhz, 14, 7);
    if (level >= 40) {
      if (nz == 0) {
        wrunit::Text("L MATRIX IS EMPTY");
      } else {
        wrunit::DblMat("ACTUAL L, UNIT LOWER (D IN MAIN DAIGONAL) :", kQpLdm, nz, nz, wk.l, 12, 4);
      }
    }
    if (level >= 60) {
      if (nz == 0) {
        wrunit::Text("PROJECTED HESSIAN IS EMPTY");
      } else {
        // The diagonal of wk.l stores D, so the accessor supplies the ones of the unit lower
        // triangle and zeros above it. With D = (4, 1) and L(2,1) = 0.5, entry (2,2) is 0.5·4·0.5
        // + 1·1·1 = 2.
        auto l = [&](int i, int k) {
          return i == k ? 1.0 : (i > k ? QpAt(wk.l, kQpLdm, i, k) : 0.0);
        };
        for (int i = 1; i <= nz; ++i)
          for (int j = 1; j <= nz; ++j) {
            double s = 0.0;
            for (int k = 1; k <= nz; ++k) s += l(i, k) * QpAt(wk.l, kQpLdm, k, k) * l(j, k);
            QpAt(wk.w4, kQpLdm, i, j) = s;
          }
        wrunit::DblMat("PROJECTED HESSIAN : (L D L**T) ", kQpLdm, nz, nz, wk.w4, 12, 4);
      }
    }
    if (level >= 80 && nz > 0) {
      const i32 k0 = 0;
      for (int i = 1; i <= nz; ++i) {
        // Column i of Z is row n + 1 - i of Q, taken from the last row backwards; with n = 5 and
        // two active constraints these are rows 5, 4 and 3. The loop over k must use the same
        // order, or the result would not match L D L**T entry by entry.
        for (int c = 1; c <= n; ++c) wk.wrk1[c - 1] = QpAt(wk.q, kQpLdm, n + 1 - i, c);
        pr.hessfn(&pr.n, pr.p7, pr.p8, &k0, pr.p9, wk.wrk1, wk.wrk2);
        // These products count as Hessian evaluations, so at this level they also raise the NHESS
        // column of QpOutV.
        ++sh.nhess;
        for (int k = 1; k <= nz; ++k) {
          double s = 0.0;
          for (int c = 1; c <= n; ++c) s += QpAt(wk.q, kQpLdm, n + 1 - k, c) * wk.wrk2[c - 1];
          QpAt(wk.w4, kQpLdm, k, i) = s;
        }
      }
      wrunit::DblMat("PROJECTED HESSIAN : (Z**T H Z) ", kQpLdm, nz, nz, wk.w4, 12, 4);
    }
  }
  if (level >= 50) wrunit::Text("END OF QPOUTA :");
}

void QpOutV(const QpProblem& pr, int pass, int itn, i32 jadd, double step, bool lpflag,
            i32 result) {
  const QpShare& sh = QpShared();
  const int level = sh.level;
  if (level >= 50) wrunit::Text("START OF QPOUTV : OUTPUT ADDITION AND DELETION");
  if (level < 5) return;
  const bool lp_phase = sh.phase1;
  // Above level 10 the header is repeated for every line, since other reports come between them;
  // from 5 to 10 it appears on pass 1 only and the lines form one table.
  if (level > 10 || pass == 1) {
    wrunit::Line("");
    wrunit::Line("");
    if (lp_phase) {
      wrunit::Line(" ITN  JDEL JADD    STEP      COND Q   NUMINF   SUMINF");
    } else if (!lpflag) {
      wrunit::Line(
          " ITN JDEL JADD  STEP   NHESS    OBJ    NCOLZ  NORM G NORM ZTG  COND Q COND ZHZ");
    } else {
      wrunit::Line(" ITN JDEL JADD  STEP      OBJ    NCOLZ  NORM G NORM ZTG  COND Q ");
    }
  }
  int jdel = 0, jad = 0;
  char ldel = ' ', ladd = ' ';
  // jadd carries the index for both cases: result -5 puts it in the JDEL column and -6 in JADD.
  // For other results, or index 0, both columns show 0 with a blank letter.
  if (result == -5 && jadd != 0) {
    jdel = jadd;
    ldel = Letter(pr, jadd);
  } else if (result == -6 && jadd != 0) {
    jad = jadd;
    ladd = Letter(pr, jadd);
  }
  std::string line =
      " " + FormatI(itn, 3) + " " + FormatI(jdel, 3) + ldel + " " + FormatI(jad, 3) + ladd;
  if (lp_phase) {
    // In phase 1 the objective field is printed under SUMINF, next to the number of violated
    // constraints.
    line += "  " + FormatF(step, 9, 2) + "  " + FormatF(sh.condq, 9, 2) + "   " +
            FormatI(pr.nvio, 3) + "   " + FormatF(pr.obj, 12, 6);
  } else {
    line += " " + FormatF(step, 8, 2);
    if (!lpflag) line += " " + FormatI(sh.nhess, 4);
    line += " " + FormatF(pr.obj, 10, 4) + " " + FormatI(pr.n - pr.nact, 3) + " " +
            FormatF(sh.nrmg, 8, 2) + " " + FormatF(sh.ztgnrm, 8, 2) + " " + FormatF(sh.condq, 7, 1);
    if (!lpflag) line += " " + FormatF(sh.condzhz, 8, 2);
  }
  wrunit::Line(line);
}
