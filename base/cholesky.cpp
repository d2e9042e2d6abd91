#include "base/cholesky.h"

#include <cmath>
#include <string>

#include "base/refroutines.h"
#include "base/wrunit.h"

namespace {

// Column-major element (i, j), both from 1.
inline double& At(double* a, int lda, int i, int j) {
  return a[(i - 1) + static_cast<long>(j - 1) * lda];
}
inline double At(const double* a, int lda, int i, int j) {
  return a[(i - 1) + static_cast<long>(j - 1) * lda];
}

// Reads the message level; false when it cannot be read.
bool Level(std::int32_t* level) {
  std::int32_t status = 0;
  INQMSL(level, &status);
  return status == 0;
}

// Trace writers that remember whether a write failed.
struct Tracer {
  bool failed = false;
  void Text(const std::string& t) {
    std::int32_t st = 0;
    wrtext(t.data(), static_cast<ftnlen>(t.size()), &st);
    failed |= st != 0;
  }
  void Int(const std::string& t, int v, int w) {
    std::int32_t st = 0, iv = v, iw = w;
    wrintw(t.data(), static_cast<ftnlen>(t.size()), &iv, &iw, &st);
    failed |= st != 0;
  }
  void Dbl(const std::string& t, double v, int w, int d) {
    std::int32_t st = 0, iw = w, id = d;
    wrdblw(t.data(), static_cast<ftnlen>(t.size()), &v, &iw, &id, &st);
    failed |= st != 0;
  }
  void Mat(const std::string& t, int ld, int m, int n, const double* a, int w, int d) {
    std::int32_t st = 0, il = ld, im = m, in = n, iw = w, id = d;
    wrdblm(t.data(), static_cast<ftnlen>(t.size()), &il, &im, &in, a, &iw, &id, &st);
    failed |= st != 0;
  }
};

constexpr int kTraceLevel = 100;

// Reports the diagonal element `i` of the factors as too small for an update
// and sets the flag to -i.
void SmallDiagonal(Tracer& tr, int i, std::int32_t* iflag) {
  tr.Text(" DIAGONALELEMENT ZU KLEIN");
  tr.Int(" AUFGETRETEN BEI INDEX", i, 5);
  *iflag = -i;
}

}  // namespace

extern "C" {

void CHZ01(const std::int32_t* lda, const std::int32_t* n, double* a, std::int32_t* iflag) {
  *iflag = 0;
  std::int32_t level = 0;
  Level(&level);
  const int ld = *lda, nn = *n;
  const double tol = 2.0 * epsmch();
  Tracer tr;
  if (level >= kTraceLevel) {
    tr.Text(" START CHZ01");
    tr.Mat(" DIE EINGABEMATRIX A", ld, nn, nn, a, 13, 6);
  }
  for (int j = 1; j <= nn; ++j) {
    double d = At(a, ld, j, j);
    for (int k = 1; k < j; ++k) d -= At(a, ld, k, k) * At(a, ld, j, k) * At(a, ld, j, k);
    if (d <= tol) {
      tr.Text(" EINGABEMATRIX A NICHT POSITIV DEFINIT");
      tr.Int(" DIAGONALELEMENT MIT INDEX", j, 5);
      tr.Dbl(" IST KLEINER ALS 2*EPSMCH:", d, 13, 6);
      *iflag = 1;
      return;
    }
    At(a, ld, j, j) = d;
    for (int i = j + 1; i <= nn; ++i) {
      double s = At(a, ld, i, j);
      for (int k = 1; k < j; ++k) s -= At(a, ld, k, k) * At(a, ld, j, k) * At(a, ld, i, k);
      At(a, ld, i, j) = s / d;
    }
  }
  if (level >= kTraceLevel) {
    tr.Mat(" DIE WERTE DER ZERLEGUNG", ld, nn, nn, a, 13, 6);
    tr.Text(" ENDE CHZ01 ");
  }
  if (tr.failed) *iflag = 99;
}

void CHZ04(const std::int32_t* lda, const std::int32_t* n, const double* a, const double* b,
           double* y, std::int32_t* iflag) {
  *iflag = 0;
  std::int32_t level = 0;
  if (!Level(&level)) *iflag = 99;
  const int ld = *lda, nn = *n;
  Tracer tr;
  if (level >= kTraceLevel) {
    tr.Text(" START CHZ04 ");
    tr.Mat("DIE AUF A GESPEICHERTE MATRIX L", ld, nn, nn, a, 12, 5);
    tr.Mat(" DIE RECHTE SEITE", 1, 1, nn, b, 12, 5);
  }
  if (nn < 1) return;
  y[0] = b[0];
  for (int i = 2; i <= nn; ++i) {
    double s = b[i - 1];
    for (int k = 1; k < i; ++k) s -= At(a, ld, i, k) * y[k - 1];
    y[i - 1] = s;
  }
  if (level >= kTraceLevel) {
    tr.Mat(" DER BERECHNETE LOESUNGSVEKTOR", 1, 1, nn, y, 12, 5);
    tr.Text(" ENDE CHZ04");
  }
}

void CHZ03(const std::int32_t* lda, const std::int32_t* n, const double* a, const double* b,
           double* x, double* y, std::int32_t* iflag) {
  *iflag = 0;
  std::int32_t level = 0;
  if (!Level(&level)) *iflag = 99;
  const int ld = *lda, nn = *n;
  Tracer tr;
  if (level >= kTraceLevel) {
    tr.Text(" START CHZ03");
    tr.Mat("DIE EINGABEMATRIX A", ld, nn, nn, a, 13, 6);
    tr.Mat("DIE RECHTE SEITE B", 1, 1, nn, b, 13, 6);
  }
  std::int32_t f = 0;
  CHZ04(lda, n, a, b, y, &f);
  if (f != 0 && f != 99) {
    tr.Text("FEHLER NACH CHZ04");
    tr.Int(" FEHLERFLAG :", f, 5);
    *iflag = f;
    return;
  }
  if (nn < 1) return;
  x[nn - 1] = y[nn - 1] / At(a, ld, nn, nn);
  for (int i = nn - 1; i >= 1; --i) {
    double s = y[i - 1] / At(a, ld, i, i);
    for (int k = i + 1; k <= nn; ++k) s -= At(a, ld, k, i) * x[k - 1];
    x[i - 1] = s;
  }
  if (level >= kTraceLevel) {
    tr.Mat(" DER BERECHNETE LOESUNGSVEKTOR", 1, 1, nn, x, 12, 5);
    tr.Text(" ENDE CHZ03");
  }
  if (tr.failed && *iflag == 0) *iflag = 99;
}

void CHUP01(const std::int32_t* lda, const std::int32_t* n, double* a, const double* v, double* p,
            std::int32_t* iflag) {
  *iflag = 0;
  std::int32_t level = 0;
  if (!Level(&level)) *iflag = 99;
  const int ld = *lda, nn = *n;
  const double tol = 2.0 * epsmch();
  Tracer tr;
  if (level >= kTraceLevel) {
    tr.Text(" START CHUP01");
    tr.Mat(" DIE EINGABEMATRIX", ld, nn, nn, a, 13, 6);
  }
  for (int i = 1; i <= nn; ++i) {
    if (At(a, ld, i, i) < tol) {
      SmallDiagonal(tr, i, iflag);
      return;
    }
  }
  for (int i = 0; i < nn; ++i) p[i] = v[i];
  if (level >= kTraceLevel) tr.Text(" DER VEKTOR P MIT LP=V");
  double t = 1.0;
  for (int j = 1; j <= nn; ++j) {
    const double pj = p[j - 1];
    if (level >= kTraceLevel) {
      tr.Int("  INDEX", j, 5);
      tr.Dbl("", pj, 13, 6);
    }
    const double dold = At(a, ld, j, j);
    const double tnew = t + pj * pj / dold;
    At(a, ld, j, j) = dold * tnew / t;
    const double beta = (pj / dold) / tnew;
    for (int i = j + 1; i <= nn; ++i) {
      p[i - 1] -= At(a, ld, i, j) * pj;
      At(a, ld, i, j) += beta * p[i - 1];
    }
    t = tnew;
  }
  if (level >= kTraceLevel) {
    tr.Mat(" DIE NEUE CHOLESKY-ZERLEGUNG", ld, nn, nn, a, 13, 6);
    tr.Text(" ENDE CHUP01");
  }
}

void CHUP02(const std::int32_t* lda, const std::int32_t* n, double* a, const double* v, double* p,
            double* w, std::int32_t* iflag) {
  *iflag = 0;
  std::int32_t level = 0;
  if (!Level(&level)) *iflag = 99;
  const int ld = *lda, nn = *n;
  // Computed once: the precision constant does not change.
  static const double eps2 = std::exp(0.666666666 * std::log(epsmch()));
  Tracer tr;
  if (level >= kTraceLevel) {
    tr.Text(" START CHUP02");
    tr.Mat(" DIE EINGABEMATRIX A", ld, nn, nn, a, 13, 6);
    tr.Mat(" DER UPDATEVEKTOR V", 1, 1, nn, v, 13, 6);
  }
  std::int32_t f = 0;
  CHZ04(lda, n, a, v, p, &f);
  if (f != 0) {
    tr.Text(" FEHLER IN CHUP02 NACH CHZ04");
    tr.Int(" FLAG VON CHZ04:", f, 5);
    *iflag = 1;
    return;
  }
  if (level >= kTraceLevel) tr.Mat(" DER VEKTOR P MIT LP=V", 1, 1, nn, p, 13, 6);
  for (int i = 1; i <= nn; ++i) {
    const double s = std::sqrt(At(a, ld, i, i));
    if (!(s >= eps2)) {
      SmallDiagonal(tr, i, iflag);
      return;
    }
    w[i - 1] = p[i - 1] / s;
  }
  double omega2 = 0.0;
  for (int i = 0; i < nn; ++i) omega2 += w[i] * w[i];
  const double omega = std::sqrt(omega2);
  double t = 1.0 - omega * omega;
  if (t < -eps2) {
    if (level > 0) {
      tr.Text(" WARNUNG: CHUP02");
      tr.Text(" KEINE POSITIV DEFINITE MATRIX NACH UPDATE");
      tr.Dbl(" T(N+1) =", t, 13, 6);
      tr.Text(" VORAUSSETZUNG IST T(N+1)>0");
      tr.Mat(" DER VEKTOR P MIT LP=V", 1, 1, nn, p, 13, 6);
      tr.Text(" DIE PROZEDUR WIRD OHNE AENDERUNG VON A VERLASSEN");
    }
    return;
  }
  if (std::fabs(t) <= eps2) {
    t = eps2;
    if (level > 0) {
      tr.Text(" WARNUNG: CHUP02");
      tr.Text(" T(N+1) AUF MASCHINENGENAUIGKEIT GESETZT");
      tr.Dbl(" T BERECHNET SICH ALS 1 - ", omega, 13, 6);
      tr.Mat(" DER VEKTOR P MIT LP=V", 1, 1, nn, p, 13, 6);
    }
  }
  if (level >= kTraceLevel) tr.Dbl(" T(N+1) = ", t, 13, 6);
  for (int j = nn; j >= 1; --j) {
    const double pj = p[j - 1];
    const double dj = At(a, ld, j, j);
    const double tnew = t + pj * pj / dj;
    const double beta = -pj / (dj * t);
    At(a, ld, j, j) = dj * t / tnew;
    w[j - 1] = pj;
    for (int i = j + 1; i <= nn; ++i) {
      const double l = At(a, ld, i, j);
      const double wi = w[i - 1];
      At(a, ld, i, j) = l + beta * wi;
      w[i - 1] = wi + pj * l;
    }
    t = tnew;
  }
  if (level >= kTraceLevel) {
    tr.Mat(" DIE NEUE CHOLESKY-ZERLEGUNG", ld, nn, nn, a, 13, 6);
    tr.Text(" ENDE CHUP02");
  }
}

void CHUP03(const std::int32_t* lda, const std::int32_t* n, double* a, const std::int32_t* k,
            double* v, double* p, std::int32_t* iflag) {
  *iflag = 0;
  std::int32_t level = 0;
  if (!Level(&level)) *iflag = 99;
  const int ld = *lda, nn = *n, kk = *k;
  Tracer tr;
  if (level >= kTraceLevel) {
    tr.Text(" START CHUP03");
    tr.Mat(" DIE EINGABEMATRIX", ld, nn, nn, a, 13, 6);
    tr.Int(" DIE ZU STREICHENDE ZEILE/SPALTE", kk, 5);
  }
  if (kk < 1 || kk > nn) {
    tr.Text(" EINGABEPARAMETER UNZULAESSIG");
    tr.Int(" DIE DIMENSION VON A IST", nn, 5);
    tr.Int(" UEBERGEBENER STREICHINDEX", kk, 5);
    *iflag = 1;
    return;
  }
  // The removed column of L, scaled by √D(K), is the rank-one term that the
  // remaining factors lack.
  const double root = std::sqrt(At(a, ld, kk, kk));
  for (int i = 1; i < kk; ++i) v[i - 1] = 0.0;
  for (int i = kk + 1; i <= nn; ++i) v[i - 2] = root * At(a, ld, i, kk);
  if (level >= kTraceLevel) {
    tr.Text(" DER UPDATE-VEKTOR ");
    tr.Mat(" N-1 KOEFFIZIENTEN :", 1, 1, nn - 1, v, 13, 6);
  }
  for (int j = 1; j < kk; ++j) {
    for (int i = kk + 1; i <= nn; ++i) At(a, ld, i - 1, j) = At(a, ld, i, j);
  }
  for (int i = 1; i < kk; ++i) {
    for (int j = kk + 1; j <= nn; ++j) At(a, ld, i, j - 1) = At(a, ld, i, j);
  }
  for (int j = kk + 1; j <= nn; ++j) {
    for (int i = kk + 1; i <= nn; ++i) At(a, ld, i - 1, j - 1) = At(a, ld, i, j);
  }
  const std::int32_t n1 = nn - 1;
  if (level >= kTraceLevel) tr.Mat(" DIE MATRIX VOR UPDATE", ld, n1, n1, a, 13, 6);
  std::int32_t f = 0;
  CHUP01(lda, &n1, a, v, p, &f);
  if (f != 0) {
    tr.Text(" FEHLER NACH CHUP01");
    tr.Int(" DER WERT DES FEHLERFLAGS", f, 5);
    *iflag = 2;
    return;
  }
  if (level >= kTraceLevel) {
    tr.Mat(" DIE AUSGABEMATRIX", ld, n1, n1, a, 13, 6);
    tr.Text(" ENDE CHUP03");
  }
  if (tr.failed && *iflag == 0) *iflag = 99;
}

}  // extern "C"
